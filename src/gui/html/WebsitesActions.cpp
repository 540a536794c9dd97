/*
 * Builds the Websites toolbar as an ordered list of actions, with nullptr entries as separators
 * between groups. MakeAction creates each action, sets its icon, texts and command name, and
 * appends it to the list. The two Add wrappers then connect the trigger either to the context's
 * showDialog callback or to LaunchOperation. Find searches that same list by object name, and the
 * order of calls in the constructor is the toolbar order.
 */
#include "html/WebsitesActions.h"

#include "html/WebsitesIcons.h"

#include <QAction>

#include "Operations.h"
#include "engine/OperationTable.h"
#include "common/OperationLauncher.h"

namespace tavrik {

// Each group except the last ends with toolbar_.append(nullptr), so separators fall between groups
// and never trail the toolbar.
WebsitesActions::WebsitesActions(const GuiContext& context, QWidget* mainWindow)
    : context_(context), mainWindow_(mainWindow) {
    // An empty theme name makes WebsitesIcon draw a coloured tile with the glyph. The colour is
    // read as 0xRRGGBB, and each group shares one colour.
    AddDialogAction("ActionRemoveTag", "remove-tag", tr("Remove &Ta&g..."), tr("Remove Tag"),
                    {"", "<x>", 0x8a2f2f});
    AddQuestionAction("ActionStripAllTags", "strip-all-tags", tr("&Strip All Tags"),
                      tr("Strip all Tags"), {"", "<*>", 0x8a2f2f});
    toolbar_.append(nullptr);
    AddDialogAction("ActionBodyTag", "body-tag", tr("&Body Tag..."), tr("Body Tag"),
                    {"", "body", 0x2f6db5});
    AddDialogAction("ActionMetaTags", "meta-tags", tr("&Meta Tags..."), tr("Meta Tags"),
                    {"", "meta", 0x2f6db5});
    AddDialogAction("ActionStylesheet", "add-stylesheet-link", tr("Add St&ylesheet Link..."),
                    tr("Add Stylesheet Link"), {"", "css", 0x2f6db5});
    AddDialogAction("ActionDocType", "doctype", tr("&DOCTYPE statement..."),
                    tr("Add or change DOCTYPE statement"), {"", "DT", 0x2f6db5});
    toolbar_.append(nullptr);
    AddQuestionAction("ActionLowerCaseTags", "lowercase-tags", tr("&Lowercase"),
                      tr("Change tags to lowercase"), {"", "<a>", 0x2f5a5a});
    AddQuestionAction("ActionUpperCaseTags", "uppercase-tags", tr("&Uppercase"),
                      tr("Change tags to uppercase"), {"", "<A>", 0x2f5a5a});
    toolbar_.append(nullptr);
    // Remove Comments uses showDialog like the other dialog actions, even though its caption has
    // no trailing dots.
    AddDialogAction("ActionRemoveComments", "remove-comments", tr("&Remove Comments"),
                    tr("Remove Comments"), {"", "<!-", 0x6a3b8a});
    AddQuestionAction("ActionRemoveScripts", "remove-scripts", tr("R&emove Scripts"),
                      tr("Remove Scripts"), {"", "js", 0x6a3b8a});
    AddQuestionAction("ActionRemoveEvents", "remove-events", tr("Rem&ove Events"),
                      tr("Remove Events"), {"", "on", 0x6a3b8a});
    toolbar_.append(nullptr);
    AddDialogAction("ActionAddDirectiveCode", "add-directive-code", tr("&Add Directive Code..."),
                    tr("Add Directive Code"), {"", "+D", 0x3b8a4c});
    AddDialogAction("ActionRemoveDirectiveCode", "remove-directive-code",
                    tr("&Remove Directive Code..."), tr("Remove Directive Code"),
                    {"", "-D", 0x3b8a4c});
    AddDialogAction("ActionReplaceDirectiveCode", "replace-directive-code",
                    tr("R&eplace Directive Code..."), tr("Replace Directive Code"),
                    {"", "=D", 0x3b8a4c});
    toolbar_.append(nullptr);
    // This is the only action that names a theme icon; if the desktop theme lacks
    // "edit-find-replace", it falls back to the "F/R" tile. The "&&" in the caption shows a
    // literal ampersand.
    AddDialogAction("ActionFindReplace", "find-replace", tr("&Find && Replace..."),
                    tr("Find & Replace"), {"edit-find-replace", "F/R", 0xb5532f});
    AddDialogAction("ActionConditionalReplace", "conditional-replace",
                    tr("&Conditional Replace..."), tr("Conditional Replace"), {"", "if", 0xb5532f});
    AddDialogAction("ActionAddImageSizes", "add-image-sizes", tr("&Add Image Sizes..."),
                    tr("Adds image size dimensions"), {"", "WxH", 0xb5532f});
    toolbar_.append(nullptr);
    AddDialogAction("ActionASCIIToHTML", "ascii-to-html", tr("Co&nvert ASCII to HTML..."),
                    tr("Convert from ASCII to HTML"), {"", "A>H", 0x5a5a2f});
    AddDialogAction("ActionHTMLToASCII", "html-to-ascii", tr("Con&vert HTML to ASCII..."),
                    tr("Convert from HTML to ASCII"), {"", "H>A", 0x5a5a2f});
    AddDialogAction("ActionDecreaseReferenceLevel", "decrease-reference-level",
                    tr("&Decrease Reference Level..."), tr("Decrease Reference Level"),
                    {"", "../", 0x5a5a2f});
}

// A linear scan that skips separator entries and returns the first action whose object name
// matches. All object names given in the constructor are distinct.
QAction* WebsitesActions::Find(const QString& name) const {
    for (QAction* action : toolbar_) {
        if (action && action->objectName() == name) return action;
    }
    return nullptr;
}

QAction* WebsitesActions::MakeAction(const char* name, const char* command, const QString& caption,
                                     const QString& hint, const ToolIcon& icon) {
    // The action is parented to this object, so Qt deletes it with WebsitesActions. toolbar_ only
    // lists the pointers.
    auto* action =
        new QAction(WebsitesIcon(icon.themeName, icon.glyph, icon.colour), caption, this);
    action->setObjectName(name);
    action->setToolTip(hint);
    action->setStatusTip(hint);
    // Setting the icon text to the hint means a toolbar showing text beside icons shows the hint,
    // not the menu caption with its & markers.
    action->setIconText(hint);
    // The command name is kept as the action's data, as well as in the lambda connected below.
    action->setData(QString(command));
    toolbar_.append(action);
    return action;
}

QAction* WebsitesActions::AddDialogAction(const char* name, const char* command,
                                          const QString& caption, const QString& hint,
                                          const ToolIcon& icon) {
    QAction* action = MakeAction(name, command, caption, hint, icon);
    // Copied into a std::string so the lambda keeps its own command text for as long as the
    // connection lives, rather than relying on the lifetime of the caller's char pointer.
    const std::string cmd = command;
    connect(action, &QAction::triggered, this, [this, cmd] {
        // If the context has no showDialog callback, triggering the action does nothing.
        if (context_.showDialog) context_.showDialog(cmd);
    });
    return action;
}

QAction* WebsitesActions::AddQuestionAction(const char* name, const char* command,
                                            const QString& caption, const QString& hint,
                                            const ToolIcon& icon) {
    QAction* action = MakeAction(name, command, caption, hint, icon);
    const std::string cmd = command;
    // Question actions never go through showDialog. They pass the context, the main window and the
    // command straight to LaunchOperation.
    connect(action, &QAction::triggered, this,
            [this, cmd] { LaunchOperation(context_, mainWindow_, cmd); });
    return action;
}

}  // namespace tavrik
