#include "html/TWebDialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <exception>

#include "Operations.h"
#include "engine/OperationTable.h"
#include "engine/ParamBlock.h"

namespace tavrik {

TWebDialog::TWebDialog(const GuiContext& context, std::string command, QString helpTopic,
                       QWidget* parent)
    : QDialog(parent),
      context_(context),
      command_(std::move(command)),
      helpTopic_(std::move(helpTopic)) {
    setModal(true);
}

QBoxLayout* TWebDialog::ButtonRow() {
    // The buttons are made here, after the dialog's own fields, so the tab order runs through
    // the fields first and ends with OK, Cancel and Help.
    buttonOK_ = new QPushButton(tr("&OK"), this);
    buttonCancel_ = new QPushButton(tr("&Cancel"), this);
    buttonHelp_ = new QPushButton(tr("&Help"), this);
    buttonOK_->setObjectName("ButtonOK");
    buttonCancel_->setObjectName("ButtonCancel");
    buttonHelp_->setObjectName("ButtonHelp");
    buttonOK_->setDefault(true);
    buttonOK_->setAutoDefault(true);
    buttonCancel_->setAutoDefault(false);
    buttonHelp_->setAutoDefault(false);
    connect(buttonOK_, &QPushButton::clicked, this, &TWebDialog::OnOK);
    // Escape rejects a QDialog already; the Cancel button does the same.
    connect(buttonCancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(buttonHelp_, &QPushButton::clicked, this, [this] {
        if (context_.showHelp) context_.showHelp(helpTopic_);
    });
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(buttonOK_);
    row->addWidget(buttonCancel_);
    row->addWidget(buttonHelp_);
    return row;
}

void TWebDialog::showEvent(QShowEvent* event) {
    // Only a show asked for by the program resets; the window system re-showing it does not.
    if (!event->spontaneous()) Reset();
    QDialog::showEvent(event);
}

void TWebDialog::OnOK() {
    bool close = true;
    try {
        close = Accept();
    } catch (const std::exception& e) {
        // A failing run ends this step with its message; the dialog closes as after a run.
        if (context_.prompt) context_.prompt->ShowError(this, QString::fromStdString(e.what()));
    }
    if (close) accept();
}

bool TWebDialog::Run(const std::string& lines) {
    return RunCommand(command_, lines);
}

bool TWebDialog::RunCommand(const std::string& command, const std::string& lines) {
    const Operation* op = Operations().Find(command);
    if (!op || !op->Available()) {
        if (context_.prompt) {
            context_.prompt->ShowError(this,
                                       tr("The operation '%1' is not available yet.")
                                           .arg(QString::fromStdString(op ? op->title : command)));
        }
        return false;
    }
    const std::string block = BuildBlock(*op, lines);
    if (context_.runOperation) context_.runOperation(*op, block);
    return true;
}

void TWebDialog::AddLine(std::string& lines, const char* key, const QString& value) {
    std::string text = value.toStdString();
    for (char& c : text) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    AppendParam(lines, key, text);
}

}  // namespace tavrik
