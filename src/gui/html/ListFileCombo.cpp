/*
 * Replaces a combo box's items with the lines LoadListFile reads for a list name. It selects the
 * first item, or, for an editable combo left empty, clears its typed text.
 */
#include "html/ListFileCombo.h"

#include <QComboBox>
#include <vector>

#include "shell/Settings.h"

namespace tavrik {

void FillFromListFile(QComboBox* combo, const std::string& listName) {
    std::vector<std::string> lines;
    LoadListFile(listName, lines);
    combo->clear();
    for (const std::string& line : lines) combo->addItem(QString::fromStdString(line));
    if (combo->count() > 0) {
        combo->setCurrentIndex(0);
    } else if (combo->isEditable()) {
        combo->setEditText(QString());
    }
}

}  // namespace tavrik
