#pragma once

#include <string>

namespace tavrik {

// The help folder of the program's data: <data folder>/help/en.
std::string HelpFolder();

// The folder "runhelp.html" is written to: the help folder when the program may write there,
// else the user's cache folder (an installed program writes nothing into its own folders).
std::string HelpPageFolder(const std::string& helpFolder);

// Writes "runhelp.html" from the help folder's "template.html", every "__TOPIC__" (in any letter
// case) replaced by the topic's page: its name (topic + ".html") when the page is written in
// the help folder, else its file URL there. Returns the page's path; the desktop program opens
// it in the default browser. Throws "Cannot open file %s" when the template cannot be read and
// "Cannot create file %s" when the page cannot be written.
std::string ShowHelpTopic(const std::string& helpFolder, const std::string& topic);

// A local path as a file URL ("/a b" gives "file:///a%20b").
std::string FileUrl(const std::string& path);

}  // namespace tavrik
