/*
 * Bundles the Websites mode for the main window. It owns the toolbar actions, creates one web
 * editor page, and forwards every editor query (file, caption, word wrap, leaving) straight to
 * that page. The page's captionChanged is re-emitted as this object's own signal.
 */
#include "html/WebsitesMode.h"

#include "editors/web/TWebEditorPage.h"
#include "html/WebsitesActions.h"

namespace tavrik {

WebsitesMode::WebsitesMode(GuiContext context, QWidget* mainWindow)
    : QObject(mainWindow),
      context_(std::move(context)),
      mainWindow_(mainWindow),
      actions_(std::make_unique<WebsitesActions>(context_, mainWindow)),
      editor_(new TWebEditorPage(context_.prompt, mainWindow)) {
    connect(editor_, &TWebEditorPage::captionChanged, this, &WebsitesMode::captionChanged);
}

// The destructor is defined here, where WebsitesActions is a complete type, so the unique_ptr can
// delete it.
WebsitesMode::~WebsitesMode() = default;

QList<QAction*> WebsitesMode::ToolbarActions() {
    return actions_->ToolbarActions();
}

TEditorPage* WebsitesMode::EditorPage() {
    return editor_;
}

void WebsitesMode::OpenFile(const QString& path) {
    editor_->OpenFile(path);
}

bool WebsitesMode::CanLeave() {
    return editor_->CanLeave();
}

void WebsitesMode::SetWordWrap(bool on) {
    editor_->SetWordWrap(on);
}

bool WebsitesMode::WordWrap() const {
    return editor_->WordWrap();
}

QString WebsitesMode::CurrentFile() const {
    return editor_->CurrentFile();
}

QString WebsitesMode::Caption() const {
    return editor_->Caption();
}

}  // namespace tavrik
