#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include "imaging/Image.h"

namespace tavrik {

// What the "Clip Image" dialog gives the editor: the "Clip From:" list position (0 top,
// 1 bottom, 2 left, 3 right) and the pixel count as typed.
struct ClipChoice {
    int edgeIndex = 0;
    QString pixelsText = QStringLiteral("10");
};

// What the "Soft Shadow" dialog gives the editor: the three edit texts as typed and the colour.
struct SoftShadowChoice {
    QString radiusText = QStringLiteral("3");
    QString verticalText = QStringLiteral("3");
    QString horizontalText = QStringLiteral("3");
    QColor background = Qt::white;
};

// The editor's Clip: cuts the rows or columns off the image in memory (its own size, not the
// file's). A pixel count that is not an integer, or one the image cannot lose, throws
// TavrikError and leaves the image as it was.
void ClipEditorImage(Image& image, const ClipChoice& choice);

// The editor's Soft Shadow: a radius that is not a decimal number throws TavrikError and leaves
// the image as it was; offsets that are not integers count as 0. The result has no alpha.
void SoftShadowOnEditorImage(Image& image, const SoftShadowChoice& choice);

// A clipboard picture as an editor image: colour, with an alpha plane when the picture has
// transparency. The file parameters are `params` with the pixel layout of the new picture.
Image ImageFromQImage(const QImage& picture, const ImageParams& params);

}  // namespace tavrik
