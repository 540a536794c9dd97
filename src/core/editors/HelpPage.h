#pragma once

#include <string>

namespace tavrik {

// The help folder beside the program: <program folder>/help/en.
std::string HelpFolder();

// Writes "runhelp.html" in the help folder from its "template.html", every "__TOPIC__" (in any
// letter case) replaced by the topic's page name (topic + ".html"), and returns the page's path;
// the desktop program opens it in the default browser. Throws "Cannot open file %s" when the
// template cannot be read and "Cannot create file %s" when the page cannot be written.
std::string ShowHelpTopic(const std::string& helpFolder, const std::string& topic);

}  // namespace tavrik
