#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <functional>
#include <optional>

namespace tavrik {

// Computes preview pictures on a pool thread, one at a time. A request made while one is being
// computed waits; a newer request replaces a waiting one, so a dragged slider never builds up a
// queue and the last position is always shown.
class PreviewWorker : public QObject {
    Q_OBJECT
public:
    using Job = std::function<QImage()>;

    explicit PreviewWorker(QObject* parent = nullptr);
    ~PreviewWorker() override;

    void Request(Job job);
    // True while a job runs or waits.
    bool Busy() const { return running_ || pending_.has_value(); }
    // Blocks until the running job (not a waiting one) has finished; for closing.
    void WaitForRunning();

signals:
    // A job has finished; `error` is empty, or the message of what it threw.
    void ready(const QImage& picture, const QString& error);

private:
    void Start(Job job);
    void Finished();

    QFutureWatcher<std::pair<QImage, QString>> watcher_;
    bool running_ = false;
    std::optional<Job> pending_;
};

}  // namespace tavrik
