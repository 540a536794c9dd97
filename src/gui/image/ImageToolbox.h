#pragma once

#include <QScrollArea>

class QToolButton;

namespace tavrik {

class TImageEditorPage;

// The column of single-image tools beside the picture: transforms, the selection tools, the
// effects. Each button calls the page's tool of the same name.
class ImageToolbox : public QScrollArea {
    Q_OBJECT
public:
    explicit ImageToolbox(TImageEditorPage* page);

    // Enables Clip and Soft Shadow only when the page has a dialog to ask for them.
    void SetDialogToolsAvailable(bool clip, bool softShadow);
    // Shows the Magic Wand button down or up.
    void SetWandDown(bool down);

private:
    QToolButton* clipButton_ = nullptr;
    QToolButton* shadowButton_ = nullptr;
    QToolButton* wandButton_ = nullptr;
};

}  // namespace tavrik
