#pragma once

namespace tavrik {

class OperationTable;

// Adds the rows of the ID3 and Ogg Vorbis operations, in toolbar order.
void RegisterAudioOperations(OperationTable& table);

}  // namespace tavrik
