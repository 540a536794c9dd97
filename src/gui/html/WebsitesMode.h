#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <memory>

#include "shell/GuiContext.h"

class QAction;
class QWidget;

namespace tavrik {

class WebsitesActions;
class TEditorPage;
class TWebEditorPage;

// The Websites file mode: its toolbar actions and dialogs, and the web editor page.
class WebsitesMode : public QObject {
    Q_OBJECT
public:
    // The context gives the queue, prompts and the run function; the main window parents dialogs.
    WebsitesMode(GuiContext context, QWidget* mainWindow);
    ~WebsitesMode() override;

    // The toolbar actions in toolbar order; a nullptr stands for a separator.
    QList<QAction*> ToolbarActions();
    // The web editor page the main window shows on its editor tab.
    TEditorPage* EditorPage();
    // Loads a file into the editor page.
    void OpenFile(const QString& path);
    // True when the editor may be left: unsaved changes were saved or given up after asking.
    bool CanLeave();
    // Word wrap of the editor page on or off.
    void SetWordWrap(bool on);
    // Whether the editor page wraps long lines.
    bool WordWrap() const;
    // The file loaded in the editor page, or empty.
    QString CurrentFile() const;
    // The editor area's caption for this mode now (" Web Editor - name (modified)").
    QString Caption() const;
    // The toolbar's actions with their dialogs.
    WebsitesActions* Actions() const { return actions_.get(); }
    // The web editor page itself.
    TWebEditorPage* WebEditor() const { return editor_; }

signals:
    // The editor page's caption changed (file name, "(modified)").
    void captionChanged(const QString& caption);

private:
    GuiContext context_;
    QWidget* mainWindow_;
    std::unique_ptr<WebsitesActions> actions_;
    TWebEditorPage* editor_ = nullptr;
};

}  // namespace tavrik
