#include "image/ThumbnailLoader.h"

#include <QThread>
#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <string>

#include "image/ImageToQImage.h"
#include "imaging/Thumbnail.h"

namespace tavrik {

// The files of one Start, shared by its workers.
struct ThumbnailLoader::Batch {
    std::vector<std::string> paths;
    int box = 0;
    std::atomic<bool> cancelled{false};

    std::mutex mutex;            // guards the members below
    std::vector<bool> taken;     // handed to a worker already
    std::vector<int> preferred;  // taken from the back first
    size_t next = 0;             // the first file in list order not yet looked at

    // The next file to decode; -1 when none is left.
    int Take() {
        std::lock_guard lock(mutex);
        while (!preferred.empty()) {
            const int index = preferred.back();
            preferred.pop_back();
            if (!taken[index]) {
                taken[index] = true;
                return index;
            }
        }
        while (next < paths.size() && taken[next]) ++next;
        if (next == paths.size()) return -1;
        taken[next] = true;
        return static_cast<int>(next++);
    }
};

ThumbnailLoader::ThumbnailLoader(QObject* parent) : QObject(parent) {
    pool_.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    pool_.setObjectName(QStringLiteral("thumbnails"));
}

ThumbnailLoader::~ThumbnailLoader() {
    Cancel();
    // No worker may post to this object once it is gone.
    pool_.waitForDone();
}

void ThumbnailLoader::Cancel() {
    if (batch_) batch_->cancelled = true;
    batch_.reset();
    ++number_;  // results already posted are dropped on arrival
}

void ThumbnailLoader::Start(const QStringList& paths, int box) {
    Cancel();
    if (paths.isEmpty()) return;
    const quint64 number = number_;
    batch_ = std::make_shared<Batch>();
    batch_->box = box;
    batch_->taken.assign(paths.size(), false);
    for (const QString& path : paths) batch_->paths.push_back(path.toStdString());
    const int workers = std::min(pool_.maxThreadCount(), static_cast<int>(paths.size()));
    for (int i = 0; i < workers; ++i) {
        pool_.start([this, batch = batch_, number] { Work(batch, number); });
    }
}

void ThumbnailLoader::Prefer(const std::vector<int>& indexes) {
    if (!batch_) return;
    std::lock_guard lock(batch_->mutex);
    // Taken from the back: the first of `indexes` goes first.
    batch_->preferred.clear();
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
        if (*it >= 0 && *it < static_cast<int>(batch_->paths.size())) {
            batch_->preferred.push_back(*it);
        }
    }
}

void ThumbnailLoader::Work(std::shared_ptr<Batch> batch, quint64 number) {
    while (!batch->cancelled) {
        const int index = batch->Take();
        if (index < 0) return;
        const std::string& path = batch->paths[index];
        QImage image;
        QString error;
        try {
            image = ToQImage(LoadThumbnail(path, batch->box, batch->box));
        } catch (const std::exception& e) {
            error = QString::fromStdString(e.what());
        }
        if (image.isNull() && error.isEmpty()) {
            error = QStringLiteral("Not enough memory for a thumbnail of %1")
                        .arg(QString::fromStdString(path));
        }
        if (batch->cancelled) return;
        // Queued: the slot runs on this object's (the user interface's) thread.
        QMetaObject::invokeMethod(
            this, [this, number, index, image, error] { Deliver(number, index, image, error); },
            Qt::QueuedConnection);
    }
}

void ThumbnailLoader::Deliver(quint64 number, int index, const QImage& image,
                              const QString& error) {
    if (number != number_) return;  // from a batch cancelled after the result was posted
    emit Loaded(index, image, error);
}

}  // namespace tavrik
