#pragma once

namespace tavrik {

class OperationTable;

// Adds the rows of the Websites operations, in toolbar order.
void RegisterHtmlOperations(OperationTable& table);

}  // namespace tavrik
