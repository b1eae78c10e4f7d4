#pragma once
// The small tips the debug windows show while the mouse rests on a cell or
// an operand (the RAM window's offset, the source view's register value).
// A tip belongs to the mouse resting there: it goes when the mouse leaves
// the area it shows over, when a menu is asked for there, when a dialog
// opens over the window (the window is no longer the active one) and when
// the area hides. The window shows it again at the next rest of the mouse.
class QWidget;

namespace kyvor {

// Hides `tip` on those events of `area`, the widget the mouse moves over;
// the guard lives as long as the tip.
void HideTipAwayFrom(QWidget* tip, QWidget* area);

}  // namespace kyvor
