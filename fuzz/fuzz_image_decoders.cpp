// The image decoders, all thirteen formats: the decoder is chosen by the input's first bytes, as
// for a file; the seeds hold one picture of each format.
#include "FuzzSupport.h"
#include "base/Errors.h"
#include "imaging/Codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        tavrik::LoadOptions options;
        const tavrik::Image image =
            tavrik::DecodeImage(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
        (void)image;
    } catch (const tavrik::TavrikError&) {
    }
    return 0;
}
