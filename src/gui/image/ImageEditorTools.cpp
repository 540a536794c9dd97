/*
 * Turns the editor's dialog choices and clipboard pictures into changes on an Image. Clip and Soft
 * Shadow parse the dialog's texts first, so bad text throws before the image is touched, then call
 * the core image routines. ImageFromQImage copies a QImage into an 8-bit RGB Image, splitting any
 * transparency into a separate alpha plane.
 */
#include "image/ImageEditorTools.h"

#include <cstring>

#include "base/Errors.h"
#include "base/NumberText.h"
#include "image/ImageClip.h"
#include "image/SoftShadow.h"
#include "imaging/Colour.h"

namespace tavrik {

void ClipEditorImage(Image& image, const ClipChoice& choice) {
    // Parsed before the edge is checked, so a bad count is reported even when the edge is also
    // wrong.
    const int pixels = ParseInteger(choice.pixelsText.toStdString());
    // Same order as the dialog's "Clip From:" list, so the list position indexes this table
    // directly.
    static constexpr ClipEdge kEdges[] = {ClipEdge::Top, ClipEdge::Bottom, ClipEdge::Left,
                                          ClipEdge::Right};
    if (choice.edgeIndex < 0 || choice.edgeIndex > 3) throw TavrikError("No edge to clip from");
    ClipImage(image, kEdges[choice.edgeIndex], pixels);
}

namespace {

// Only TavrikError is turned into 0; any other exception still passes through.
int IntegerOrZero(const QString& text) {
    try {
        return ParseInteger(text.toStdString());
    } catch (const TavrikError&) {
        return 0;
    }
}

}  // namespace

void SoftShadowOnEditorImage(Image& image, const SoftShadowChoice& choice) {
    // The radius is the only text that must be valid; the offsets below never throw.
    const double radius = ParseDecimal(choice.radiusText.toStdString());
    const int vertical = IntegerOrZero(choice.verticalText);
    const int horizontal = IntegerOrZero(choice.horizontalText);
    const QColor c = choice.background;
    // Only the colour's red, green and blue reach the shadow; its alpha is dropped, and horizontal
    // is passed before vertical.
    SoftShadowOnImage(image, RgbToColor(c.red(), c.green(), c.blue()), radius, horizontal,
                      vertical);
}

Image ImageFromQImage(const QImage& picture, const ImageParams& params) {
    const bool alpha = picture.hasAlphaChannel();
    // Converting to byte-ordered RGB888 or RGBA8888 puts every pixel in R, G, B (and A) byte order
    // whatever format the clipboard used.
    const QImage source =
        picture.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    Image image(source.width(), source.height(), PixelKind::Rgb8, alpha);
    for (int y = 0; y < source.height(); ++y) {
        const uchar* from = source.constScanLine(y);
        uint8_t* to = image.Row(y);
        if (!alpha) {
            // Without alpha the source row already has the image's 3-byte layout, so the whole row
            // is copied at once.
            std::memcpy(to, from, image.Stride());
            continue;
        }
        uint8_t* a = image.AlphaRow(y);
        // Each 4-byte source pixel is split up; for example bytes (10, 20, 30, 128) put 10, 20, 30
        // in the colour row and 128 in the alpha row.
        for (int x = 0; x < source.width(); ++x, from += 4, to += 3) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            a[x] = from[3];
        }
    }
    // The caller's parameters are copied first, and then the layout fields are overwritten, so
    // they describe the new picture rather than the file it came from.
    image.Params() = params;
    image.Params().bitsPerSample = 8;
    image.Params().samplesPerPixel = alpha ? 4 : 3;
    image.Params().indexed = false;
    image.Params().frameCount = 1;
    return image;
}

}  // namespace tavrik
