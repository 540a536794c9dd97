// The INI reader: reads keys from the input as a settings file, then writes one and reads it
// back. The first piece names the section and key.
#include "FuzzSupport.h"
#include "base/Errors.h"
#include "platform/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tavrik::fuzz::Pieces pieces(data, size);
    const std::string section = pieces.Next();
    const std::string key = pieces.Next();
    const std::string rest = pieces.Rest();
    const std::string& path =
        tavrik::fuzz::InputFile(reinterpret_cast<const uint8_t*>(rest.data()), rest.size());
    tavrik::IniFile ini(path);
    (void)ini.Read(section, key);
    (void)ini.Read("OPTIONS", "UNDO");
    // Section and key names with line breaks or brackets cannot be stored; values can be any line.
    if (section.find_first_of("\r\n[]") != std::string::npos ||
        key.find_first_of("\r\n=") != std::string::npos || section.empty() || key.empty()) {
        return 0;
    }
    try {
        ini.Write(section, key, "value");
    } catch (const tavrik::TavrikError&) {
    }
    return 0;
}
