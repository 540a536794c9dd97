#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace tavrik {

// What a page knew of its file when it last read or wrote it, so it can tell whether someone
// else (a run, an undo, another program) has rewritten the file since.
class PageFileStamp {
public:
    // Notes the file as it is on disk now.
    void Take(const QString& path);
    void Clear() { *this = PageFileStamp(); }
    bool Taken() const { return !path_.isEmpty(); }
    // True when the file is gone, or its size, time or content differ from the note.
    bool ChangedOnDisk() const;

private:
    static QByteArray ContentHash(const QString& path);

    QString path_;
    bool existed_ = false;
    qint64 size_ = 0;
    QDateTime modified_;
    QByteArray hash_;
};

}  // namespace tavrik
