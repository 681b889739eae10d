// How the check-in desk ends at SIGTERM, read from what it wrote: a lane
// name typed into the current heat and not yet written. The end runs in a
// desk of its own (this executable started again as a station).
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>

#include "check/FrmEntry.h"
#include "check/check_module.h"
#include "check/start_up.h"
#include "common/FrmDL.h"
#include "common/forms.h"
#include "desk_fixture.h"
#include "platform/db/recordset.h"
#include "platform/ui/app_setup.h"
#include "platform/ui/prompter.h"
#include "test_env.h"

namespace {

// The desk started as its program starts it, lane 1's name of the first
// heat typed and not written; then SIGTERM.
int deskEndStation(const QString&) {
  ui::setupApplication(*qApp, "Check");
  ui::ScriptedPrompter told;
  ui::setPrompter(&told);
  common::FrmDL* splash = check::Main();
  if (!splash || !check::enterMainWindow()) return 3;
  splash->close();
  check::FrmEntry& w = *common::loadedForm<check::FrmEntry>();
  w.AdcM.setAbsolutePosition(0);
  w.TexName[0]->selectAll();
  w.TexName[0]->insert(QStringLiteral("王五"));
  if (!w.AdcM.hasPendingChanges()) return 4;
  QTimer::singleShot(0, [] { ::kill(::getpid(), SIGTERM); });
  const int code = QApplication::exec();
  ui::setPrompter(nullptr);
  return code;
}

[[maybe_unused]] const bool stationRegistered = (testenv::setStationMain(&deskEndStation, {"desk SIGTERM"}), true);

}  // namespace

class DeskEnd : public checktest::DeskTest {};

// SIGTERM, nobody to ask: the desk ends as 关  闭 ends it, the heat being
// edited written, exit code 0.
TEST_F(DeskEnd, SigtermWritesTheHeatBeingEdited) {
  store({checktest::heat("1", {"张三"})});
  QProcess desk;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("MEET_COM1", testenv::root() + "/no-device");
  desk.setProcessEnvironment(env);
  desk.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  desk.start(QCoreApplication::applicationFilePath(), {"--station", "desk SIGTERM"});
  ASSERT_TRUE(desk.waitForFinished(120000));
  EXPECT_EQ(desk.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(desk.exitCode(), 0);
  db::Recordset rs;
  ASSERT_TRUE(rs.open(conn, check::kHeatTable));
  EXPECT_EQ(rs.valueAt(0, 4).toString(), "王五");
}
