/*
 * Fills the "Image Details" panel beside the picture. The constructor builds a fixed-width column:
 * a bold heading, five selectable labels that start with only their captions, a stretch, and a
 * decorative icon in the lower right corner. ShowDetails rewrites all five labels from a loaded
 * image and its file size. ShowSize rewrites only the width and height, so the other labels keep
 * what the last ShowDetails wrote.
 */
#include "image/ImageDetailsPanel.h"

#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

#include "image/ImageEditorLook.h"
#include "imaging/Image.h"
#include "imaging/ImageDetails.h"
#include "shell/AppPictures.h"

namespace tavrik {

// The labels are children of the frame, so the frame owns them and deletes them; the member
// pointers are only handles for later setText calls.
ImageDetailsPanel::ImageDetailsPanel(QWidget* parent) : QFrame(parent) {
    MakeBlueFrame(this);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(240, 251, 255));
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    // A fixed 170 pixels keeps the panel the same width whatever the labels hold; long type
    // descriptions wrap instead of widening it.
    setFixedWidth(170);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    auto* heading = new QLabel(QStringLiteral("Image Details"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    column->addWidget(heading);
    // Each label gets an object name so it can be found by name, and mouse selection so its text
    // can be copied; the lambda captures `column` by reference, which is only valid while the
    // constructor runs.
    const auto label = [&](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(l);
        return l;
    };
    width_ = label("width", QStringLiteral("Width:"));
    height_ = label("height", QStringLiteral("Height:"));
    size_ = label("size", QStringLiteral("Size:"));
    dpi_ = label("dpi", QStringLiteral("DPI:"));
    type_ = label("type", QStringLiteral("Image Type:"));
    type_->setWordWrap(true);
    // Reserves three text lines whether the type description is short or long, so the stretch
    // below it does not move when the text changes.
    type_->setMinimumHeight(3 * type_->fontMetrics().lineSpacing());
    type_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addStretch(1);
    // The decorative picture, in the panel's lower right corner.
    auto* picture = new QLabel(this);
    picture->setPixmap(
        ToolbarIcon(QStringLiteral("image-x-generic"), QStringLiteral("Im")).pixmap(48, 48));
    column->addWidget(picture, 0, Qt::AlignRight | Qt::AlignBottom);
}

void ImageDetailsPanel::ShowDetails(const Image& image, uint64_t fileSize) {
    ShowSize(image.Width(), image.Height());
    // FileSizeText decides the wording, and ShowDetails only adds the caption.
    size_->setText(QStringLiteral("Size: ") + QString::fromStdString(FileSizeText(fileSize)));
    // The horizontal DPI is rounded to the nearest whole number, so 71.9 shows as "DPI: 72" and
    // 72.5 as 73; the vertical DPI is not shown.
    dpi_->setText(QStringLiteral("DPI: %1").arg(std::lround(image.Params().dpiX)));
    // The caption ends in a newline so the description always starts on its own line; trimming
    // removes stray spaces or newlines around it.
    type_->setText(QStringLiteral("Image Type: \n") +
                   QString::fromStdString(ImageTypeDescription(image.Params())).trimmed());
}

void ImageDetailsPanel::ShowSize(int width, int height) {
    width_->setText(QStringLiteral("Width: %1").arg(width));
    height_->setText(QStringLiteral("Height: %1").arg(height));
}

}  // namespace tavrik
