#include "editors/HelpPage.h"

#include "engine/ParamBlock.h"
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
    std::string block;
    AppendParam(block, "FIND", PackLines("__TOPIC__"));
    AppendParam(block, "REPLACE", PackLines(topic + ".html"));
    AppendParam(block, "CASESENSITIVE", "0");
    AppendParam(block, "WILDCARDS", "0");
    WriteFileSafely(page, FindReplaceCallback(text, block));
    return page;
}

}  // namespace tavrik
