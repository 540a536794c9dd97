// The image decoders, all thirteen formats: the decoder is chosen by the input's first bytes, as
// for a file; the seeds hold one picture of each format. The thumbnail's DC-only JPEG decoder
// reads the same input: it must turn down what it cannot read, never misread it.
#include "FuzzSupport.h"
#include "base/Errors.h"
#include "imaging/Codecs.h"
#include "imaging/JpegEighth.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<tavrik::Image> eighth = tavrik::DecodeJpegEighth(bytes);
    if (eighth && (eighth->Width() < 1 || eighth->Height() < 1)) __builtin_trap();
    try {
        const tavrik::Image image = tavrik::DecodeImage(bytes, "fuzz");
        (void)image;
    } catch (const tavrik::TavrikError&) {
    }
    return 0;
}
