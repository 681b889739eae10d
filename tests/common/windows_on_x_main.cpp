// Shows windows under a real X server with a window manager and reports, one
// line each, what the window manager made of them: a window shown again
// after a minimise is back on the screen, and windows open inside the screen
// (a too large one maximised). Run by the common tests under xvfb-run with openbox; exits 0
// when every check holds.
#include <xcb/xcb.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QWidget>

#include <cstdio>
#include <functional>

#include "common/forms.h"
#include "common/window_util.h"
#include "platform/ui/app_setup.h"
#include "tests/support/on_x_checks.h"

namespace {

using onx::check;
using onx::settleUntil;

xcb_connection_t* connection() {
  return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_atom_t atom(const char* name) {
  xcb_connection_t* c = connection();
  xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr);
  const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
  free(r);
  return a;
}

// The actions the window manager allows on the window; empty until it manages it.
QList<xcb_atom_t> allowedActions(const QWidget& w) {
  xcb_connection_t* c = connection();
  QList<xcb_atom_t> out;
  xcb_get_property_reply_t* r = xcb_get_property_reply(
      c, xcb_get_property(c, 0, xcb_window_t(w.winId()), atom("_NET_WM_ALLOWED_ACTIONS"), XCB_ATOM_ATOM, 0, 64),
      nullptr);
  if (!r) return out;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
  for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i) out << atoms[i];
  free(r);
  return out;
}

bool viewable(const QWidget& w) {
  xcb_connection_t* c = connection();
  xcb_get_window_attributes_reply_t* r =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xcb_window_t(w.winId())), nullptr);
  const bool on = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
  free(r);
  return on;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  ui::setupApplication(app, QStringLiteral("Vozer"));
  const QRect area = app.primaryScreen()->availableGeometry();
  const xcb_atom_t move = atom("_NET_WM_ACTION_MOVE");

  // Minimised by its own menu, brought back by the menu that shows it.
  QWidget owner;
  owner.resize(400, 300);
  owner.show();
  QWidget panel;
  panel.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  panel.resize(300, 200);
  common::ownWindow(&panel, &owner);
  common::bringUp(&panel);
  settleUntil([&] {
    return viewable(panel) && allowedActions(panel).contains(move) &&
           QGuiApplication::focusWindow() == panel.windowHandle();
  });
  panel.setWindowState(panel.windowState() | Qt::WindowMinimized);
  settleUntil([&] { return !viewable(panel); });
  check(!viewable(panel), "minimised window off the screen");
  common::bringUp(&panel);
  settleUntil([&] {
    return viewable(panel) && !panel.isMinimized() && QGuiApplication::focusWindow() == panel.windowHandle();
  });
  check(viewable(panel) && !panel.isMinimized(), "brought back on the screen");
  check(QGuiApplication::focusWindow() == panel.windowHandle(), "brought back active");
  panel.hide();
  owner.hide();

  // Each check waits for the very state it then checks, framed by the window
  // manager, however slow the machine.
  auto framedInside = [&](const QWidget& w) {
    return w.frameGeometry() != w.geometry() && area.contains(w.frameGeometry());
  };
  // The chair's main window at its design size, centred: frame and all on
  // the screen. One larger than the screen is made to fit it.
  QWidget main;
  main.resize(1024, 740);
  common::centreOnScreen(&main);
  main.show();
  settleUntil([&] { return framedInside(main); });
  check(framedInside(main), "design-size window inside the screen");
  QWidget big;
  big.resize(area.width() + 100, area.height() + 60);
  big.move(0, 0);
  big.show();
  settleUntil([&] { return !big.isMaximized() && framedInside(big); });
  check(!big.isMaximized() && framedInside(big), "too large window fitted inside the screen");
  QWidget shifted;
  shifted.resize(500, 300);
  shifted.move(area.right() - 200, area.bottom() - 100);
  shifted.show();
  settleUntil([&] { return framedInside(shifted); });
  check(framedInside(shifted), "window placed past the edge moved inside");
  return onx::failures == 0 ? 0 : 1;
}
