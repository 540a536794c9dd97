/*
 * Runs an Images operation for a dialog and tells the dialog whether it failed, while the main
 * window still reports progress and errors. RunImageOperation looks the command up, builds and
 * prepares its block, and shows any refusal in an error box. Otherwise it hands a tracked copy of
 * the operation to the context's runner. TrackedRow wraps the operation's callbacks so any
 * exception they throw sets a shared flag before being rethrown; the flag is read after the runner
 * returns. CheckIntegerField and CheckDecimalField run the core's own number parsers on a field's
 * text and report a failure over the field's window.
 */
#include "image/ImageOperationRun.h"

#include <QObject>
#include <QWidget>
#include <exception>
#include <memory>

#include "Operations.h"
#include "base/NumberText.h"
#include "common/OperationLauncher.h"
#include "engine/OperationTable.h"

namespace tavrik {

namespace {

void ShowError(const GuiContext& context, QWidget* parent, const QString& text) {
    // With no prompt in the context, errors are silently dropped and the caller only sees the
    // false result.
    if (context.prompt) context.prompt->ShowError(parent, text);
}

// A copy of the row whose callbacks note any failure before passing it on, so the dialog learns
// that the run did not finish while the main window still reports it as usual.
Operation TrackedRow(const Operation& row, const std::shared_ptr<bool>& failed,
                     const QStringList* pictures) {
    // The copy keeps every other callback of the row unchanged; only bindStagedFile and generate
    // are replaced.
    Operation op = row;
    // The flag is captured by shared pointer, so every copy of the wrapped callbacks sets the same
    // bool that RunImageOperation reads. The exception is rethrown so the runner still handles it
    // as usual.
    auto noteFailure = [failed](auto&& work) {
        try {
            return work();
        } catch (...) {
            *failed = true;
            throw;
        }
    };
    if (row.bindStagedFile) {
        // A failure met on a worker is told in the file's turn, by its commit step.
        op.bindStagedFile = [inner = row.bindStagedFile, noteFailure](const std::string& block) {
            // A failure while binding the block is noted and rethrown immediately.
            StagedFileCallback bound = noteFailure([&] { return inner(block); });
            return StagedFileCallback(
                [bound, noteFailure](const std::string& path, const std::string& b) -> FileCommit {
                    FileCommit commit;
                    // The per-file work may run on a worker thread. A failure there is not thrown
                    // on that thread; it is caught and turned into a commit step that rethrows it.
                    try {
                        commit = bound(path, b);
                    } catch (...) {
                        commit = [failure = std::current_exception()]() -> std::string {
                            std::rethrow_exception(failure);
                        };
                    }
                    // Every commit, normal or carrying a failure, is wrapped again, so the flag is
                    // set when the failure surfaces in the file's commit turn.
                    return [commit, noteFailure] { return noteFailure(commit); };
                });
        };
    }
    if (row.generate) {
        // The chosen pictures are copied into std::string once, so the wrapped generator does not
        // depend on the QStringList outliving the call.
        std::vector<std::string> ordered;
        if (pictures) {
            for (const QString& p : *pictures) ordered.push_back(p.toStdString());
        }
        // A given but empty list still replaces the queue's files, and the generator then gets no
        // files.
        const bool useOrder = pictures != nullptr;
        op.generate = [inner = row.generate, noteFailure, ordered, useOrder](
                          const std::string& block, const std::vector<std::string>& files,
                          IQueueObserver* observer, const RunOptions& options) {
            noteFailure([&] { inner(block, useOrder ? ordered : files, observer, options); });
        };
    }
    return op;
}

}  // namespace

bool RunImageOperation(const GuiContext& context, QWidget* dialog, const std::string& command,
                       const std::string& lines, const QStringList* pictures) {
    const Operation* row = Operations().Find(command);
    // An unknown command and one that OperationCanRun refuses both get the same message.
    if (!row || !OperationCanRun(command)) {
        ShowError(context, dialog,
                  QObject::tr("The operation '%1' is not available.")
                      .arg(QString::fromStdString(command)));
        return false;
    }
    std::string block;
    try {
        // BuildBlock and PreparedBlock throw on bad lines. Their message is shown over the dialog
        // and nothing is handed to the runner.
        block = BuildBlock(*row, lines);
        PreparedBlock(*row, block);
    } catch (const std::exception& e) {
        ShowError(context, dialog, QString::fromStdString(e.what()));
        return false;
    }
    auto failed = std::make_shared<bool>(false);
    // Without a runner nothing runs and the flag stays false, so the result is true.
    if (context.runOperation) context.runOperation(TrackedRow(*row, failed, pictures), block);
    return !*failed;
}

namespace {

template <class Parse>
bool CheckField(const GuiContext& context, QWidget* field, const QString& label,
                const QString& text, Parse parse) {
    try {
        // The parsed value is discarded; only whether the parser throws matters.
        parse(text.toStdString());
        return true;
    } catch (const std::exception& e) {
        // The box is parented to the field's top-level window, or to nothing when no field is
        // given. For example, label "Width:" and reason "not a number" show "Width: not a number".
        ShowError(context, field ? field->window() : nullptr,
                  label + QLatin1Char(' ') + QString::fromStdString(e.what()));
        if (field) field->setFocus();
        return false;
    }
}

}  // namespace

bool CheckIntegerField(const GuiContext& context, QWidget* field, const QString& label,
                       const QString& text) {
    return CheckField(context, field, label, text, [](const std::string& t) { ParseInteger(t); });
}

bool CheckDecimalField(const GuiContext& context, QWidget* field, const QString& label,
                       const QString& text) {
    return CheckField(context, field, label, text, [](const std::string& t) { ParseDecimal(t); });
}

}  // namespace tavrik
