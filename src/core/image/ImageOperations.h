#pragma once

namespace tavrik {

class OperationTable;

// Adds the rows of the Images operations, the slide show included, in toolbar order.
void RegisterImageOperations(OperationTable& table);

}  // namespace tavrik
