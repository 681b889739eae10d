#include "platform/ui/window_hold.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QWindow>

#include <algorithm>
#include <vector>

#include "platform/ui/prompter.h"

namespace ui {

namespace {
// The holds in the order they began: the outermost is told first, so that
// a box standing over a window's import says what the import says.
std::vector<const WindowHold*>& holds() {
  static std::vector<const WindowHold*> list;
  return list;
}
// The window itself, or one of the windows that own it.
bool standsUnder(const QWidget* window, const QWidget* owner) {
  for (const QWidget* w = window; w; w = w->parentWidget())
    if (w == owner) return true;
  return false;
}
}  // namespace

WindowHold::WindowHold(QWidget* window, const QString& refusal) : window_(window), refusal_(refusal) {
  holds().push_back(this);
  // Every close passes here first, whoever asks for it: a closeEvent of the
  // window's own would already have let it go.
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

WindowHold::~WindowHold() { std::erase(holds(), this); }

bool WindowHold::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Close || !watched->isWidgetType()) return false;
  if (!refusedWhileHeld(static_cast<QWidget*>(watched))) return false;
  event->ignore();
  return true;
}

bool refusedWhileHeld(const QWidget* window) {
  // A copy: telling the official shows a box, which holds a window of its own.
  const std::vector<const WindowHold*> now = holds();
  for (const WindowHold* hold : now) {
    if (!standsUnder(hold->window(), window)) continue;
    const QString told = hold->refusal();
    prompter().message(told);
    return true;
  }
  return false;
}

int execOver(QDialog& box, QWidget* over) {
  QWidget* window = over ? over->window() : nullptr;
  if (window && window->windowHandle()) {
    box.winId();
    box.windowHandle()->setTransientParent(window->windowHandle());
  }
  const WindowHold hold(window, kBoxHoldRefusal);
  return box.exec();
}

}  // namespace ui
