/*
 * Runs the batch on the arguments after argv[0], telling it whether stderr is a terminal.
 */
#include <unistd.h>

#include <iostream>

#include "BatchMain.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    return tavrik::RunBatch(args, std::cin, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
