#pragma once

namespace tavrik {

class OperationTable;

// The key names of the swop-filename-components block.
struct SwopKeys {
    static constexpr const char* kSeparator = "SEPARATOR";
    static constexpr const char* kIgnoreMoreThanOne = "IGNORE_MORE_THAN_ONE";
};

// The key names of the change-file-extensions block.
struct ChangeExtensionKeys {
    static constexpr const char* kMask = "MASK";
    static constexpr const char* kExtension = "EXTENSION";
};

// Adds the row of the Audio mode's file-name swop.
void RegisterSwopOperation(OperationTable& table);

// Adds the rows of the Generic mode's renamings: extensions, then file-name case.
void RegisterRenamingOperations(OperationTable& table);

}  // namespace tavrik
