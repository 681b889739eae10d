#include <QApplication>

#include "platform/ui/app_setup.h"
#include "teamentry/start_up.h"
#include "teamentry/teamentry_module.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ui::setupApplication(app, teamentry::kProgram);
  if (!teamentry::Main()) return 1;
  return app.exec();
}
