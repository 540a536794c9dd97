/*
 * Two stateless byte-by-byte encoders: one turns the five HTML-special characters into references,
 * the other percent-encodes every byte outside the unreserved set and "/".
 */
#include "base/HtmlEscaping.h"

namespace tavrik {

std::string HtmlEscaped(std::string_view text) {
    std::string out;
    // Only a lower bound: each escaped character adds up to five bytes, so the string may still
    // grow.
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string PercentEncodedPath(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (const char c : path) {
        // Unsigned, so bytes of 0x80 and above give kHex indexes 8 to 15 instead of negative ones.
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                                byte == '_' || byte == '~' || byte == '/';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            // High nibble first: a space (0x20) gives "%20".
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

}  // namespace tavrik
