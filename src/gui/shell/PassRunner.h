#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QStringList>
#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/QueueObserver.h"

namespace tavrik {

struct Operation;
class TFormRunReport;

// Binds a running pass to the main window: progress bar, status panel, busy cursor, and pending
// events handled while user input (mouse, keys, shortcuts, closing) is held off.
class PassRunner : public QObject, public IQueueObserver {
    Q_OBJECT
public:
    PassRunner(QProgressBar* progress, QLabel* status, QObject* parent = nullptr);
    ~PassRunner() override;

    // Runs `work` with input held off; nested calls are refused (returns false).
    bool Run(const std::function<void()>& work);
    bool Running() const { return running_; }

    // The Cancel button beside the progress bar: shown while a run is in progress, and with
    // Escape the one input taken then; either asks the pass to stop after the current file.
    void SetCancelButton(QAbstractButton* button);
    void RequestStop() { stop_ = true; }
    // What the queue polls before each file (RunOptions::stopRequested); cleared by Run.
    const std::atomic<bool>& StopFlag() const { return stop_; }

    void SetProgress(int position, int maximum) override;
    void SetStatus(const std::string& text) override;
    void SetBusy(bool busy) override;
    void ProcessEvents() override;
    void KeepResponsive() override { ProcessEvents(); }
    void Done() override { done_ = true; }
    void FileFinished(int position, const FileOutcome& outcome) override;
    // True when the last pass raised its completion notification.
    bool DoneRaised() const { return done_; }

    // After a run of `op` over `files` (the queue): when a file failed or was skipped, or the
    // run was cancelled, opens the run report window over `window` with every file's outcome.
    // The report of an earlier run is closed either way.
    void ReportRun(QWidget* window, const Operation& op, const std::vector<std::string>& files,
                   bool cancelled);
    // The open run report window, if any.
    TFormRunReport* ReportWindow() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QProgressBar> progress_;
    QPointer<QLabel> status_;
    QPointer<QAbstractButton> cancel_;
    std::atomic<bool> stop_{false};
    bool running_ = false;
    bool busy_ = false;
    bool done_ = false;
    std::string started_;                  // when the last run started, ISO 8601
    std::map<int, FileOutcome> finished_;  // the last run's outcomes by queue position
    QPointer<TFormRunReport> report_;
};

}  // namespace tavrik
