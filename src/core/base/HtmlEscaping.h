#pragma once

#include <string>
#include <string_view>

namespace tavrik {

// The text made safe inside an HTML element or a quoted attribute value: "&", "<", ">", '"' and
// "'" become character references; every other byte stays as it is.
std::string HtmlEscaped(std::string_view text);

// A relative path made safe as a URL path: every byte but the unreserved characters
// (A-Z a-z 0-9 - . _ ~) and "/" becomes "%" and two upper-case hexadecimal digits, so names
// with spaces, "#", "?", "%", quotes or line breaks still lead to their file. The bytes are
// taken as they are (UTF-8 names give the UTF-8 encoding browsers expect).
std::string PercentEncodedPath(std::string_view path);

}  // namespace tavrik
