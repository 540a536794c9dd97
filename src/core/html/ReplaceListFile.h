#pragma once

#include <string>
#include <string_view>

namespace tavrik {

// The two texts of a saved find-and-replace list ("*.tfr"): each is lines followed by CR LF.
struct ReplaceList {
    std::string find;
    std::string replace;
};

// The file's bytes: for each text a signed 32-bit little-endian byte length, then the text as
// lines each followed by CR LF. A text longer than a length field can hold is refused.
std::string FormatReplaceList(const ReplaceList& list);

// Reads the bytes of a list file. A length field that is cut short, negative or runs past the
// end, or bytes left over after the two texts, are refused with a TavrikError naming `name`.
ReplaceList ParseReplaceList(std::string_view bytes, const std::string& name);

// Loads a list file; throws "Cannot open file %s" or the format error, loading nothing.
ReplaceList ReadReplaceList(const std::string& path);

// Saves a list file through a safe rewrite (an existing file is replaced whole or not at all).
void WriteReplaceList(const std::string& path, const ReplaceList& list);

}  // namespace tavrik
