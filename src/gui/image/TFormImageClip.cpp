/*
 * Builds the "Clip Image" dialog from an edge list and a pixel count, and serves two callers. In
 * the plain flow, Accept checks the count and runs the "clip" operation with the key lines from
 * Lines(). Ask() instead shows the dialog with asking_ set, so OK only validates, and the caller
 * then reads Settings().
 */
#include "image/TFormImageClip.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "base/NumberText.h"
#include "image/ImageOperationRun.h"

namespace tavrik {

namespace {

// The CLIP_FROM values of the "Clip From:" list's positions.
const char* const kEdgeCodes[] = {"TOP", "BOTTOM", "LEFT", "RIGHT"};

}  // namespace

TFormImageClip::TFormImageClip(const GuiContext& context, QWidget* parent)
    : TOperationDialog(context, "clip", "imageclip", parent) {
    setWindowTitle(tr("Clip Image"));
    clipFrom_ = new QComboBox(this);
    clipFrom_->addItems({tr("top"), tr("bottom"), tr("left"), tr("right")});
    pixels_ = new QLineEdit(this);
    pixels_->setObjectName("EditPixels");
    auto* form = new QFormLayout;
    form->addRow(tr("Clip &From:"), clipFrom_);
    form->addRow(tr("&Number of pixels to clip:"), pixels_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(ButtonRow());
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormImageClip::Reset() {
    clipFrom_->setCurrentIndex(0);
    // Ten pixels is the count shown each time the dialog opens.
    pixels_->setText(QStringLiteral("10"));
    clipFrom_->setFocus();
}

bool TFormImageClip::Ask() {
    // asking_ is true only while exec() runs, so any Accept outside Ask goes on to run the
    // operation.
    asking_ = true;
    const bool ok = exec() == QDialog::Accepted;
    asking_ = false;
    return ok;
}

ClipRequest TFormImageClip::Settings() const {
    ClipRequest r;
    // The list index is cast straight to ClipEdge, so the enumerators must follow the list's top,
    // bottom, left, right order.
    r.edge = static_cast<ClipEdge>(clipFrom_->currentIndex());
    r.pixels = ParseInteger(pixels_->text().toStdString());
    return r;
}

std::string TFormImageClip::Lines() const {
    std::string lines;
    AddLine(lines, ImageKeys::kClipFrom,
            QString::fromLatin1(kEdgeCodes[clipFrom_->currentIndex()]));
    AddLine(lines, ImageKeys::kPixels, pixels_->text());
    return lines;
}

bool TFormImageClip::Accept() {
    const QString label = tr("Number of pixels to clip:");
    if (!CheckIntegerField(Context(), pixels_, label, pixels_->text())) return false;
    // Under Ask, OK stops after validation; the caller gets the values from Settings().
    if (asking_) return true;
    return RunImageOperation(Context(), this, Command(), Lines());
}

}  // namespace tavrik
