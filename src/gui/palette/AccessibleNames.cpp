/*
 * Gives the main window's widgets accessible names and descriptions. Tool buttons take theirs from
 * their actions. The lists, filter box and tabs get fixed names, and each editor page gets its
 * mode's editor title.
 */
#include "palette/AccessibleNames.h"

#include <QAction>
#include <QComboBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

#include "common/TEditorPage.h"
#include "shell/TFileSelector.h"
#include "shell/TFormMain.h"
#include "shell/TMVCheckFileList.h"

namespace tavrik {

namespace {

// "Options..." -> "Options", "&Delete" -> "Delete".
QString PlainTitle(QString text) {
    text.remove(QLatin1Char('&'));
    if (text.endsWith(QStringLiteral("..."))) text.chop(3);
    return text.trimmed();
}

// The first widget of `page` that takes focus from the keyboard, or the page itself.
QWidget* FocusWidgetOf(QWidget* page) {
    // findChildren walks all descendants, so the first match may lie deep inside the page; any
    // focus policy with the TabFocus bit counts.
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (w->focusPolicy() & Qt::TabFocus) return w;
    }
    return page;
}

}  // namespace

void NameToolButtons(QWidget* root) {
    for (QToolButton* button : root->findChildren<QToolButton*>()) {
        QAction* action = button->defaultAction();
        if (!action) continue;
        button->setAccessibleName(PlainTitle(action->text()));
        // The hint; a tooltip that only repeats the title adds nothing.
        const QString hint =
            action->statusTip().isEmpty() ? action->toolTip() : action->statusTip();
        // Compared after stripping, so a hint of "Delete..." on a button named "Delete" adds no
        // description.
        if (PlainTitle(hint) != button->accessibleName()) button->setAccessibleDescription(hint);
    }
}

void NameMainWindowParts(TFormMain* window) {
    // The folder tree is named only when a file selector is present.
    if (auto* selector = window->findChild<TFileSelector*>()) {
        selector->FolderTree()->setAccessibleName(QStringLiteral("Folders"));
        selector->FolderTree()->setAccessibleDescription(
            QStringLiteral("Choose the folder whose files are listed"));
    }
    window->FileList()->setAccessibleName(QStringLiteral("Files"));
    window->FileList()->setAccessibleDescription(
        QStringLiteral("Check the files you would like to work on"));
    window->FilterBox()->setAccessibleName(QStringLiteral("Filter"));
    window->ModeTabs()->setAccessibleName(QStringLiteral("File type"));
    for (int i = 0; i < kModeCount; ++i) {
        const ModeInfo& mode = ModeAtTab(i);
        TEditorPage* page = window->EditorPage(mode.mode);
        if (!page) continue;
        const QString title = QString::fromLatin1(mode.editorTitle);
        page->setAccessibleName(title);
        QWidget* focus = FocusWidgetOf(page);
        // A name the field already has is kept; only an unnamed field takes the page's title.
        if (focus->accessibleName().isEmpty()) focus->setAccessibleName(title);
    }
    NameToolButtons(window);
}

}  // namespace tavrik
