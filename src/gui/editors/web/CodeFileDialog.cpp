/*
 * Shows the Open dialog with web page filters, reads the chosen file through ReadEditorFile and
 * hands back only its decoded text. A read failure is reported through the optional prompt.
 */
#include "editors/web/CodeFileDialog.h"

#include <QFileDialog>
#include <exception>

#include "editors/web/EditorText.h"
#include "shell/GuiContext.h"

namespace tavrik {

bool OpenCodeFile(QWidget* parent, IPrompt* prompt, QString& text) {
    const QString filter = QObject::tr(
        "HTML Files (*.html);;ASP Files (*.asp);;PHP Files (*.php);;JSP Files (*.jsp);;"
        "CFM Files (*.cfm);;Text Files (*.txt);;All Files (*)");
    const QString path =
        QFileDialog::getOpenFileName(parent, QObject::tr("Open"), QString(), filter);
    // An empty path means the dialog was cancelled, and text is left untouched.
    if (path.isEmpty()) return false;
    try {
        // Only the text is kept, so whether the file was UTF-8 is dropped here.
        text = ReadEditorFile(path).text;
        return true;
    } catch (const std::exception& e) {
        // prompt may be null, and then the failure is silent and only the false return reports it.
        if (prompt) prompt->ShowError(parent, QString::fromStdString(e.what()));
        return false;
    }
}

}  // namespace tavrik
