#pragma once

#include <QWidget>

class QLabel;

namespace tavrik {

// The editor page of a mode whose editor is not built yet: it keeps the mode's current file and
// gives the caption " Image Editor - name" when one is opened.
class EmptyEditorPage : public QWidget {
    Q_OBJECT
public:
    EmptyEditorPage(const QString& title, const QString& note, QWidget* parent = nullptr);

    // Makes the file the page's current file and announces the caption.
    void OpenFile(const QString& path);
    const QString& CurrentFile() const { return current_; }

signals:
    void captionChanged(const QString& caption);

private:
    QString title_;
    QString current_;
    QLabel* fileLabel_;
};

}  // namespace tavrik
