#include "audio/AudioOperations.h"

#include "engine/OperationTable.h"

namespace tavrik {

void RegisterAudioOperations(OperationTable& /*table*/) {}

}  // namespace tavrik
