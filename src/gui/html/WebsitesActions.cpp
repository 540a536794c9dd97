#include "html/WebsitesActions.h"

#include <QAction>
#include <QDialog>
#include <exception>

#include "engine/OperationTable.h"
#include "html/TFormAddDirectiveCode.h"
#include "html/TFormAddImageSizes.h"
#include "html/TFormAddStylesheetLink.h"
#include "html/TFormBodyTag.h"
#include "html/TFormConditionalReplace.h"
#include "html/TFormConvertText.h"
#include "html/TFormDecreaseReferenceLevel.h"
#include "html/TFormDocType.h"
#include "html/TFormFindReplace.h"
#include "html/TFormMetaTags.h"
#include "html/TFormRemoveComments.h"
#include "html/TFormRemoveDirectiveCode.h"
#include "html/TFormRemoveTag.h"
#include "html/TFormReplaceDirectiveCode.h"

namespace tavrik {

WebsitesActions::WebsitesActions(const GuiContext& context, QWidget* mainWindow)
    : context_(context), mainWindow_(mainWindow) {
    // Every dialog is made once, in this order, and lives as long as the main window.
    removeTag_ = new TFormRemoveTag(context_, mainWindow_);
    bodyTag_ = new TFormBodyTag(context_, mainWindow_);
    metaTags_ = new TFormMetaTags(context_, mainWindow_);
    stylesheet_ = new TFormAddStylesheetLink(context_, mainWindow_);
    docType_ = new TFormDocType(context_, mainWindow_);
    removeComments_ = new TFormRemoveComments(context_, mainWindow_);
    addDirective_ = new TFormAddDirectiveCode(context_, mainWindow_);
    removeDirective_ = new TFormRemoveDirectiveCode(context_, mainWindow_);
    replaceDirective_ = new TFormReplaceDirectiveCode(context_, mainWindow_);
    findReplace_ = new TFormFindReplace(context_, mainWindow_);
    conditional_ = new TFormConditionalReplace(context_, mainWindow_);
    imageSizes_ = new TFormAddImageSizes(context_, mainWindow_);
    asciiToHtml_ = new TFormASCIItoHTML(context_, mainWindow_);
    htmlToAscii_ = new TFormHTMLtoASCII(context_, mainWindow_);
    decreaseLevel_ = new TFormDecreaseReferenceLevel(context_, mainWindow_);

    AddDialogAction("ActionRemoveTag", "remove-tag", tr("Remove &Ta&g..."), tr("Remove Tag"),
                    "edit-delete", removeTag_);
    AddQuestionAction("ActionStripAllTags", "strip-all-tags", tr("&Strip All Tags"),
                      tr("Strip all Tags"), "edit-clear-all");
    toolbar_.append(nullptr);
    AddDialogAction("ActionBodyTag", "body-tag", tr("&Body Tag..."), tr("Body Tag"),
                    "format-text-bold", bodyTag_);
    AddDialogAction("ActionMetaTags", "meta-tags", tr("&Meta Tags..."), tr("Meta Tags"),
                    "document-properties", metaTags_);
    AddDialogAction("ActionStylesheet", "add-stylesheet-link", tr("Add St&ylesheet Link..."),
                    tr("Add Stylesheet Link"), "preferences-desktop-theme", stylesheet_);
    AddDialogAction("ActionDocType", "doctype", tr("&DOCTYPE statement..."),
                    tr("Add or change DOCTYPE statement"), "text-html", docType_);
    toolbar_.append(nullptr);
    AddQuestionAction("ActionLowerCaseTags", "lowercase-tags", tr("&Lowercase"),
                      tr("Change tags to lowercase"), "format-text-lowercase");
    AddQuestionAction("ActionUpperCaseTags", "uppercase-tags", tr("&Uppercase"),
                      tr("Change tags to uppercase"), "format-text-uppercase");
    toolbar_.append(nullptr);
    AddDialogAction("ActionRemoveComments", "remove-comments", tr("&Remove Comments"),
                    tr("Remove Comments"), "edit-delete-comment", removeComments_);
    AddQuestionAction("ActionRemoveScripts", "remove-scripts", tr("R&emove Scripts"),
                      tr("Remove Scripts"), "application-x-javascript");
    AddQuestionAction("ActionRemoveEvents", "remove-events", tr("Rem&ove Events"),
                      tr("Remove Events"), "mail-mark-junk");
    toolbar_.append(nullptr);
    AddDialogAction("ActionAddDirectiveCode", "add-directive-code", tr("&Add Directive Code..."),
                    tr("Add Directive Code"), "list-add", addDirective_);
    AddDialogAction("ActionRemoveDirectiveCode", "remove-directive-code",
                    tr("&Remove Directive Code..."), tr("Remove Directive Code"), "list-remove",
                    removeDirective_);
    AddDialogAction("ActionReplaceDirectiveCode", "replace-directive-code",
                    tr("R&eplace Directive Code..."), tr("Replace Directive Code"), "view-refresh",
                    replaceDirective_);
    toolbar_.append(nullptr);
    AddDialogAction("ActionFindReplace", "find-replace", tr("&Find && Replace..."),
                    tr("Find & Replace"), "edit-find-replace", findReplace_);
    AddDialogAction("ActionConditionalReplace", "conditional-replace",
                    tr("&Conditional Replace..."), tr("Conditional Replace"), "system-run",
                    conditional_);
    AddDialogAction("ActionAddImageSizes", "add-image-sizes", tr("&Add Image Sizes..."),
                    tr("Adds image size dimensions"), "image-x-generic", imageSizes_);
    toolbar_.append(nullptr);
    AddDialogAction("ActionASCIIToHTML", "ascii-to-html", tr("Co&nvert ASCII to HTML..."),
                    tr("Convert from ASCII to HTML"), "text-html", asciiToHtml_);
    AddDialogAction("ActionHTMLToASCII", "html-to-ascii", tr("Con&vert HTML to ASCII..."),
                    tr("Convert from HTML to ASCII"), "text-plain", htmlToAscii_);
    AddDialogAction("ActionDecreaseReferenceLevel", "decrease-reference-level",
                    tr("&Decrease Reference Level..."), tr("Decrease Reference Level"), "go-down",
                    decreaseLevel_);
}

WebsitesActions::~WebsitesActions() = default;

QAction* WebsitesActions::Find(const QString& name) const {
    for (QAction* action : toolbar_) {
        if (action && action->objectName() == name) return action;
    }
    return nullptr;
}

QAction* WebsitesActions::MakeAction(const char* name, const char* command, const QString& caption,
                                     const QString& hint, const char* icon) {
    auto* action = new QAction(QIcon::fromTheme(icon), caption, this);
    action->setObjectName(name);
    action->setToolTip(hint);
    action->setStatusTip(hint);
    action->setIconText(hint);
    action->setData(QString(command));
    const Operation* op = Operations().Find(command);
    if (!op || !op->Available()) action->setToolTip(hint + tr(" (not yet available)"));
    toolbar_.append(action);
    return action;
}

QAction* WebsitesActions::AddDialogAction(const char* name, const char* command,
                                          const QString& caption, const QString& hint,
                                          const char* icon, QDialog* dialog) {
    QAction* action = MakeAction(name, command, caption, hint, icon);
    dialogs_.push_back(dialog);
    connect(action, &QAction::triggered, dialog, [dialog] { dialog->exec(); });
    return action;
}

QAction* WebsitesActions::AddQuestionAction(const char* name, const char* command,
                                            const QString& caption, const QString& hint,
                                            const char* icon) {
    QAction* action = MakeAction(name, command, caption, hint, icon);
    const std::string cmd = command;
    connect(action, &QAction::triggered, this, [this, cmd] { RunAfterQuestion(cmd); });
    return action;
}

void WebsitesActions::RunAfterQuestion(const std::string& command) {
    const Operation* op = Operations().Find(command);
    if (!op || !op->Available()) {
        if (context_.prompt) {
            context_.prompt->ShowError(mainWindow_,
                                       tr("The operation '%1' is not available yet.")
                                           .arg(QString::fromStdString(op ? op->title : command)));
        }
        return;
    }
    if (!op->question.empty() && context_.prompt &&
        !context_.prompt->AskYesNo(mainWindow_, tr("Confirm"),
                                   QString::fromStdString(op->question))) {
        return;
    }
    try {
        if (context_.runOperation) context_.runOperation(*op, BuildBlock(*op, std::string()));
    } catch (const std::exception& e) {
        if (context_.prompt)
            context_.prompt->ShowError(mainWindow_, QString::fromStdString(e.what()));
    }
}

}  // namespace tavrik
