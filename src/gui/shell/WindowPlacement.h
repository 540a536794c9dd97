#pragma once

class QWidget;

namespace tavrik {

// Restores the window's position, size and state from "tavrik55.ini" (section "placement"); a
// window never placed before is centred at its design size.
void RestorePlacement(QWidget* window, int designWidth, int designHeight);
// Saves the window's position, size and state there; throws TavrikError when it cannot.
void SavePlacement(const QWidget* window);

}  // namespace tavrik
