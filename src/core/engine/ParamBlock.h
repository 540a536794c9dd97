#pragma once

#include <string>
#include <string_view>

namespace tavrik {

// The line separator of parameter blocks and of text-pass output.
inline constexpr std::string_view kCrLf = "\r\n";

// Value of the first line whose key equals `key` (ASCII case folded); empty when absent.
std::string ParamValue(std::string_view block, std::string_view key);

// True when a line of the block has the key (ASCII case folded, as ParamValue reads it), even
// with an empty value.
bool HasParam(std::string_view block, std::string_view key);

// True when the key's value is exactly "1".
bool ParamFlag(std::string_view block, std::string_view key);

// Packs a multi-line text into one line (comma text with quoting).
std::string PackLines(std::string_view text);

// Unpacks a line made by PackLines; every line comes back followed by CR LF.
std::string UnpackLines(std::string_view line);

// Appends "key=value" CR LF to a block.
void AppendParam(std::string& block, std::string_view key, std::string_view value);

}  // namespace tavrik
