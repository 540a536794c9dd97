// The undo archive reader: every header, checksum, inflated content and the section written
// after the run. Only reads: nothing an archive names is ever written by this target.
#include "FuzzSupport.h"
#include "platform/FdIo.h"
#include "undo/ArchiveFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = tavrik::fuzz::InputFile(data, size);
    // Read without checking its tags too: no input would get past them otherwise.
    for (bool contents : {false, true}) {
        try {
            const tavrik::Fd in(tavrik::archive::OpenArchive(path));
            (void)tavrik::archive::ReadArchive(in.fd, path, {contents, nullptr, false});
        } catch (const tavrik::UndoArchiveError&) {
        }
    }
    return 0;
}
