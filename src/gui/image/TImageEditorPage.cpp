#include "image/TImageEditorPage.h"

#include <sys/stat.h>

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "base/Errors.h"
#include "image/ImageToQImage.h"
#include "image/TFormImageEffects.h"
#include "image/TImageView.h"
#include "imaging/Canvas.h"
#include "imaging/Codecs.h"
#include "imaging/ImageDetails.h"
#include "imaging/Transforms.h"
#include "platform/SafeFile.h"
#include "shell/AppPictures.h"

namespace tavrik {

namespace {

// The colour Cut leaves behind and Save As flattens transparency onto.
constexpr uint32_t kBackground = 0xFFFFFF;

struct SaveAsFormat {
    const char* text;
    const char* mask;
    ImageFormat format;
    bool os2;
};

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
constexpr int kSaveAsFormatCount = static_cast<int>(std::size(kSaveAsFormats));

QFrame* BlueFrame(QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::Box);
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid rgb(128, 128, 255); }")
                             .arg(QStringLiteral("blueFrame")));
    frame->setObjectName(QStringLiteral("blueFrame"));
    return frame;
}

// A tool's icon when the desktop theme has none: its short name on a light tile.
QIcon GlyphIcon(const QString& glyph) {
    QPixmap tile(24, 24);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(90, 90, 200));
    painter.setBrush(QColor(225, 232, 255));
    painter.drawRoundedRect(QRectF(0.5, 0.5, 23, 23), 4, 4);
    QFont font = painter.font();
    font.setPixelSize(glyph.size() > 2 ? 8 : 10);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(30, 30, 120));
    painter.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, glyph);
    return QIcon(tile);
}

TImageEditorPage::ChangedFileAnswer AskChangedFile(QWidget* parent, const QString& path) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Save"),
                    QStringLiteral("%1 has been changed on disk since it was loaded.\n\n"
                                   "Overwrite it with the picture shown, load it again "
                                   "(the edits are lost) or cancel?")
                        .arg(path),
                    QMessageBox::NoButton, parent);
    QPushButton* overwrite = box.addButton(QStringLiteral("Overwrite"), QMessageBox::AcceptRole);
    QPushButton* reload = box.addButton(QStringLiteral("Reload"), QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    box.exec();
    if (box.clickedButton() == overwrite) return TImageEditorPage::ChangedFileAnswer::Overwrite;
    if (box.clickedButton() == reload) return TImageEditorPage::ChangedFileAnswer::Reload;
    return TImageEditorPage::ChangedFileAnswer::Cancel;
}

QString AskSaveAsName(QWidget* parent, int& filterIndex) {
    const QStringList filters = TImageEditorPage::FormatFilterList();
    QString chosen = filters.value(filterIndex, filters.front());
    const QString name = QFileDialog::getSaveFileName(parent, QStringLiteral("Save As"), QString(),
                                                      filters.join(QStringLiteral(";;")), &chosen);
    filterIndex = filters.indexOf(chosen);
    return name;
}

bool StampOf(const QString& path, FileStamp& stamp) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
    stamp = FileStamp::Of(st);
    return true;
}

bool SameStamp(const FileStamp& a, const FileStamp& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
}

}  // namespace

QStringList TImageEditorPage::FormatFilterList() {
    QStringList filters;
    for (const SaveAsFormat& f : kSaveAsFormats)
        filters << QStringLiteral("%1 (%2)").arg(QLatin1String(f.text), QLatin1String(f.mask));
    return filters;
}

TImageEditorPage::TImageEditorPage(QWidget* parent) : TEditorPage(parent) {
    prompts_.showError = [](QWidget* p, const QString& message) {
        QMessageBox::critical(p, QStringLiteral("Error"), message);
    };
    prompts_.askChangedFile = AskChangedFile;
    prompts_.askSaveAsName = AskSaveAsName;
    prompts_.runEffects = [](QWidget* p, EffectPageSet set, const Image& image,
                             const SelectionMask& selection) {
        return TFormImageEffects::Run(p, set, image, selection);
    };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* toolbar = new QWidget(this);
    BuildToolbar(toolbar);
    layout->addWidget(toolbar);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(2);
    body->addWidget(BuildDetails());
    view_ = new TImageView(this);
    view_->setFrameShape(QFrame::NoFrame);
    body->addWidget(view_, 1);
    body->addWidget(BuildToolbox());
    layout->addLayout(body, 1);

    connect(view_, &TImageView::RectangleSelected, this, &TImageEditorPage::OnRectangleSelected);
    connect(view_, &TImageView::PointPressed, this, &TImageEditorPage::OnPointPressed);
    UpdateToolAvailability();
}

// ---------------------------------------------------------------- layout

QToolButton* TImageEditorPage::AddButton(QWidget* parent, const QString& hint, const QString& icon,
                                         void (TImageEditorPage::*slot)(), const QString& glyph) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setIcon(!icon.isEmpty() && QIcon::hasThemeIcon(icon)
                        ? QIcon::fromTheme(icon)
                        : GlyphIcon(glyph.isEmpty() ? hint.left(2) : glyph));
    button->setIconSize(QSize(24, 24));
    if (slot) connect(button, &QToolButton::clicked, this, slot);
    return button;
}

void TImageEditorPage::BuildToolbar(QWidget* bar) {
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(1);
    row->addWidget(AddButton(bar, QStringLiteral("Save"), QStringLiteral("document-save"),
                             &TImageEditorPage::Save));
    row->addWidget(AddButton(bar, QStringLiteral("Save As"), QStringLiteral("document-save-as"),
                             qOverload<>(&TImageEditorPage::SaveAs)));
    row->addWidget(AddButton(bar, QStringLiteral("Revert to Saved"),
                             QStringLiteral("document-revert"), &TImageEditorPage::RevertToSaved));
    row->addSpacing(12);
    row->addWidget(AddButton(bar, QStringLiteral("Undo"), QStringLiteral("edit-undo"),
                             &TImageEditorPage::Undo));
    row->addSpacing(12);
    row->addWidget(
        AddButton(bar, QStringLiteral("Cut"), QStringLiteral("edit-cut"), &TImageEditorPage::Cut));
    row->addWidget(AddButton(bar, QStringLiteral("Copy"), QStringLiteral("edit-copy"),
                             &TImageEditorPage::Copy));
    row->addWidget(AddButton(bar, QStringLiteral("Paste"), QStringLiteral("edit-paste"),
                             &TImageEditorPage::Paste));
    row->addStretch(1);
}

QWidget* TImageEditorPage::BuildDetails() {
    QFrame* panel = BlueFrame(this);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, QColor(240, 251, 255));
    palette.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(palette);
    panel->setFixedWidth(170);

    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(8, 8, 8, 8);
    auto* heading = new QLabel(QStringLiteral("Image Details"), panel);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    column->addWidget(heading);
    const auto label = [&](const char* name, const QString& text) {
        auto* l = new QLabel(text, panel);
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
    type_->setMinimumHeight(3 * type_->fontMetrics().lineSpacing());
    type_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addStretch(1);
    // The decorative picture, in the panel's lower right corner.
    auto* picture = new QLabel(panel);
    picture->setPixmap(
        ToolbarIcon(QStringLiteral("image-x-generic"), QStringLiteral("Im")).pixmap(48, 48));
    column->addWidget(picture, 0, Qt::AlignRight | Qt::AlignBottom);
    return panel;
}

QWidget* TImageEditorPage::BuildToolbox() {
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    QFrame* box = BlueFrame(scroll);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(3, 3, 3, 3);
    grid->setSpacing(1);
    int row = 0;
    const auto pair = [&](QToolButton* left, QToolButton* right) {
        grid->addWidget(left, row, 0);
        if (right) grid->addWidget(right, row, 1);
        ++row;
    };
    const auto gap = [&] { grid->setRowMinimumHeight(row++, 8); };
    using P = TImageEditorPage;
    pair(AddButton(box, QStringLiteral("Crop"), QStringLiteral("transform-crop"), &P::Crop,
                   QStringLiteral("CR")),
         clipButton_ =
             AddButton(box, QStringLiteral("Clip"), QString(), &P::Clip, QStringLiteral("CL")));
    pair(AddButton(box, QStringLiteral("Flip Horizontal"), QStringLiteral("object-flip-horizontal"),
                   &P::FlipHorizontal),
         AddButton(box, QStringLiteral("Flip Vertical"), QStringLiteral("object-flip-vertical"),
                   &P::FlipVertical));
    pair(AddButton(box, QStringLiteral("Rotate 90 CCW"), QStringLiteral("object-rotate-left"),
                   &P::Rotate90Ccw),
         AddButton(box, QStringLiteral("Rotate 90 CW"), QStringLiteral("object-rotate-right"),
                   &P::Rotate90Cw));
    pair(AddButton(box, QStringLiteral("Rotate 180"), QString(), &P::Rotate180,
                   QStringLiteral("180")),
         AddButton(box, QStringLiteral("Invert"), QString(), &P::Invert, QStringLiteral("NEG")));
    gap();
    pair(AddButton(box, QStringLiteral("Deselect"), QStringLiteral("edit-select-none"),
                   &P::Deselect, QStringLiteral("DS")),
         AddButton(box, QStringLiteral("Invert Selection"), QString(), &P::InvertSelection,
                   QStringLiteral("IS")));
    wandButton_ =
        AddButton(box, QStringLiteral("Magic Wand"), QString(), nullptr, QStringLiteral("MW"));
    wandButton_->setCheckable(true);
    connect(wandButton_, &QToolButton::toggled, this, &TImageEditorPage::SetMagicWand);
    pair(wandButton_, nullptr);
    gap();
    const auto effects = [this, box](const QString& hint, const QString& glyph, EffectPageSet set) {
        QToolButton* button = AddButton(box, hint, QString(), nullptr, glyph);
        connect(button, &QToolButton::clicked, this, [this, set] { ShowEffects(set); });
        return button;
    };
    pair(effects(QStringLiteral("Adjust Brightness and Contrast"), QStringLiteral("B/C"),
                 EffectPageSet::BrightnessContrast),
         effects(QStringLiteral("Effects"), QStringLiteral("FX"), EffectPageSet::Effects));
    pair(effects(QStringLiteral("Colour Adjust"), QStringLiteral("HSV"),
                 EffectPageSet::ColourAdjust),
         shadowButton_ = AddButton(box, QStringLiteral("Soft Shadow"), QString(), &P::SoftShadow,
                                   QStringLiteral("SH")));
    grid->setRowStretch(row, 1);
    scroll->setWidget(box);
    scroll->setFixedWidth(box->sizeHint().width() + 4);
    return scroll;
}

void TImageEditorPage::UpdateToolAvailability() {
    clipButton_->setEnabled(static_cast<bool>(prompts_.askClip));
    shadowButton_->setEnabled(static_cast<bool>(prompts_.askSoftShadow));
}

QLabel* TImageEditorPage::Label(const char* objectName) const {
    return findChild<QLabel*>(QLatin1String(objectName));
}

QToolButton* TImageEditorPage::Button(const QString& hint) const {
    for (QToolButton* b : findChildren<QToolButton*>())
        if (b->toolTip() == hint) return b;
    return nullptr;
}

QString TImageEditorPage::Caption() const {
    if (current_.isEmpty()) return QStringLiteral(" Image Editor");
    return QStringLiteral(" Image Editor - ") + QFileInfo(current_).fileName();
}

// ---------------------------------------------------------------- loading and details

bool TImageEditorPage::OpenFile(const QString& path) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    emit progressChanged(0);
    const auto done = [this] {
        emit progressChanged(0);
        QApplication::restoreOverrideCursor();
    };
    std::string bytes;
    FileStamp stamp;
    Image loaded;
    try {
        const std::string name = QFile::encodeName(path).toStdString();
        if (!ReadRegularFile(name, bytes, &stamp))
            throw TavrikError("Cannot open file " + path.toStdString());
        emit progressChanged(30);
        loaded = DecodeImage(bytes, path.toStdString());
        emit progressChanged(80);
    } catch (const std::exception& e) {
        done();
        ReportError(QString::fromStdString(e.what()));
        return false;
    }
    current_ = path;
    loadedStamp_ = stamp;
    stampKnown_ = true;
    // The undo step belongs to the picture it was taken from: putting it back over another
    // file's picture would let Save write one file's picture into the other.
    undo_.reset();
    edited_ = false;
    ShowDetails(loaded, bytes.size());
    ShowImage(std::move(loaded), /*fit=*/true);
    emit progressChanged(100);
    emit captionChanged(Caption());
    done();
    return true;
}

void TImageEditorPage::ShowDetails(const Image& image, uint64_t fileSize) {
    ShowSize(image.Width(), image.Height());
    size_->setText(QStringLiteral("Size: ") + QString::fromStdString(FileSizeText(fileSize)));
    dpi_->setText(QStringLiteral("DPI: %1").arg(std::lround(image.Params().dpiX)));
    type_->setText(QStringLiteral("Image Type: \n") +
                   QString::fromStdString(ImageTypeDescription(image.Params())).trimmed());
}

void TImageEditorPage::ShowSize(int width, int height) {
    width_->setText(QStringLiteral("Width: %1").arg(width));
    height_->setText(QStringLiteral("Height: %1").arg(height));
}

void TImageEditorPage::ShowImage(Image image, bool fit) {
    image_ = std::move(image);
    selection_ = SelectionMask(image_.Width(), image_.Height());
    if (fit) {
        view_->SetImage(image_);
    } else {
        view_->ReplaceImage(image_);
    }
    view_->ClearSelection();
}

void TImageEditorPage::ReportError(const QString& message) {
    if (prompts_.showError) prompts_.showError(this, message);
}

// ---------------------------------------------------------------- editing

void TImageEditorPage::Edit(const std::function<void(Image&)>& edit) {
    if (image_.Empty()) return;
    Image edited = image_;
    try {
        edit(edited);
    } catch (const std::exception& e) {
        ReportError(QString::fromStdString(e.what()));
        return;
    }
    const bool sameSize = edited.Width() == image_.Width() && edited.Height() == image_.Height();
    undo_ = std::move(image_);
    image_ = std::move(edited);
    edited_ = true;
    view_->ReplaceImage(image_);
    if (sameSize) {
        ShowSelection();
    } else {
        selection_ = SelectionMask(image_.Width(), image_.Height());
        view_->ClearSelection();
    }
}

void TImageEditorPage::Undo() {
    if (!undo_) return;
    const bool sameSize = undo_->Width() == image_.Width() && undo_->Height() == image_.Height();
    image_ = std::move(*undo_);
    undo_.reset();
    view_->ReplaceImage(image_);
    if (!sameSize) {
        selection_ = SelectionMask(image_.Width(), image_.Height());
        view_->ClearSelection();
    }
}

void TImageEditorPage::ShowSelection() {
    if (selection_.Empty()) {
        view_->ClearSelection();
        return;
    }
    view_->SetSelectionMask(std::span(
        selection_.Row(0), static_cast<size_t>(selection_.Width()) * selection_.Height()));
}

void TImageEditorPage::OnRectangleSelected(const QRect& rect) {
    selection_.SelectRectangle({rect.x(), rect.y(), rect.width(), rect.height()});
}

void TImageEditorPage::OnPointPressed(const QPoint& point, bool shift) {
    if (!magicWand_ || image_.Empty()) return;
    selection_ = MagicWandSelect(image_, point.x(), point.y(), kDefaultWandTolerance,
                                 shift ? &selection_ : nullptr);
    ShowSelection();
}

void TImageEditorPage::SetMagicWand(bool down) {
    magicWand_ = down;
    if (wandButton_->isChecked() != down) wandButton_->setChecked(down);
    view_->SetRectangleSelectionEnabled(!down);
}

void TImageEditorPage::Deselect() {
    selection_.Clear();
    view_->ClearSelection();
}

void TImageEditorPage::InvertSelection() {
    if (image_.Empty()) return;
    selection_.Invert();
    ShowSelection();
}

void TImageEditorPage::Crop() {
    if (selection_.Empty()) return;
    const SelectionMask mask = selection_;
    Edit([&mask](Image& image) { image = CroppedToSelection(image, mask); });
}

void TImageEditorPage::FlipHorizontal() {
    Edit([](Image& image) { ApplyTransform(image, Transform::FlipHorizontal); });
}

void TImageEditorPage::FlipVertical() {
    Edit([](Image& image) { ApplyTransform(image, Transform::FlipVertical); });
}

void TImageEditorPage::Rotate90Ccw() {
    Edit([](Image& image) { ApplyTransform(image, Transform::Rotate90Ccw); });
}

void TImageEditorPage::Rotate90Cw() {
    Edit([](Image& image) { ApplyTransform(image, Transform::Rotate90Cw); });
}

void TImageEditorPage::Rotate180() {
    Edit([](Image& image) { ApplyTransform(image, Transform::Rotate180); });
}

void TImageEditorPage::Invert() {
    const SelectionMask mask = selection_;
    Edit([&mask](Image& image) { InvertSelected(image, mask); });
}

void TImageEditorPage::Clip() {
    if (image_.Empty() || !prompts_.askClip) return;
    const std::optional<ClipChoice> choice = prompts_.askClip(this);
    if (!choice) return;
    Edit([&choice](Image& image) { ClipEditorImage(image, *choice); });
    ShowSize(image_.Width(), image_.Height());
}

void TImageEditorPage::SoftShadow() {
    if (image_.Empty() || !prompts_.askSoftShadow) return;
    const std::optional<SoftShadowChoice> choice = prompts_.askSoftShadow(this);
    if (!choice) return;
    Edit([&choice](Image& image) { SoftShadowOnEditorImage(image, *choice); });
}

void TImageEditorPage::ShowEffects(EffectPageSet set) {
    if (image_.Empty() || !prompts_.runEffects) return;
    std::optional<Image> result = prompts_.runEffects(this, set, image_, selection_);
    if (!result) return;
    Edit([&result](Image& image) { image = std::move(*result); });
}

// ---------------------------------------------------------------- clipboard

void TImageEditorPage::Copy() {
    if (image_.Empty()) return;
    QGuiApplication::clipboard()->setImage(ToQImage(CroppedToSelection(image_, selection_)));
}

void TImageEditorPage::Cut() {
    if (selection_.Empty()) return;
    Copy();
    const SelectionMask mask = selection_;
    Edit([&mask](Image& image) { FillSelected(image, mask, kBackground); });
}

void TImageEditorPage::Paste() {
    const QImage picture = QGuiApplication::clipboard()->image();
    if (picture.isNull()) return;
    const ImageParams params = image_.Params();
    if (image_.Empty()) {
        // Nothing loaded yet: the picture is shown on its own (there is nothing to undo to).
        ShowImage(ImageFromQImage(picture, params), /*fit=*/true);
        edited_ = true;
        return;
    }
    Edit([&](Image& image) { image = ImageFromQImage(picture, params); });
}

// ---------------------------------------------------------------- saving

bool TImageEditorPage::WriteImage(const Image& image, const QString& path, ImageFormat format,
                                  bool os2, const FileStamp* expected) {
    emit progressChanged(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = true;
    try {
        if (format == ImageFormat::Unknown)
            format = FormatFromExtension(QFileInfo(path).suffix().toStdString());
        if (format == ImageFormat::Unknown)
            throw TavrikError("Cannot save " + path.toStdString() +
                              ": the file name has no image format's extension");
        SaveParams params;
        params.format = format;
        if (os2) params.os2Bitmap = true;
        const std::string bytes = EncodeImage(image, format, params);
        emit progressChanged(60);
        WriteFileSafely(QFile::encodeName(path).toStdString(), bytes, expected);
        emit progressChanged(100);
    } catch (const std::exception& e) {
        ok = false;
        QApplication::restoreOverrideCursor();
        emit progressChanged(0);
        ReportError(QString::fromStdString(e.what()));
        return false;
    }
    QApplication::restoreOverrideCursor();
    emit progressChanged(0);
    return ok;
}

void TImageEditorPage::Save() {
    if (current_.isEmpty() || image_.Empty()) return;
    try {
        // Writing one picture back over a file of several would lose the others.
        RequireSinglePicture(image_, current_.toStdString());
    } catch (const std::exception& e) {
        ReportError(QString::fromStdString(e.what()));
        return;
    }
    FileStamp now;
    const bool exists = StampOf(current_, now);
    const FileStamp* expected = &loadedStamp_;
    if (!exists || !stampKnown_ || !SameStamp(now, loadedStamp_)) {
        switch (prompts_.askChangedFile(this, current_)) {
            case ChangedFileAnswer::Cancel:
                return;
            case ChangedFileAnswer::Reload: {
                const QString path = current_;
                OpenFile(path);
                return;
            }
            case ChangedFileAnswer::Overwrite:
                expected = exists ? &now : nullptr;
                break;
        }
    }
    if (!WriteImage(image_, current_, ImageFormat::Unknown, image_.Params().bmpOs2, expected))
        return;
    stampKnown_ = StampOf(current_, loadedStamp_);
    edited_ = false;
}

bool TImageEditorPage::SaveAs(const QString& chosen, int filterIndex) {
    if (image_.Empty() || chosen.isEmpty()) return false;
    QString path = chosen;
    ImageFormat format = ImageFormat::Unknown;
    bool os2 = false;
    if (filterIndex >= 0 && filterIndex < kSaveAsFormatCount) {
        const SaveAsFormat& f = kSaveAsFormats[filterIndex];
        // A name typed without an extension takes the filter's.
        if (QFileInfo(path).suffix().isEmpty()) path += QLatin1String(f.mask).mid(1);
        if (FormatFromExtension(QFileInfo(path).suffix().toStdString()) == f.format) {
            format = f.format;
            os2 = f.os2;
        }
    }
    Image flattened = image_;
    MergeAlphaOnto(flattened, kBackground);
    if (!WriteImage(flattened, path, format, os2, nullptr)) return false;
    // The picture in memory is the flattened one now, as written.
    if (image_.HasAlpha()) {
        image_ = std::move(flattened);
        view_->ReplaceImage(image_);
        ShowSelection();
    }
    if (QFileInfo(path) == QFileInfo(current_)) stampKnown_ = StampOf(current_, loadedStamp_);
    return true;
}

void TImageEditorPage::SaveAs() {
    if (image_.Empty()) return;
    int filterIndex = 0;
    const QString name = prompts_.askSaveAsName(this, filterIndex);
    if (!name.isEmpty()) SaveAs(name, filterIndex);
}

void TImageEditorPage::RevertToSaved() {
    if (current_.isEmpty()) return;
    std::string bytes;
    FileStamp stamp;
    Image loaded;
    emit progressChanged(0);
    try {
        if (!ReadRegularFile(QFile::encodeName(current_).toStdString(), bytes, &stamp))
            throw TavrikError("Cannot open file " + current_.toStdString());
        emit progressChanged(40);
        loaded = DecodeImage(bytes, current_.toStdString());
    } catch (const std::exception& e) {
        emit progressChanged(0);
        ReportError(QString::fromStdString(e.what()));
        return;
    }
    loadedStamp_ = stamp;
    stampKnown_ = true;
    undo_.reset();
    edited_ = false;
    // The details and the zoom stay as they were.
    ShowImage(std::move(loaded), /*fit=*/false);
    emit progressChanged(0);
}

}  // namespace tavrik
