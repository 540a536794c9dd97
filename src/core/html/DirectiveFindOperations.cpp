#include "html/DirectiveFindOperations.h"

#include "engine/OperationTable.h"

namespace tavrik {

void RegisterDirectiveFindOperations(OperationTable& /*table*/) {}

}  // namespace tavrik
