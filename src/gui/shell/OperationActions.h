#pragma once

#include <QAction>
#include <QList>
#include <QObject>
#include <QString>
#include <map>
#include <string>

#include "engine/OperationTable.h"
#include "shell/GuiContext.h"

namespace tavrik {

// The toolbar actions of the Images, Audio and Generic modes, one per operation row (plus the
// slide show, which is no row yet), in toolbar order. An action shows the dialog registered for
// its operation (OperationDialogs), or runs the row's fixed block through LaunchOperation; an
// operation whose callback or dialog does not exist yet stays disabled with a "not yet
// available" tooltip.
class OperationActions : public QObject {
    Q_OBJECT
public:
    OperationActions(GuiContext context, QWidget* parent);

    // The actions of a mode in toolbar order; nullptr stands for a separator.
    QList<QAction*> ToolbarActions(FileMode mode);
    // The action of a command ("swop-filename-components"), or nullptr.
    QAction* Action(const std::string& command) const;
    // Whether the action can run at all (callback and dialog exist).
    static bool Available(const QAction* action);
    // Marks an action as able to run or not; unavailable actions stay disabled.
    static void SetAvailable(QAction* action, bool available);

private:
    void Build();
    void Trigger(const std::string& command);
    void Refresh(QAction* action, const std::string& command);

    GuiContext context_;
    QWidget* parent_;
    std::map<std::string, QAction*> actions_;
    std::map<FileMode, QList<QAction*>> toolbars_;
};

}  // namespace tavrik
