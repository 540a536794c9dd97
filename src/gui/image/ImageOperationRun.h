#pragma once

#include <QString>
#include <QStringList>
#include <string>

#include "shell/GuiContext.h"

class QWidget;

namespace tavrik {

// Runs an Images operation from its dialog's OK so that the dialog can stay open when the run
// is refused or fails: the block is checked first (a refusal is shown in an error box over the
// dialog and nothing runs), then it runs through the context with the main window's progress,
// status and error report. False when it was refused or a file failed; true when it ran.
// `pictures`, when given, are the files of a generator run in the order the user chose,
// instead of the queue's order.
bool RunImageOperation(const GuiContext& context, QWidget* dialog, const std::string& command,
                       const std::string& lines, const QStringList* pictures = nullptr);

// Reads a dialog field as the core will read it; on bad text shows "<label> <the core's
// reason>" over the dialog, puts the focus in the field and returns false.
bool CheckIntegerField(const GuiContext& context, QWidget* field, const QString& label,
                       const QString& text);
bool CheckDecimalField(const GuiContext& context, QWidget* field, const QString& label,
                       const QString& text);

}  // namespace tavrik
