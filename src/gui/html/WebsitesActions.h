#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <string>

#include "shell/GuiContext.h"

class QAction;

namespace tavrik {

// How a toolbar button looks: the theme icon when there is one, else a tile with a short text.
struct ToolIcon {
    const char* themeName;
    const char* glyph;
    unsigned colour;
};

// The Websites toolbar's actions: a dialog action shows the operation's registered dialog, a
// question action runs the operation after its question.
class WebsitesActions : public QObject {
    Q_OBJECT
public:
    WebsitesActions(const GuiContext& context, QWidget* mainWindow);

    // The actions in toolbar order; nullptr marks a separator.
    const QList<QAction*>& ToolbarActions() const { return toolbar_; }
    // The action with that object name ("ActionRemoveTag"), or nullptr.
    QAction* Find(const QString& name) const;

private:
    QAction* AddDialogAction(const char* name, const char* command, const QString& caption,
                             const QString& hint, const ToolIcon& icon);
    QAction* AddQuestionAction(const char* name, const char* command, const QString& caption,
                               const QString& hint, const ToolIcon& icon);
    QAction* MakeAction(const char* name, const char* command, const QString& caption,
                        const QString& hint, const ToolIcon& icon);

    GuiContext context_;
    QWidget* mainWindow_;
    QList<QAction*> toolbar_;
};

}  // namespace tavrik
