#pragma once
// A window that something runs the event loop over is held until that thing
// ends: a box standing over it, its import, its send between two halves.
// Whatever the loop runs meanwhile (a timer, a port's handler, the desktop
// ending the session) neither the window nor a window that owns it is closed
// or unloaded: the handler that waits goes on over the window it started in.
// A close asked meanwhile is refused and the official told why.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QDialog;

namespace ui {

class WindowHold : public QObject {
 public:
  // `refusal` is what the official is told when a close is refused. A null
  // `window` holds nothing.
  WindowHold(QWidget* window, const QString& refusal);
  ~WindowHold() override;
  WindowHold(const WindowHold&) = delete;
  WindowHold& operator=(const WindowHold&) = delete;

  QWidget* window() const { return window_; }
  const QString& refusal() const { return refusal_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> window_;
  QString refusal_;
};

// Whether `window`, or a window it owns, is held: when it is, the official is
// told (the refusal of the hold taken first), and the window must stay.
bool refusedWhileHeld(const QWidget* window);

// What a box standing over its window says when the window is asked to close.
inline const QString kBoxHoldRefusal = QStringLiteral("请先关闭对话框，再关闭窗口。");

// Runs `box` modal over `over` (none: over no window) and gives what its
// exec() gives. The box must have no parent: a child of the window it would
// go with the window, and its owner would free it again. It stays above the
// window as the window's transient, and holds the window until it is
// answered.
int execOver(QDialog& box, QWidget* over);

}  // namespace ui
