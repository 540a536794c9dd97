/*
 * Supports the editor's Save As and the check that a file changed on disk. One table of formats
 * provides both the filter texts shown in the dialog and, by the same position, the format that
 * SaveAsTargetFor picks. EncodedForSaving encodes an image for a format, or for its path's
 * extension when the format is unknown. StampOf and SameStamp take and compare the stat details of
 * a file.
 */
#include "image/ImageSaving.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>

#include "base/Errors.h"
#include "imaging/Codecs.h"

namespace tavrik {

namespace {

// One filter of the Save As dialog: its text and mask, and the format it writes.
struct SaveAsFormat {
    const char* text;
    const char* mask;
    ImageFormat format;
    // Marks the OS/2 variant of BMP, whose entry shares the "*.bmp" mask and the Bmp format with
    // the Windows one.
    bool os2;
};

// The order matters: a filter's position in this table is the index the file dialog reports and
// that SaveAsTargetFor looks up.
constexpr SaveAsFormat kSaveAsFormats[] = {
    {"JPEG Bitmap (JPG)", "*.jpg", ImageFormat::Jpg, false},
    {"TIFF Bitmap (TIF)", "*.tif", ImageFormat::Tif, false},
    {"PaintBrush (PCX)", "*.pcx", ImageFormat::Pcx, false},
    {"Portable Network Graphics (PNG)", "*.png", ImageFormat::Png, false},
    {"Windows Bitmap (BMP)", "*.bmp", ImageFormat::Bmp, false},
    {"OS/2 Bitmap (BMP)", "*.bmp", ImageFormat::Bmp, true},
    {"Targa Bitmap (TGA)", "*.tga", ImageFormat::Tga, false},
    {"Portable PixMap (PXM)", "*.pxm", ImageFormat::Pxm, false},
    {"Portable PixMap (PPM)", "*.ppm", ImageFormat::Ppm, false},
    {"Portable GreyMap (PGM)", "*.pgm", ImageFormat::Pgm, false},
    {"Portable Bitmap (PBM)", "*.pbm", ImageFormat::Pbm, false},
    {"JPEG2000 (JP2)", "*.jp2", ImageFormat::Jp2, false},
    {"JPEG2000 Code Stream (J2K)", "*.j2k", ImageFormat::J2k, false},
};

}  // namespace

QStringList SaveAsFilterList() {
    QStringList filters;
    for (const SaveAsFormat& f : kSaveAsFormats)
        filters << QStringLiteral("%1 (%2)").arg(QLatin1String(f.text), QLatin1String(f.mask));
    return filters;
}

SaveAsTarget SaveAsTargetFor(const QString& chosen, int filterIndex) {
    SaveAsTarget target{chosen};
    // An index that matches no filter, such as -1, leaves only the path set, exactly as the user
    // typed it.
    if (filterIndex < 0 || filterIndex >= static_cast<int>(std::size(kSaveAsFormats)))
        return target;
    const SaveAsFormat& f = kSaveAsFormats[filterIndex];
    // A name with no extension gets the filter's mask without its "*", so "pic" with the PNG
    // filter (position 3) becomes "pic.png".
    if (QFileInfo(target.path).suffix().isEmpty()) target.path += QLatin1String(f.mask).mid(1);
    // The format is set only when the path's extension maps to the filter's format. So "pic.jpg"
    // saved with the PNG filter keeps its name, and its format is not taken from the filter.
    if (FormatFromExtension(QFileInfo(target.path).suffix().toStdString()) == f.format) {
        target.format = f.format;
        target.os2 = f.os2;
    }
    return target;
}

std::string EncodedForSaving(const Image& image, const QString& path, ImageFormat format,
                             bool os2) {
    if (format == ImageFormat::Unknown)
        format = FormatFromExtension(QFileInfo(path).suffix().toStdString());
    if (format == ImageFormat::Unknown)
        throw TavrikError("Cannot save " + path.toStdString() +
                          ": the file name has no image format's extension");
    SaveParams params;
    params.format = format;
    // The OS/2 flag is only ever set here, never cleared, so a false `os2` leaves SaveParams' own
    // setting.
    if (os2) params.os2Bitmap = true;
    return EncodeImage(image, format, params);
}

bool StampOf(const QString& path, FileStamp& stamp) {
    struct stat st {};
    // A missing or unreadable file returns false and leaves `stamp` untouched.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
    stamp = FileStamp::Of(st);
    return true;
}

bool SameStamp(const FileStamp& a, const FileStamp& b) {
    // Every field must match. A file replaced under the same name differs by inode even when its
    // size and time match, and a rewrite within the same second still differs by nanoseconds.
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
}

}  // namespace tavrik
