#include "common/TOperationDialog.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <exception>

#include "Operations.h"
#include "common/DialogButtonRow.h"
#include "common/DialogFocus.h"
#include "common/OperationLauncher.h"
#include "engine/OperationTable.h"
#include "engine/ParamBlock.h"

namespace tavrik {

TOperationDialog::TOperationDialog(const GuiContext& context, std::string command,
                                   QString helpTopic, QWidget* parent)
    : QDialog(parent),
      context_(context),
      command_(std::move(command)),
      helpTopic_(std::move(helpTopic)) {
    setModal(true);
}

QBoxLayout* TOperationDialog::ButtonRow() {
    const DialogButtonRow row = MakeDialogButtonRow(this, /*withHelp=*/true, /*withPreview=*/true);
    buttonPreview_ = row.preview;
    buttonOK_ = row.ok;
    buttonCancel_ = row.cancel;
    buttonHelp_ = row.help;
    connect(buttonOK_, &QPushButton::clicked, this, &TOperationDialog::OnOK);
    connect(buttonPreview_, &QPushButton::clicked, this, &TOperationDialog::OnPreview);
    connect(buttonHelp_, &QPushButton::clicked, this, [this] {
        if (context_.showHelp) context_.showHelp(helpTopic_);
    });
    return row.layout;
}

void TOperationDialog::showEvent(QShowEvent* event) {
    // Only a show asked for by the program resets; the window system re-showing it does not.
    if (!event->spontaneous()) {
        // The focus of the last showing (often OK) must not survive: Reset may name the input
        // that takes it (the slide show's title), otherwise the first input does.
        if (QWidget* last = focusWidget()) last->clearFocus();
        Reset();
        QWidget* chosen = focusWidget();
        if (chosen && !qobject_cast<QPushButton*>(chosen)) {
            if (auto* edit = qobject_cast<QLineEdit*>(chosen)) edit->selectAll();
        } else {
            FocusFirstInput(this);
        }
    }
    QDialog::showEvent(event);
}

void TOperationDialog::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && enterInput_ && event->modifiers() == Qt::NoModifier) {
        QWidget* focus = focusWidget();
        const bool inInput = focus && (focus == enterInput_ || enterInput_->isAncestorOf(focus));
        if (!inInput) {
            event->accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void TOperationDialog::NameField(std::string key, const QString& label, QWidget* widget) {
    fields_.push_back({std::move(key), label, widget});
}

void TOperationDialog::OnOK() {
    bool close = true;
    try {
        close = Accept();
    } catch (const std::exception& e) {
        // A failing step is shown; the dialog stays open with the user's values.
        if (context_.prompt) context_.prompt->ShowError(this, QString::fromStdString(e.what()));
        close = false;
    }
    if (close) accept();
}

void TOperationDialog::OnPreview() {
    previewContext_ = context_;
    previewContext_.runOperation = [this](const Operation& op, const std::string& block) {
        previewReached_ = true;
        PreviewOperation(context_, this, op, block);
    };
    previewContext_.lastRunFailed = [] { return false; };
    previewing_ = true;
    previewReached_ = false;
    bool accepted = false;
    try {
        // Whatever Accept returns, the dialog stays open with its values.
        accepted = Accept();
    } catch (const std::exception& e) {
        if (context_.prompt) context_.prompt->ShowError(this, QString::fromStdString(e.what()));
    }
    previewing_ = false;
    // Accepted without a run (an empty list of rows, a dialog only asked for its values): say
    // so rather than let the button seem dead. A refusal has been shown already.
    if (accepted && !previewReached_ && context_.prompt) {
        context_.prompt->ShowInfo(this, tr("There is nothing to preview."));
    }
}

bool TOperationDialog::PassesCheck(const std::string& lines) {
    const Operation* op = Operations().Find(command_);
    if (!op || !op->Available()) return true;
    std::string reason;
    try {
        // The same preparation and checks the run makes: every key's value and range, then
        // the operation's own check.
        PreparedBlock(*op, BuildBlock(*op, lines));
    } catch (const std::exception& e) {
        reason = e.what();
    }
    if (reason.empty()) return true;
    const FieldRefusal refusal = WordRefusalForDialog(reason, fields_);
    if (context_.prompt) context_.prompt->ShowError(this, refusal.text);
    if (refusal.field && refusal.field->widget) {
        refusal.field->widget->setFocus(Qt::OtherFocusReason);
    }
    return false;
}

bool TOperationDialog::Run(const std::string& lines) {
    // Checked here, before the question, the undo snapshot and the run, so a refused block
    // leaves the dialog open and no undo step behind.
    if (!PassesCheck(lines)) return false;
    if (previewing_) {
        previewReached_ = true;
        const Operation* op = Operations().Find(command_);
        if (op && op->Available()) {
            PreviewOperation(context_, this, *op, BuildBlock(*op, lines));
        } else {
            LaunchOperation(context_, this, command_, lines);  // says why it cannot run
        }
        return false;
    }
    return LaunchOperation(context_, this, command_, lines);
}

void TOperationDialog::AddLine(std::string& lines, const char* key, const QString& value) {
    std::string text = value.toStdString();
    for (char& c : text) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    AppendParam(lines, key, text);
}

}  // namespace tavrik
