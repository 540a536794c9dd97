#include "run/PictureAfter.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <exception>

#include "engine/OperationTable.h"
#include "engine/Queue.h"
#include "image/ImageToQImage.h"
#include "imaging/Codecs.h"

namespace tavrik {

QImage PictureAfterOnCopy(const Operation& op, const std::string& block, const std::string& path) {
    // An operation that is not undoable may write beside other files (a conversion into a
    // chosen folder): only those that rewrite the queued file itself run here.
    if (op.mode != FileMode::Images || op.pass != PassKind::File || !op.Undoable()) return {};
    QTemporaryDir folder;
    if (!folder.isValid()) return {};
    const QString copy = folder.filePath(QFileInfo(QString::fromStdString(path)).fileName());
    if (!QFile::copy(QString::fromStdString(path), copy)) return {};
    try {
        TQueue queue;
        queue.Add(copy.toStdString());
        RunPreparedOperation(op, queue, PreparedBlock(op, block));
        return ToQImage(LoadImage(queue[0]));
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace tavrik
