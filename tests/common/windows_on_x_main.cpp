// Shows windows under a real X server with a window manager and reports, one
// line each, what the window manager made of them: a window shown again
// after a minimise is back on the screen, and windows open inside the screen
// (a too large one fitted to it), also when the window manager frames them
// late. Run by the common tests under xvfb-run with openbox, whose process id
// is in WINDOW_MANAGER_PID; exits 0 when every check holds.
#include <signal.h>

#include <QApplication>
#include <QEventLoop>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <functional>

#include "common/forms.h"
#include "common/window_util.h"
#include "platform/ui/app_setup.h"
#include "tests/support/on_x_checks.h"

namespace {

using onx::atom;
using onx::check;
using onx::connection;
using onx::frameOnScreen;
using onx::settleUntil;
using onx::viewable;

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

// Moves the window's frame to `to` as the user does through the window
// manager.
void moveByHand(const QWidget& w, QPoint to) {
  xcb_connection_t* c = connection();
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_client_message_event_t m = {};
  m.response_type = XCB_CLIENT_MESSAGE;
  m.format = 32;
  m.window = xcb_window_t(w.winId());
  m.type = atom("_NET_MOVERESIZE_WINDOW");
  // North-west gravity, x and y given, asked by the user's tools.
  m.data.data32[0] = 1 | 1 << 8 | 1 << 9 | 2 << 12;
  m.data.data32[1] = uint32_t(to.x());
  m.data.data32[2] = uint32_t(to.y());
  xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&m));
  xcb_flush(c);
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
    const QRect frame = frameOnScreen(w);
    return !frame.isEmpty() && area.contains(frame);
  };
  // One larger than the screen is made as large as the screen takes, frame
  // and all; one past the edge moves in just as far as it must.
  auto fills = [&](const QWidget& w) { return !w.isMaximized() && frameOnScreen(w) == area; };
  auto inCorner = [&](const QWidget& w) {
    return framedInside(w) && frameOnScreen(w).bottomRight() == area.bottomRight();
  };
  auto showTooLarge = [&](QWidget& w) {
    w.resize(area.width() + 100, area.height() + 60);
    w.move(0, 0);
    w.show();
  };
  auto showPastTheCorner = [&](QWidget& w) {
    w.resize(500, 300);
    w.move(area.right() - 200, area.bottom() - 100);
    w.show();
  };
  // The chair's main window at its design size, centred: frame and all on
  // the screen.
  QWidget main;
  main.resize(1024, 740);
  common::centreOnScreen(&main);
  main.show();
  settleUntil([&] { return framedInside(main); });
  check(framedInside(main), "design-size window inside the screen");
  QWidget big;
  showTooLarge(big);
  settleUntil([&] { return fills(big); });
  check(fills(big), "too large window fitted inside the screen");
  QWidget shifted;
  showPastTheCorner(shifted);
  settleUntil([&] { return inCorner(shifted); });
  check(inCorner(shifted), "window placed past the edge moved inside");
  // Fitted, it is the user's: moved past the edge by hand (through the window
  // manager, as a pager moves it), it stays there.
  // The program has seen the move once its window stands there too; a move
  // back would change that at once.
  const QPoint byHand(area.right() - 200, area.bottom() - 100);
  auto standsByHand = [&] {
    return frameOnScreen(shifted).topLeft() == byHand && shifted.windowHandle()->frameGeometry().topLeft() == byHand;
  };
  moveByHand(shifted, byHand);
  settleUntil(standsByHand);
  QCoreApplication::processEvents();
  check(standsByHand(), "window moved past the edge by hand stays");

  // A window manager that frames windows late, as on a busy machine: held
  // while the windows show and for a second after, longer than a program
  // could sensibly wait for it, then let go.
  const pid_t windowManager = qEnvironmentVariableIntValue("WINDOW_MANAGER_PID");
  check(windowManager > 0 && kill(windowManager, SIGSTOP) == 0, "window manager held");
  QWidget lateBig, lateShifted;
  showTooLarge(lateBig);
  showPastTheCorner(lateShifted);
  {
    QEventLoop hold;
    QTimer::singleShot(1000, &hold, &QEventLoop::quit);
    hold.exec();
  }
  if (windowManager > 0) kill(windowManager, SIGCONT);
  settleUntil([&] { return fills(lateBig) && inCorner(lateShifted); });
  check(fills(lateBig), "too large window fitted when framed late");
  check(inCorner(lateShifted), "window past the edge moved inside when framed late");
  return onx::failures == 0 ? 0 : 1;
}
