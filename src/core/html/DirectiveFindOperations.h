#pragma once

namespace tavrik {

class OperationTable;

// Adds the rows of the directive-code operations, then find and replace.
void RegisterDirectiveFindOperations(OperationTable& table);

}  // namespace tavrik
