#pragma once

#include "engine/OperationTable.h"

namespace tavrik {

// The table with every subsystem's operations: the one place they are all registered.
const OperationTable& Operations();

}  // namespace tavrik
