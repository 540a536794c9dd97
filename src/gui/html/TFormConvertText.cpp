/*
 * Provides the shared extension dialog behind "ascii-to-html" and "html-to-ascii". The protected
 * constructor takes the command, help topic, caption, default extension and note, and the two
 * subclasses only pass their own values. Reset puts the default extension back in the edit, and
 * Accept sends the edit's text as typed, under one key, to Run.
 */
#include "html/TFormConvertText.h"
#include "html/ConversionOperations.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tavrik {

TFormConvertText::TFormConvertText(const GuiContext& context, std::string command,
                                   QString helpTopic, const QString& caption,
                                   QString defaultExtension, const QString& note, QWidget* parent)
    : TOperationDialog(context, std::move(command), std::move(helpTopic), parent),
      defaultExtension_(std::move(defaultExtension)),
      editExtension_(new QLineEdit(this)) {
    setWindowTitle(caption);
    editExtension_->setObjectName("EditTargetExtension");
    auto* label = new QLabel(tr("&Target File Extension:"), this);
    // Links the label's &T shortcut to the extension edit.
    label->setBuddy(editExtension_);
    auto* noteLabel = new QLabel(note, this);
    noteLabel->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(editExtension_);
    layout->addWidget(noteLabel);
    layout->addLayout(ButtonRow());
    // Fixes the dialog to its layout's size, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);  // a fixed dialog border
    setMinimumWidth(360);
}

void TFormConvertText::Reset() {
    // The default is the one the subclass passed, for example "htm" for ASCII to HTML and "txt"
    // for HTML to ASCII.
    editExtension_->setText(defaultExtension_);
}

bool TFormConvertText::Accept() {
    // The queue renames the files first (adding the "." when it is missing), then converts them.
    std::string lines;
    AddLine(lines, ConvertTextKeys::kExtension, editExtension_->text());
    return Run(lines);
}

TFormASCIItoHTML::TFormASCIItoHTML(const GuiContext& context, QWidget* parent)
    : TFormConvertText(context, "ascii-to-html", "ascii2html", tr("Convert ASCII to HTML"), "htm",
                       tr("Note: files in the queue will be replaced by their HTML conversions"),
                       parent) {}

TFormHTMLtoASCII::TFormHTMLtoASCII(const GuiContext& context, QWidget* parent)
    : TFormConvertText(context, "html-to-ascii", "html2ascii", tr("Convert HTML to ASCII"), "txt",
                       tr("Note: files in the queue will be replaced by their ASCII conversions"),
                       parent) {}

}  // namespace tavrik
