#pragma once

#include <string>

namespace tavrik {

// Turns a plain text into minimal HTML: every CR LF becomes "<p>", then each symbol of the entity
// list CHARS.txt becomes its entity.
std::string AsciiToHtmlCallback(const std::string& text, const std::string& block);

// Turns HTML into plain text: "<hr>" becomes a line of hyphens and "<br>" a line break, tags,
// comments and directive markers go, and each entity of CHARS.txt becomes its symbol.
std::string HtmlToAsciiCallback(const std::string& text, const std::string& block);

// Puts LEVELS "../" steps in front of every relative HREF and SRC value, in double quotes.
std::string DecreaseLevelCallback(const std::string& text, const std::string& block);

// Writes the pixel width (WIDTH=1) and height (HEIGHT=1) of each image an IMG tag refers to into
// that tag; images are looked up from the folder of the page (_FILENAME).
std::string AddImageSizesCallback(const std::string& text, const std::string& block);

// The whole-number value of a key; throws "'%s' is not a valid integer value" otherwise.
int IntegerParam(const std::string& block, const std::string& key);

// The key names of the ascii-to-html and html-to-ascii block.
struct ConvertTextKeys {
    static constexpr const char* kExtension = "EXTENSION";
};

// The key names of the decrease-reference-level block.
struct DecreaseLevelKeys {
    static constexpr const char* kLevels = "LEVELS";
};

// The key names of the add-image-sizes block.
struct AddImageSizesKeys {
    static constexpr const char* kWidth = "WIDTH";
    static constexpr const char* kHeight = "HEIGHT";
};

}  // namespace tavrik
