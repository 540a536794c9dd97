#pragma once

class QWidget;

namespace tavrik {

class TImageEditorPage;

// The image editor page's toolbar: Save, Save As, Revert to Saved, Undo, Cut, Copy and Paste,
// each calling the page's function of the same name.
QWidget* NewImageEditorToolbar(TImageEditorPage* page);

}  // namespace tavrik
