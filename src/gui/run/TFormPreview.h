#pragma once

#include <QDialog>
#include <QImage>

#include "run/PreviewRun.h"

class QVBoxLayout;

namespace tavrik {

struct Operation;
class DiffSideBySide;

// What an operation would do to one file, computed by a dry run: a page's diff side by side,
// a file's names before and after, a picture (and the picture after) with the sizes, tag fields
// before and after; or why it cannot be shown. Closes with Escape or "&Close".
class TFormPreview : public QDialog {
    Q_OBJECT
public:
    // `after`: the picture the operation would make, when it could be computed.
    TFormPreview(const Operation& op, const PreviewResult& result, QWidget* parent,
                 const QImage& after = QImage());

    // The diff view, or nullptr when the preview is not a page's diff.
    DiffSideBySide* Diff() const { return diff_; }
    // Every text the window shows, one per line (for tests and for reading it whole).
    QString ShownText() const;

private:
    void ShowDiff(const std::string& preview);
    void ShowRename(const FileOutcome& outcome);
    void ShowPictures(const std::string& path, const QImage& after);
    void ShowText(const std::string& text);
    void ShowTagFields(const std::string& text);
    void AddMessage(const QString& text, const QString& name);

    QVBoxLayout* content_;
    DiffSideBySide* diff_ = nullptr;
};

}  // namespace tavrik
