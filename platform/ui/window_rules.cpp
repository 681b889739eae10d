#include "platform/ui/window_rules.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace ui {

namespace {

// Before the window manager has framed a window its frame is unknown: the
// thinnest usual title bar and borders. A window framed thicker is fitted
// again once its frame is known.
constexpr QMargins kFrameAllowance(1, 20, 1, 4);

class WindowRules : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!w->isWindow() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) return false;
    fitOnScreen(w);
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

QMargins usualFrame() { return kFrameAllowance; }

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
  QSize outer = window->size().grownBy(m);
  if (outer.width() > area.width() || outer.height() > area.height()) {
    // A window that may be resized is made as large as the area takes, frame
    // and all: maximised instead, it would be given back at its full size
    // when restored, running off the screen. Its layout follows the size.
    const QSize room = area.size().shrunkBy(m);
    const bool sizable = window->minimumSize() != window->maximumSize() && window->minimumWidth() <= room.width() &&
                         window->minimumHeight() <= room.height();
    if (!sizable) {
      window->setWindowState(window->windowState() | Qt::WindowMaximized);
      return;
    }
    window->resize(window->size().boundedTo(room));
    outer = window->size().grownBy(m);
  }
  // Not placed by anyone yet: the window system opens it inside the area.
  if (!window->isVisible() && !window->testAttribute(Qt::WA_Moved)) return;
  // A window's position is its frame's, framed yet or not.
  const QPoint at = window->pos();
  const QPoint in(std::clamp(at.x(), area.left(), area.right() + 1 - outer.width()),
                  std::clamp(at.y(), area.top(), area.bottom() + 1 - outer.height()));
  if (in != at) window->move(in);
}

void installWindowRules() {
  static QPointer<QObject> installed;
  if (!qApp || installed) return;
  installed = new WindowRules(qApp);
  qApp->installEventFilter(installed);
}

}  // namespace ui
