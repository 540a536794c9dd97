#include "imaging/ImageHeader.h"

namespace tavrik {

// Placeholder until the header readers are written: every file reads as unreadable.
int ReadImageWidth(const std::string& /*path*/) { return 0; }
int ReadImageHeight(const std::string& /*path*/) { return 0; }

}  // namespace tavrik
