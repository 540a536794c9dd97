// The undo archive reader: every header, checksum, inflated content and the section written
// after the run. Only reads: nothing an archive names is ever written by this target.
#include "FuzzSupport.h"
#include "undo/ArchiveFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = tavrik::fuzz::InputFile(data, size);
    for (bool contents : {false, true}) {
        try {
            (void)tavrik::archive::ReadArchive(path, contents);
        } catch (const tavrik::UndoArchiveError&) {
        }
    }
    return 0;
}
