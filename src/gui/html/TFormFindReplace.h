#pragma once

#include "common/TOperationDialog.h"

class QPushButton;
class QToolButton;

namespace tavrik {

class THtmlCodeEditor;

// "Find & Replace": a multi-line find text and its replacement, in one of four modes (plain,
// plain case-sensitive, wildcards, regular expression); the pair can be saved to and loaded
// from a list file.
class TFormFindReplace : public TOperationDialog {
    Q_OBJECT
public:
    TFormFindReplace(const GuiContext& context, QWidget* parent);

    // The dialog's controls, named as on the form.
    QToolButton* ButtonCaseSensitive() const { return buttonCase_; }
    QToolButton* ButtonWildcards() const { return buttonWildcards_; }
    QToolButton* ButtonRegEx() const { return buttonRegEx_; }
    THtmlCodeEditor* MemoFind() const { return memoFind_; }
    THtmlCodeEditor* MemoReplace() const { return memoReplace_; }

    // Loads a list file into the two boxes; false (after saying why) when it cannot be read.
    bool OpenList(const QString& path);
    // Saves the two boxes as a list file; false (after saying why) when it cannot be written.
    bool SaveList(const QString& path);

protected:
    void Reset() override;
    bool Accept() override;

private:
    QToolButton* MakeModeButton(const QString& text, const QString& hint, const char* name);
    void ModeToggled(QToolButton* button, bool down);

    QToolButton* buttonCase_;
    QToolButton* buttonWildcards_;
    QToolButton* buttonRegEx_;
    QToolButton* buttonOpenList_;
    QToolButton* buttonSaveList_;
    THtmlCodeEditor* memoFind_;
    QPushButton* buttonOpenFile_;
    THtmlCodeEditor* memoReplace_;
};

}  // namespace tavrik
