/*
 * Builds the Convert Image Format dialog and turns its state into the key/value lines of an image
 * operation. The constructor adds one list entry and one settings page per entry of
 * ImageFormats(), in the same order, so the list's index selects the page and, in Lines, the
 * format. Reset sets the defaults. Lines writes the target, the format code and only the chosen
 * format's settings. Accept validates the JPEG2000 rate before handing the lines to
 * RunImageOperation.
 */
#include "image/TFormConvertImageFormat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "image/ColourSwatch.h"
#include "image/ImageOperationCallback.h"
#include "image/ImageOperationRun.h"
#include "image/TFormChooseDirectory.h"
#include "imaging/Image.h"

namespace tavrik {

namespace {

QSlider* MakeSlider(int minimum, int maximum, QWidget* parent) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    // A single step of one makes the arrow keys move the slider by exactly one unit.
    slider->setRange(minimum, maximum);
    slider->setSingleStep(1);
    return slider;
}

QComboBox* MakeList(const QStringList& items, QWidget* parent) {
    auto* list = new QComboBox(parent);
    list->addItems(items);
    return list;
}

// A settings page: the group of the format's settings, or nothing for a format without any.
QWidget* GroupPage(const QString& title, QGroupBox** group) {
    // The page is created without a parent; adding it to the stacked widget gives it one.
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // With an empty title no group box is made and *group keeps whatever the caller put there,
    // which is why callers start it at nullptr.
    if (!title.isEmpty()) {
        *group = new QGroupBox(title, page);
        layout->addWidget(*group);
    }
    layout->addStretch();
    return page;
}

}  // namespace

TFormConvertImageFormat::TFormConvertImageFormat(const GuiContext& context, QWidget* parent)
    : TOperationDialog(context, "convert-image-format", "convertimageformat", parent) {
    setWindowTitle(tr("Convert Image Format"));
    format_ = new QComboBox(this);
    format_->setObjectName("ComboFormat");
    pages_ = new QStackedWidget(this);
    // Each iteration appends to both the list and the stack, keeping their indices equal; the
    // currentIndexChanged connection below and Lines both depend on that.
    for (const FormatInfo& f : ImageFormats()) {
        format_->addItem(QString::fromLatin1(f.listText));
        QWidget* page = nullptr;
        QGroupBox* group = nullptr;
        switch (f.id) {
            case ImageFormat::Jpg:
                page = MakeJpgPage();
                break;
            case ImageFormat::Gif:
                page = MakeGifPage();
                break;
            case ImageFormat::Png:
                page = MakePngPage();
                break;
            case ImageFormat::Bmp:
                // Windows Bitmap shows a titled group with nothing in it, and Lines writes no
                // settings for it.
                page = GroupPage(tr("Windows Bitmap"), &group);
                break;
            case ImageFormat::Tga:
                page = MakeTgaPage();
                break;
            case ImageFormat::Pcx:
                page = MakePcxPage();
                break;
            case ImageFormat::Jp2:
                page = MakeJp2Page();
                break;
            default:
                // Formats without settings still get a page, so the stack has one page per list
                // entry.
                page = GroupPage(QString(), &group);
                break;
        }
        pages_->addWidget(page);
    }
    connect(format_, &QComboBox::currentIndexChanged, pages_, &QStackedWidget::setCurrentIndex);

    replace_ = new QRadioButton(tr("&Replace Images"), this);
    copy_ = new QRadioButton(tr("Create new &copy of images in this folder:"), this);
    folder_ = new QLineEdit(this);
    folder_->setObjectName("EditFolder");
    browse_ = new QPushButton(tr("&Browse..."), this);
    // The chooser is made once and reused by Browse, and it shares the process-wide last folder
    // with other choosers.
    chooser_ = new TFormChooseDirectory(context.prompt, this);
    connect(browse_, &QPushButton::clicked, this, &TFormConvertImageFormat::Browse);

    auto* layout = new QVBoxLayout(this);
    auto* formatRow = new QHBoxLayout;
    auto* formatLabel = new QLabel(tr("&Target Format:"), this);
    formatLabel->setBuddy(format_);
    formatRow->addWidget(formatLabel);
    formatRow->addWidget(format_, 1);
    layout->addLayout(formatRow);
    layout->addWidget(replace_);
    layout->addWidget(copy_);
    auto* folderRow = new QHBoxLayout;
    folderRow->addSpacing(20);
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(browse_);
    layout->addLayout(folderRow);
    layout->addWidget(pages_);
    layout->addLayout(ButtonRow());
    // A fixed size makes the dialog shrink and grow to fit the current settings page.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QWidget* TFormConvertImageFormat::MakeJpgPage() {
    QGroupBox* group = nullptr;
    QWidget* page = GroupPage(tr("JPEG Settings"), &group);
    jpgProgressive_ = new QCheckBox(tr("&Progressive"), group);
    jpgSmoothing_ = MakeSlider(0, 100, group);
    // Quality starts at 1 and smoothing at 0; Reset puts them at 100 and 0.
    jpgQuality_ = MakeSlider(1, 100, group);
    // The labels stay empty until UpdateLabels runs, which Reset does.
    jpgSmoothingLabel_ = new QLabel(group);
    jpgQualityLabel_ = new QLabel(group);
    auto* inner = new QVBoxLayout(group);
    inner->addWidget(jpgProgressive_);
    inner->addWidget(jpgSmoothingLabel_);
    inner->addWidget(jpgSmoothing_);
    inner->addWidget(jpgQualityLabel_);
    inner->addWidget(jpgQuality_);
    connect(jpgSmoothing_, &QSlider::valueChanged, this, &TFormConvertImageFormat::UpdateLabels);
    connect(jpgQuality_, &QSlider::valueChanged, this, &TFormConvertImageFormat::UpdateLabels);
    return page;
}

QWidget* TFormConvertImageFormat::MakeGifPage() {
    QGroupBox* group = nullptr;
    QWidget* page = GroupPage(tr("GIF Settings"), &group);
    gifTransparent_ = new QCheckBox(tr("Transparent"), group);
    gifColour_ = new ColourSwatch(tr("Select Colour..."), group);
    gifInterlaced_ = new QCheckBox(tr("Interlaced"), group);
    auto* inner = new QVBoxLayout(group);
    inner->addWidget(gifTransparent_);
    inner->addWidget(new QLabel(tr("Transparent Colour:"), group));
    inner->addWidget(gifColour_);
    inner->addWidget(gifInterlaced_);
    return page;
}

QWidget* TFormConvertImageFormat::MakePngPage() {
    QGroupBox* group = nullptr;
    QWidget* page = GroupPage(tr("PNG Settings"), &group);
    pngInterlaced_ = new QCheckBox(tr("Interlaced"), group);
    // Lines writes the filter's list index: 0 None, 1 Sub, 2 Paeth.
    pngFilter_ = MakeList({tr("None"), tr("Sub"), tr("Paeth")}, group);
    pngCompression_ = MakeSlider(0, 9, group);
    pngCompressionLabel_ = new QLabel(group);
    auto* inner = new QVBoxLayout(group);
    inner->addWidget(pngInterlaced_);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(tr("Filter:"), group));
    filterRow->addWidget(pngFilter_, 1);
    inner->addLayout(filterRow);
    inner->addWidget(pngCompressionLabel_);
    inner->addWidget(pngCompression_);
    connect(pngCompression_, &QSlider::valueChanged, this, &TFormConvertImageFormat::UpdateLabels);
    return page;
}

QWidget* TFormConvertImageFormat::MakeTgaPage() {
    QGroupBox* group = nullptr;
    QWidget* page = GroupPage(tr("Targa Bitmap (TGA)"), &group);
    tgaColour_ = new ColourSwatch(tr("Change..."), group);
    tgaRle_ = new QCheckBox(tr("Compression (RLE)"), group);
    auto* inner = new QVBoxLayout(group);
    inner->addWidget(new QLabel(tr("Background (Transparent) Colour:"), group));
    inner->addWidget(tgaColour_);
    inner->addWidget(tgaRle_);
    return page;
}

QWidget* TFormConvertImageFormat::MakePcxPage() {
    QGroupBox* group = nullptr;
    QWidget* page = GroupPage(tr("Paintbrush (PCX)"), &group);
    // Index 0 is RLE and 1 is Uncompressed; Lines writes the index.
    pcxCompression_ = MakeList({tr("RLE"), tr("Uncompressed")}, group);
    auto* inner = new QHBoxLayout(group);
    inner->addWidget(new QLabel(tr("Compression:"), group));
    inner->addWidget(pcxCompression_, 1);
    return page;
}

QWidget* TFormConvertImageFormat::MakeJp2Page() {
    QGroupBox* group = nullptr;
    QWidget* page = GroupPage(tr("JPEG2000 (JP2)"), &group);
    // This is free text; Accept checks it as a decimal only when JPEG2000 is the chosen format.
    jp2Rate_ = new QLineEdit(group);
    jp2ScalableBy_ = MakeList({tr("Rate (LRCP)"), tr("Resolution (RLCP)")}, group);
    auto* inner = new QVBoxLayout(group);
    inner->addWidget(
        new QLabel(tr("Compression Rate (fraction from 0 to 1 (no compression)):"), group));
    inner->addWidget(jp2Rate_);
    auto* scalableRow = new QHBoxLayout;
    scalableRow->addWidget(new QLabel(tr("Scalable By:"), group));
    scalableRow->addWidget(jp2ScalableBy_, 1);
    inner->addLayout(scalableRow);
    return page;
}

// Refreshes the captions of both the JPEG and PNG sliders whichever one moved, so it reads widgets
// from both pages.
void TFormConvertImageFormat::UpdateLabels() {
    jpgSmoothingLabel_->setText(
        tr("Smoothing Factor (0=none, 100=max): %1").arg(jpgSmoothing_->value()));
    jpgQualityLabel_->setText(
        tr("Quality (high number=better quality): %1").arg(jpgQuality_->value()));
    pngCompressionLabel_->setText(
        tr("Compression (0=no compression, 9=full compression): %1").arg(pngCompression_->value()));
}

void TFormConvertImageFormat::Browse() {
    QString folder;
    // The folder text is the starting point; a cancelled chooser leaves the text as it was.
    if (chooser_->Choose(folder_->text(), folder)) folder_->setText(folder);
}

void TFormConvertImageFormat::Reset() {
    format_->setCurrentIndex(0);
    // The stack is set explicitly because setting the list to the index it already has emits no
    // currentIndexChanged, which would leave the stack on another page.
    pages_->setCurrentIndex(0);
    pngFilter_->setCurrentIndex(0);
    pcxCompression_->setCurrentIndex(0);
    jp2ScalableBy_->setCurrentIndex(0);
    replace_->setChecked(true);
    folder_->clear();
    jpgProgressive_->setChecked(false);
    // Sliders whose value does not change emit no valueChanged, so the captions are refreshed by
    // the explicit UpdateLabels call at the end.
    jpgSmoothing_->setValue(0);
    jpgQuality_->setValue(100);
    gifTransparent_->setChecked(false);
    gifColour_->SetColour(Qt::white);
    gifInterlaced_->setChecked(false);
    pngInterlaced_->setChecked(false);
    pngCompression_->setValue(0);
    tgaRle_->setChecked(false);
    tgaColour_->SetColour(Qt::white);
    // A rate of 1 means no compression, as the field's caption says.
    jp2Rate_->setText(QStringLiteral("1"));
    UpdateLabels();
}

// Example: for Replace, PNG, the Sub filter and compression 6, the lines are target type REPLACE,
// the PNG format code, the interlaced flag, filter 1 and compression 6.
std::string TFormConvertImageFormat::Lines() const {
    using K = ImageKeys;
    std::string lines;
    // Replace writes only the target type. A copy also writes the folder as typed, which may be
    // empty.
    if (replace_->isChecked()) {
        AddLine(lines, K::kTargetType, QStringLiteral("REPLACE"));
    } else {
        AddLine(lines, K::kTargetType, QStringLiteral("COPY"));
        AddLine(lines, K::kTargetDir, folder_->text());
    }
    // The list index is also the index into ImageFormats(), because the constructor built both in
    // one order.
    const FormatInfo& f = ImageFormats()[format_->currentIndex()];
    AddLine(lines, K::kFormat, QString::fromLatin1(f.code));
    const auto number = [](int n) { return QString::number(n); };
    switch (f.id) {
        case ImageFormat::Jpg:
            AddLine(lines, K::kProgressive, Flag(jpgProgressive_->isChecked()));
            AddLine(lines, K::kSmoothing, number(jpgSmoothing_->value()));
            AddLine(lines, K::kQuality, number(jpgQuality_->value()));
            break;
        case ImageFormat::Gif:
            AddLine(lines, K::kTransparent, Flag(gifTransparent_->isChecked()));
            // The colour line is written only when transparency is on.
            if (gifTransparent_->isChecked())
                AddLine(lines, K::kTransparentColor, gifColour_->Text());
            AddLine(lines, K::kInterlaced, Flag(gifInterlaced_->isChecked()));
            break;
        case ImageFormat::Png:
            AddLine(lines, K::kInterlaced, Flag(pngInterlaced_->isChecked()));
            AddLine(lines, K::kFilter, number(pngFilter_->currentIndex()));
            AddLine(lines, K::kCompression, number(pngCompression_->value()));
            break;
        // TGA writes its compression as a flag, whereas PNG and PCX write numbers and JPEG2000
        // writes the rate text under the same key.
        case ImageFormat::Tga:
            AddLine(lines, K::kCompression, Flag(tgaRle_->isChecked()));
            break;
        case ImageFormat::Pcx:
            AddLine(lines, K::kCompression, number(pcxCompression_->currentIndex()));
            break;
        case ImageFormat::Jp2:
            AddLine(lines, K::kCompression, jp2Rate_->text());
            AddLine(lines, K::kScalableBy, number(jp2ScalableBy_->currentIndex()));
            break;
        // Formats with no settings, such as BMP, add nothing after the format line.
        default:
            break;
    }
    return lines;
}

bool TFormConvertImageFormat::Accept() {
    // Example: with JPEG2000 chosen and a rate that fails CheckDecimalField, Accept returns false
    // and no operation runs. For any other format the field is ignored.
    if (ImageFormats()[format_->currentIndex()].id == ImageFormat::Jp2 &&
        !CheckDecimalField(Context(), jp2Rate_, tr("Compression Rate:"), jp2Rate_->text())) {
        return false;
    }
    return RunImageOperation(Context(), this, Command(), Lines());
}

}  // namespace tavrik
