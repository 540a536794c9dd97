#pragma once

namespace tavrik {

class OperationTable;

// Binds the callbacks and keys of the html operations to their rows.
void RegisterHtmlOperations(OperationTable& table);

}  // namespace tavrik
