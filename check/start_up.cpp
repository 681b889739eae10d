/*
 * Takes the desk from launch to its main window. Main() settles how the program ends when asked
 * from outside, prepares the folder, and shows a splash that holds enterMainWindow() as its enter
 * callback. The main form is looked up anew at each use, so programEnd() works both before and
 * after it is loaded.
 */
#include "check/start_up.h"

#include <QApplication>

#include "check/FrmEntry.h"
#include "check/check_module.h"
#include "common/FrmDL.h"
#include "common/forms.h"
#include "platform/ui/app_setup.h"
#include "platform/ui/program_end.h"
#include "platform/ui/prompter.h"

namespace check {

QWidget* enterMainWindow() {
  // Read before loadForm(), since afterwards the form exists and the test would tell nothing; only
  // a first load with AdcM closed ends the program.
  const bool fresh = common::loadedForm<FrmEntry>() == nullptr;
  FrmEntry& w = common::loadForm<FrmEntry>();
  if (fresh && !w.AdcM.isOpen()) {
    // Without its heat table the desk cannot work: the program ends.
    common::unloadAllForms();
    QCoreApplication::exit(1);
    return nullptr;
  }
  w.show();
  // From now on the program ends when its last window is closed.
  QApplication::setQuitOnLastWindowClosed(true);
  return &w;
}

ui::ProgramEnd programEnd() {
  return {.settle =
              [](bool) {
                FrmEntry* w = common::loadedForm<FrmEntry>();
                return !w || w->writePendingEdit();
              },
          .end =
              [] {
                if (FrmEntry* w = common::loadedForm<FrmEntry>())
                  w->closeProgram();
                else
                  QCoreApplication::exit(0);
              }};
}

common::FrmDL* Main() {
  ui::endWhenAsked(programEnd());
  QString error;
  if (!prepareFolder(&error)) {
    ui::prompter().message(error, ui::MessageKind::Critical);
    return nullptr;
  }
  ui::applySkin(cm().appPath);
  auto* splash = new common::FrmDL(QStringLiteral("Tarvex 运动会自动化系统"), QStringLiteral("检录处工作站"),
                                   &enterMainWindow);
  splash->setAttribute(Qt::WA_DeleteOnClose);
  splash->Form_Load();
  splash->show();
  return splash;
}

}  // namespace check
