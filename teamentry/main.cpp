#include <QApplication>
#include <QPointer>

#include "platform/ui/app_setup.h"
#include "platform/ui/program_end.h"
#include "platform/ui/prompter.h"
#include "teamentry/FrmUpBM.h"
#include "teamentry/teamentry_module.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // SIGTERM and the desktop's logout close the window, after a transfer
  // under way; before there is one the program just ends.
  static QPointer<teamentry::FrmUpBM> window;
  ui::endWhenAsked({.settle = {},
                    .end =
                        [] {
                          if (window)
                            window->closeWhenIdle();
                          else
                            QCoreApplication::exit(0);
                        }});
  ui::setupApplication(app, teamentry::kProgram);
  QString error;
  if (!teamentry::setAppPath(&error)) {
    ui::prompter().message(error, ui::MessageKind::Critical);
    return 1;
  }
  // The entry window is the program: closing it ends the run.
  window = new teamentry::FrmUpBM;
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
  return app.exec();
}
