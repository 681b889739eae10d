/*
 * Starts the field program and defines how it ends. Main() registers the end handler, prepares the
 * folder, applies the skin and shows the splash, which is handed enterMainWindow() to open the
 * main window. That window sits in a guarded pointer that turns null when it is destroyed, so
 * entering again builds a new one and programEnd() can tell whether there is a window to ask.
 */
#include "reravi/start_up.h"

#include <QCoreApplication>
#include <QPointer>

#include "common/FrmDL.h"
#include "common/window_util.h"
#include "platform/ui/app_setup.h"
#include "platform/ui/program_end.h"
#include "platform/ui/prompter.h"
#include "reravi/FrmAutoTimer.h"
#include "reravi/reravi_module.h"

namespace reravi {

namespace {
QPointer<FrmAutoTimer>& mainSlot() {
  static QPointer<FrmAutoTimer> window;
  return window;
}
}  // namespace

FrmAutoTimer* mainWindow() { return mainSlot().data(); }

QWidget* enterMainWindow() {
  QPointer<FrmAutoTimer>& slot = mainSlot();
  if (!slot) {
    slot = new FrmAutoTimer;
    slot->setAttribute(Qt::WA_DeleteOnClose);
    if (!slot->Form_Load()) {
      // Without its heat table the field cannot work: the program ends.
      delete slot.data();
      QCoreApplication::exit(1);
      return nullptr;
    }
  }
  common::bringUp(slot.data());
  return slot.data();
}

ui::ProgramEnd programEnd() {
  return {.settle =
              [](bool ask) {
                FrmAutoTimer* w = mainWindow();
                return !w || w->settleBeforeClose(ask);
              },
          .end =
              [] {
                if (FrmAutoTimer* w = mainWindow())
                  w->Form_Unload();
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
  // Must follow prepareFolder(), which sets the appPath used here.
  ui::applySkin(rv().appPath);
  auto* splash = new common::FrmDL(QStringLiteral("Tarvex 运动会自动化系统"), QStringLiteral("赛场工作站"),
                                   &enterMainWindow);
  splash->setAttribute(Qt::WA_DeleteOnClose);
  splash->Form_Load();
  splash->show();
  return splash;
}

}  // namespace reravi
