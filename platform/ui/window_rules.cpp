#include "platform/ui/window_rules.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace ui {

namespace {

// Before the window manager has framed a window its frame is unknown: the
// thinnest usual title bar and borders. A window framed thicker is fitted
// again once its frame is known.
constexpr QMargins kFrameAllowance(1, 20, 1, 4);

bool frameless(const QWidget* window) {
  return window->windowFlags().testFlag(Qt::FramelessWindowHint) || window->windowType() == Qt::Popup;
}

bool leftToTheWindowSystem(const QWidget* window) {
  return window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized);
}

QRect areaOf(const QWidget* window) {
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

// The frame the window system has told for the window, read afresh: the
// widget's own copy is brought up to date only when the window moves, and a
// window framed where it stands does not move.
QMargins toldFrame(const QWidget* window) {
  const QWindow* handle = window->windowHandle();
  return handle && window->isVisible() ? handle->frameMargins() : QMargins();
}

// Fits the window whose frame, with `frame` around it, stands at `outer`.
// `placed`: the window stands where someone put it; otherwise only its size
// is fitted and the window system places it.
void fit(QWidget* window, const QRect& outer, const QMargins& frame, bool placed) {
  const QRect area = areaOf(window);
  if (area.isEmpty()) return;
  QSize size = window->size();
  const bool tooLarge = outer.width() > area.width() || outer.height() > area.height();
  if (tooLarge) {
    // A window that may be resized is made as large as the area takes, frame
    // and all: maximised instead, it would be given back at its full size
    // when restored, running off the screen. Its layout follows the size.
    const QSize room = area.size().shrunkBy(frame);
    const bool sizable = window->minimumSize() != window->maximumSize() && window->minimumWidth() <= room.width() &&
                         window->minimumHeight() <= room.height();
    if (!sizable) {
      window->setWindowState(window->windowState() | Qt::WindowMaximized);
      return;
    }
    size = size.boundedTo(room);
  }
  const QSize outerSize = size.grownBy(frame);
  const QPoint in(std::clamp(outer.left(), area.left(), area.right() + 1 - outerSize.width()),
                  std::clamp(outer.top(), area.top(), area.bottom() + 1 - outerSize.height()));
  if (placed && (in != outer.topLeft() || tooLarge)) {
    // Placed by the window itself, not by its frame, so that the window
    // manager keeps it there whatever it believes of the frame.
    window->setGeometry(QRect(in + QPoint(frame.left(), frame.top()), size));
  } else if (tooLarge) {
    window->resize(size);
  }
}

// Fits one top-level window again once the window manager has framed it. It
// is framed when the window manager gets to it, on a busy machine long after
// it is shown, so every report of the window system (the window moved,
// resized or came on the screen) is looked at: the first one that tells its
// frame fits it, and so does one that tells another frame than the one it
// was last fitted with. Once a report shows it inside the area with its
// frame, or maximised, minimised or full screen, the window is the user's:
// a move or resize past the edge, or the place it is given back when
// restored, is left alone until it is shown again. A report that finds it
// outside with the frame it was fitted with is the window manager's own
// choice, or one made before it saw the fit: fitting again would only fight
// it.
class FrameWatch : public QObject {
  Q_OBJECT

 public:
  explicit FrameWatch(QWidget* window) : QObject(window), window_(window) {}

  void shown() {
    fitOnScreen(window_);
    fittedWith_ = frameMarginsOf(window_);
    framedSinceShown_ = false;
    settled_ = false;
    // The window system's reports come to the window's native window, which
    // a change of the widget's kind may have made anew.
    if (QWindow* handle = window_->windowHandle()) handle->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (!settled_ && !checkPending_ &&
        (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Expose)) {
      // Looked at once the report has reached the widget too.
      checkPending_ = true;
      QMetaObject::invokeMethod(this, &FrameWatch::reported, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  void reported() {
    checkPending_ = false;
    QWindow* handle = window_->windowHandle();
    // Until the window manager shows the window it is still framing it: the
    // window's place and frame may be told half made.
    if (settled_ || !handle || !handle->isExposed() || !window_->isVisible()) return;
    if (leftToTheWindowSystem(window_)) {
      settled_ = true;
      return;
    }
    // A frame read while the window manager builds it may come out empty or
    // negative.
    const QMargins frame = toldFrame(window_);
    if ((frame.isNull() && !frameless(window_)) || frame.left() < 0 || frame.top() < 0 || frame.right() < 0 ||
        frame.bottom() < 0)
      return;
    const QRect outer = handle->geometry().marginsAdded(frame);
    if (areaOf(window_).contains(outer)) {
      settled_ = true;
      return;
    }
    if (framedSinceShown_ && frame == fittedWith_) return;
    framedSinceShown_ = true;
    fittedWith_ = frame;
    fit(window_, outer, frame, true);
  }

  QWidget* window_;
  QMargins fittedWith_;
  bool framedSinceShown_ = false;
  bool settled_ = false;
  bool checkPending_ = false;
};

class WindowRules : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!w->isWindow() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) return false;
    auto* watch = w->findChild<FrameWatch*>(QString(), Qt::FindDirectChildrenOnly);
    if (!watch) watch = new FrameWatch(w);
    watch->shown();
    return false;
  }
};

}  // namespace

QMargins usualFrame() { return kFrameAllowance; }

QMargins frameMarginsOf(const QWidget* window) {
  if (const QMargins told = toldFrame(window); !told.isNull()) return told;
  const QRect frame = window->frameGeometry(), inner = window->geometry();
  if (frame != inner)
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                    frame.bottom() - inner.bottom());
  return frameless(window) ? QMargins() : kFrameAllowance;
}

void fitOnScreen(QWidget* window) {
  if (!window || !window->isWindow() || leftToTheWindowSystem(window)) return;
  const QMargins frame = frameMarginsOf(window);
  // A window's position is its frame's, framed yet or not. Not placed by
  // anyone yet, the window system opens it inside the area.
  fit(window, QRect(window->pos(), window->size().grownBy(frame)), frame,
      window->isVisible() || window->testAttribute(Qt::WA_Moved));
}

void installWindowRules() {
  static QPointer<QObject> installed;
  if (!qApp || installed) return;
  installed = new WindowRules(qApp);
  qApp->installEventFilter(installed);
}

}  // namespace ui

#include "window_rules.moc"
