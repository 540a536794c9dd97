#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace tavrik {

// A file's bytes as editor text, and how to turn the text back into the same kind of bytes.
struct EditorText {
    QString text;
    // True when the bytes were valid UTF-8; otherwise each byte was taken as one Latin-1
    // character, so saving gives back exactly the bytes that were not edited.
    bool utf8 = true;
};

// Decodes a file's bytes: UTF-8 when they are valid UTF-8, else Latin-1 (never lossy).
EditorText DecodeEditorText(std::string_view bytes);

// The text as file bytes in the given encoding, every line followed by CR LF (CR, LF and
// CR LF in the text all end a line). A character Latin-1 cannot hold is written as "?".
std::string EncodeEditorText(const QString& text, bool utf8);

// Reads a file into editor text; throws TavrikError "Cannot open file %s" when it cannot, and
// refuses a file with NUL bytes (not text; the editor could not give it back whole).
EditorText ReadEditorFile(const QString& path);

}  // namespace tavrik
