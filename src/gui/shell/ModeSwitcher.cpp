/*
 * Guards the main window's mode tabs so that changing mode while files are ticked is asked about
 * first. A mouse click is caught by an event filter on the tab bar before the tab changes; a
 * keyboard change is only seen afterwards in OnTabChanged and is turned back if answered No.
 * `confirmedTab_` carries a Yes from the filter or from Request into OnTabChanged so the question
 * is not asked twice, and `switching_` lets ShowTabQuietly move the tab without counting it as a
 * switch.
 */
#include "shell/ModeSwitcher.h"

#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>

#include "engine/Queue.h"
#include "shell/GuiContext.h"

namespace tavrik {

ModeSwitcher::ModeSwitcher(QTabWidget* tabs, const TQueue& queue, IPrompt* prompt, QWidget* window)
    : tabs_(tabs), queue_(queue), prompt_(prompt), window_(window) {
    connect(tabs_, &QTabWidget::currentChanged, this, &ModeSwitcher::OnTabChanged);
    // The filter sees presses before the tab bar handles them, which is what lets a No keep the
    // old tab.
    tabs_->tabBar()->installEventFilter(this);
}

char ModeSwitcher::Letter() const {
    return ModeInfoOf(mode_).letter;
}

bool ModeSwitcher::Confirm(FileMode mode) {
    // No question when the mode stays the same or the queue is empty.
    return mode == mode_ || queue_.Count() == 0 ||
           prompt_->AskYesNo(window_, QStringLiteral("Confirm"),
                             QStringLiteral("Changing the file type will uncheck all files. Are "
                                            "you sure you want to change the file type?"));
}

bool ModeSwitcher::Request(FileMode mode) {
    if (!Confirm(mode)) return false;
    confirmedTab_ = TabOf(mode);
    // currentChanged fires synchronously here, so OnTabChanged sees `confirmedTab_` and applies
    // the mode without asking again.
    tabs_->setCurrentIndex(TabOf(mode));
    confirmedTab_ = -1;
    // Reports the mode reached rather than assuming the tab change took effect.
    return mode_ == mode;
}

void ModeSwitcher::Start(FileMode mode) {
    ShowTabQuietly(mode);
    // Apply runs directly because ShowTabQuietly suppresses OnTabChanged, so `switched` is emitted
    // even when the tab was already showing.
    Apply(mode);
}

bool ModeSwitcher::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tabs_->tabBar() && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        const int tab = tabs_->tabBar()->tabAt(press->position().toPoint());
        if (press->button() == Qt::LeftButton && tab >= 0 && tab != tabs_->currentIndex()) {
            // Asked while the old tab still shows; No swallows the click, Yes lets the tab bar
            // change the tab.
            if (!Confirm(ModeAtTab(tab).mode)) return true;
            confirmedTab_ = tab;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ModeSwitcher::OnTabChanged(int index) {
    if (switching_ || ModeAtTab(index).mode == mode_) return;
    // A tab reached by the keyboard has changed already: asked now, No turns it back.
    const bool confirmed = index == confirmedTab_;
    confirmedTab_ = -1;
    if (!confirmed && !Confirm(ModeAtTab(index).mode)) {
        ShowTabQuietly(mode_);
        return;
    }
    Apply(ModeAtTab(index).mode);
}

void ModeSwitcher::ShowTabQuietly(FileMode mode) {
    switching_ = true;
    tabs_->setCurrentIndex(TabOf(mode));
    switching_ = false;
}

void ModeSwitcher::Apply(FileMode mode) {
    mode_ = mode;
    emit switched(mode);
}

}  // namespace tavrik
