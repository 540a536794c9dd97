/*
 * Holds one picture in memory, loaded from a file, and routes every toolbar and toolbox action
 * through it. OpenFile and RevertToSaved read and decode the file and record its stamp. The tools
 * go through Edit, which works on a copy, keeps the previous picture as the single undo step and
 * refreshes the view. Save compares the file's current stamp with the recorded one and asks before
 * writing over a change. The selection mask always has the picture's size: each size change
 * rebuilds it empty.
 */
#include "image/TImageEditorPage.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/Errors.h"
#include "image/ImageDetailsPanel.h"
#include "image/ImageEditorToolbar.h"
#include "image/ImageSaving.h"
#include "image/ImageToQImage.h"
#include "image/ImageToolbox.h"
#include "image/TImageView.h"
#include "imaging/Canvas.h"
#include "imaging/Codecs.h"
#include "imaging/Transforms.h"
#include "platform/SafeFile.h"

namespace tavrik {

namespace {

// The colour Cut leaves behind and Save As flattens transparency onto.
constexpr uint32_t kBackground = 0xFFFFFF;

}  // namespace

TImageEditorPage::TImageEditorPage(QWidget* parent)
    : TEditorPage(parent), prompts_(DefaultImageEditorPrompts()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(NewImageEditorToolbar(this));

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(2);
    details_ = new ImageDetailsPanel(this);
    body->addWidget(details_);
    view_ = new TImageView(this);
    view_->setFrameShape(QFrame::NoFrame);
    body->addWidget(view_, 1);
    toolbox_ = new ImageToolbox(this);
    body->addWidget(toolbox_);
    layout->addLayout(body, 1);

    connect(view_, &TImageView::RectangleSelected, this, &TImageEditorPage::OnRectangleSelected);
    connect(view_, &TImageView::PointPressed, this, &TImageEditorPage::OnPointPressed);
    UpdateToolAvailability();
}

void TImageEditorPage::UpdateToolAvailability() {
    // Clip and Soft Shadow need their dialog prompts; each tool is enabled only when its matching
    // callback is set.
    toolbox_->SetDialogToolsAvailable(static_cast<bool>(prompts_.askClip),
                                      static_cast<bool>(prompts_.askSoftShadow));
}

QLabel* TImageEditorPage::Label(const char* objectName) const {
    return findChild<QLabel*>(QLatin1String(objectName));
}

// Finds a tool button by its tooltip text; the first match among the page's children wins, and
// nullptr means none matched.
QToolButton* TImageEditorPage::Button(const QString& hint) const {
    for (QToolButton* b : findChildren<QToolButton*>())
        if (b->toolTip() == hint) return b;
    return nullptr;
}

QString TImageEditorPage::Caption() const {
    // With no file open the caption is the bare title; otherwise only the file's name, not its
    // folder, follows the dash.
    if (current_.isEmpty()) return QStringLiteral(" Image Editor");
    return QStringLiteral(" Image Editor - ") + QFileInfo(current_).fileName();
}

// ---------------------------------------------------------------- loading

bool TImageEditorPage::OpenFile(const QString& path) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    emit progressChanged(0);
    // Called on both the failure and the success path, so the wait cursor pushed above is popped
    // exactly once either way.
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
    // Nothing below runs on failure, so a bad file leaves the previous picture, path and stamp in
    // place.
    current_ = path;
    loadedStamp_ = stamp;
    stampKnown_ = true;
    // The undo step belongs to the picture it was taken from: putting it back over another
    // file's picture would let Save write one file's picture into the other.
    undo_.reset();
    edited_ = false;
    details_->ShowDetails(loaded, bytes.size());
    ShowImage(std::move(loaded), /*fit=*/true);
    emit progressChanged(100);
    emit captionChanged(Caption());
    done();
    return true;
}

void TImageEditorPage::ShowImage(Image image, bool fit) {
    image_ = std::move(image);
    // A new picture always starts with an empty selection of its own size.
    selection_ = SelectionMask(image_.Width(), image_.Height());
    // OpenFile, and Paste into an empty page, pass true; RevertToSaved passes false and relies on
    // ReplaceImage to keep its zoom.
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
    // The edit runs on a copy, so a throwing edit leaves image_ and the undo step untouched.
    Image edited = image_;
    try {
        edit(edited);
    } catch (const std::exception& e) {
        ReportError(QString::fromStdString(e.what()));
        return;
    }
    // Compared before the swap, while image_ still holds the old picture. A 90-degree turn of a
    // 300x200 picture gives 200x300, so the selection is rebuilt empty; a same-size edit keeps the
    // mask and redraws it.
    const bool sameSize = edited.Width() == image_.Width() && edited.Height() == image_.Height();
    // Only one step is kept: whatever the undo slot held before is dropped here.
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
    // Undo restores one step and empties the slot, so a second Undo does nothing; a size change,
    // such as undoing a crop, clears the selection.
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
    // Hands the view the whole mask as Width*Height entries starting at row 0; the size_t cast
    // widens the product, so 50000x50000 = 2.5 billion does not overflow int.
    view_->SetSelectionMask(std::span(
        selection_.Row(0), static_cast<size_t>(selection_.Width()) * selection_.Height()));
}

void TImageEditorPage::OnRectangleSelected(const QRect& rect) {
    selection_.SelectRectangle({rect.x(), rect.y(), rect.width(), rect.height()});
}

void TImageEditorPage::OnPointPressed(const QPoint& point, bool shift) {
    if (!magicWand_ || image_.Empty()) return;
    // With Shift the current selection is passed to MagicWandSelect along with the point; without
    // it nullptr is passed and the result replaces the mask.
    selection_ = MagicWandSelect(image_, point.x(), point.y(), kDefaultWandTolerance,
                                 shift ? &selection_ : nullptr);
    ShowSelection();
}

void TImageEditorPage::SetMagicWand(bool down) {
    magicWand_ = down;
    toolbox_->SetWandDown(down);
    // Rectangle dragging is switched off exactly while the wand is down.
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
    // With nothing selected there is nothing to crop, so no undo step is made.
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
    // Clip can change the picture's size, so the details panel is refreshed; after a failed edit
    // it shows the unchanged size.
    details_->ShowSize(image_.Width(), image_.Height());
}

void TImageEditorPage::SoftShadow() {
    if (image_.Empty() || !prompts_.askSoftShadow) return;
    const std::optional<SoftShadowChoice> choice = prompts_.askSoftShadow(this);
    if (!choice) return;
    Edit([&choice](Image& image) { SoftShadowOnEditorImage(image, *choice); });
}

void TImageEditorPage::ShowEffects(EffectPageSet set) {
    if (image_.Empty() || !prompts_.runEffects) return;
    // The effects prompt gets the picture and the selection and returns a finished picture; an
    // empty optional changes nothing.
    std::optional<Image> result = prompts_.runEffects(this, set, image_, selection_);
    if (!result) return;
    Edit([&result](Image& image) { image = std::move(*result); });
}

// ---------------------------------------------------------------- clipboard

void TImageEditorPage::Copy() {
    if (image_.Empty()) return;
    // Only the selected part goes to the clipboard, through the same CroppedToSelection that Crop
    // uses.
    QGuiApplication::clipboard()->setImage(ToQImage(CroppedToSelection(image_, selection_)));
}

void TImageEditorPage::Cut() {
    if (selection_.Empty()) return;
    // Copies first, so the clipboard holds the selection before Edit fills it with kBackground.
    Copy();
    const SelectionMask mask = selection_;
    Edit([&mask](Image& image) { FillSelected(image, mask, kBackground); });
}

void TImageEditorPage::Paste() {
    const QImage picture = QGuiApplication::clipboard()->image();
    if (picture.isNull()) return;
    // Taken before the branch, so the current picture's params shape the pasted one in both cases.
    const ImageParams params = image_.Params();
    if (image_.Empty()) {
        // Nothing loaded yet: the picture is shown on its own (there is nothing to undo to).
        ShowImage(ImageFromQImage(picture, params), /*fit=*/true);
        edited_ = true;
        return;
    }
    // Pasting over a picture replaces it whole and can change its size, in which case Edit clears
    // the selection.
    Edit([&](Image& image) { image = ImageFromQImage(picture, params); });
}

// ---------------------------------------------------------------- saving

bool TImageEditorPage::WriteImage(const Image& image, const QString& path, ImageFormat format,
                                  bool os2, const FileStamp* expected) {
    emit progressChanged(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The error is held so that the cursor and the progress bar are restored before the message is
    // shown, on both paths.
    std::optional<QString> error;
    try {
        const std::string bytes = EncodedForSaving(image, path, format, os2);
        emit progressChanged(60);
        WriteFileSafely(QFile::encodeName(path).toStdString(), bytes, expected);
        emit progressChanged(100);
    } catch (const std::exception& e) {
        error = QString::fromStdString(e.what());
    }
    QApplication::restoreOverrideCursor();
    emit progressChanged(0);
    if (!error) return true;
    ReportError(*error);
    return false;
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
    // The user is asked in three cases: the file is gone, its stamp was never read, or it differs
    // from the one recorded at load or at the last save.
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
                // Overwrite passes the stamp seen just now, or none when the file no longer
                // exists, instead of the load-time one.
                expected = exists ? &now : nullptr;
                break;
        }
    }
    if (!WriteImage(image_, current_, ImageFormat::Unknown, image_.Params().bmpOs2, expected))
        return;
    // Records the stamp of the file just written, so the next Save does not take this write for an
    // outside change; false if it cannot be read.
    stampKnown_ = StampOf(current_, loadedStamp_);
    edited_ = false;
}

bool TImageEditorPage::SaveAs(const QString& chosen, int filterIndex) {
    if (image_.Empty() || chosen.isEmpty()) return false;
    const SaveAsTarget target = SaveAsTargetFor(chosen, filterIndex);
    Image flattened = image_;
    // Flattening works on a copy, so image_ stays as it was if the write fails.
    MergeAlphaOnto(flattened, kBackground);
    if (!WriteImage(flattened, target.path, target.format, target.os2, nullptr)) return false;
    // The picture in memory is the flattened one now, as written.
    if (image_.HasAlpha()) {
        image_ = std::move(flattened);
        view_->ReplaceImage(image_);
        ShowSelection();
    }
    // Writing onto the current file through Save As refreshes its stamp just as Save does.
    if (QFileInfo(target.path) == QFileInfo(current_))
        stampKnown_ = StampOf(current_, loadedStamp_);
    return true;
}

void TImageEditorPage::SaveAs() {
    if (image_.Empty()) return;
    int filterIndex = 0;
    const QString name = prompts_.askSaveAsName(this, filterIndex);
    // An empty name from the prompt counts as a cancel.
    if (!name.isEmpty()) SaveAs(name, filterIndex);
}

void TImageEditorPage::RevertToSaved() {
    if (current_.isEmpty()) return;
    std::string bytes;
    FileStamp stamp;
    Image loaded;
    emit progressChanged(0);
    try {
        // The same read and decode as OpenFile, but without the wait cursor; a failure keeps the
        // edited picture and its undo step.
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
    // Reverting drops the undo step and marks the page unedited, as a fresh load does.
    undo_.reset();
    edited_ = false;
    // The details and the zoom stay as they were.
    ShowImage(std::move(loaded), /*fit=*/false);
    emit progressChanged(0);
}

}  // namespace tavrik
