#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <atomic>
#include <memory>

namespace tavrik {

// Decodes thumbnails of picture files on a pool of worker threads (one per core) and hands each
// one to the user-interface thread as it is ready. Starting a new batch cancels the previous
// one: its queued files are dropped and a result still arriving from it is never reported. The
// destructor waits only for the files being decoded at that moment.
class ThumbnailLoader : public QObject {
    Q_OBJECT

public:
    explicit ThumbnailLoader(QObject* parent = nullptr);
    ~ThumbnailLoader() override;

    // Queues the files, in order, for thumbnails fitting a box x box square.
    void Start(const QStringList& paths, int box);
    void Cancel();

signals:
    // The thumbnail of paths[index] of the latest Start; on failure `image` is null and `error`
    // holds the reason, naming the file.
    void Loaded(int index, const QImage& image, const QString& error);

private:
    void Deliver(quint64 batch, int index, const QImage& image, const QString& error);

    QThreadPool pool_;
    quint64 batch_ = 0;
    std::shared_ptr<std::atomic<bool>> cancelled_;
};

}  // namespace tavrik
