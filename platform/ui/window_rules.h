#pragma once
// The rule every top-level window of the programs keeps under a window
// system: it opens inside the screen's available area.
#include <QMargins>

class QWidget;

namespace ui {

// The frame a window system usually puts around a window, before it has
// framed it.
QMargins usualFrame();
// The frame the window system puts around `window`: the one it drew once the
// window is shown, else an allowance for a title bar and borders.
QMargins frameMarginsOf(const QWidget* window);

// Keeps a top-level window, frame included, inside the available area of its
// screen: one that sticks out is moved in, one larger than the area is made
// as large as the area takes (maximised when its size is fixed). A window
// nothing has placed yet is left to the window system, which opens it inside
// the area.
void fitOnScreen(QWidget* window);

// Installs the rule on the application: every top-level window fits on its
// screen each time it is shown, and again when the window manager has framed
// it, however late that is, and each time it frames it anew, until the window
// has stood inside the area with its frame. From then on where the window
// stands is the user's choice until it is shown again. Once per application;
// setupApplication() installs it.
void installWindowRules();

}  // namespace ui
