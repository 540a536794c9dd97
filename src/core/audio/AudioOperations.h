#pragma once

namespace tavrik {

class OperationTable;

// Binds the callbacks and keys of the audio operations to their rows.
void RegisterAudioOperations(OperationTable& table);

}  // namespace tavrik
