#pragma once

#include <string>

namespace tavrik {

// What the Insert Image dialog collects.
struct ImageTagValues {
    std::string location;
    std::string width;
    std::string height;
    std::string border;
    std::string alternativeText;
};

// The image tag: src always, width, height and border when not empty, alt always. Values go
// in as typed.
std::string BuildImageTag(const ImageTagValues& values);

// Where a picture is from the web page's folder: a relative reference with "/" separators, or
// the picture's full path when no page is loaded.
std::string ImageLocation(const std::string& webFile, const std::string& picture);

}  // namespace tavrik
