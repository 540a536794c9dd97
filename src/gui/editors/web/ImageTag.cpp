/*
 * Builds an img tag from the dialog's values and works out the src path for a picture relative to
 * the page.
 */
#include "editors/web/ImageTag.h"

#include "html/ReferencePaths.h"

namespace tavrik {

std::string BuildImageTag(const ImageTagValues& values) {
    std::string tag = "<img src=\"" + values.location + "\"";
    if (!values.width.empty()) tag += " width=\"" + values.width + "\"";
    if (!values.height.empty()) tag += " height=\"" + values.height + "\"";
    if (!values.border.empty()) tag += " border=\"" + values.border + "\"";
    // alt is always written, so the values {location "a.png", width "10"} give <img src="a.png"
    // width="10" alt="">.
    tag += " alt=\"" + values.alternativeText + "\">";
    return tag;
}

std::string ImageLocation(const std::string& webFile, const std::string& picture) {
    // With no page loaded there is nothing to be relative to, so the picture's normalised path is
    // used.
    if (webFile.empty()) return NormalisedPath(picture);
    return RelativeReference(webFile, picture);
}

}  // namespace tavrik
