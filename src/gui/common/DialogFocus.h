#pragma once

class QWidget;

namespace tavrik {

// The first input of a dialog in tab order: the first visible, enabled widget that takes focus
// by Tab and is not a push button; nullptr when there is none.
QWidget* FirstInput(QWidget* dialog);

// Puts the focus into the dialog's first input and selects its text, so typing replaces what
// was there; called on every showing, so focus never stays on the button pressed last time.
void FocusFirstInput(QWidget* dialog);

}  // namespace tavrik
