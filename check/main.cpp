#include <QApplication>

#include "check/check_module.h"
#include "check/start_up.h"
#include "platform/ui/app_setup.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ui::setupApplication(app, check::kProgram);
  // The splash lives while no other window is shown; the program ends
  // through 关  闭, the splash's exit, or when its last window is closed.
  app.setQuitOnLastWindowClosed(false);
  if (!check::Main()) return 1;
  return app.exec();
}
