#include "common/PageFileStamp.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace tavrik {

namespace {

// Larger files are judged by size and time alone: hashing them on every save would be slow, and
// a run that rewrites a file changes its time.
constexpr qint64 kHashLimit = 16 * 1024 * 1024;

}  // namespace

QByteArray PageFileStamp::ContentHash(const QString& path) {
    QFile file(path);
    if (file.size() > kHashLimit || !file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(&file);
    return hash.result();
}

void PageFileStamp::Take(const QString& path) {
    const QFileInfo info(path);
    path_ = path;
    existed_ = info.isFile();
    size_ = existed_ ? info.size() : 0;
    modified_ = existed_ ? info.lastModified() : QDateTime();
    hash_ = existed_ ? ContentHash(path) : QByteArray();
}

bool PageFileStamp::ChangedOnDisk() const {
    if (path_.isEmpty()) return false;
    const QFileInfo info(path_);
    if (info.isFile() != existed_) return true;
    if (!existed_) return false;
    if (info.size() != size_ || info.lastModified() != modified_) return true;
    // Two writes within the clock's resolution keep the time: the content tells them apart.
    return ContentHash(path_) != hash_;
}

}  // namespace tavrik
