#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "image/ImageEditorTools.h"
#include "imaging/Image.h"
#include "imaging/Selection.h"

class QWidget;

namespace tavrik {

enum class EffectPageSet;

// What to do when the file changed on disk since it was loaded and Save is pressed.
enum class ChangedFileAnswer { Overwrite, Reload, Cancel };

// The questions and messages the image editor page puts to the user; tests replace them.
struct ImageEditorPrompts {
    std::function<void(QWidget* parent, const QString& message)> showError;
    std::function<ChangedFileAnswer(QWidget* parent, const QString& path)> askChangedFile;
    // The Save As name and the position of the filter chosen; empty name when cancelled.
    std::function<QString(QWidget* parent, int& filterIndex)> askSaveAsName;
    // The Clip and Soft Shadow dialogs; nullopt when cancelled. Without one the tool's
    // button is disabled.
    std::function<std::optional<ClipChoice>(QWidget* parent)> askClip;
    std::function<std::optional<SoftShadowChoice>(QWidget* parent)> askSoftShadow;
    // The effects dialog with one set of pages over the image and selection; the new image,
    // or nullopt when cancelled.
    std::function<std::optional<Image>(QWidget* parent, EffectPageSet set, const Image& image,
                                       const SelectionMask& selection)>
        runEffects;
};

// The desktop's own boxes for the error, the changed file, the Save As name and the effects;
// Clip and Soft Shadow are left unset (the main window lends its batch dialogs).
ImageEditorPrompts DefaultImageEditorPrompts();

}  // namespace tavrik
