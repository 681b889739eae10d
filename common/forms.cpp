#include "common/forms.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <vector>

#include "common/window_util.h"
#include "platform/ui/prompter.h"

namespace common {

namespace {
struct Loaded {
  QWidget* window;
  std::function<bool()> unload;
};
std::vector<Loaded>& loaded() {
  static std::vector<Loaded> list;
  return list;
}
QPointer<QWidget>& mainSlot() {
  static QPointer<QWidget> p;
  return p;
}
std::vector<const WindowWork*>& works() {
  static std::vector<const WindowWork*> list;
  return list;
}
// The window itself, or one of the windows that own it.
bool standsUnder(const QWidget* window, const QWidget* owner) {
  for (const QWidget* w = window; w; w = w->parentWidget())
    if (w == owner) return true;
  return false;
}
bool refuses(const WindowWork& work, const QWidget* window) {
  if (!standsUnder(work.window(), window)) return false;
  ui::prompter().message(workRefusal(work.what()));
  return true;
}
}  // namespace

WindowWork::WindowWork(QWidget* window, const QString& what) : window_(window), what_(what) {
  works().push_back(this);
  // Every close passes here first, whoever asks for it: a closeEvent of the
  // window's own would already have let it go.
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

WindowWork::~WindowWork() { std::erase(works(), this); }

bool WindowWork::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Close || !watched->isWidgetType()) return false;
  if (!refuses(*this, static_cast<QWidget*>(watched))) return false;
  event->ignore();
  return true;
}

QString workRefusal(const QString& what) {
  return QStringLiteral("正在%1，请等%1结束后再关闭。").arg(what);
}

bool refusedWhileWorking(const QWidget* window) {
  for (const WindowWork* work : works())
    if (refuses(*work, window)) return true;
  return false;
}

namespace forms_detail {
void track(QWidget* w, std::function<bool()> unload) {
  loaded().push_back({w, std::move(unload)});
  // A window destroyed by other means must not be unloaded twice.
  QObject::connect(w, &QObject::destroyed, [w] { untrack(w); });
}

void adopt(QWidget* w) { ownWindow(w, mainSlot().data()); }
void bringUp(QWidget* w) { common::bringUp(w); }

void untrack(QWidget* w) {
  auto& list = loaded();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->window == w) {
      list.erase(it);
      return;
    }
  }
}
}  // namespace forms_detail

void unloadWindow(QWidget* w) {
  for (const Loaded& l : loaded()) {
    if (l.window == w) {
      std::function<bool()> unload = l.unload;  // the entry goes away while it runs
      unload();
      return;
    }
  }
}

bool unloadAllForms() {
  // All of them or none: the program ends after them.
  for (const Loaded& l : loaded())
    if (refusedWhileWorking(l.window)) return false;
  while (!loaded().empty()) {
    std::function<bool()> unload = loaded().back().unload;
    if (!unload()) return false;
  }
  return true;
}

bool mainWindowVisible() { return mainSlot() && mainSlot()->isVisible(); }
void setMainWindow(QWidget* w) { mainSlot() = w; }
QWidget* mainWindow() { return mainSlot().data(); }

}  // namespace common
