#pragma once

#include <string>

namespace tavrik {

// Writes "runhelp.html" from "template.html" in the help folder for a topic and returns its
// path; the desktop program opens it in the default browser.
std::string WriteHelpPage(const std::string& helpFolder, const std::string& topic);

}  // namespace tavrik
