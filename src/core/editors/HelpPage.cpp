#include "editors/HelpPage.h"

#include "html/FindReplace.h"
#include "platform/ProgramFolder.h"
#include "platform/SafeFile.h"

namespace tavrik {

std::string HelpFolder() {
    return DataFolder() + "/help/en";
}

std::string HelpPageFolder(const std::string& helpFolder) {
    if (MayWriteProgramFolder(helpFolder)) return helpFolder;
    const std::string cache = UserCacheFolder();
    MakeUserFolder(cache);  // a failure shows as "Cannot create file" when the page is written
    return cache;
}

std::string FileUrl(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '.' || c == '_' ||
                           c == '~';
        if (plain) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

std::string ShowHelpTopic(const std::string& helpFolder, const std::string& topic) {
    const std::string pageFolder = HelpPageFolder(helpFolder);
    const std::string page = pageFolder + "/runhelp.html";
    // A page outside the help folder points at the topic with a full URL.
    const std::string target =
        pageFolder == helpFolder ? topic + ".html" : FileUrl(helpFolder + "/" + topic + ".html");
    // The template is read whole first, so a missing template leaves an older page alone.
    const std::string text = ReadFileBytes(helpFolder + "/template.html");
    // The same find and replace the Websites mode runs, without case and without wildcards.
    FindReplaceRequest request;
    request.find = "__TOPIC__";
    request.replace = target;
    WriteFileSafely(page, FindReplaceText(text, request));
    return page;
}

}  // namespace tavrik
