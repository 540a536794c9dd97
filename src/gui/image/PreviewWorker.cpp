/*
 * Runs preview jobs on the global thread pool, with at most one running and one waiting. The
 * watcher's finished signal drives Finished, which starts the waiting job before emitting ready,
 * so a Request made from a ready handler waits behind it. A thrown std::exception becomes an error
 * message with a null picture.
 */
#include "image/PreviewWorker.h"

#include <QtConcurrent/QtConcurrentRun>
#include <exception>

namespace tavrik {

PreviewWorker::PreviewWorker(QObject* parent) : QObject(parent) {
    connect(&watcher_, &QFutureWatcherBase::finished, this, &PreviewWorker::Finished);
}

PreviewWorker::~PreviewWorker() {
    // Only the running job is waited for; the waiting one is discarded and never started.
    pending_.reset();
    WaitForRunning();
}

void PreviewWorker::Request(Job job) {
    if (running_) {
        pending_ = std::move(job);
        return;
    }
    Start(std::move(job));
}

void PreviewWorker::Start(Job job) {
    running_ = true;
    watcher_.setFuture(QtConcurrent::run([job = std::move(job)]() -> std::pair<QImage, QString> {
        try {
            return {job(), QString()};
        } catch (const std::exception& e) {
            return {QImage(), QString::fromStdString(e.what())};
        }
    }));
}

void PreviewWorker::Finished() {
    running_ = false;
    const auto [picture, error] = watcher_.result();
    if (pending_) {
        Job next = std::move(*pending_);
        pending_.reset();
        Start(std::move(next));
    }
    emit ready(picture, error);
}

void PreviewWorker::WaitForRunning() {
    if (running_) watcher_.waitForFinished();
}

}  // namespace tavrik
