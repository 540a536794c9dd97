#pragma once

class QWidget;

namespace tavrik {

class TFormMain;

// Gives every tool button under `root` that shows an action (the icon-only toolbar buttons
// among them) the action's title as its accessible name and its hint as its description, so
// a screen reader announces "Check All" rather than nothing.
void NameToolButtons(QWidget* root);

// Names the main window's lists, the filter box, the mode tabs and the editor pages.
void NameMainWindowParts(TFormMain* window);

}  // namespace tavrik
