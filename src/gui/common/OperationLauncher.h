#pragma once

#include <string>
#include <string_view>

#include "shell/GuiContext.h"

class QWidget;

namespace tavrik {

// The one way the desktop program starts an operation, from a toolbar button or from a
// dialog's OK: finds the row of `command`, asks the row's question (if it has one), builds the
// block from the row and the caller's `lines` and hands it to the context's run.
// False when the row cannot run (the user is told why), the question was answered No, or
// building or running failed (the failure is shown).
bool LaunchOperation(const GuiContext& context, QWidget* parent, std::string_view command,
                     const std::string& lines = std::string());

// Whether the operation of `command` exists and its callback is built.
bool OperationCanRun(std::string_view command);

}  // namespace tavrik
