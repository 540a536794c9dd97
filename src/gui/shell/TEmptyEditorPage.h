#pragma once

#include "common/TEditorPage.h"

class QLabel;

namespace tavrik {

// The editor page of a mode whose editor is not built yet: it keeps the mode's current file and
// gives the caption " Image Editor - name" when one is opened.
class TEmptyEditorPage : public TEditorPage {
    Q_OBJECT
public:
    // `title` is the caption's editor name ("Image Editor"), `note` the text the page shows.
    TEmptyEditorPage(const QString& title, const QString& note, QWidget* parent = nullptr);

    bool OpenFile(const QString& path) override;
    QString CurrentFile() const override { return current_; }
    QString Caption() const override;

private:
    QString title_;
    QString current_;
    QLabel* fileLabel_;
};

}  // namespace tavrik
