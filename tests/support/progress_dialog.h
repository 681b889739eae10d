#pragma once
// The real progress dialog (ui::QtPrompter::progress) as a test finds it and
// as a user reaches it: by events waiting in the queue, as clicks and keys
// made while the program is busy wait.
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>

namespace testenv {

// The progress dialog made (shown or not yet), or null.
inline QDialog* progressDialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d && d->findChild<QProgressBar*>()) return d;
  return nullptr;
}

// Its 取消, or null when it offers none.
inline QPushButton* cancelButton(const QDialog* d) {
  for (QPushButton* b : d->findChildren<QPushButton*>())
    if (b->text() == QStringLiteral("取消")) return b;
  return nullptr;
}

// Its text.
inline QString progressText(const QDialog* d) {
  const QLabel* label = d->findChild<QLabel*>();
  return label ? label->text() : QString();
}

// The middle of its 取消 in the dialog's own coordinates.
inline QPoint cancelSpot(const QDialog* d) {
  const QPushButton* b = cancelButton(d);
  return b ? b->mapTo(d, b->rect().center()) : QPoint();
}

// Queues on the dialog's window what the pointer does at `at` (a press, a
// release), as the window system hands it over; it reaches whatever stands
// there when the program next takes its events.
inline void queuePointer(QDialog* d, QPoint at, QEvent::Type type) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
  QCoreApplication::postEvent(d->windowHandle(),
                              new QMouseEvent(type, at, d->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier));
}
inline void queueClick(QDialog* d, QPoint at) {
  queuePointer(d, at, QEvent::MouseButtonPress);
  queuePointer(d, at, QEvent::MouseButtonRelease);
}
inline void queueEscape(QDialog* d) {
  QCoreApplication::postEvent(d, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
}
// The close box of its title bar.
inline void queueClose(QDialog* d) { QCoreApplication::postEvent(d->windowHandle(), new QCloseEvent); }

}  // namespace testenv
