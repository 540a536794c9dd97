#include "image/ImageOperations.h"

#include "engine/OperationTable.h"

namespace tavrik {

void RegisterImageOperations(OperationTable& /*table*/) {}

}  // namespace tavrik
