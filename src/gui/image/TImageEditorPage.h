#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "common/TEditorPage.h"
#include "image/ImageEditorPrompts.h"
#include "imaging/Image.h"
#include "imaging/Selection.h"
#include "platform/FileStamp.h"

class QLabel;
class QToolButton;

namespace tavrik {

class ImageDetailsPanel;
class ImageToolbox;
class TImageView;
enum class EffectPageSet;

// The Images mode's editor page: the selected picture in an image view with its details, a
// toolbar (Save, Save As, Revert to Saved, Undo, Cut, Copy, Paste) and a toolbox of single-image
// tools. Every tool acts on the picture in memory and can be undone one step; nothing is written
// until Save or Save As. Selecting another file drops the edits without a question.
class TImageEditorPage : public TEditorPage {
    Q_OBJECT
public:
    // What to do when the file changed on disk since it was loaded and Save is pressed.
    using ChangedFileAnswer = tavrik::ChangedFileAnswer;
    // The questions and messages the page puts to the user; tests replace them.
    using Prompts = ImageEditorPrompts;

    explicit TImageEditorPage(QWidget* parent = nullptr);

    // Loads the picture, zooms it to fit and shows its details; on failure says why naming
    // the file and keeps what was shown.
    bool OpenFile(const QString& path) override;
    QString CurrentFile() const override { return current_; }
    QString Caption() const override;
    // True after an edit that is not saved yet: a tick does not load the file over it.
    bool HoldsEdits() const override { return edited_; }

    Prompts& UserPrompts() { return prompts_; }
    // Enables or disables the Clip and Soft Shadow buttons after the dialogs were set.
    void UpdateToolAvailability();

    // The toolbar.
    void Save();
    // Save As with the name given, as if chosen in the dialog (filter by its position in the
    // list of SaveAsFilterList; -1 takes the name's extension).
    bool SaveAs(const QString& path, int filterIndex = -1);
    void SaveAs();
    void RevertToSaved();
    void Undo();
    void Cut();
    void Copy();
    void Paste();

    // The toolbox.
    void Crop();
    void Clip();
    void FlipHorizontal();
    void FlipVertical();
    void Rotate90Ccw();
    void Rotate90Cw();
    void Rotate180();
    void Invert();
    void Deselect();
    void InvertSelection();
    void SetMagicWand(bool down);
    void ShowEffects(EffectPageSet set);
    void SoftShadow();

    // The picture in memory, the selection, and whether Undo has a step to put back.
    const Image& CurrentImage() const { return image_; }
    const SelectionMask& Selection() const { return selection_; }
    bool CanUndo() const { return undo_.has_value(); }
    TImageView* View() const { return view_; }
    QLabel* Label(const char* objectName) const;
    QToolButton* Button(const QString& hint) const;

signals:
    // Loading and saving progress in percent (0 when done), for the main window's bar.
    void progressChanged(int percent);

private:
    // Runs an edit on a copy of the picture; on success the copy becomes the picture and the
    // old one the undo step. An error is shown and changes nothing.
    void Edit(const std::function<void(Image&)>& edit);
    void ShowImage(Image image, bool fit);
    void ShowSelection();
    void OnRectangleSelected(const QRect& rect);
    void OnPointPressed(const QPoint& point, bool shift);
    void ReportError(const QString& message);
    bool WriteImage(const Image& image, const QString& path, ImageFormat format, bool os2,
                    const FileStamp* expected);

    Prompts prompts_;
    TImageView* view_ = nullptr;
    ImageDetailsPanel* details_ = nullptr;
    ImageToolbox* toolbox_ = nullptr;

    QString current_;
    FileStamp loadedStamp_;
    bool stampKnown_ = false;
    Image image_;
    SelectionMask selection_;
    std::optional<Image> undo_;
    bool edited_ = false;
    bool magicWand_ = false;
};

}  // namespace tavrik
