// A station started again, as its program starts it (folder, splash, main
// window through the splash's enter), printing what its heat table shows and
// what it said while starting:
//
//   station_probe field|desk
//
// The folder comes from RERAVI_FOLDER or CHECK_FOLDER. Output, UTF-8, one line
// each: "row<TAB>" followed by the row's columns separated by tabs, for every
// row of the window's heat table, then "prompt<TAB>text" for every message
// shown.
#include <QApplication>
#include <QPointer>
#include <QStringList>

#include <cstdio>

#include "check/FrmEntry.h"
#include "check/check_module.h"
#include "check/start_up.h"
#include "common/FrmDL.h"
#include "common/forms.h"
#include "platform/db/recordset.h"
#include "platform/ui/app_setup.h"
#include "platform/ui/prompter.h"
#include "reravi/FrmAutoTimer.h"
#include "reravi/reravi_module.h"
#include "reravi/start_up.h"

namespace {

void say(const QString& line) {
  std::fputs(line.toUtf8().constData(), stdout);
  std::fputc('\n', stdout);
}

int printRows(const db::Recordset& rs) {
  if (!rs.isOpen()) return 3;
  for (int p = 0; p < rs.recordCount(); ++p) {
    QStringList cells{QStringLiteral("row")};
    for (int c = 0; c < rs.fieldCount(); ++c) cells << rs.valueAt(p, c).toString();
    say(cells.join(QLatin1Char('\t')));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString station = app.arguments().value(1);
  ui::ScriptedPrompter prompter;  // a prompt is recorded and answered, never left open
  ui::setPrompter(&prompter);
  int status = 2;
  // The splash stays up here (its enter picture is never clicked) and goes
  // with the windows at the end.
  QPointer<common::FrmDL> splash;
  if (station == QLatin1String("field")) {
    ui::setupApplication(app, reravi::kProgram);
    if ((splash = reravi::Main())) {
      reravi::enterMainWindow();
      if (reravi::FrmAutoTimer* w = reravi::mainWindow()) status = printRows(w->AdcM);
    }
  } else if (station == QLatin1String("desk")) {
    ui::setupApplication(app, check::kProgram);
    if ((splash = check::Main()) && check::enterMainWindow())
      if (check::FrmEntry* w = common::loadedForm<check::FrmEntry>()) status = printRows(w->AdcM);
  }
  for (const QString& t : prompter.texts()) say(QStringLiteral("prompt\t") + t);
  std::fflush(stdout);
  common::unloadAllForms();
  delete splash;
  return status;
}
