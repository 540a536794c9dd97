#include "shell/MainStatusBar.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace tavrik {

MainStatusBar::MainStatusBar(QWidget* parent) : QStatusBar(parent) {
    // At small widths the progress bar and the status text give way; the counter keeps the
    // room its text needs, so nothing overlaps.
    progress_ = new QProgressBar(this);
    progress_->setMaximumWidth(249);
    progress_->setMinimumWidth(40);
    progress_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    progress_->setMaximumHeight(16);
    progress_->setTextVisible(false);
    progress_->setValue(0);
    countPanel_ = new QLabel(this);
    countPanel_->setMinimumWidth(qMax(
        110,
        countPanel_->fontMetrics().horizontalAdvance(QStringLiteral("00000 checked files")) + 8));
    countPanel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    statusPanel_ = new QLabel(this);
    statusPanel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setToolTip(QStringLiteral("Stop after the file being processed (Esc)"));
    cancel_->setMaximumHeight(20);
    cancel_->hide();
    addWidget(progress_, 1);
    addWidget(cancel_);
    addWidget(countPanel_);
    addWidget(statusPanel_, 2);
}

}  // namespace tavrik
