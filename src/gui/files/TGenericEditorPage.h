#pragma once

#include <cstdint>

#include "common/PageFileStamp.h"
#include "common/TEditorPage.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace tavrik {

class IPrompt;

// The Generic mode's editor page: the selected file's name, date and attributes, with "Apply"
// and "Open File in Default Application".
class TGenericEditorPage : public TEditorPage {
    Q_OBJECT
public:
    explicit TGenericEditorPage(QWidget* parent = nullptr);

    // Shows a file's name, date and attributes and makes it the current generic file.
    bool OpenFile(const QString& path) override;
    QString CurrentFile() const override { return current_; }
    // " Generic Editor - name", or " Generic Editor" before a file is opened.
    QString Caption() const override;
    // Renames the file, sets its date and attributes as the controls say; does nothing before
    // a file was opened. When the file changed on disk since it was shown, asks first:
    // overwrite (apply anyway), reload (show the file as it is now) or cancel.
    void ApplyGenericChanges();
    // Shows the current file again when a run or an undo changed it.
    void FileMayHaveChanged() override;
    // Where Apply asks its question; unset, Apply does not ask.
    void SetPrompt(IPrompt* prompt) { prompt_ = prompt; }

    QLineEdit* EditFileName() const { return editFileName_; }
    QPushButton* ButtonOpenDefault() const { return buttonOpenDefault_; }
    QDateEdit* DateModified() const { return dateModified_; }
    QCheckBox* CheckReadOnly() const { return checkReadOnly_; }
    QCheckBox* CheckHidden() const { return checkHidden_; }
    QCheckBox* CheckSystem() const { return checkSystem_; }
    QCheckBox* CheckArchive() const { return checkArchive_; }
    QPushButton* ButtonApply() const { return buttonApply_; }

signals:
    // Apply has finished: the file list is to be listed again.
    void applied();
    // "Open File in Default Application" with the current file.
    void openInDefaultApplication(const QString& path);
    // Apply renamed the file (a new name, or hidden or shown by its leading period).
    void renamed(const QString& from, const QString& to);

private:
    QString current_;
    PageFileStamp stamp_;
    IPrompt* prompt_ = nullptr;
    std::int64_t fileTime_ = 0;
    QLineEdit* editFileName_ = nullptr;
    QPushButton* buttonOpenDefault_ = nullptr;
    QDateEdit* dateModified_ = nullptr;
    QCheckBox* checkReadOnly_ = nullptr;
    QCheckBox* checkHidden_ = nullptr;
    QCheckBox* checkSystem_ = nullptr;
    QCheckBox* checkArchive_ = nullptr;
    QPushButton* buttonApply_ = nullptr;
};

}  // namespace tavrik
