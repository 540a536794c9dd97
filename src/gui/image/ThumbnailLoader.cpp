#include "image/ThumbnailLoader.h"

#include <QThread>
#include <exception>

#include "image/ImageToQImage.h"
#include "imaging/Thumbnail.h"

namespace tavrik {

ThumbnailLoader::ThumbnailLoader(QObject* parent) : QObject(parent) {
    pool_.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    pool_.setObjectName(QStringLiteral("thumbnails"));
}

ThumbnailLoader::~ThumbnailLoader() {
    Cancel();
    // No task may post to this object once it is gone.
    pool_.waitForDone();
}

void ThumbnailLoader::Cancel() {
    if (cancelled_) cancelled_->store(true);
    cancelled_.reset();
    pool_.clear();
}

void ThumbnailLoader::Start(const QStringList& paths, int box) {
    Cancel();
    const quint64 batch = ++batch_;
    cancelled_ = std::make_shared<std::atomic<bool>>(false);
    for (int i = 0; i < paths.size(); ++i) {
        pool_.start([this, batch, i, box, path = paths[i].toStdString(), cancelled = cancelled_] {
            if (cancelled->load()) return;
            QImage image;
            QString error;
            try {
                image = ToQImage(LoadThumbnail(path, box, box));
            } catch (const std::exception& e) {
                error = QString::fromStdString(e.what());
            }
            if (image.isNull() && error.isEmpty()) {
                error = QStringLiteral("Not enough memory for a thumbnail of %1")
                            .arg(QString::fromStdString(path));
            }
            if (cancelled->load()) return;
            // Queued: the slot runs on this object's (the user interface's) thread.
            QMetaObject::invokeMethod(
                this, [this, batch, i, image, error] { Deliver(batch, i, image, error); },
                Qt::QueuedConnection);
        });
    }
}

void ThumbnailLoader::Deliver(quint64 batch, int index, const QImage& image, const QString& error) {
    if (batch != batch_) return;  // from a batch cancelled after the result was posted
    emit Loaded(index, image, error);
}

}  // namespace tavrik
