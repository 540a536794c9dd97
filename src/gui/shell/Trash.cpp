#include "shell/Trash.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace tavrik {

namespace {

bool DeviceOf(const QString& path, dev_t& device) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
    device = st.st_dev;
    return true;
}

// The top folder of the file system holding `folder`.
QString MountTop(const QString& folder, dev_t device) {
    QDir dir(folder);
    QString top = dir.absolutePath();
    while (dir.cdUp()) {
        dev_t up = 0;
        if (!DeviceOf(dir.absolutePath(), up) || up != device) break;
        top = dir.absolutePath();
    }
    return top;
}

}  // namespace

bool TrashAvailableFor(const QString& path) {
    const QFileInfo file(path);
    dev_t fileDevice = 0;
    if (!DeviceOf(file.absolutePath(), fileDevice)) return false;
    // The home trash serves every file on the home file system.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QString probe = data;
    while (!QFileInfo::exists(probe) && probe.contains(QLatin1Char('/')))
        probe = QFileInfo(probe).absolutePath();
    dev_t homeDevice = 0;
    if (DeviceOf(probe, homeDevice) && homeDevice == fileDevice && QFileInfo(probe).isWritable())
        return true;
    // Elsewhere, a trash at the top of the file's own file system.
    const QString top = MountTop(file.absolutePath(), fileDevice);
    const QString shared = top + QStringLiteral("/.Trash");
    const QString own = top + QStringLiteral("/.Trash-%1").arg(::getuid());
    if (QFileInfo(shared).isDir() || QFileInfo(own).isDir()) return true;
    return QFileInfo(top).isWritable();
}

bool MoveFileToTrash(const QString& path) {
    // Qt files into the home trash only when its folders exist; made first, so a first delete
    // never lands in a folder named after the trash's parts relative to the working folder.
    const QString trash =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
    QDir().mkpath(trash + QStringLiteral("/files"));
    QDir().mkpath(trash + QStringLiteral("/info"));
    return QFile::moveToTrash(path);
}

}  // namespace tavrik
