/*
 * Builds the "Resize Images" dialog: width and height edits, each with a pixels/percent list, a
 * fit-with-aspect-ratio box, and a filter list filled from ResampleFilters(). Reset() clears the
 * sizes and sets every list back to its first entry. Lines() writes the settings as key lines,
 * turning lists into their index numbers. Accept() checks both sizes are integers before running
 * the "resize" operation.
 */
#include "image/TFormImageResize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "image/ImageOperationRun.h"
#include "image/ResizeImage.h"
#include "imaging/ResampleFilter.h"

namespace tavrik {

namespace {

// The unit's list index is what Lines() writes, so Pixels is 0 and Percent is 1.
QComboBox* MakeUnitList(QWidget* parent) {
    auto* list = new QComboBox(parent);
    list->addItems({QObject::tr("Pixels"), QObject::tr("Percent")});
    return list;
}

}  // namespace

QStringList FilterListTexts() {
    QStringList names;
    // The list follows ResampleFilters() order, so a list index is the filter number that Lines()
    // writes.
    for (const ResampleFilterInfo& f : ResampleFilters()) names << QString::fromLatin1(f.name);
    return names;
}

TFormImageResize::TFormImageResize(const GuiContext& context, QWidget* parent)
    : TOperationDialog(context, "resize", "resizeimage", parent) {
    setWindowTitle(tr("Resize Images"));
    width_ = new QLineEdit(this);
    height_ = new QLineEdit(this);
    widthUnit_ = MakeUnitList(this);
    heightUnit_ = MakeUnitList(this);
    aspect_ = new QCheckBox(tr("Fit image into above dimensions, maintaining &aspect ratio"), this);
    filter_ = new QComboBox(this);
    filter_->addItems(FilterListTexts());
    width_->setObjectName("EditWidth");
    height_->setObjectName("EditHeight");

    auto* grid = new QGridLayout;
    auto* widthLabel = new QLabel(tr("&Width:"), this);
    auto* heightLabel = new QLabel(tr("&Height:"), this);
    auto* filterLabel = new QLabel(tr("&Filter:"), this);
    widthLabel->setBuddy(width_);
    heightLabel->setBuddy(height_);
    filterLabel->setBuddy(filter_);
    grid->addWidget(widthLabel, 0, 0);
    grid->addWidget(width_, 0, 1);
    grid->addWidget(widthUnit_, 0, 2);
    grid->addWidget(heightLabel, 1, 0);
    grid->addWidget(height_, 1, 1);
    grid->addWidget(heightUnit_, 1, 2);
    // The check box spans all three columns, below the two size rows.
    grid->addWidget(aspect_, 2, 0, 1, 3);
    grid->addWidget(filterLabel, 3, 0);
    grid->addWidget(filter_, 3, 1, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(ButtonRow());
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormImageResize::Reset() {
    // The sizes start empty, so OK is refused until both are typed in.
    width_->clear();
    height_->clear();
    widthUnit_->setCurrentIndex(0);
    heightUnit_->setCurrentIndex(0);
    aspect_->setChecked(false);
    filter_->setCurrentIndex(0);
    width_->setFocus();
}

std::string TFormImageResize::Lines() const {
    using K = ResizeKeys;
    std::string lines;
    AddLine(lines, "_PROGRESS", tr("Resizing images..."));
    AddLine(lines, "_DONE", tr("Done resizing images."));
    AddLine(lines, K::kWidth, width_->text());
    AddLine(lines, K::kHeight, height_->text());
    // For example, choosing Percent for the width writes "1".
    AddLine(lines, K::kWidthUnit, QString::number(widthUnit_->currentIndex()));
    AddLine(lines, K::kHeightUnit, QString::number(heightUnit_->currentIndex()));
    AddLine(lines, "_DESCRIPTION", tr("Resize Image"));
    AddLine(lines, K::kBoundingRect, Flag(aspect_->isChecked()));
    // The filter is always used; only its number comes from the list.
    AddLine(lines, K::kUseFilter, QStringLiteral("1"));
    AddLine(lines, K::kFilter, QString::number(filter_->currentIndex()));
    return lines;
}

bool TFormImageResize::Accept() {
    // An empty or mistyped size would stop the run at its first file; say which field it is.
    if (!CheckIntegerField(Context(), width_, tr("Width:"), width_->text()) ||
        !CheckIntegerField(Context(), height_, tr("Height:"), height_->text())) {
        return false;
    }
    return RunImageOperation(Context(), this, Command(), Lines());
}

}  // namespace tavrik
