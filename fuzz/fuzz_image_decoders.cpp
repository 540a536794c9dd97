// The image decoders, all thirteen formats: the decoder is chosen by the input's first bytes, as
// for a file; the seeds hold one picture of each format. The thumbnail's DC-only JPEG decoder
// reads the same input: it must turn down what it cannot read, never misread it. During a run
// some files take faster readers (plain PNGs); they must give what the decoders give outside a
// run, pixels or refusal alike.
#include "FuzzSupport.h"
#include "base/Errors.h"
#include "base/RunBuffers.h"
#include "imaging/Codecs.h"
#include "imaging/JpegEighth.h"

namespace {

std::optional<tavrik::Image> Decoded(const std::string& bytes) {
    try {
        return tavrik::DecodeImage(bytes, "fuzz");
    } catch (const tavrik::TavrikError&) {
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<tavrik::Image> eighth = tavrik::DecodeJpegEighth(bytes);
    if (eighth && (eighth->Width() < 1 || eighth->Height() < 1)) __builtin_trap();
    const std::optional<tavrik::Image> alone = Decoded(bytes);
    std::optional<tavrik::Image> inRun;
    {
        const tavrik::RunBuffers run;
        inRun = Decoded(bytes);
    }
    if (alone.has_value() != inRun.has_value()) __builtin_trap();
    if (alone && (alone->Width() != inRun->Width() || alone->Height() != inRun->Height() ||
                  alone->Pixels() != inRun->Pixels() || alone->HasAlpha() != inRun->HasAlpha() ||
                  alone->Alpha() != inRun->Alpha() || alone->Samples16() != inRun->Samples16())) {
        __builtin_trap();
    }
    return 0;
}
