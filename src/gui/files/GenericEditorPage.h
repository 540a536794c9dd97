#pragma once

#include <QWidget>
#include <cstdint>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace tavrik {

// The Generic mode's editor page: the selected file's name, date and attributes, with "Apply"
// and "Open File in Default Application".
class GenericEditorPage : public QWidget {
    Q_OBJECT
public:
    explicit GenericEditorPage(QWidget* parent = nullptr);

    // Shows a file's name, date and attributes and makes it the current generic file.
    void OpenGenericFile(const QString& path);
    // Renames the file, sets its date and attributes as the controls say; does nothing before
    // a file was opened.
    void ApplyGenericChanges();
    const QString& CurrentFile() const { return current_; }

    QLineEdit* EditFileName;
    QPushButton* ButtonOpenDefault;
    QDateEdit* DateModified;
    QCheckBox* CheckReadOnly;
    QCheckBox* CheckHidden;
    QCheckBox* CheckSystem;
    QCheckBox* CheckArchive;
    QPushButton* ButtonApply;

signals:
    // The editor caption bar's new text.
    void captionChanged(const QString& caption);
    // Apply has finished: the file list is to be listed again.
    void applied();
    // "Open File in Default Application" with the current file.
    void openInDefaultApplication(const QString& path);

private:
    QString current_;
    std::int64_t fileTime_ = 0;
};

}  // namespace tavrik
