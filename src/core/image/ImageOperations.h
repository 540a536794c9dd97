#pragma once

namespace tavrik {

class OperationTable;

// Binds the callbacks and keys of the image operations to their rows.
void RegisterImageOperations(OperationTable& table);

}  // namespace tavrik
