#pragma once

namespace tavrik {

class OperationTable;

// Binds the directive-code and find-and-replace operations to their rows.
void RegisterDirectiveFindOperations(OperationTable& table);

}  // namespace tavrik
