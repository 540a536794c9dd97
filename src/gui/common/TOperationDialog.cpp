#include "common/TOperationDialog.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <exception>

#include "common/DialogButtonRow.h"
#include "common/OperationLauncher.h"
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
    const DialogButtonRow row = MakeDialogButtonRow(this, /*withHelp=*/true);
    buttonOK_ = row.ok;
    buttonCancel_ = row.cancel;
    buttonHelp_ = row.help;
    connect(buttonOK_, &QPushButton::clicked, this, &TOperationDialog::OnOK);
    connect(buttonHelp_, &QPushButton::clicked, this, [this] {
        if (context_.showHelp) context_.showHelp(helpTopic_);
    });
    return row.layout;
}

void TOperationDialog::showEvent(QShowEvent* event) {
    // Only a show asked for by the program resets; the window system re-showing it does not.
    if (!event->spontaneous()) Reset();
    QDialog::showEvent(event);
}

void TOperationDialog::OnOK() {
    bool close = true;
    try {
        close = Accept();
    } catch (const std::exception& e) {
        // A failing run ends this step with its message; the dialog closes as after a run.
        if (context_.prompt) context_.prompt->ShowError(this, QString::fromStdString(e.what()));
    }
    if (close) accept();
}

bool TOperationDialog::Run(const std::string& lines) {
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
