#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QsciScintilla;

namespace tavrik {

class IPrompt;

// "Find": a text to look for in the web editor, with case and direction.
class TFormFind : public QDialog {
    Q_OBJECT
public:
    explicit TFormFind(QWidget* parent = nullptr);

    // Shows the dialog for the editor (find text = its selection); on OK searches and says
    // "Text not found" through `prompt` when there is no match.
    void Execute(QsciScintilla* editor, IPrompt* prompt);
    // Puts the values of a new show: the find text, case cleared, direction down.
    void Prepare(const QString& findText);
    // Searches the editor with the dialog's values; false when nothing was found (and said so).
    bool Search(QsciScintilla* editor, IPrompt* prompt);

    // The dialog's controls, named as on the form.
    QLineEdit* EditFind() const { return editFind_; }
    QCheckBox* CheckCaseSensitive() const { return checkCase_; }
    QRadioButton* RadioUp() const { return radioUp_; }
    QRadioButton* RadioDown() const { return radioDown_; }

private:
    QLineEdit* editFind_;
    QCheckBox* checkCase_;
    QRadioButton* radioUp_;
    QRadioButton* radioDown_;
};

}  // namespace tavrik
