/*
 * Brings the program up in two steps, with a splash between them. Main arranges how the program
 * ends, then applies the skin, prepares the databases and shows the splash, which is handed
 * enterMainWindow to load the main form. The connection texts in the shared vz() are therefore set
 * before the main form can load.
 */
#include "chair/meet/start_up.h"

#include <QCoreApplication>
#include <QDir>

#include "chair/forms.h"
#include "chair/mainwindow/FrmChair.h"
#include "chair/vozer_module.h"
#include "common/FrmDL.h"
#include "data/delivered_db.h"
#include "platform/ui/app_setup.h"
#include "platform/ui/program_end.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/prompter.h"

namespace chair {

bool prepareDatabases(const QString& folder, QString* error) {
  if (const QString why = ui::folderFailure(folder); !why.isEmpty()) {
    *error = why;
    return false;
  }
  const QDir dir(folder);
  // A file is checked only after it has been ensured, and the connection texts are set only once
  // both databases pass. A failure on the second leaves them as they were.
  for (data::DeliveredDb which : {data::DeliveredDb::Chair, data::DeliveredDb::QN}) {
    if (!data::ensureDeliveredDatabase(folder, which, error) ||
        !data::checkDeliveredDatabase(dir.filePath(data::deliveredFileName(which)), which, error))
      return false;
  }
  vz().connString = dir.filePath(data::deliveredFileName(data::DeliveredDb::Chair));
  vz().qnConnString = dir.filePath(data::deliveredFileName(data::DeliveredDb::QN));
  return true;
}

QWidget* enterMainWindow() {
  FrmChair& main = loadForm<FrmChair>();
  if (!main.loadSucceeded()) {
    unloadForm<FrmChair>();
    return nullptr;
  }
  main.show();
  // The splash had the keyboard; it goes to the main window with it.
  main.activateWindow();
  return &main;
}

ui::ProgramEnd programEnd() {
  return {.settle =
              [](bool ask) {
                // With only the splash up, or a main form whose load failed, there is nothing to
                // settle and the answer is true without asking.
                const FrmChair* main = loadedForm<FrmChair>();
                return !main || !main->loadSucceeded() || settleBeforeExit(ask);
              },
          .end =
              [] {
                if (loadedForm<FrmChair>())
                  unloadForm<FrmChair>();
                else
                  QCoreApplication::exit(0);
              }};
}

common::FrmDL* Main() {
  ui::endWhenAsked(programEnd());
  const QString folder = ui::programFolder(QStringLiteral("Vozer"));
  ui::applySkin(folder);
  QString error;
  if (!prepareDatabases(folder, &error)) {
    ui::prompter().message(error, ui::MessageKind::Critical);
    return nullptr;
  }
  auto* splash = new common::FrmDL(QStringLiteral("Tarvex 运动会自动化系统"), QStringLiteral("主席台工作站"),
                                   &enterMainWindow);
  // The splash deletes itself when closed, so the pointer returned below must not be used after
  // that.
  splash->setAttribute(Qt::WA_DeleteOnClose);
  splash->Form_Load();
  splash->show();
  return splash;
}

}  // namespace chair
