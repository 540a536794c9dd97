#include "editors/HelpPage.h"

namespace tavrik {

// Placeholder until the help topics are written: the page of the topic itself.
std::string WriteHelpPage(const std::string& helpFolder, const std::string& topic) {
    return helpFolder + "/" + topic + ".html";
}

}  // namespace tavrik
