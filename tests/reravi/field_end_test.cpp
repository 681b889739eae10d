// How the field ends when the system ends it, read from what it wrote: a
// heat table cell typed and a heat being timed, neither saved, then SIGTERM
// or the desktop's logout. Each end runs in a field program of its own
// (this executable started again as a station).
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QProcess>
#include <QTimer>

#include <cstdio>

#include "common/FrmDL.h"
#include "common/heat_row.h"
#include "field_folder.h"
#include "platform/db/recordset.h"
#include "platform/ui/app_setup.h"
#include "platform/ui/program_end.h"
#include "platform/ui/prompter.h"
#include "reravi/FrmAutoTimer.h"
#include "reravi/start_up.h"
#include "end_station.h"
#include "test_env.h"

namespace hr = common::heatrow;

namespace {

using testenv::say;

// The field started as its program starts it, the heat's 组码 typed into
// the grid and not written, lane 1 timed in a heat not saved with 存档;
// then SIGTERM, or a logout that lets the field ask answered "logout 否".
int fieldEndStation(const QString& way) {
  ui::setupApplication(*qApp, "Reravi");
  ui::ScriptedPrompter told;
  ui::setPrompter(&told);
  common::FrmDL* splash = reravi::Main();
  if (!splash || !reravi::enterMainWindow()) return 3;
  splash->close();
  reravi::FrmAutoTimer& w = *reravi::mainWindow();
  qint64 now = 1000;
  w.counter = [&] { return now; };
  w.AdcM.setValue(hr::kGroup, QStringLiteral("改过的组"));
  w.CmdLoad_Click();
  w.CmdSet0_Click();
  w.CmdStart_Click();
  now += 3125000 * 11;
  w.LabDao_Click(0);
  if (!w.heatInProgress()) return 4;
  told.clear();
  if (way == "SIGTERM") {
    QTimer::singleShot(0, [] { ::kill(::getpid(), SIGTERM); });
    return QApplication::exec();
  }
  testenv::AskingSession session;
  told.answerNo();
  QTimer::singleShot(0, [&] {
    ui::answerSessionEnd(session);
    if (session.cancelled) say(QStringLiteral("cancelled"));
    if (!ui::ending() && reravi::mainWindow() && w.heatInProgress()) say(QStringLiteral("goes on"));
    QCoreApplication::exit(0);
  });
  const int code = QApplication::exec();
  for (const QString& t : told.texts()) say(t);
  ui::setPrompter(nullptr);
  return code;
}

[[maybe_unused]] const bool stationRegistered =
    (testenv::setStationMain(&fieldEndStation, {"SIGTERM", "logout 否"}), true);

class FieldEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(prepareFreshFieldFolder(QStringLiteral("field-end"), &folder_));
    db::Recordset rs;
    ASSERT_TRUE(rs.open(reravi::rv().connString, QStringLiteral("比赛进程")));
    rs.addNew({QStringLiteral("小组序号"), QStringLiteral("组码"), QStringLiteral("编码1")},
              {QStringLiteral("001"), QStringLiteral("甲组"), QStringLiteral("B1")});
    ASSERT_TRUE(rs.update());
  }
  // What the field said and its exit code.
  std::pair<int, QStringList> run(const QString& way) {
    QProcess field;
    field.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    field.start(QCoreApplication::applicationFilePath(), {"--station", way});
    if (!field.waitForFinished(120000)) {
      field.kill();
      field.waitForFinished();
      ADD_FAILURE() << "the field did not end";
      return {-1, {}};
    }
    return {field.exitStatus() == QProcess::NormalExit ? field.exitCode() : -1,
            QString::fromUtf8(field.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)};
  }
  QStringList stored() {
    db::Recordset rs;
    EXPECT_TRUE(rs.open(reravi::rv().connString, QStringLiteral("比赛进程")));
    return {rs.valueAt(0, hr::kGroup).toString(), rs.valueAt(0, hr::result(1)).toString()};
  }

  QString folder_;
};

}  // namespace

// A logout that lets the field ask asks what 关闭 asks; 否 cancels it and
// the field goes on timing, nothing written. SIGTERM, nobody to ask: the
// field ends as 关闭 answered 是 ends it, its unload writing the typed cell,
// the heat timed and not saved lost.
TEST_F(FieldEnd, ALogoutAsksAsCloseAndSigtermEndsAsItsUnload) {
  auto [code, said] = run("logout 否");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(said, (QStringList{"cancelled", "goes on", "本组计时结果尚未存档，关闭后将丢失，确定要关闭吗？"}));
  EXPECT_EQ(stored(), (QStringList{"甲组", ""}));

  std::tie(code, said) = run("SIGTERM");
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(said.isEmpty()) << said.join('|').toStdString();
  EXPECT_EQ(stored(), (QStringList{"改过的组", ""}));
}
