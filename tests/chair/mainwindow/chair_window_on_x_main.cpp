// Starts the chair's main window as the splash's enter picture does, under a
// real X server with a window manager, and reports, one line each, whether
// it stands on the screen frame and all: as it opens, and when restored
// after being maximised. Exits 0 when every check holds.
#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>

#include <cstdio>
#include <functional>

#include "chair/mainwindow/FrmChair.h"
#include "chair/meet/start_up.h"
#include "platform/ui/app_setup.h"
#include "platform/ui/prompter.h"
#include "tests/support/on_x_checks.h"

namespace {

using onx::check;
using onx::settleUntil;

// Whether the window manager holds the window maximised, as it tells the X
// server once it has done so.
bool maximisedOnX(const QWidget& w) {
  xcb_connection_t* c = onx::connection();
  const xcb_atom_t vertical = onx::atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                   horizontal = onx::atom("_NET_WM_STATE_MAXIMIZED_HORZ");
  xcb_get_property_reply_t* r = xcb_get_property_reply(
      c, xcb_get_property(c, 0, xcb_window_t(w.winId()), onx::atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 32), nullptr);
  int found = 0;
  if (r) {
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
    for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i)
      found += atoms[i] == vertical || atoms[i] == horizontal;
  }
  free(r);
  return found == 2;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "xcb");
  QTemporaryDir folder;
  qputenv("VOZER_FOLDER", folder.path().toLocal8Bit());
  QApplication app(argc, argv);
  ui::setupApplication(app, QStringLiteral("Vozer"));
  ui::ScopedPrompter prompter;  // the start-up's notices of an empty meet
  QString error;
  if (!chair::prepareDatabases(folder.path(), &error)) {
    std::printf("FAILED databases: %s\n", qPrintable(error));
    return 1;
  }
  QWidget* main = chair::enterMainWindow();
  if (!main) {
    std::printf("FAILED main window did not load\n");
    return 1;
  }
  const QRect area = app.primaryScreen()->availableGeometry();
  auto standsInside = [&] {
    const QRect frame = onx::frameOnScreen(*main);
    return !frame.isEmpty() && !main->isMaximized() && area.contains(frame);
  };
  // The last control of the foot band still inside the window: the layout
  // followed the window's size.
  auto laidOut = [&] {
    const QWidget* body = static_cast<const QMainWindow*>(main)->centralWidget();
    for (const QWidget* c : body->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (c->isVisible() && !body->rect().contains(c->geometry())) return false;
    return true;
  };
  settleUntil([&] { return standsInside() && laidOut(); });
  check(standsInside(), "main window inside the screen as it opens");
  check(laidOut(), "main window's controls inside it");
  // Restored, it is given back its place and size. The window manager is
  // done with a maximise or restore once it says so and the window system
  // has told the window's new size: in between the frame may be caught half
  // changed.
  const QRect opened = main->windowHandle()->geometry();
  main->showMaximized();
  settleUntil([&] { return maximisedOnX(*main) && main->windowHandle()->geometry() != opened; });
  main->showNormal();
  auto restored = [&] {
    return !maximisedOnX(*main) && main->windowHandle()->geometry() == opened && standsInside() && laidOut();
  };
  settleUntil(restored);
  check(restored(), "main window restored inside the screen");
  return onx::failures == 0 ? 0 : 1;
}
