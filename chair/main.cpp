#include <QApplication>

#include "chair/meet/start_up.h"
#include "platform/ui/app_setup.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ui::setupApplication(app, QStringLiteral("Vozer"));
  // The splash lives while no other window is shown; the program ends
  // through the main window or the splash's exit.
  app.setQuitOnLastWindowClosed(false);
  if (!chair::Main()) return 1;
  return app.exec();
}
