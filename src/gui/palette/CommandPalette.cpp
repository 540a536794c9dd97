/*
 * Lists the palette entries that fuzzily match the filter line, best first, and runs the action of
 * the chosen one. Refilter rebuilds the rows on every edit. Each row carries its entry's index, so
 * the sorted rows still map back to entries_. The filter line keeps the keyboard while the event
 * filter moves the choice, and Enter or activating a row goes to RunChosen.
 */
#include "palette/CommandPalette.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "palette/FuzzyMatch.h"

namespace tavrik {

namespace {

// Holds the entry's index into entries_ on each row.
const int kEntryRole = Qt::UserRole + 1;

// "Check All    Ctrl+Shift+A", the title without its mnemonic marks.
QString RowText(const PaletteEntry& entry) {
    QString text = entry.title;
    text.remove(QLatin1Char('&'));
    // With a group the row reads "Program: About"; without one it is the plain title.
    if (!entry.group.isEmpty()) text = entry.group + QStringLiteral(": ") + text;
    const QString keys = entry.action->shortcut().toString(QKeySequence::NativeText);
    if (!keys.isEmpty()) text += QStringLiteral("    ") + keys;
    return text;
}

}  // namespace

CommandPalette::CommandPalette(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Commands"));
    setObjectName(QStringLiteral("CommandPalette"));
    resize(460, 360);
    auto* layout = new QVBoxLayout(this);
    filter_ = new QLineEdit(this);
    filter_->setPlaceholderText(QStringLiteral("Type to find a command"));
    filter_->setAccessibleName(QStringLiteral("Command filter"));
    filter_->setClearButtonEnabled(true);
    list_ = new QListWidget(this);
    list_->setAccessibleName(QStringLiteral("Commands"));
    list_->setFocusPolicy(Qt::NoFocus);  // the filter keeps the keyboard; arrows are passed on
    layout->addWidget(filter_);
    layout->addWidget(list_, 1);
    filter_->installEventFilter(this);
    connect(filter_, &QLineEdit::textChanged, this, &CommandPalette::Refilter);
    connect(filter_, &QLineEdit::returnPressed, this, &CommandPalette::RunChosen);
    connect(list_, &QListWidget::itemActivated, this, &CommandPalette::RunChosen);
}

void CommandPalette::SetEntries(QList<PaletteEntry> entries) {
    entries_ = std::move(entries);
    filter_->clear();
    Refilter();
}

void CommandPalette::Refilter() {
    const QString pattern = filter_->text();
    struct Scored {
        int score;
        int index;
    };
    std::vector<Scored> found;
    for (int i = 0; i < entries_.size(); ++i) {
        QString title = entries_[i].title;
        title.remove(QLatin1Char('&'));
        int score = FuzzyScore(pattern, title);
        // The group is tried only when the title alone fails, so "prog about" still matches the
        // entry "About" of the group "Program".
        if (score < 0) score = FuzzyScore(pattern, entries_[i].group + QLatin1Char(' ') + title);
        if (score >= 0) found.push_back({score, i});
    }
    // Best first; equal scores keep the toolbar order.
    std::stable_sort(found.begin(), found.end(),
                     [](const Scored& a, const Scored& b) { return a.score > b.score; });
    list_->clear();
    for (const Scored& s : found) {
        const PaletteEntry& entry = entries_[s.index];
        auto* item = new QListWidgetItem(RowText(entry), list_);
        item->setData(kEntryRole, s.index);
        item->setToolTip(entry.action->toolTip());
        // An entry whose action is disabled stays listed but is greyed and cannot be chosen.
        if (!entry.action->isEnabled()) item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
    }
    // The first entry that can run is chosen.
    for (int row = 0; row < list_->count(); ++row) {
        if (list_->item(row)->flags() & Qt::ItemIsEnabled) {
            list_->setCurrentRow(row);
            break;
        }
    }
}

QStringList CommandPalette::ListedTitles() const {
    QStringList titles;
    for (int row = 0; row < list_->count(); ++row) {
        titles << entries_[list_->item(row)->data(kEntryRole).toInt()].title;
    }
    return titles;
}

bool CommandPalette::RunChosen() {
    QListWidgetItem* item = list_->currentItem();
    if (!item || !(item->flags() & Qt::ItemIsEnabled)) return false;
    // The QPointer notices if the action is deleted before it runs.
    QPointer<QAction> action = entries_[item->data(kEntryRole).toInt()].action;
    if (!action || !action->isEnabled()) return false;
    accept();
    // Triggered once the palette has closed, so the action's own question or dialog is
    // shown over the main window, just as from its button.
    QTimer::singleShot(0, action, [action] {
        if (action) action->trigger();
    });
    return true;
}

void CommandPalette::done(int result) {
    QDialog::done(result);
    // Only when the palette has a parent: that parent's top-level window gets the keyboard back.
    if (QWidget* window = parentWidget() ? parentWidget()->window() : nullptr) {
        window->activateWindow();
    }
}

bool CommandPalette::eventFilter(QObject* watched, QEvent* event) {
    if (watched == filter_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
            key == Qt::Key_PageDown) {
            // Moves the choice over entries that can run, skipping greyed ones.
            const int step = (key == Qt::Key_Up || key == Qt::Key_PageUp) ? -1 : 1;
            for (int row = list_->currentRow() + step; row >= 0 && row < list_->count();
                 row += step) {
                if (list_->item(row)->flags() & Qt::ItemIsEnabled) {
                    list_->setCurrentRow(row);
                    break;
                }
            }
            // Consumed even when no runnable row lies that way, so the filter line never receives
            // these keys.
            return true;
        }
    }
    // Every other key reaches the filter line as usual.
    return QDialog::eventFilter(watched, event);
}

}  // namespace tavrik
