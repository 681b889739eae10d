#pragma once
// Rules every top-level window of the programs keeps under a window system:
// it opens inside the screen's available area, and a window designed without
// a close box gets none from the window manager (its frame would otherwise
// offer one whose click the window ignores).
#include <QMargins>

class QWidget;

namespace ui {

// The frame the window system puts around `window`: the one it drew once the
// window is shown, else an allowance for a title bar and borders.
QMargins frameMarginsOf(const QWidget* window);

// Keeps a top-level window, frame included, inside the available area of its
// screen: one that sticks out is moved in, one larger than the area is
// maximised. A window nothing has placed yet is left to the window system,
// which opens it inside the area.
void fitOnScreen(QWidget* window);

// Tells the window manager which frame buttons the window's flags ask for,
// the close box included: a window whose flags customise its frame without a
// close button gets no close box. Nothing without an X11 window manager.
void applyFrameButtons(QWidget* window);

// Installs both rules on the application: every top-level window fits on its
// screen and gets its frame buttons each time it is shown. Once per
// application; setupApplication() installs them.
void installWindowRules();

}  // namespace ui
