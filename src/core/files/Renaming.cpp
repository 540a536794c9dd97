/*
 * Splits a path into folder, name, extension and base name, and rebuilds it with a new extension,
 * a re-cased name or the two halves of the base name swapped around a separator. The folder is
 * kept except in the name-only case, where a path without "/" gives a bare name. Re-casing decodes
 * UTF-8 by hand: ASCII is shifted arithmetically, upper-casing "ß" gives "SS", and other code
 * points go through the C library's "C.UTF-8" tables, opened once. SwopFileNameComponents then
 * renames the file on disk through RenameNoReplace.
 */
#include "files/Renaming.h"

#include <locale.h>
#include <wctype.h>

#include <cwchar>

#include "platform/SafeFile.h"

namespace tavrik {

namespace {

// Spaces and control characters, trimmed from both halves of a swopped name.
bool IsTrimmed(unsigned char c) { return c <= ' '; }

// A copy without leading and trailing bytes at or below space; an all-blank half becomes empty.
std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsTrimmed(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && IsTrimmed(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

// Decodes one UTF-8 sequence at s[i]; returns its length, 0 when invalid.
size_t DecodeUtf8(std::string_view s, size_t i, char32_t& cp) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        len = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as invalid.
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        // Each continuation byte must have the form 10xxxxxx.
        if ((cc & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    // kMin is indexed by length and rejects overlong forms: C0 80 decodes to 0, below 0x80, so it
    // returns 0. Surrogates and values above 0x10FFFF are rejected too.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// The length is chosen from the code point's range; for example 0xE9 gives C3 A9.
void EncodeUtf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The C library's Unicode case tables, independent of the process locale.
locale_t Utf8Locale() {
    // A function-local static, so it is created on the first call only; it is null when the locale
    // cannot be opened.
    static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return loc;
}

}  // namespace

PathParts SplitPath(const std::string& path) {
    PathParts p;
    // Without a slash the folder stays empty and the whole path is the name.
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        p.name = path;
    } else {
        p.folder = path.substr(0, slash);
        p.name = path.substr(slash + 1);
    }
    // Only the last dot counts: "a.tar.gz" has extension ".gz", and ".profile" has extension
    // ".profile" with an empty base name.
    size_t dot = p.name.find_last_of('.');
    if (dot != std::string::npos) {
        p.extension = p.name.substr(dot);
        p.baseName = p.name.substr(0, dot);
    } else {
        p.baseName = p.name;
    }
    return p;
}

// hadFolder tells "/a.txt" (empty folder, slash present) apart from "a.txt", so the root slash is
// kept.
static std::string Join(const std::string& folder, const std::string& name, bool hadFolder) {
    return hadFolder ? folder + "/" + name : name;
}

std::string ChangedExtensionPath(const std::string& path, const std::string& target) {
    PathParts p = SplitPath(path);
    // A name without a dot simply gets `target` appended.
    return Join(p.folder, p.baseName + target, path.find('/') != std::string::npos);
}

std::string RecaseUtf8(std::string_view text, bool lower) {
    std::string out;
    out.reserve(text.size());
    locale_t loc = Utf8Locale();
    for (size_t i = 0; i < text.size();) {
        char32_t cp;
        size_t len = DecodeUtf8(text, i, cp);
        // An invalid byte is copied alone and decoding restarts at the next byte.
        if (len == 0) {
            out += text[i++];
            continue;
        }
        if (cp < 0x80) {
            char c = static_cast<char>(cp);
            // ASCII is re-cased arithmetically, whatever the locale tables say.
            if (lower && c >= 'A' && c <= 'Z') c += 32;
            if (!lower && c >= 'a' && c <= 'z') c -= 32;
            out += c;
        } else if (cp == 0xDF && !lower) {
            out += "SS";  // the one full mapping that matters in file names: German sharp s
        } else {
            // Without the locale the code point is kept unchanged.
            wint_t mapped = loc ? (lower ? towlower_l(static_cast<wint_t>(cp), loc)
                                         : towupper_l(static_cast<wint_t>(cp), loc))
                                : static_cast<wint_t>(cp);
            EncodeUtf8(static_cast<char32_t>(mapped), out);
        }
        i += len;
    }
    return out;
}

std::string RecasedPath(const std::string& path, bool lower) {
    PathParts p = SplitPath(path);
    // Only the file name is re-cased, never the folder.
    return Join(p.folder, RecaseUtf8(p.name, lower), path.find('/') != std::string::npos);
}

std::string SwoppedPath(const std::string& path, char sep, bool ignoreMany) {
    PathParts p = SplitPath(path);
    size_t first = p.baseName.find(sep);
    if (first == std::string::npos) return path;
    // With ignoreMany, a second separator leaves the path alone; otherwise everything after the
    // first separator, later separators included, forms the right half.
    if (ignoreMany && p.baseName.find(sep, first + 1) != std::string::npos) return path;
    std::string left = Trim(std::string_view(p.baseName).substr(0, first));
    std::string right = Trim(std::string_view(p.baseName).substr(first + 1));
    // "Band-Song.mp3" with '-' gives left "Band" and right "Song", then "Song - Band.mp3". "-Song"
    // gives "Song - ".
    std::string base = right + " " + sep + " " + left;
    return Join(p.folder, base + p.extension, path.find('/') != std::string::npos);
}

std::string SwopFileNameComponents(const std::string& path, char sep, bool ignoreMany) {
    std::string target = SwoppedPath(path, sep, ignoreMany);
    // No change, so no rename is attempted.
    if (target == path) return path;
    // When RenameNoReplace reports failure, the original path is returned, since the file stays
    // there.
    return RenameNoReplace(path, target) ? target : path;
}

}  // namespace tavrik
