#pragma once

#include <string>
#include <string_view>

#include "shell/GuiContext.h"

class QWidget;

namespace tavrik {

struct Operation;

// The one way the desktop program starts an operation, from a toolbar button or from a
// dialog's OK: finds the row of `command`, asks the row's question (if it has one), builds the
// block from the row and the caller's `lines` and hands it to the context's run.
// False when the row cannot run (the user is told why), the question was answered No, or
// building or running failed (the failure is shown).
bool LaunchOperation(const GuiContext& context, QWidget* parent, std::string_view command,
                     const std::string& lines = std::string());

// Shows in the Preview window what the operation would do, with `block` (as BuildBlock made
// it), to the file selected in the file list, or else the first queued file: a dry run over a
// queue of that one file, with the checks of a real run and no file touched. No question is
// asked. Says so when there is no file to preview.
void PreviewOperation(const GuiContext& context, QWidget* parent, const Operation& op,
                      const std::string& block);

// Whether the operation of `command` exists and its callback is built.
bool OperationCanRun(std::string_view command);

}  // namespace tavrik
