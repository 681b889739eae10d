#pragma once
// A program's windows exist at most once each, like the forms of the program's
// design: "load" creates a window (running its Form_Load) unless it already
// exists, "show" loads it and brings it up without blocking the others, and
// "unload" runs its Form_Unload and destroys it. Windows reach each other's
// data controls through here, e.g. loadForm<FrmXiang>().Adodc1.
//
// A window class W provides a default constructor and Form_Load(); it may
// provide Form_Unload(). A window that the user closes with its close box is
// unloaded (closeEvent -> unloadForm<W>()), so the next show loads it afresh.
//
// Every unload goes through ui::refusedWhileHeld(): while a hold stands
// none is done (see ui::WindowHold for the rule).
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

#include "platform/ui/window_hold.h"

namespace common {

// What a window's work holds its windows with, for the official:
// workRefusal("导入") is "正在导入，请等导入结束后再关闭。".
QString workRefusal(const QString& what);

namespace forms_detail {
template <class W>
QPointer<W>& slot() {
  static QPointer<W> p;
  return p;
}
// Remembers a loaded window and how to unload it, in load order.
// `unload` is false when the window stays, its work still running.
void track(QWidget* w, std::function<bool()> unload);
void untrack(QWidget* w);
// Every window but the main one is owned by the main window.
void adopt(QWidget* w);
void bringUp(QWidget* w);
template <class W>
void runUnload(W* w) {
  if constexpr (requires { w->Form_Unload(); }) w->Form_Unload();
}
}  // namespace forms_detail

// The loaded window, or nullptr.
template <class W>
W* loadedForm() {
  return forms_detail::slot<W>().data();
}

// The window, loaded (hidden) when it is not loaded yet.
template <class W>
W& loadForm() {
  QPointer<W>& p = forms_detail::slot<W>();
  if (!p) {
    W* w = new W();
    p = w;
    forms_detail::adopt(w);
    forms_detail::track(w, [w] {
      if (ui::refusedWhileHeld()) return false;
      // Untracked first: a Form_Unload that unloads every window must not
      // unload this one again.
      forms_detail::untrack(w);
      forms_detail::runUnload(w);
      if (forms_detail::slot<W>() == w) forms_detail::slot<W>() = nullptr;
      // Deferred: a window may be unloaded from inside one of its own handlers.
      w->hide();
      w->deleteLater();
      return true;
    });
    w->Form_Load();
  }
  return *p;
}

// Loads the window when needed and shows it modeless, in front, restored
// when it was minimised.
template <class W>
W& showForm() {
  W& w = loadForm<W>();
  forms_detail::bringUp(&w);
  return w;
}

// Runs the window's Form_Unload, hides it and destroys it once control is
// back in the event loop; nothing when not loaded, nor while a hold stands.
void unloadWindow(QWidget* w);
template <class W>
void unloadForm() {
  if (W* w = loadedForm<W>()) unloadWindow(w);
}

// Unloads every loaded window, the last loaded first; none while a hold
// stands: false.
bool unloadAllForms();

// Whether the main window exists and is shown (the proportional layout of the
// catalogue windows waits for it).
bool mainWindowVisible();
void setMainWindow(QWidget* w);
QWidget* mainWindow();

}  // namespace common
