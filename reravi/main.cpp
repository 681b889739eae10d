#include <QApplication>

#include "platform/ui/app_setup.h"
#include "reravi/reravi_module.h"
#include "reravi/start_up.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ui::setupApplication(app, reravi::kProgram);
  // The splash lives while no other window is shown; the program ends
  // through the main window's 关闭 or the splash's exit.
  app.setQuitOnLastWindowClosed(false);
  if (!reravi::Main()) return 1;
  return app.exec();
}
