/*
 * Default worker count: the core count, or one when unknown.
 */
#include "engine/OrderedWork.h"

namespace tavrik {

int DefaultJobs() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores);
}

}  // namespace tavrik
