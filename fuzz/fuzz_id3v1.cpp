// ID3v1: reads the tag of the input as an MP3 file, writes it back changed, and cuts it off.
#include "FuzzSupport.h"
#include "audio/MP3Tag.h"
#include "base/Errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = tavrik::fuzz::InputFile(data, size);
    tavrik::TMP3Tag tag;
    tag.SetFileName(path);
    (void)tag.Record();
    try {
        tag.WriteTag();
        tag.ReadTag();
        tag.RemoveTag();
    } catch (const tavrik::TavrikError&) {
    }
    return 0;
}
