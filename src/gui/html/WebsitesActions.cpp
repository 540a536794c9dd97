#include "html/WebsitesActions.h"

#include "html/WebsitesIcons.h"

#include <QAction>
#include <QDialog>
#include <exception>

#include "Operations.h"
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
                    {"", "<x>", 0x8a2f2f}, removeTag_);
    AddQuestionAction("ActionStripAllTags", "strip-all-tags", tr("&Strip All Tags"),
                      tr("Strip all Tags"), {"", "<*>", 0x8a2f2f});
    toolbar_.append(nullptr);
    AddDialogAction("ActionBodyTag", "body-tag", tr("&Body Tag..."), tr("Body Tag"),
                    {"", "body", 0x2f6db5}, bodyTag_);
    AddDialogAction("ActionMetaTags", "meta-tags", tr("&Meta Tags..."), tr("Meta Tags"),
                    {"", "meta", 0x2f6db5}, metaTags_);
    AddDialogAction("ActionStylesheet", "add-stylesheet-link", tr("Add St&ylesheet Link..."),
                    tr("Add Stylesheet Link"), {"", "css", 0x2f6db5}, stylesheet_);
    AddDialogAction("ActionDocType", "doctype", tr("&DOCTYPE statement..."),
                    tr("Add or change DOCTYPE statement"), {"", "DT", 0x2f6db5}, docType_);
    toolbar_.append(nullptr);
    AddQuestionAction("ActionLowerCaseTags", "lowercase-tags", tr("&Lowercase"),
                      tr("Change tags to lowercase"), {"", "<a>", 0x2f5a5a});
    AddQuestionAction("ActionUpperCaseTags", "uppercase-tags", tr("&Uppercase"),
                      tr("Change tags to uppercase"), {"", "<A>", 0x2f5a5a});
    toolbar_.append(nullptr);
    AddDialogAction("ActionRemoveComments", "remove-comments", tr("&Remove Comments"),
                    tr("Remove Comments"), {"", "<!-", 0x6a3b8a}, removeComments_);
    AddQuestionAction("ActionRemoveScripts", "remove-scripts", tr("R&emove Scripts"),
                      tr("Remove Scripts"), {"", "js", 0x6a3b8a});
    AddQuestionAction("ActionRemoveEvents", "remove-events", tr("Rem&ove Events"),
                      tr("Remove Events"), {"", "on", 0x6a3b8a});
    toolbar_.append(nullptr);
    AddDialogAction("ActionAddDirectiveCode", "add-directive-code", tr("&Add Directive Code..."),
                    tr("Add Directive Code"), {"", "+D", 0x3b8a4c}, addDirective_);
    AddDialogAction("ActionRemoveDirectiveCode", "remove-directive-code",
                    tr("&Remove Directive Code..."), tr("Remove Directive Code"),
                    {"", "-D", 0x3b8a4c}, removeDirective_);
    AddDialogAction("ActionReplaceDirectiveCode", "replace-directive-code",
                    tr("R&eplace Directive Code..."), tr("Replace Directive Code"),
                    {"", "=D", 0x3b8a4c}, replaceDirective_);
    toolbar_.append(nullptr);
    AddDialogAction("ActionFindReplace", "find-replace", tr("&Find && Replace..."),
                    tr("Find & Replace"), {"edit-find-replace", "F/R", 0xb5532f}, findReplace_);
    AddDialogAction("ActionConditionalReplace", "conditional-replace",
                    tr("&Conditional Replace..."), tr("Conditional Replace"), {"", "if", 0xb5532f},
                    conditional_);
    AddDialogAction("ActionAddImageSizes", "add-image-sizes", tr("&Add Image Sizes..."),
                    tr("Adds image size dimensions"), {"", "WxH", 0xb5532f}, imageSizes_);
    toolbar_.append(nullptr);
    AddDialogAction("ActionASCIIToHTML", "ascii-to-html", tr("Co&nvert ASCII to HTML..."),
                    tr("Convert from ASCII to HTML"), {"", "A>H", 0x5a5a2f}, asciiToHtml_);
    AddDialogAction("ActionHTMLToASCII", "html-to-ascii", tr("Con&vert HTML to ASCII..."),
                    tr("Convert from HTML to ASCII"), {"", "H>A", 0x5a5a2f}, htmlToAscii_);
    AddDialogAction("ActionDecreaseReferenceLevel", "decrease-reference-level",
                    tr("&Decrease Reference Level..."), tr("Decrease Reference Level"),
                    {"", "../", 0x5a5a2f}, decreaseLevel_);
}

WebsitesActions::~WebsitesActions() = default;

QAction* WebsitesActions::Find(const QString& name) const {
    for (QAction* action : toolbar_) {
        if (action && action->objectName() == name) return action;
    }
    return nullptr;
}

QAction* WebsitesActions::MakeAction(const char* name, const char* command, const QString& caption,
                                     const QString& hint, const ToolIcon& icon) {
    auto* action =
        new QAction(WebsitesIcon(icon.themeName, icon.glyph, icon.colour), caption, this);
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
                                          const ToolIcon& icon, QDialog* dialog) {
    QAction* action = MakeAction(name, command, caption, hint, icon);
    dialogs_.push_back(dialog);
    connect(action, &QAction::triggered, dialog, [dialog] { dialog->exec(); });
    return action;
}

QAction* WebsitesActions::AddQuestionAction(const char* name, const char* command,
                                            const QString& caption, const QString& hint,
                                            const ToolIcon& icon) {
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
