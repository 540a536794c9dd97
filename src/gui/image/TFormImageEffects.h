#pragma once

#include <QDialog>
#include <QImage>
#include <memory>
#include <optional>
#include <vector>

#include "image/EffectPages.h"
#include "imaging/Image.h"
#include "imaging/Selection.h"

class QLabel;
class QPushButton;
class QTabWidget;

namespace tavrik {

class PreviewWorker;

// The effects dialog: one set of effect pages, a preview of the picture as it is and one of the
// result, "Lock preview" (pressed on opening: the result follows every change; released, it
// follows "Preview"), "OK" and "Cancel". The previews are made from a reduced copy on a pool
// thread, so dragging a slider never holds up the window. OK applies the page's effect to the
// whole picture (the selected part only when there is a selection).
class TFormImageEffects : public QDialog {
    Q_OBJECT
public:
    // Longest side of the reduced copy the previews are made from (about a megapixel).
    static constexpr int kPreviewSide = 1024;

    TFormImageEffects(EffectPageSet set, const Image& image, const SelectionMask& selection,
                      QWidget* parent = nullptr);
    ~TFormImageEffects() override;

    // Shows the dialog; the new picture on OK, nullopt on Cancel.
    static std::optional<Image> Run(QWidget* parent, EffectPageSet set, const Image& image,
                                    const SelectionMask& selection);

    QTabWidget* Tabs() const { return tabs_; }
    EffectPage* CurrentPage() const;
    QPushButton* LockPreview() const { return lockPreview_; }
    PreviewWorker* Worker() const { return worker_; }
    // The last result preview shown (scaled to its label), null before the first.
    const QImage& ResultPicture() const { return resultPicture_; }
    // The picture OK made; nullopt before OK.
    const std::optional<Image>& Result() const { return result_; }
    // The result preview as the current page says now, computed here (for measuring).
    QImage ComputePreview() const;

    void accept() override;

private:
    void UpdatePreview();
    void ShowResult(const QImage& picture, const QString& error);

    const Image& image_;
    const SelectionMask& selection_;
    std::shared_ptr<const Image> preview_;              // the reduced copy
    std::shared_ptr<const SelectionMask> previewMask_;  // its selection, or null
    double scale_ = 1;
    std::vector<EffectPage*> pages_;
    QTabWidget* tabs_ = nullptr;
    QLabel* sourceLabel_ = nullptr;
    QLabel* resultLabel_ = nullptr;
    QPushButton* lockPreview_ = nullptr;
    QPushButton* previewButton_ = nullptr;
    PreviewWorker* worker_ = nullptr;
    QImage resultPicture_;
    std::optional<Image> result_;
};

}  // namespace tavrik
