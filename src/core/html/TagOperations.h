#pragma once

#include <string>

namespace tavrik {

// Removes every opening tag (with or without attributes) and closing tag named by key TAG; the
// content between them stays.
std::string RemoveTagCallback(const std::string& text, const std::string& block);

// Removes every tag; a comment is kept up to the first ">" after its "<!--".
std::string StripAllTagsCallback(const std::string& text, const std::string& block);

// Upper-cases (CASE=UPPER) or lower-cases (anything else) tag and attribute names, leaving
// attribute values, comments and the text between tags as written.
std::string TagCaseCallback(const std::string& text, const std::string& block);

// Removes comments; directive markers stay unless REMOVEDIRECTIVES is "1"; comments inside
// scripts stay.
std::string RemoveCommentsCallback(const std::string& text, const std::string& block);

// Removes every script block from "<script" through "/script>" and the line break after it.
std::string RemoveScriptsCallback(const std::string& text, const std::string& block);

// Removes the double-quoted event handler attributes (onclick="...", onload="..." and so on).
std::string RemoveEventsCallback(const std::string& text, const std::string& block);

// The key names of the remove-tag block.
struct RemoveTagKeys {
    static constexpr const char* kTag = "TAG";
};

// The key names of the lowercase-tags and uppercase-tags (a fixed line) block.
struct TagCaseKeys {
    static constexpr const char* kCase = "CASE";
};

// The key names of the remove-comments block.
struct RemoveCommentsKeys {
    static constexpr const char* kRemoveDirectives = "REMOVEDIRECTIVES";
};

}  // namespace tavrik
