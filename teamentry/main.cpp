#include <QApplication>

#include "platform/ui/app_setup.h"
#include "platform/ui/prompter.h"
#include "teamentry/FrmUpBM.h"
#include "teamentry/teamentry_module.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ui::setupApplication(app, teamentry::kProgram);
  QString error;
  if (!teamentry::setAppPath(&error)) {
    ui::prompter().message(error, ui::MessageKind::Critical);
    return 1;
  }
  // The entry window is the program: closing it ends the run.
  auto* window = new teamentry::FrmUpBM;
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
  return app.exec();
}
