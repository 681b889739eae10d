#include "common/forms.h"

#include <QObject>

#include <vector>

#include "common/window_util.h"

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
}  // namespace

QString workRefusal(const QString& what) {
  return QStringLiteral("正在%1，请等%1结束后再关闭。").arg(what);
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
  if (ui::refusedWhileHeld()) return false;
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
