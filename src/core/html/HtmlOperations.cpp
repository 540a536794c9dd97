#include "html/HtmlOperations.h"

#include "engine/OperationTable.h"

namespace tavrik {

void RegisterHtmlOperations(OperationTable& /*table*/) {}

}  // namespace tavrik
