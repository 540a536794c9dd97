#pragma once

#include <string>

class QComboBox;

namespace tavrik {

// Fills a combo box with the lines of a list file beside the program (name without ".txt")
// and selects the first item; an absent file gives an empty list.
void FillFromListFile(QComboBox* combo, const std::string& listName);

}  // namespace tavrik
