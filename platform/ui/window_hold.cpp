#include "platform/ui/window_hold.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/ui/program_end.h"
#include "platform/ui/prompter.h"

namespace ui {

namespace {
// The holds under way in the order they began: the outermost is told first,
// so that a box standing over a window's import says what the import says.
std::vector<const WindowHold*>& holds() {
  static std::vector<const WindowHold*> list;
  return list;
}
// Windows let go while a hold was under way, to be destroyed after it.
std::vector<QPointer<QObject>>& keptWindows() {
  static std::vector<QPointer<QObject>> list;
  return list;
}
// What waits for the last hold to end.
std::vector<std::function<void()>>& waiting() {
  static std::vector<std::function<void()>> list;
  return list;
}

// A window of the program, which a hold keeps: not a box, not a popup.
bool programWindow(const QObject* o) {
  if (!o->isWidgetType()) return false;
  const auto* w = static_cast<const QWidget*>(o);
  if (!w->isWindow() || qobject_cast<const QDialog*>(w)) return false;
  const Qt::WindowType type = w->windowType();
  return type != Qt::Popup && type != Qt::ToolTip;
}

const WindowHold* firstStanding() {
  for (const WindowHold* hold : holds())
    if (hold->stands()) return hold;
  return nullptr;
}

// What a box not shown would have said, for the error output.
QString boxText(const QDialog& box) {
  if (const auto* m = qobject_cast<const QMessageBox*>(&box)) return m->text();
  QStringList texts;
  for (const QLabel* l : box.findChildren<QLabel*>())
    if (!l->text().isEmpty()) texts << l->text();
  return texts.join(QLatin1Char(' '));
}
}  // namespace

WindowHold::WindowHold(const QString& refusal) : refusal_(refusal) {
  holds().push_back(this);
  // Every close passes here first, whoever asks for it: a closeEvent of the
  // window's own would already have let it go.
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

WindowHold::WindowHold(QWidget*, const QString& refusal) : WindowHold(refusal) {}

WindowHold::WindowHold(const QString& refusal, QDialog* box) : WindowHold(refusal) {
  isBox_ = true;
  box_ = box;
}

WindowHold::~WindowHold() {
  std::erase(holds(), this);
  if (!holds().empty()) return;
  // A fresh deferred delete, posted from the handler that ran the hold: the
  // window goes once that handler has returned to the event loop.
  for (const QPointer<QObject>& w : std::exchange(keptWindows(), {}))
    if (w) QCoreApplication::postEvent(w, new QDeferredDeleteEvent());
  for (const std::function<void()>& then : std::exchange(waiting(), {})) then();
}

bool WindowHold::stands() const { return !isBox_ || (box_ && box_->isVisible()); }

bool WindowHold::eventFilter(QObject* watched, QEvent* event) {
  // Every event of the program passes here while a hold stands: the type
  // first.
  const QEvent::Type type = event->type();
  if ((type != QEvent::DeferredDelete && type != QEvent::Close) || !programWindow(watched)) return false;
  if (type == QEvent::DeferredDelete) {
    keptWindows().emplace_back(watched);
    return true;
  }
  if (!refusedWhileHeld()) return false;
  event->ignore();
  return true;
}

bool held() { return firstStanding() != nullptr; }

bool holdUnderWay() { return !holds().empty(); }

void whenNoHold(std::function<void()> then) {
  if (holds().empty())
    then();
  else
    waiting().push_back(std::move(then));
}

void answerBoxesAsEscape() {
  for (const WindowHold* hold : std::vector<const WindowHold*>(holds()))
    if (hold->isBox_ && hold->box_ && hold->box_->isVisible()) hold->box_->reject();
}

bool refusedWhileHeld() {
  const WindowHold* hold = firstStanding();
  if (!hold) return false;
  // A copy: telling the official shows a box, which holds of its own.
  const QString told = hold->refusal();
  prompter().message(told);
  return true;
}

int execOver(QDialog& box, QWidget* over) {
  if (ending()) {
    const QString text = boxText(box);
    if (!text.isEmpty()) std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    return QDialog::Rejected;
  }
  QWidget* window = over ? over->window() : nullptr;
  if (window && window->windowHandle()) {
    box.winId();
    box.windowHandle()->setTransientParent(window->windowHandle());
  }
  const WindowHold hold(kBoxHoldRefusal, &box);
  return box.exec();
}

}  // namespace ui
