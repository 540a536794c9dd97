#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QStringList>
#include <atomic>
#include <functional>

#include "engine/QueueObserver.h"

namespace tavrik {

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
    void Done() override { done_ = true; }
    void FileSkipped(const std::string& path, const std::string& reason) override;
    // The files the last run left alone on purpose, each as "path (reason)".
    const QStringList& Skipped() const { return skipped_; }
    // True when the last pass raised its completion notification.
    bool DoneRaised() const { return done_; }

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
    QStringList skipped_;
};

}  // namespace tavrik
