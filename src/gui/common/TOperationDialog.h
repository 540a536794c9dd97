#pragma once

#include <QDialog>
#include <QString>
#include <string>
#include <vector>

#include "common/FieldWording.h"
#include "shell/GuiContext.h"

class QBoxLayout;
class QPushButton;

namespace tavrik {

// The frame every operation dialog shares, whatever its mode: created once, reset each time it
// is shown, "&OK" (default), "&Cancel" and "&Help" buttons, "Preview", and the run of its
// operation through LaunchOperation. Preview builds the block as OK does, through Accept(),
// and shows a dry run of it instead of running it. A new dialog derives from it, lays out its
// fields, ends its layout with ButtonRow(), implements Reset() and Accept(), and is registered in
// shell/OperationDialogs.cpp.
class TOperationDialog : public QDialog {
    Q_OBJECT
public:
    // `command` names the operation's row, `helpTopic` the page "&Help" opens.
    TOperationDialog(const GuiContext& context, std::string command, QString helpTopic,
                     QWidget* parent);

    // The command of the operation the dialog runs ("remove-tag").
    const std::string& Command() const { return command_; }

    // The buttons, for tests and for tab order.
    QPushButton* ButtonPreview() const { return buttonPreview_; }
    QPushButton* ButtonOK() const { return buttonOK_; }
    QPushButton* ButtonCancel() const { return buttonCancel_; }
    QPushButton* ButtonHelp() const { return buttonHelp_; }

protected:
    // Puts the controls' initial values back; called each time the dialog is shown.
    virtual void Reset() {}
    // Builds the block(s) from the controls and runs them; false keeps the dialog open.
    virtual bool Accept() = 0;

    // Names the control that fills a block key, so a refusal of the operation's check names
    // the field and puts the focus in it.
    void NameField(std::string key, const QString& label, QWidget* widget);
    // A bare Enter runs the dialog only while `input` has the focus (or OK itself does): for a
    // dialog whose OK with an unintended value destroys work.
    void SetEnterNeedsFocusIn(QWidget* input) { enterInput_ = input; }

    // Makes the buttons in a row for the dialog's layout; call it once, last.
    QBoxLayout* ButtonRow();
    // Runs the dialog's own operation with the caller's lines (reserved lines come from the row).
    // The row's check runs first: a refused block is named to the user, field and all, and
    // nothing runs. False when nothing ran or the run failed, which keeps the dialog open.
    // During a preview it shows the dry run instead and returns false, so nothing more runs.
    bool Run(const std::string& lines);
    // Appends "key=value" CR LF; a line break inside the value becomes a space, so a typed
    // value can never add a line of its own to the block.
    static void AddLine(std::string& lines, const char* key, const QString& value);
    // The value as a flag line's text.
    static QString Flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

    // The main window's context; during a preview, one whose run shows a dry run instead, so
    // a dialog that hands its block to the context's run previews the same way.
    const GuiContext& Context() const { return previewing_ ? previewContext_ : context_; }
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnOK();
    void OnPreview();
    // False (the refusal shown, its field focused) when the row's check refuses the block.
    bool PassesCheck(const std::string& lines);

    GuiContext context_;
    GuiContext previewContext_;
    bool previewing_ = false;
    bool previewReached_ = false;  // the preview came to the operation's run
    std::string command_;
    QString helpTopic_;
    QPushButton* buttonPreview_ = nullptr;
    QPushButton* buttonOK_ = nullptr;
    QPushButton* buttonCancel_ = nullptr;
    QPushButton* buttonHelp_ = nullptr;
    std::vector<DialogField> fields_;
    QWidget* enterInput_ = nullptr;
};

}  // namespace tavrik
