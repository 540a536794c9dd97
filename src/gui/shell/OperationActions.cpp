/*
 * Builds one toolbar QAction per operation row that has an entry in the button table, grouped by
 * mode and skipping the Websites mode. Whether an action may run at all is stored as a dynamic
 * property on the action, separate from its enabled state, so FileTicking can switch buttons on
 * and off with the queue without turning on one that cannot run. A triggered action either opens
 * the operation's registered dialog through the context or launches the row's fixed block.
 */
#include "shell/OperationActions.h"

#include "Operations.h"
#include "common/OperationLauncher.h"
#include "shell/AppPictures.h"
#include "shell/OperationDialogs.h"

namespace tavrik {

namespace {

// Dynamic property name on each action; its absence counts as available.
const char* const kAvailableProperty = "tavrikAvailable";

// How an operation appears on its toolbar.
struct ToolbarButton {
    const char* command;
    const char* hint;
    const char* themeIcon;
    const char* fallbackIcon;
    // Puts a nullptr separator before the button, except at the very start of a toolbar.
    bool separatorBefore;
    bool needsDialog;  // false: the action runs the fixed block (after the row's question)
};

const ToolbarButton kButtons[] = {
    {"flip-vertical", "Flip Vertical", "object-flip-vertical", "flip-vertical", false, false},
    {"flip-horizontal", "Flip Horizontal", "object-flip-horizontal", "flip-horizontal", false,
     false},
    {"rotate-90-cw", "Rotate 90 CW", "object-rotate-right", "rotate-cw", true, false},
    {"rotate-90-ccw", "Rotate 90 CCW", "object-rotate-left", "rotate-ccw", false, false},
    {"rotate-180", "Rotate 180", "", "rotate-180", false, false},
    {"resize", "Resize", "", "resize", true, true},
    {"invert", "Invert", "", "invert", true, false},
    {"convert-image-format", "Convert Image Format", "", "convert-image", true, true},
    {"slideshow", "Make Slideshow", "", "slideshow", true, true},
    {"soft-shadow", "Soft Shadow", "", "soft-shadow", true, true},
    {"clip", "Clip", "", "clip", false, true},
    {"swop-filename-components", "Swop filename components", "", "swop", false, true},
    {"edit-id3-tags", "Edit ID3 Tags", "", "id3-edit", true, true},
    {"remove-id3-tags", "Remove ID3 Tags", "", "id3-remove", false, false},
    {"edit-ogg-comments", "Edit Ogg Vorbis Comments", "", "ogg-edit", true, true},
    {"change-file-extensions", "Change File Extensions", "", "change-extension", false, true},
    {"lowercase-filenames", "Make filenames lowercase", "", "lowercase", false, false},
    {"uppercase-filenames", "Make filenames uppercase", "", "uppercase", false, false},
};

const ToolbarButton* FindButton(const std::string& command) {
    for (const auto& b : kButtons) {
        if (command == b.command) return &b;
    }
    return nullptr;
}

}  // namespace

OperationActions::OperationActions(GuiContext context, QWidget* parent)
    : QObject(parent), context_(std::move(context)), parent_(parent) {
    Build();
}

void OperationActions::Build() {
    auto add = [&](FileMode mode, const ToolbarButton& b) {
        // A separator is only added after an existing action, so no toolbar starts with one.
        if (b.separatorBefore && !toolbars_[mode].isEmpty()) toolbars_[mode].append(nullptr);
        auto* action = new QAction(QString::fromLatin1(b.hint), this);
        action->setIcon(
            ToolbarIcon(QString::fromLatin1(b.themeIcon), QString::fromLatin1(b.fallbackIcon)));
        action->setObjectName(QString::fromLatin1(b.command));
        const std::string command = b.command;
        connect(action, &QAction::triggered, this, [this, command] { Trigger(command); });
        // Actions are keyed by command for Action and Trigger, and listed per mode for the
        // toolbars.
        actions_[command] = action;
        toolbars_[mode].append(action);
        Refresh(action, command);
    };
    for (const Operation& row : Operations().Rows()) {
        // Website operations get no toolbar action; rows whose command has no button entry are
        // skipped as well.
        if (row.mode == FileMode::Websites) continue;
        if (const ToolbarButton* b = FindButton(row.command)) add(row.mode, *b);
    }
}

void OperationActions::Refresh(QAction* action, const std::string& command) {
    const ToolbarButton* b = FindButton(command);
    bool available = b != nullptr;
    // A dialog operation needs its dialog registered, and every operation must pass
    // OperationCanRun; either failing marks the action unavailable.
    if (available && b->needsDialog) available = OperationDialogs::Registered(command);
    if (available) available = OperationCanRun(command);
    SetAvailable(action, available);
    QString hint = QString::fromLatin1(b ? b->hint : command.c_str());
    action->setToolTip(hint);
    action->setStatusTip(action->toolTip());
}

QList<QAction*> OperationActions::ToolbarActions(FileMode mode) {
    return toolbars_[mode];
}

QAction* OperationActions::Action(const std::string& command) const {
    auto it = actions_.find(command);
    return it == actions_.end() ? nullptr : it->second;
}

bool OperationActions::Available(const QAction* action) {
    const QVariant v = action->property(kAvailableProperty);
    return !v.isValid() || v.toBool();
}

void OperationActions::SetAvailable(QAction* action, bool available) {
    action->setProperty(kAvailableProperty, available);
    // Marking available never enables the action; enabling is left to whoever tracks the queue.
    if (!available) action->setEnabled(false);
}

void OperationActions::Trigger(const std::string& command) {
    QAction* action = Action(command);
    // Checked again on trigger, since an action could be fired while marked unavailable.
    if (!action || !Available(action)) return;
    if (FindButton(command)->needsDialog) {
        // With no showDialog in the context, the trigger does nothing.
        if (context_.showDialog) context_.showDialog(command);
        return;
    }
    LaunchOperation(context_, parent_, command);
}

}  // namespace tavrik
