#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>

class QAction;
class QLineEdit;
class QListWidget;

namespace tavrik {

// One entry of the command palette: an action under its title. Choosing it triggers the
// action, the same way its button or menu item does.
struct PaletteEntry {
    QString title;
    QString group;  // "Images", "Program", "Editor": shown beside the title
    QAction* action = nullptr;
};

// The command palette (Ctrl+Shift+P): a filter line over the program's actions. Typing filters
// the list fuzzily; Up and Down choose, Enter runs the chosen entry and Escape closes. Each row
// shows the entry's shortcut; entries that cannot run now (no files ticked) are greyed.
class CommandPalette : public QDialog {
    Q_OBJECT
public:
    explicit CommandPalette(QWidget* parent);

    // Fills the list and clears the filter (done before each showing).
    void SetEntries(QList<PaletteEntry> entries);
    // The titles listed now, best match first.
    QStringList ListedTitles() const;
    QLineEdit* FilterLine() const { return filter_; }
    QListWidget* List() const { return list_; }
    // Runs the entry chosen in the list (closing the palette first); false when there is
    // none or it cannot run now.
    bool RunChosen();

    // Closes the palette and gives the keyboard back to the window it was opened over.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Refilter();

    QLineEdit* filter_;
    QListWidget* list_;
    QList<PaletteEntry> entries_;
};

}  // namespace tavrik
