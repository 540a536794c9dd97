#include "editors/HelpPage.h"

#include "platform/ProgramFolder.h"
#include "platform/SafeFile.h"

namespace tavrik {

namespace {

unsigned char FoldAscii(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? c - 32 : c;
}

// Every occurrence of `find` in `text`, ASCII letters compared without case, replaced.
std::string ReplaceAllNoCase(const std::string& text, const std::string& find,
                             const std::string& replacement) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        bool match = i + find.size() <= text.size();
        for (size_t k = 0; match && k < find.size(); ++k) {
            match = FoldAscii(text[i + k]) == FoldAscii(find[k]);
        }
        if (match) {
            out += replacement;
            i += find.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

}  // namespace

std::string HelpFolder() {
    return ProgramFolder() + "/help/en";
}

std::string ShowHelpTopic(const std::string& helpFolder, const std::string& topic) {
    const std::string page = helpFolder + "/runhelp.html";
    // The template is read whole first, so a missing template leaves an older page alone.
    const std::string text = ReadFileBytes(helpFolder + "/template.html");
    WriteFileSafely(page, ReplaceAllNoCase(text, "__TOPIC__", topic + ".html"));
    return page;
}

}  // namespace tavrik
