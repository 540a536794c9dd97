#include "shell/PassRunner.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QWidget>

#include "engine/RunReport.h"
#include "run/TFormRunReport.h"

namespace tavrik {

PassRunner::PassRunner(QProgressBar* progress, QLabel* status, QObject* parent)
    : QObject(parent), progress_(progress), status_(status) {}

PassRunner::~PassRunner() {
    SetBusy(false);
}

void PassRunner::SetCancelButton(QAbstractButton* button) {
    cancel_ = button;
    if (!button) return;
    button->hide();
    connect(button, &QAbstractButton::clicked, this, [this] { RequestStop(); });
}

bool PassRunner::Run(const std::function<void()>& work) {
    if (running_) return false;
    running_ = true;
    done_ = false;
    stop_ = false;
    finished_.clear();
    started_ = IsoTimeNow();
    if (cancel_) cancel_->show();
    qApp->installEventFilter(this);
    struct Restore {
        PassRunner* self;
        ~Restore() {
            qApp->removeEventFilter(self);
            if (self->cancel_) self->cancel_->hide();
            self->SetBusy(false);
            self->running_ = false;
        }
    } restore{this};
    work();
    return true;
}

void PassRunner::SetProgress(int position, int maximum) {
    if (!progress_) return;
    progress_->setMaximum(maximum > 0 ? maximum : 1);
    progress_->setValue(position);
}

void PassRunner::SetStatus(const std::string& text) {
    // The texts are written as captions ("Find && Replace Complete."): a doubled ampersand
    // stands for one, as it does on a button.
    if (status_)
        status_->setText(
            QString::fromStdString(text).replace(QStringLiteral("&&"), QStringLiteral("&")));
}

void PassRunner::FileFinished(int position, const FileOutcome& outcome) {
    finished_[position] = outcome;
}

TFormRunReport* PassRunner::ReportWindow() const {
    return report_;
}

void PassRunner::ReportRun(QWidget* window, const Operation& op,
                           const std::vector<std::string>& files, bool cancelled) {
    if (report_) report_->close();
    // A run that ended before its first file (a refused block, a failed snapshot) touched
    // nothing; its error box says all there is.
    if (finished_.empty() && !cancelled) return;
    RunReport report = ReportOfRun(op, started_, files, finished_);
    if (!TFormRunReport::Wanted(report, cancelled)) return;
    report_ = new TFormRunReport(std::move(report), cancelled, window);
    report_->show();
}

void PassRunner::SetBusy(bool busy) {
    // Passes switch the cursor off at their end even when they never switched it on.
    if (busy == busy_) return;
    busy_ = busy;
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void PassRunner::ProcessEvents() {
    QCoreApplication::processEvents();
}

bool PassRunner::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        // Input that could change the queue or start another run is dropped while a pass runs.
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Drop:
        case QEvent::Close:
            break;
        default:
            return QObject::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        RequestStop();
        event->accept();
        return true;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    // The Cancel button takes its clicks while everything else is held off.
    if (widget && cancel_ && widget == cancel_.data()) return false;
    if (!widget) {
        // Window-level input reaches its widget next and is judged there; shortcuts of
        // actions are dropped here.
        if (event->type() != QEvent::Shortcut) return false;
        event->ignore();
        return true;
    }
    // An error box raised during the run (an archive that cannot be written) must be answered.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box && (widget == box || box->isAncestorOf(widget))) return false;
    event->ignore();
    return true;
}

}  // namespace tavrik
