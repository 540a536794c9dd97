#pragma once

#include <string>

#include "audio/OggComments.h"

namespace tavrik {

// The comments of an Ogg Vorbis file's first stream, parsed as the edit reads them, without
// changing the file. Throws TavrikError "Cannot open PATH: reason" when the file cannot be read
// or is no Ogg Vorbis stream.
TStrComments ReadOggComments(const std::string& path);

}  // namespace tavrik
