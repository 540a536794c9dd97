// tavrik-batch-docs: prints what the build writes into tavrik-batch's manual page and bash
// completion from the option table, so that they and --help cannot disagree.
//   tavrik-batch-docs roff|words|values|paths
#include <iostream>
#include <string>

#include "OptionDocs.h"

int main(int argc, char** argv) {
    const std::string what = argc == 2 ? argv[1] : "";
    if (what == "roff") {
        std::cout << tavrik::OptionsRoff();
    } else if (what == "words") {
        std::cout << tavrik::OptionWords();
    } else if (what == "values") {
        std::cout << tavrik::OptionsTakingValuePattern();
    } else if (what == "paths") {
        std::cout << tavrik::OptionsTakingPathPattern();
    } else {
        std::cerr << "usage: tavrik-batch-docs roff|words|values|paths\n";
        return 2;
    }
    return 0;
}
