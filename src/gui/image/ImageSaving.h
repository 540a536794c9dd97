#pragma once

#include <QString>
#include <QStringList>
#include <string>

#include "imaging/Image.h"
#include "platform/FileStamp.h"

namespace tavrik {

// The Save As filter list, in order ("JPEG Bitmap (JPG) (*.jpg)", ...).
QStringList SaveAsFilterList();

// Where and in which format Save As writes; Unknown lets the name's extension decide.
struct SaveAsTarget {
    QString path;
    ImageFormat format = ImageFormat::Unknown;
    bool os2 = false;
};

// The file Save As writes for the name chosen with the filter at `filterIndex` (-1 for none): a
// name typed without an extension takes the filter's, and the filter's format holds when the
// name's extension is one of that format.
SaveAsTarget SaveAsTargetFor(const QString& chosen, int filterIndex);

// The bytes Save writes for `path`: the picture in `format` (Unknown takes the path's extension),
// the OS/2 header for a bitmap when `os2`. Throws TavrikError naming the file when the name has
// no image format's extension.
std::string EncodedForSaving(const Image& image, const QString& path, ImageFormat format, bool os2);

// The stamp of the file at `path` as it is now; false when there is no such file.
bool StampOf(const QString& path, FileStamp& stamp);

// True when two stamps describe the same content of the same file.
bool SameStamp(const FileStamp& a, const FileStamp& b);

}  // namespace tavrik
