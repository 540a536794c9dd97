#pragma once

#include <string>

namespace tavrik {

// Find & Replace over one file's text. Keys: FIND and REPLACE (packed lines, trailing blanks and
// line breaks trimmed), REGEX ("1": regular expression), WILDCARDS ("1": "*" and "?"),
// CASESENSITIVE ("1": exact case in the plain and wildcard modes). An empty FIND leaves the text
// unchanged in every mode. Also called directly, e.g. to fill a help page template.
std::string FindReplaceCallback(const std::string& text, const std::string& block);

// Turns LIST (the absolute path of a "*.tfr" list) into the FIND and REPLACE lines the callback
// reads. A block without LIST comes back unchanged; LIST beside FIND or REPLACE, or a list file
// that cannot be read or is malformed, throws TavrikError.
std::string PrepareFindReplaceBlock(const std::string& block);

}  // namespace tavrik
