#include "editors/HelpPage.h"

#include "html/FindReplace.h"
#include "platform/ProgramFolder.h"
#include "platform/SafeFile.h"

namespace tavrik {

std::string HelpFolder() {
    return ProgramFolder() + "/help/en";
}

std::string ShowHelpTopic(const std::string& helpFolder, const std::string& topic) {
    const std::string page = helpFolder + "/runhelp.html";
    // The template is read whole first, so a missing template leaves an older page alone.
    const std::string text = ReadFileBytes(helpFolder + "/template.html");
    // The same find and replace the Websites mode runs, without case and without wildcards.
    FindReplaceRequest request;
    request.find = "__TOPIC__";
    request.replace = topic + ".html";
    WriteFileSafely(page, FindReplaceText(text, request));
    return page;
}

}  // namespace tavrik
