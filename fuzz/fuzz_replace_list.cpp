// The find-and-replace list file (.tfr) reader, and writing back what it read: the writer
// stores CR LF lines, so a list read back holds the texts with their line ends made CR LF.
#include "FuzzSupport.h"
#include "base/Errors.h"
#include "base/TextLines.h"
#include "html/ReplaceListFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const tavrik::ReplaceList list = tavrik::ParseReplaceList(
            std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.tfr");
        const std::string again = tavrik::FormatReplaceList(list);
        const tavrik::ReplaceList reread = tavrik::ParseReplaceList(again, "again.tfr");
        if (reread.find != tavrik::ToCrLfLines(list.find) ||
            reread.replace != tavrik::ToCrLfLines(list.replace)) {
            __builtin_trap();
        }
    } catch (const tavrik::TavrikError&) {
    }
    return 0;
}
