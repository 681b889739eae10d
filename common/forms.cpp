#include "common/forms.h"

#include <QObject>

#include <vector>

#include "common/window_util.h"

namespace common {

namespace {
struct Loaded {
  QWidget* window;
  std::function<void()> unload;
};
std::vector<Loaded>& loaded() {
  static std::vector<Loaded> list;
  return list;
}
QPointer<QWidget>& mainSlot() {
  static QPointer<QWidget> p;
  return p;
}
}  // namespace

namespace forms_detail {
void track(QWidget* w, std::function<void()> unload) {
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
      std::function<void()> unload = l.unload;  // the entry goes away while it runs
      unload();
      return;
    }
  }
}

void unloadAllForms() {
  while (!loaded().empty()) {
    std::function<void()> unload = loaded().back().unload;
    unload();
  }
}

bool mainWindowVisible() { return mainSlot() && mainSlot()->isVisible(); }
void setMainWindow(QWidget* w) { mainSlot() = w; }
QWidget* mainWindow() { return mainSlot().data(); }

}  // namespace common
