// How the chair ends when the system ends it, read from what it wrote: an
// entry typed in 报名 and a booklet time changed, neither saved, then
// SIGTERM or the desktop's logout. Each end runs in a chair of its own (this
// executable started again as a station).
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <cstdio>

#include "chair/booklet/FrmCE.h"
#include "chair/entries/FrmApply.h"
#include "chair/forms.h"
#include "chair/mainwindow/FrmChair.h"
#include "chair/meet/start_up.h"
#include "chair/report_grid.h"
#include "chair/vozer_module.h"
#include "common/FrmDL.h"
#include "meet_fixture.h"
#include "platform/db/database.h"
#include "platform/ui/app_setup.h"
#include "platform/ui/program_end.h"
#include "end_station.h"
#include "test_env.h"

using namespace chair;

namespace {

using testenv::say;

// The chair started as its program starts it, an entry typed in 报名 and a time set in the booklet
// window, neither saved; then the end `way` names: "SIGTERM", or a logout
// that lets the chair ask, answered "logout 取消" or "logout 是". What the
// chair asked is printed, one line each.
int chairEndStation(const QString& way) {
  ui::setupApplication(*qApp, "Vozer");
  ui::ScriptedPrompter told;
  ui::setPrompter(&told);
  common::FrmDL* splash = chair::Main();
  if (!splash || !chair::enterMainWindow()) return 3;
  splash->close();
  FrmApply& entries = showForm<FrmApply>();
  told.answerText("1");
  entries.mnuAdd_Click();
  entries.Adodc1.setValue(QStringLiteral("姓名"), QStringLiteral("新来的"));
  FrmCE& booklet = showForm<FrmCE>();
  booklet.MSgd1->selectCells(1, 1, 1, 1);
  for (QComboBox* box : {booklet.Combo1, booklet.Combo2, booklet.Combo3, booklet.Combo4})
    box->setEditText(QStringLiteral("05"));
  booklet.CmdWrite_Click();
  if (!booklet.timesChanged() || !entries.Adodc1.hasPendingChanges()) return 4;
  told.clear();
  int code = 0;
  if (way == "SIGTERM") {
    // Nobody to see a box: what the chair would tell goes to the error output.
    ui::setPrompter(nullptr);
    QTimer::singleShot(0, [] { ::kill(::getpid(), SIGTERM); });
    code = QApplication::exec();
  } else {
    testenv::AskingSession session;
    if (way == "logout 取消") told.answerCancel();
    if (way == "logout 是") told.answerYes().answerYes();
    QTimer::singleShot(0, [&] {
      ui::answerSessionEnd(session);
      if (session.cancelled) {
        say(QStringLiteral("cancelled"));
        // The chair goes on: its windows and what was typed stay, and its
        // boxes are shown.
        if (!ui::ending() && loadedForm<FrmChair>() && entries.Adodc1.hasPendingChanges() &&
            booklet.timesChanged())
          say(QStringLiteral("goes on"));
        QCoreApplication::exit(0);
      }
    });
    code = QApplication::exec();
    for (const QString& t : told.texts()) say(t);
  }
  ui::setPrompter(nullptr);
  return code;
}

[[maybe_unused]] const bool stationRegistered =
    (testenv::setStationMain(&chairEndStation, {"SIGTERM", "logout 取消", "logout 是"}), true);

class ChairEndTest : public MeetTest {
 protected:
  void SetUp() override {
    MeetTest::SetUp();
    insert("项目", {"项目码", "小组容量"}, {"100米", "8"});
    insert("分组", {"组码"}, {"少年男子"});
    insert("运动员", {"ID", "姓名", "单位", "组码", "项目码"}, {"0101", "甲", "一中", "少年男子", "100米"});
    config = testenv::freshDir("chair-end-config");
  }
  struct Ended {
    int code = -1;
    QStringList said;
    QString errors;
  };
  Ended run(const QString& way) {
    QProcess chair;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VOZER_FOLDER", folder);
    env.insert("XDG_CONFIG_HOME", config);
    chair.setProcessEnvironment(env);
    chair.start(QCoreApplication::applicationFilePath(), {"--station", way});
    Ended e;
    if (!chair.waitForFinished(120000)) {
      chair.kill();
      chair.waitForFinished();
      ADD_FAILURE() << "the chair did not end";
      return e;
    }
    e.code = chair.exitStatus() == QProcess::NormalExit ? chair.exitCode() : -1;
    e.said = QString::fromUtf8(chair.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    e.errors = QString::fromUtf8(chair.readAllStandardError());
    return e;
  }
  QString savedSettings() const {
    QFile ini(config + "/Vozer/Vozer.ini");
    return ini.open(QIODevice::ReadOnly) ? QString::fromUtf8(ini.readAll()) : QString();
  }
  bool countsSaved() const {
    const QString saved = savedSettings();
    return saved.contains("Xiangs=1") && saved.contains("Zus=1");
  }
  QStringList storedTimes() { return column("赛次预时", "时间"); }

  QString config;
};

const QString kEntriesQuestion = "报名表尚有未保存的修改，现在保存吗？";
const QString kTimesQuestion = "秩序册窗口内的预定时间尚未保存，现在保存吗？";

}  // namespace

// SIGTERM, nobody to ask: the entry typed and the booklet time are written
// as 退出 answered 是 writes them, then the chair ends as 退出 ends it, its
// counts saved, exit code 0. An entry the write refuses is told on the error
// output; the time and the counts are written all the same.
TEST_F(ChairEndTest, SigtermWritesWhatExitsYesWritesAndTheCounts) {
  Ended e = run("SIGTERM");
  EXPECT_EQ(e.code, 0) << e.errors.toStdString();
  EXPECT_EQ(column("运动员", "姓名"), (QStringList{"甲", "新来的"}));
  ASSERT_EQ(storedTimes().size(), 1);
  EXPECT_TRUE(storedTimes()[0].contains("05-05-05:05")) << storedTimes()[0].toStdString();
  EXPECT_TRUE(countsSaved()) << savedSettings().toStdString();

  ASSERT_TRUE(db::Database::execute(vz().connString, "delete from 赛次预时"));
  ASSERT_TRUE(db::Database::execute(
      vz().connString, "create trigger refuse before insert on 运动员 begin select raise(abort, '不收新人'); end"));
  QFile::remove(config + "/Vozer/Vozer.ini");
  e = run("SIGTERM");
  EXPECT_EQ(e.code, 0) << e.errors.toStdString();
  EXPECT_TRUE(e.errors.contains("报名表未能写入数据库，修改仍保留在报名表中。")) << e.errors.toStdString();
  EXPECT_TRUE(e.errors.contains("不收新人")) << e.errors.toStdString();
  EXPECT_EQ(column("运动员", "姓名"), (QStringList{"甲", "新来的"}));
  EXPECT_EQ(storedTimes().size(), 1);
  EXPECT_TRUE(countsSaved()) << savedSettings().toStdString();
}

// A logout that lets the chair ask: it asks what 退出 asks, in its order.
// 取消 cancels the logout, and the chair goes on with nothing written; 是
// to both writes them and the chair ends as 退出 ends it.
TEST_F(ChairEndTest, ALogoutAsksWhatExitAsks) {
  Ended e = run("logout 取消");
  EXPECT_EQ(e.code, 0) << e.errors.toStdString();
  EXPECT_EQ(e.said, (QStringList{"cancelled", "goes on", kEntriesQuestion}));
  EXPECT_EQ(column("运动员", "姓名"), QStringList{"甲"});
  EXPECT_TRUE(storedTimes().isEmpty());
  EXPECT_FALSE(countsSaved());

  e = run("logout 是");
  EXPECT_EQ(e.code, 0) << e.errors.toStdString();
  EXPECT_EQ(e.said, (QStringList{kEntriesQuestion, kTimesQuestion}));
  EXPECT_EQ(column("运动员", "姓名"), (QStringList{"甲", "新来的"}));
  EXPECT_EQ(storedTimes().size(), 1);
  EXPECT_TRUE(countsSaved()) << savedSettings().toStdString();
}
