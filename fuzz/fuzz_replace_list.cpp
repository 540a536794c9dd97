// The find-and-replace list file (.tfr) reader, and writing back what it read.
#include "FuzzSupport.h"
#include "base/Errors.h"
#include "html/ReplaceListFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const tavrik::ReplaceList list = tavrik::ParseReplaceList(
            std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.tfr");
        const std::string again = tavrik::FormatReplaceList(list);
        const tavrik::ReplaceList reread = tavrik::ParseReplaceList(again, "again.tfr");
        if (reread.find != list.find || reread.replace != list.replace) __builtin_trap();
    } catch (const tavrik::TavrikError&) {
    }
    return 0;
}
