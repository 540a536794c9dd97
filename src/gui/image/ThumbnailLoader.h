#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <memory>
#include <vector>

namespace tavrik {

// Decodes thumbnails of picture files on a pool of worker threads (one per core) and hands each
// one to the user-interface thread as it is ready. The files are taken in list order, except
// those named by Prefer (the ones on screen), which go first. Starting a new batch cancels the
// previous one: its remaining files are dropped and a result still arriving from it is never
// reported. The destructor waits only for the files being decoded at that moment.
class ThumbnailLoader : public QObject {
    Q_OBJECT

public:
    explicit ThumbnailLoader(QObject* parent = nullptr);
    ~ThumbnailLoader() override;

    // Queues the files, in order, for thumbnails fitting a box x box square.
    void Start(const QStringList& paths, int box);
    // Decodes these files (indexes into the paths of Start) before the others still waiting;
    // replaces the previous preference.
    void Prefer(const std::vector<int>& indexes);
    void Cancel();

signals:
    // The thumbnail of paths[index] of the latest Start; on failure `image` is null and `error`
    // holds the reason, naming the file.
    void Loaded(int index, const QImage& image, const QString& error);

private:
    struct Batch;
    void Work(std::shared_ptr<Batch> batch, quint64 number);
    void Deliver(quint64 number, int index, const QImage& image, const QString& error);

    QThreadPool pool_;
    quint64 number_ = 0;
    std::shared_ptr<Batch> batch_;
};

}  // namespace tavrik
