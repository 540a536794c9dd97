#include "common/OperationLauncher.h"

#include <QObject>
#include <exception>

#include "Operations.h"
#include "engine/OperationTable.h"

namespace tavrik {

bool OperationCanRun(std::string_view command) {
    const Operation* op = Operations().Find(command);
    return op && op->Available();
}

bool LaunchOperation(const GuiContext& context, QWidget* parent, std::string_view command,
                     const std::string& lines) {
    const Operation* op = Operations().Find(command);
    if (!OperationCanRun(command)) {
        if (context.prompt) {
            const std::string title = op ? op->title : std::string(command);
            context.prompt->ShowError(parent,
                                      QObject::tr("The operation '%1' is not available yet.")
                                          .arg(QString::fromStdString(title)));
        }
        return false;
    }
    if (!op->question.empty() && context.prompt &&
        !context.prompt->AskYesNo(parent, QObject::tr("Confirm"),
                                  QString::fromStdString(op->question))) {
        return false;
    }
    try {
        const std::string block = BuildBlock(*op, lines);
        if (context.runOperation) context.runOperation(*op, block);
    } catch (const std::exception& e) {
        if (context.prompt) context.prompt->ShowError(parent, QString::fromStdString(e.what()));
    }
    return true;
}

}  // namespace tavrik
