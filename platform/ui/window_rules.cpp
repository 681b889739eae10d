#include "platform/ui/window_rules.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdint>

namespace ui {

namespace {

// Before the window manager has framed a window its frame is unknown; these
// cover the usual title bar and borders, so a window that fits with them
// fits once framed.
constexpr QMargins kFrameAllowance(4, 26, 4, 6);

// The window manager's hints, as the Motif window manager defined them.
enum : uint32_t {
  kHintFunctions = 1,
  kHintDecorations = 2,
  kFuncResize = 2,
  kFuncMove = 4,
  kFuncMinimize = 8,
  kFuncMaximize = 16,
  kDecorBorder = 2,
  kDecorResizeH = 4,
  kDecorTitle = 8,
  kDecorMenu = 16,
  kDecorMinimize = 32,
  kDecorMaximize = 64,
};

// A window customised without a close button: Qt gives it every function of
// the window manager, the close box included, when it asks for no button.
bool wantsNoCloseBox(Qt::WindowFlags f) {
  const Qt::WindowType type = Qt::WindowType(int(f & Qt::WindowType_Mask));
  if (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool) return false;
  return f.testFlag(Qt::CustomizeWindowHint) && f.testFlag(Qt::WindowTitleHint) &&
         !f.testFlag(Qt::WindowCloseButtonHint) && !f.testFlag(Qt::FramelessWindowHint);
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr);
  if (!reply) return XCB_ATOM_NONE;
  const xcb_atom_t a = reply->atom;
  free(reply);
  return a;
}

class WindowRules : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!w->isWindow() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) return false;
    fitOnScreen(w);
    applyFrameButtons(w);
    // Fitted again once the window manager has framed it: the frame may be
    // taller than the allowance.
    QPointer<QWidget> guard(w);
    QTimer::singleShot(250, w, [guard] {
      if (guard && guard->isVisible()) fitOnScreen(guard);
    });
    return false;
  }
};

}  // namespace

QMargins frameMarginsOf(const QWidget* window) {
  const QRect frame = window->frameGeometry(), inner = window->geometry();
  if (frame != inner)
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                    frame.bottom() - inner.bottom());
  const Qt::WindowFlags f = window->windowFlags();
  if (f.testFlag(Qt::FramelessWindowHint) || window->windowType() == Qt::Popup) return {};
  return kFrameAllowance;
}

void fitOnScreen(QWidget* window) {
  if (!window || !window->isWindow()) return;
  if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return;
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QMargins m = frameMarginsOf(window);
  const QSize outer = window->size().grownBy(m);
  if (outer.width() > area.width() || outer.height() > area.height()) {
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
    return;
  }
  // Not placed by anyone yet: the window system opens it inside the area.
  if (!window->isVisible() && !window->testAttribute(Qt::WA_Moved)) return;
  const QPoint at = window->isVisible() ? window->geometry().topLeft() - QPoint(m.left(), m.top()) : window->pos();
  const QPoint in(std::clamp(at.x(), area.left(), area.right() + 1 - outer.width()),
                  std::clamp(at.y(), area.top(), area.bottom() + 1 - outer.height()));
  if (in != at) window->move(in);
}

void applyFrameButtons(QWidget* window) {
  if (!window || !window->isWindow() || !wantsNoCloseBox(window->windowFlags())) return;
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !window->windowHandle()) return;
  xcb_connection_t* c = x11->connection();
  const xcb_atom_t hintsAtom = atom(c, "_MOTIF_WM_HINTS");
  if (hintsAtom == XCB_ATOM_NONE) return;
  const Qt::WindowFlags f = window->windowFlags();
  uint32_t functions = kFuncMove | kFuncResize;
  uint32_t decorations = kDecorBorder | kDecorResizeH | kDecorTitle;
  if (f.testFlag(Qt::WindowSystemMenuHint)) decorations |= kDecorMenu;
  if (f.testFlag(Qt::WindowMinimizeButtonHint)) {
    functions |= kFuncMinimize;
    decorations |= kDecorMinimize;
  }
  if (f.testFlag(Qt::WindowMaximizeButtonHint)) decorations |= kDecorMaximize;
  // A window too large for the screen opens maximised, button or none.
  if (f.testFlag(Qt::WindowMaximizeButtonHint) || window->isMaximized()) functions |= kFuncMaximize;
  const uint32_t hints[5] = {kHintFunctions | kHintDecorations, functions, decorations, 0, 0};
  const auto id = xcb_window_t(window->winId());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, hintsAtom, hintsAtom, 32, 5, hints);
  xcb_flush(c);
}

void installWindowRules() {
  static QPointer<QObject> installed;
  if (!qApp || installed) return;
  installed = new WindowRules(qApp);
  qApp->installEventFilter(installed);
}

}  // namespace ui
