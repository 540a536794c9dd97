/*
 * Builds the Soft Shadow dialog's four controls and turns their values into either a ShadowRequest
 * or the text lines of an image operation. Reset fills the defaults before each showing. Ask sets
 * asking_ around exec, so Accept returns at once and the caller reads Settings afterwards. A plain
 * OK instead runs the operation with Lines.
 */
#include "image/TFormSoftShadow.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

#include "image/ColourSwatch.h"
#include "image/ImageOperationRun.h"

namespace tavrik {

namespace {

// The radius as it is typed: "3", or "2.5" for a fraction.
class RadiusSpinBox : public QDoubleSpinBox {
public:
    using QDoubleSpinBox::QDoubleSpinBox;
    // QString::number drops a trailing zero, so with one decimal 3 shows as "3" and 2.5 as "2.5",
    // not "3.0".
    QString textFromValue(double value) const override { return QString::number(value); }
};

// Both spin types get the same range, 0 to 100, and a step of 1; the caller sets the radius's
// decimals.
template <class Spin>
Spin* MakeSpin(QWidget* parent) {
    auto* spin = new Spin(parent);
    spin->setRange(0, 100);
    spin->setSingleStep(1);
    return spin;
}

}  // namespace

TFormSoftShadow::TFormSoftShadow(const GuiContext& context, QWidget* parent)
    : TOperationDialog(context, "soft-shadow", "softshadow", parent) {
    setWindowTitle(tr("Soft Shadow"));
    radius_ = MakeSpin<RadiusSpinBox>(this);
    radius_->setDecimals(1);
    yOffset_ = MakeSpin<QSpinBox>(this);
    xOffset_ = MakeSpin<QSpinBox>(this);
    background_ = new ColourSwatch(tr("C&hange..."), this);
    radius_->setObjectName("SpinRadius");
    auto* form = new QFormLayout;
    form->addRow(tr("&Radius:"), radius_);
    form->addRow(tr("&Vertical Offset:"), yOffset_);
    form->addRow(tr("H&orizontal Offset:"), xOffset_);
    form->addRow(tr("Background Colour:"), background_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(ButtonRow());
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormSoftShadow::Reset() {
    radius_->setValue(3);
    yOffset_->setValue(3);
    xOffset_->setValue(3);
    background_->SetColour(Qt::white);
    radius_->setFocus();
}

bool TFormSoftShadow::Ask() {
    // asking_ lasts only for this exec, so a later toolbar OK runs the operation again.
    asking_ = true;
    const bool ok = exec() == QDialog::Accepted;
    asking_ = false;
    return ok;
}

ShadowRequest TFormSoftShadow::Settings() const {
    ShadowRequest r;
    r.background = background_->Value();
    r.radius = radius_->value();
    r.xOffset = xOffset_->value();
    r.yOffset = yOffset_->value();
    return r;
}

std::string TFormSoftShadow::Lines() const {
    std::string lines;
    // QString::number writes a radius of 2.5 as "2.5" and 3 as "3", matching what the box shows.
    AddLine(lines, ImageKeys::kRadius, QString::number(radius_->value()));
    AddLine(lines, ImageKeys::kXOffset, QString::number(xOffset_->value()));
    AddLine(lines, ImageKeys::kYOffset, QString::number(yOffset_->value()));
    AddLine(lines, ImageKeys::kColor, background_->Text());
    return lines;
}

bool TFormSoftShadow::Accept() {
    // While Ask runs, accepting only closes the dialog; the caller then edits the picture from
    // Settings.
    if (asking_) return true;
    return RunImageOperation(Context(), this, Command(), Lines());
}

}  // namespace tavrik
