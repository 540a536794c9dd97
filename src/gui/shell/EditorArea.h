#pragma once

#include <QWidget>
#include <array>

#include "shell/ModeTable.h"

class QLabel;
class QStackedWidget;

namespace tavrik {

class TEditorPage;

// The editor area under the file list: a caption bar over the editor page of the mode shown.
// Each mode registers its page once; the caption follows the shown page.
class EditorArea : public QWidget {
    Q_OBJECT
public:
    explicit EditorArea(QWidget* parent);

    // Registers the editor page of a mode (one line per mode when the window is built).
    void AddPage(FileMode mode, TEditorPage* page);
    // The editor page of a mode.
    TEditorPage* Page(FileMode mode) const { return pages_[TabOf(mode)]; }
    // The page shown now.
    TEditorPage* CurrentPage() const { return Page(shown_); }
    // Shows the page of a mode with its caption.
    void Show(FileMode mode);
    // Tells every page that a run or an undo may have rewritten its file.
    void FilesMayHaveChanged();
    // True when every page may be left (their unsaved edits saved or given up after asking).
    bool CanLeaveEveryPage();
    QString CaptionText() const;

private:
    std::array<TEditorPage*, kModeCount> pages_{};
    FileMode shown_ = FileMode::Images;
    QLabel* caption_;
    QStackedWidget* stack_;
};

}  // namespace tavrik
