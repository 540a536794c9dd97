#pragma once

#include <string>
#include <string_view>

namespace tavrik {

// What a find-and-replace run looks for and how: read from the block once per run.
struct FindReplaceRequest {
    std::string find;     // trailing blanks and line breaks trimmed
    std::string replace;  // likewise
    bool regex = false;
    bool wildcards = false;
    bool caseSensitive = false;
};

// Reads FIND, REPLACE, REGEX, WILDCARDS and CASESENSITIVE from a block.
FindReplaceRequest ReadFindReplaceRequest(std::string_view block);

// Applies the request to a text; an empty find leaves the text unchanged in every mode.
std::string FindReplaceText(const std::string& text, const FindReplaceRequest& request);

// Find & Replace over one file's text. Keys: FIND and REPLACE (packed lines, trailing blanks and
// line breaks trimmed), REGEX ("1": regular expression), WILDCARDS ("1": "*" and "?"),
// CASESENSITIVE ("1": exact case in the plain and wildcard modes). An empty FIND leaves the text
// unchanged in every mode. Also called directly, e.g. to fill a help page template.
std::string FindReplaceCallback(const std::string& text, const std::string& block);

// Turns LIST (the absolute path of a "*.tfr" list) into the FIND and REPLACE lines the callback
// reads. A block without LIST comes back unchanged; LIST beside FIND or REPLACE, or a list file
// that cannot be read or is malformed, throws TavrikError.
std::string PrepareFindReplaceBlock(const std::string& block);

// The key names of the find-replace block.
struct FindReplaceKeys {
    static constexpr const char* kFind = "FIND";
    static constexpr const char* kReplace = "REPLACE";
    static constexpr const char* kWildcards = "WILDCARDS";
    static constexpr const char* kCaseSensitive = "CASESENSITIVE";
    static constexpr const char* kRegex = "REGEX";
    static constexpr const char* kList = "LIST";
};

}  // namespace tavrik
