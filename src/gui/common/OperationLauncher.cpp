/*
 * Starts and previews the operations of the table that Operations() returns. LaunchOperation looks
 * up the row, refuses one that cannot run, asks the row's question, builds the block and hands it
 * to the context's runOperation. PreviewOperation picks a file, makes a dry run of the block on it
 * and a picture of the result, and opens the Preview window. Every message goes through the
 * context's prompt and is skipped when the context has none.
 */
#include "common/OperationLauncher.h"

#include <QApplication>
#include <QFileInfo>
#include <QObject>
#include <exception>

#include "Operations.h"
#include "engine/OperationTable.h"
#include "engine/Queue.h"
#include "run/PictureAfter.h"
#include "run/PreviewRun.h"
#include "run/TFormPreview.h"
#include "shell/RunSettings.h"

namespace tavrik {

// An unknown command (no row) and a row whose Available() is false are both refused.
bool OperationCanRun(std::string_view command) {
    const Operation* op = Operations().Find(command);
    return op && op->Available();
}

bool LaunchOperation(const GuiContext& context, QWidget* parent, std::string_view command,
                     const std::string& lines) {
    const Operation* op = Operations().Find(command);
    if (!OperationCanRun(command)) {
        if (context.prompt) {
            // With no row there is no title, so the message names the command as it was given.
            const std::string title = op ? op->title : std::string(command);
            context.prompt->ShowError(parent,
                                      QObject::tr("The operation '%1' is not available yet.")
                                          .arg(QString::fromStdString(title)));
        }
        return false;
    }
    // Without a prompt the question cannot be asked, and the operation runs unasked.
    if (!op->question.empty() && context.prompt &&
        !context.prompt->AskYesNo(parent, QObject::tr("Confirm"),
                                  QString::fromStdString(op->question))) {
        return false;
    }
    try {
        // BuildBlock and the run may both throw; the message is shown and the result is false.
        const std::string block = BuildBlock(*op, lines);
        if (context.runOperation) context.runOperation(*op, block);
    } catch (const std::exception& e) {
        if (context.prompt) context.prompt->ShowError(parent, QString::fromStdString(e.what()));
        return false;
    }
    // A context without lastRunFailed counts the run as passed.
    return !(context.lastRunFailed && context.lastRunFailed());
}

void PreviewOperation(const GuiContext& context, QWidget* parent, const Operation& op,
                      const std::string& block) {
    QString file = context.selectedFile ? context.selectedFile() : QString();
    // A selection that is not an existing regular file, such as a folder or a deleted file, falls
    // back to the first queued file; with an empty queue there is no file.
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        file = context.queue && context.queue->Count() > 0
                   ? QString::fromStdString((*context.queue)[0])
                   : QString();
    }
    if (file.isEmpty()) {
        if (context.prompt) {
            context.prompt->ShowInfo(
                parent, QObject::tr("There is no file to preview: select a file in the file "
                                    "list or tick one."));
        }
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const PreviewResult result =
        PreviewOnFile(op, block, file.toStdString(), RunOptionsFromSettings(nullptr));
    // Only a preview that passed the run's checks is worth a picture of the result.
    const QImage after =
        result.error.empty() ? PictureAfterOnCopy(op, block, file.toStdString()) : QImage();
    QApplication::restoreOverrideCursor();
    auto* window = new TFormPreview(op, result, parent, after);
    window->setWindowModality(Qt::WindowModal);
    // Without a window manager to do it, the keys would go nowhere once the preview closes.
    if (parent) {
        QObject::connect(window, &QDialog::finished, parent, [parent] {
            parent->window()->activateWindow();
        });
    }
    window->show();
}

}  // namespace tavrik
