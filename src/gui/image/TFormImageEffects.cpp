/*
 * Implements the effects dialog. The constructor makes a reduced copy of the picture, plus a
 * scaled mask when the selection fits, and shows that copy as the source. It builds one tab per
 * effect page and wires page changes, tab switches, "Lock preview" and "Preview" to UpdatePreview,
 * which hands a job to the PreviewWorker. The worker's ready signal feeds ShowResult. accept()
 * applies the current page's effect at full scale on a pool thread while a local event loop keeps
 * the window painting. Run() wraps exec() and returns the stored result.
 */
#include "image/TFormImageEffects.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "image/ImageToQImage.h"
#include "image/PreviewWorker.h"
#include "imaging/effects/Preview.h"

namespace tavrik {

namespace {

// Shown() scales to 276 pixels (kPreviewBox - 4), leaving room for the label's frame.
constexpr int kPreviewBox = 280;  // size of each preview on screen

QLabel* PreviewLabel(const QString& caption, QWidget* parent, QGridLayout* grid, int column) {
    grid->addWidget(new QLabel(caption, parent), 0, column);
    auto* label = new QLabel(parent);
    label->setFixedSize(kPreviewBox, kPreviewBox);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameShape(QFrame::StyledPanel);
    grid->addWidget(label, 1, column);
    return label;
}

// Aspect ratio is kept: a 1024 by 512 copy is shown as 276 by 138.
QImage Shown(const QImage& picture) {
    return picture.scaled(kPreviewBox - 4, kPreviewBox - 4, Qt::KeepAspectRatio,
                          Qt::SmoothTransformation);
}

}  // namespace

TFormImageEffects::TFormImageEffects(EffectPageSet set, const Image& image,
                                     const SelectionMask& selection, QWidget* parent)
    : QDialog(parent), image_(image), selection_(selection) {
    setWindowTitle(QStringLiteral("Previews"));
    // scale_ is handed to each page's Effect for previews, while accept() passes 1.0 for the full
    // picture.
    scale_ = PreviewScale(image.Width(), image.Height(), kPreviewSide, kPreviewSide);
    auto preview = std::make_shared<Image>(PreviewCopy(image, kPreviewSide, kPreviewSide));
    // An empty selection, or one that does not fit the image, leaves previewMask_ null, so the
    // preview effect gets a null mask.
    if (!selection.Empty() && selection.Fits(image))
        previewMask_ =
            std::make_shared<SelectionMask>(selection.Scaled(preview->Width(), preview->Height()));
    preview_ = preview;

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    sourceLabel_ = PreviewLabel(QStringLiteral("Source:"), this, grid, 0);
    resultLabel_ = PreviewLabel(QStringLiteral("Result:"), this, grid, 1);
    // The source preview is set once here and never redrawn.
    sourceLabel_->setPixmap(QPixmap::fromImage(Shown(ToQImage(*preview_))));
    layout->addLayout(grid);

    tabs_ = new QTabWidget(this);
    pages_ = MakeEffectPages(set, tabs_);
    for (EffectPage* page : pages_) {
        page->SetPreviewSource(*preview_);
        tabs_->addTab(page, page->Title());
        // A page change only triggers a preview while "Lock preview" is pressed; released, the
        // user asks with "Preview".
        connect(page, &EffectPage::changed, this, [this] {
            if (lockPreview_->isChecked()) UpdatePreview();
        });
    }
    layout->addWidget(tabs_, 1);

    auto* row = new QHBoxLayout;
    lockPreview_ = new QPushButton(QStringLiteral("Lock preview"), this);
    lockPreview_->setCheckable(true);
    lockPreview_->setChecked(true);
    lockPreview_->setToolTip(QStringLiteral("The result follows every change"));
    previewButton_ = new QPushButton(QStringLiteral("Preview"), this);
    // The dialog opens locked, so "Preview" starts disabled; the toggled handler below keeps the
    // two buttons opposite.
    previewButton_->setEnabled(false);
    row->addWidget(lockPreview_);
    row->addWidget(previewButton_);
    row->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    row->addWidget(buttons);
    layout->addLayout(row);

    worker_ = new PreviewWorker(this);
    connect(worker_, &PreviewWorker::ready, this, &TFormImageEffects::ShowResult);
    connect(lockPreview_, &QPushButton::toggled, this, [this](bool locked) {
        previewButton_->setEnabled(!locked);
        if (locked) UpdatePreview();
    });
    connect(previewButton_, &QPushButton::clicked, this, &TFormImageEffects::UpdatePreview);
    connect(tabs_, &QTabWidget::currentChanged, this, [this] {
        if (lockPreview_->isChecked()) UpdatePreview();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Asks for the first result preview as soon as the dialog is built.
    UpdatePreview();
}

TFormImageEffects::~TFormImageEffects() = default;

EffectPage* TFormImageEffects::CurrentPage() const {
    // The cast takes every tab to be an EffectPage; with no tabs, currentWidget() is null, which
    // UpdatePreview and accept() check for.
    return static_cast<EffectPage*>(tabs_->currentWidget());
}

QImage TFormImageEffects::ComputePreview() const {
    // Runs on the caller's thread and bypasses the worker.
    return Shown(ToQImage(CurrentPage()->Effect(scale_)(*preview_, previewMask_.get())));
}

void TFormImageEffects::UpdatePreview() {
    EffectPage* page = CurrentPage();
    if (!page) return;
    // The effect and the shared pointers are captured by value, so the job holds the copy and the
    // mask itself rather than the dialog's members.
    worker_->Request([effect = page->Effect(scale_), preview = preview_, mask = previewMask_] {
        return Shown(ToQImage(effect(*preview, mask.get())));
    });
}

void TFormImageEffects::ShowResult(const QImage& picture, const QString& error) {
    // On an error the label shows the message instead of a picture, and resultPicture_ is cleared.
    if (!error.isEmpty()) {
        resultLabel_->setText(error);
        resultLabel_->setWordWrap(true);
        resultPicture_ = QImage();
        return;
    }
    resultPicture_ = picture;
    resultLabel_->setPixmap(QPixmap::fromImage(picture));
}

void TFormImageEffects::accept() {
    EffectPage* page = CurrentPage();
    if (!page) return;
    // Uses the same rule as the preview mask: only a non-empty selection that fits the image
    // limits the effect.
    const SelectionMask* mask =
        !selection_.Empty() && selection_.Fits(image_) ? &selection_ : nullptr;
    // The whole picture takes a while: it is made on a pool thread while the window keeps
    // painting, with the dialog's controls held off.
    using Outcome = std::pair<std::optional<Image>, QString>;
    QFutureWatcher<Outcome> watcher;
    QEventLoop loop;
    connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    // Disabling the dialog stops a second OK or a page switch while the effect runs.
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    watcher.setFuture(
        QtConcurrent::run([effect = page->Effect(1.0), &image = image_, mask]() -> Outcome {
            try {
                // Exceptions are turned into an error text, so the pool thread never lets one
                // escape and the message reaches the box below.
                return {effect(image, mask), QString()};
            } catch (const std::exception& e) {
                return {std::nullopt, QString::fromStdString(e.what())};
            }
        }));
    loop.exec();
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    // When the dialog has been closed meanwhile, result_ stays empty and Run returns nullopt.
    if (!isVisible()) return;  // closed meanwhile: nothing changes
    Outcome outcome = watcher.result();
    if (!outcome.first) {
        QMessageBox::critical(this, QStringLiteral("Error"), outcome.second);
        return;
    }
    result_ = std::move(outcome.first);
    QDialog::accept();
}

std::optional<Image> TFormImageEffects::Run(QWidget* parent, EffectPageSet set, const Image& image,
                                            const SelectionMask& selection) {
    TFormImageEffects dialog(set, image, selection, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // result_ is only set by a successful accept(), so Accepted always comes with a picture.
    return dialog.result_;
}

}  // namespace tavrik
