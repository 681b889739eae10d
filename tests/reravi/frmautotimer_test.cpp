#include "reravi/FrmAutoTimer.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>

#include "common/heat_row.h"
#include "platform/db/recordset.h"
#include "platform/db/recordset_model.h"
#include "platform/serial/serial_port.h"
#include "platform/ui/prompter.h"
#include "platform/ui/settings_store.h"
#include "reravi/reravi_module.h"
#include "platform/db/database.h"
#include "field_folder.h"
#include "test_env.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

using reravi::FrmAutoTimer;
using reravi::rv;
namespace hr = common::heatrow;

namespace {

const QString kBadPort = QStringLiteral("输入不合法！用于计时的串口未打开。");

// A pseudo-terminal standing for a device on COM n.
class Pty {
 public:
  void write(const QByteArray& bytes) { ASSERT_EQ(::write(master_, bytes.constData(), size_t(bytes.size())), bytes.size()); }

  explicit Pty(int com) : com_(com) {
    char name[256] = {};
    int slave = -1;
    if (::openpty(&master_, &slave, name, nullptr, nullptr) == 0) ::close(slave);
    qputenv(QStringLiteral("MEET_COM%1").arg(com).toLatin1().constData(), name);
  }
  ~Pty() {
    qputenv(QStringLiteral("MEET_COM%1").arg(com_).toLatin1().constData(), "/nonexistent/tty");
    if (master_ >= 0) ::close(master_);
  }

 private:
  int com_;
  int master_ = -1;
};

// A fresh program folder with no device on any port.
class FieldWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(prepareFreshFieldFolder(QStringLiteral("reravi"), &folder_));
  }

  void addHeats(const QStringList& numbers) {
    db::Recordset rs;
    ASSERT_TRUE(rs.open(rv().connString, QStringLiteral("比赛进程")));
    for (const QString& n : numbers) {
      rs.addNew({QStringLiteral("小组序号"), QStringLiteral("编码1")}, {n, QStringLiteral("B") + n});
      ASSERT_TRUE(rs.update());
    }
  }

  QStringList storedHeats() {
    db::Recordset rs;
    EXPECT_TRUE(rs.open(rv().connString, QStringLiteral("比赛进程")));
    QStringList out;
    for (int r = 0; r < rs.recordCount(); ++r) out << rs.valueAt(r, hr::kHeat).toString();
    return out;
  }

  QString folder_;
};

}  // namespace

TEST_F(FieldWindow, FreshFolderGetsDatabaseAndWindowLoadsEmpty) {
  EXPECT_TRUE(QFile::exists(QDir(folder_).filePath("vozevezo.db")));
  FrmAutoTimer w;
  w.Form_Load();
  EXPECT_EQ(w.windowTitle(), "Tarvex 运动会自动化系统--------赛场工作站");
  EXPECT_EQ(w.Label15->text(), "当前计时校正系数： .0032");
  EXPECT_FLOAT_EQ(rv().corrFactor, 0.0032f);
  EXPECT_FALSE(w.heatInProgress());
  EXPECT_TRUE(w.CmdLoad->isEnabled());
  EXPECT_FALSE(w.CmdStart->isEnabled());
  EXPECT_TRUE(rv().heatNoList.isEmpty());
  for (int k = 0; k < 8; ++k) EXPECT_EQ(w.LabTime[k]->text(), "0");
  QStringList menus;
  for (QAction* a : w.menuBar()->actions()) menus << a->text();
  EXPECT_EQ(menus, (QStringList{"串口设置", "通迅和传输(&T)", "计时器检校(&C)", "关闭(&E)", "最大化(&M)", "最小化(&N)"}));
  EXPECT_TRUE(w.mnuCOM->isEnabled());

  // Every control shows whole when the window opens: the eighth lane's boxes
  // and the side buttons included.
  w.show();
  QCoreApplication::processEvents();
  const QRect body = w.centralWidget()->rect();
  for (QWidget* c : w.centralWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (c->isVisible()) EXPECT_TRUE(body.contains(c->geometry())) << c->objectName().toStdString();

  // The start lamp's hands follow the lamp when the window is resized:
  // both from its centre, one to the right, one up to the left.
  w.resize(1400, 900);
  QCoreApplication::processEvents();
  const QRect lamp = w.Shp0->geometry();
  for (QWidget* hand : {w.Line5, w.Line6}) {
    EXPECT_TRUE(lamp.adjusted(-1, -1, 1, 1).contains(hand->geometry())) << hand->objectName().toStdString();
    EXPECT_TRUE(hand->geometry().contains(lamp.center()));
  }
  EXPECT_LE(w.Line5->height(), 3);
  EXPECT_LT(w.Line6->geometry().top(), lamp.center().y() - lamp.height() / 5);
}

TEST_F(FieldWindow, LoadSortsAndMakesStoredHeatCurrent) {
  addHeats({"003", "001", "002"});
  ui::SettingsStore(reravi::kProgram).saveSetting(QStringLiteral("CurXZ"), QStringLiteral("002"));
  FrmAutoTimer w;
  w.Form_Load();
  EXPECT_EQ(rv().heatNoList, (QStringList{"", "001", "002", "003", ""}));
  EXPECT_EQ(w.TexXZ->text(), "002");
  EXPECT_EQ(w.TexNumb[0]->text(), "B002");
  ui::SettingsStore(reravi::kProgram).saveSetting(QStringLiteral("CurXZ"), QStringLiteral("9"));
  FrmAutoTimer other;
  other.Form_Load();
  EXPECT_EQ(other.TexXZ->text(), "001");  // no such heat: the first row
}

TEST_F(FieldWindow, PortSettingAnswers) {
  FrmAutoTimer w;
  w.Form_Load();
  ASSERT_FALSE(w.MSComm1->portOpen());
  ui::ScopedPrompter sp;
  // Refused answers: a message only while the timing port is closed.
  for (const char* bad : {"10", "0", "01", " 3", "", "a"}) {
    sp->clear();
    sp->answerText(QString::fromUtf8(bad));
    w.mnuCOMset_Click();
    EXPECT_EQ(sp->texts(), (QStringList{"请输入用来进行终点计时的端口号：", kBadPort})) << bad;
    EXPECT_EQ(sp->prompts().first().title, "1");
  }
  sp->clear();
  sp->cancelText();
  w.mnuCOMset_Click();
  EXPECT_EQ(sp->texts().last(), kBadPort);

  Pty com3(3);
  sp->clear();
  sp->answerText("3");
  w.mnuCOMset_Click();
  EXPECT_EQ(sp->texts().last(), "已打开  3 号端口用于电脑计时。");
  EXPECT_TRUE(w.MSComm1->portOpen());
  EXPECT_EQ(w.timingPortNo, 3);

  // A port that will not open keeps the one in use.
  sp->clear();
  sp->answerText("7");
  w.mnuCOMset_Click();
  EXPECT_EQ(sp->texts().last(), "端口无法打或被占用!");
  EXPECT_TRUE(w.MSComm1->portOpen());
  EXPECT_EQ(w.MSComm1->commPort(), 3);
  EXPECT_EQ(w.timingPortNo, 3);

  // With the port open a wrong answer changes nothing and says nothing.
  sp->clear();
  sp->answerText("x");
  w.mnuCOMset_Click();
  EXPECT_EQ(sp->texts().size(), 1);

  Pty com5(5);
  sp->clear();
  sp->answerText("5");
  w.mnuCOMset_Click();
  EXPECT_EQ(sp->texts().last(), "已打开  5 号端口用于电脑计时。");
  EXPECT_EQ(w.MSComm1->commPort(), 5);
  w.Form_Unload();
  EXPECT_FALSE(w.MSComm1->portOpen());
}

TEST_F(FieldWindow, AddDeleteAndClear) {
  FrmAutoTimer w;
  w.Form_Load();
  ui::ScopedPrompter sp;
  sp->answerNo();
  w.CmdAdd_Click();
  EXPECT_TRUE(storedHeats().isEmpty());

  sp->answerYes().answerYes();
  w.CmdAdd_Click();
  w.CmdAdd_Click();
  EXPECT_EQ(storedHeats(), (QStringList{"001", "001b"}));
  EXPECT_EQ(rv().heatNoList, (QStringList{"", "001", "001b", ""}));
  EXPECT_EQ(sp->prompts().first().text, "添加新行后，必须自行负责输入小组序号、项目码、组码等，继续吗？");
  db::Recordset rs;
  ASSERT_TRUE(rs.open(rv().connString, QStringLiteral("比赛进程")));
  EXPECT_EQ(rs.valueAt(0, hr::kEvent).toString(), "待定");
  EXPECT_EQ(rs.valueAt(0, hr::kGroup).toString(), "待定");
  EXPECT_TRUE(rs.valueAt(0, hr::name(1)).isNull());

  // Deleting needs exactly one selected row.
  sp->clear();
  w.DGdm->clearSelection();
  w.CmdDel_Click();
  EXPECT_EQ(sp->texts(), QStringList{"一次选定一行删除！"});
  w.DGdm->selectAll();
  sp->clear();
  w.CmdDel_Click();
  EXPECT_EQ(sp->texts(), QStringList{"一次选定一行删除！"});
  w.DGdm->clearSelection();
  w.DGdm->selectRow(0);
  sp->clear();
  sp->answerNo();
  w.CmdDel_Click();
  EXPECT_EQ(storedHeats().size(), 2);
  EXPECT_EQ(sp->last().title, "Edit records");
  EXPECT_EQ(sp->last().text, "确认要删除所选的行吗?");
  w.DGdm->selectRow(0);
  sp->answerYes();
  w.CmdDel_Click();
  EXPECT_EQ(storedHeats(), QStringList{"001b"});
  EXPECT_EQ(rv().heatNoList, (QStringList{"", "001b", ""}));

  // 清空 leaves heatNoList as it was.
  sp->clear();
  sp->answerNo();
  w.CmdClear_Click();
  EXPECT_EQ(storedHeats().size(), 1);
  sp->answerYes();
  w.CmdClear_Click();
  EXPECT_EQ(sp->texts().last(), "真的要清空当前进程表的全部内容吗？");
  EXPECT_TRUE(storedHeats().isEmpty());
  EXPECT_EQ(w.AdcM.recordCount(), 0);
  EXPECT_EQ(rv().heatNoList, (QStringList{"", "001b", ""}));
}

namespace {

void writeLines(const QString& path, const QByteArray& text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(text);
}

// Runs events until `done` or five seconds.
template <class F>
bool waitFor(F done) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return done();
}

}  // namespace

TEST_F(FieldWindow, HeatFromTheDeviceIsSavedIntoItsPinnedRow) {
  {
    db::Recordset rs;
    ASSERT_TRUE(rs.open(rv().connString, QStringLiteral("比赛进程")));
    for (const char* heatNo : {"001", "002"}) {
      rs.addNew();
      rs.setValue(hr::kHeat, heatNo);
      for (int k = 1; k <= 3; ++k) rs.setValue(hr::name(k), QStringLiteral("选手%1").arg(k));
      rs.setValue(hr::result(4), QStringLiteral("旧成绩"));
      ASSERT_TRUE(rs.update());
    }
  }
  Pty timer(1);
  const QString linesA = QDir(folder_).filePath("com3.lines"), linesB = QDir(folder_).filePath("com4.lines");
  qputenv("MEET_COM3_LINES", linesA.toLocal8Bit());
  qputenv("MEET_COM4_LINES", linesB.toLocal8Bit());
  writeLines(linesA, "DSR");
  writeLines(linesB, "cts");

  FrmAutoTimer w;
  w.Form_Load();
  ASSERT_TRUE(w.MSComm1->portOpen());
  w.DGdm->selectRow(1);  // heat 002
  ASSERT_EQ(w.TexXZ->text(), "002");
  ui::ScopedPrompter sp;

  // Lane 5 and the start asserted: not ready.
  w.CmdLoad_Click();
  EXPECT_EQ(sp->texts().last(), " 3 位选手名单就位, 起终点触控设备尚未准备好! 时间记录OK!");
  EXPECT_FALSE(rv().raceArmed);
  writeLines(linesA, "");
  writeLines(linesB, "");
  w.CmdLoad_Click();
  EXPECT_EQ(sp->texts().last(), " 3 位选手名单就位, 起终点触控设备OK! 时间记录OK!");
  ASSERT_TRUE(rv().raceArmed);

  w.LabTime_Click(2);  // lane 3 excluded
  timer.write("9");
  ASSERT_TRUE(waitFor([&] { return w.heatInProgress(); }));
  EXPECT_FALSE(w.DGdm->isEnabled());
  timer.write("21");
  ASSERT_TRUE(waitFor([&] { return w.LabTime[0]->text() != "0" && w.LabTime[1]->text() != "0"; }));
  timer.write("3\r\n");
  // The grid moves nowhere while timing, whatever the lookups read.
  w.AdcM.moveFirst();
  rv().laneStamps[0] = rv().startStamp + 3125000 * 10;  // 10 s exactly
  rv().laneStamps[1] = rv().startStamp + 3125000 * 12;
  w.CmdStop_Click();
  EXPECT_EQ(w.LabTime[0]->text(), "10.00");
  EXPECT_EQ(w.LabTime[1]->text(), "12.00");
  EXPECT_EQ(w.LabTime[2]->text(), "0.00");
  EXPECT_EQ(w.LabSort[0]->text(), " 1");
  EXPECT_EQ(w.LabSort[2]->text(), "0");

  w.CmdSave_Click();
  EXPECT_FALSE(w.heatInProgress());
  db::Recordset rs;
  ASSERT_TRUE(rs.open(rv().connString, QStringLiteral("比赛进程")));
  EXPECT_EQ(rs.valueAt(1, hr::result(1)).toString(), "10.00");
  EXPECT_EQ(rs.valueAt(1, hr::result(3)).toString(), "0.00");
  EXPECT_EQ(rs.valueAt(1, hr::result(4)).toString(), "旧成绩");  // no name: kept
  EXPECT_EQ(rs.valueAt(1, hr::place(2)).toString(), "2");
  EXPECT_EQ(rs.valueAt(1, hr::place(4)).toString(), "0");
  EXPECT_TRUE(rs.valueAt(0, hr::result(1)).isNull());  // the other heat untouched
  qunsetenv("MEET_COM3_LINES");
  qunsetenv("MEET_COM4_LINES");
}

TEST_F(FieldWindow, FailedSaveKeepsTheTimesAndCanBeRepeated) {
  addHeats({"001"});
  FrmAutoTimer w;
  w.Form_Load();
  qint64 now = 1000;
  w.counter = [&] { return now; };
  ui::ScopedPrompter sp;
  w.CmdLoad_Click();
  w.CmdSet0_Click();
  w.CmdStart_Click();
  now += 3125000 * 11;
  w.LabDao_Click(0);
  w.CmdStop_Click();
  ASSERT_TRUE(db::Database::execute(rv().connString,
                                    "create trigger refuse before update on 比赛进程 begin select raise(abort, '只读'); end"));
  sp->clear();
  w.CmdSave_Click();
  ASSERT_EQ(sp->texts().size(), 1);
  EXPECT_TRUE(sp->texts().first().startsWith("成绩存档失败，计时结果仍保留，请重新存档！"));
  EXPECT_TRUE(sp->texts().first().contains("只读"));
  EXPECT_EQ(w.LabTime[0]->text(), "11.00");
  EXPECT_TRUE(w.CmdSave->isEnabled());
  EXPECT_TRUE(w.DGdm->isEnabled());
  ASSERT_TRUE(db::Database::execute(rv().connString, "drop trigger refuse"));
  sp->clear();
  w.CmdSave_Click();
  EXPECT_TRUE(sp->texts().isEmpty());
  EXPECT_FALSE(w.CmdSave->isEnabled());
  db::Recordset rs;
  ASSERT_TRUE(rs.open(rv().connString, QStringLiteral("比赛进程")));
  EXPECT_EQ(rs.valueAt(0, hr::place(1)).toString(), "1");

  // Closing during a heat asks first.
  w.CmdLoad_Click();
  w.CmdSet0_Click();
  w.CmdStart_Click();
  sp->clear();
  sp->answerNo();
  w.mnuClose_Click();
  EXPECT_EQ(sp->texts(), QStringList{"本组计时结果尚未存档，关闭后将丢失，确定要关闭吗？"});
  EXPECT_TRUE(w.heatInProgress());
}

TEST_F(FieldWindow, SaveWithoutARowSaysSo) {
  FrmAutoTimer w;
  w.Form_Load();
  ui::ScopedPrompter sp;
  w.CmdLoad_Click();
  w.CmdSet0_Click();
  w.CmdStart_Click();
  w.CmdStop_Click();
  sp->clear();
  w.CmdSave_Click();
  EXPECT_EQ(sp->texts(), QStringList{"当前赛程表为空或不可用，请先编辑赛程表！"});
  EXPECT_TRUE(w.CmdLoad->isEnabled());
  EXPECT_FALSE(rv().raceArmed);
}
