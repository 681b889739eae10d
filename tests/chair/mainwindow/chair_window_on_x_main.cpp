// Starts the chair's main window as the splash's enter picture does, under a
// real X server with a window manager, and reports, one line each, whether
// it stands on the screen frame and all: as it opens, and when restored
// after being maximised. Exits 0 when every check holds.
#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTemporaryDir>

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
  main->showMaximized();
  settleUntil([&] { return main->isMaximized() && area.contains(onx::frameOnScreen(*main)); });
  main->showNormal();
  settleUntil([&] { return standsInside() && laidOut(); });
  check(standsInside() && laidOut(), "main window restored inside the screen");
  return onx::failures == 0 ? 0 : 1;
}
