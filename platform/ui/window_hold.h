#pragma once
// A hold keeps the program's windows while something runs the event loop
// under them before it ends: a box standing (execOver), a window's import,
// its send between two halves or between heats, a transfer.
//
// The rule, program-wide: while any hold stands, no window of the program is
// closed or unloaded, whichever window the box or the work belongs to and
// whichever window is active (a port's or a timer's handler may raise a box
// over another window, or over none). A close asked meanwhile (a timer, a
// menu, the desktop) is refused and the official told why: the refusal of
// the first hold that stands. A box's hold stands while its box does: once
// the box is answered or closed, a close is taken as any close, though the
// handler that showed the box has not yet gone on. Nothing of the program's
// windows is freed while any hold is under way, its box answered or not: a
// window let go meanwhile is destroyed once the last hold has ended, so the
// handler that waited goes on over the window it started in.
//
// The windows of the program are its top-level windows but its boxes (every
// QDialog: a box, a file dialog, a progress dialog) and popups.
//
// A handler holds for as long as its work runs the event loop:
//
//   const ui::WindowHold work(QStringLiteral("正在导入，请等导入结束后再关闭。"));
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QDialog;

namespace ui {

class WindowHold : public QObject {
 public:
  // A work's hold. `refusal` is what the official is told when a close is
  // refused.
  explicit WindowHold(const QString& refusal);
  // The same, for the work of `window` (which the hold needs not: it keeps
  // every window).
  WindowHold(QWidget* window, const QString& refusal);
  ~WindowHold() override;
  WindowHold(const WindowHold&) = delete;
  WindowHold& operator=(const WindowHold&) = delete;

  const QString& refusal() const { return refusal_; }
  // Whether it holds now: a work's hold for its whole life, a box's while
  // its box stands.
  bool stands() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend int execOver(QDialog& box, QWidget* over);
  friend void answerBoxesAsEscape();
  WindowHold(const QString& refusal, QDialog* box);

  QString refusal_;
  bool isBox_ = false;
  QPointer<QDialog> box_;
};

// Whether a hold stands: when one does, the official is told its refusal
// and the window asked for must stay (every window of the program does).
bool refusedWhileHeld();
// The same, telling nothing.
bool held();
// Whether any hold is under way, standing or not (a box answered whose
// handler has not yet gone on).
bool holdUnderWay();
// Runs `then` once, when the last hold under way has ended (from the
// handler that ran it, before it returns); at once when none is.
void whenNoHold(std::function<void()> then);
// Answers every box standing as its Escape answers it: the handlers that
// wait on them go on.
void answerBoxesAsEscape();

// What a box standing says when a window is asked to close.
inline const QString kBoxHoldRefusal = QStringLiteral("请先关闭对话框，再关闭窗口。");

// Runs `box` modal over `over` (none: over no window) and gives what its
// exec() gives. The box must have no parent: a child of the window it would
// go with the window, and its owner would free it again. It stays above the
// window as the window's transient, and holds every window of the program
// until it is answered. While the program ends as the system asks
// (ui::ending()), a box is not shown: it gives QDialog::Rejected, as its
// Escape would, and its text goes to the error output.
int execOver(QDialog& box, QWidget* over);

}  // namespace ui
