#include "reravi/FrmAutoTimer.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>

#include "common/checkin_list_file.h"
#include "common/heat_row.h"
#include "platform/db/recordset.h"
#include "platform/db/recordset_model.h"
#include "platform/print/print_choice.h"
#include "platform/serial/serial_port.h"
#include "platform/ui/prompter.h"
#include "platform/ui/settings_store.h"
#include "reravi/reravi_module.h"
#include "reravi/start_up.h"
#include "common/FrmDL.h"
#include "data/delivered_db.h"
#include "disk_room.h"
#include "failing_disk.h"
#include "other_version.h"
#include "platform/db/database.h"
#include "field_folder.h"
#include "no_realtime_right.h"
#include "test_env.h"
#include "text_fit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>
#include <optional>

using reravi::FrmAutoTimer;
using reravi::rv;
namespace hr = common::heatrow;

namespace {

const QString kBadPort = QStringLiteral("输入不合法！用于计时的串口未打开。");

// A pseudo-terminal standing for a device on COM n.
class Pty {
 public:
  void write(const QByteArray& bytes) { ASSERT_EQ(::write(master_, bytes.constData(), size_t(bytes.size())), bytes.size()); }
  int master() const { return master_; }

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

// A vozevezo.db of another version ends the field's start with the one
// message naming the file, the table and the column, before any window
// shows, and the file is as it was. A file emptied or written over ends it
// the same way, told as empty or damaged. The delivered file starts.
TEST_F(FieldWindow, ADatabaseOfAnotherVersionEndsTheStartUntouched) {
  const QString conn = rv().connString;
  const QStringList columns = data::tableColumns(data::DeliveredDb::Field, QStringLiteral("比赛进程"));
  QStringList moved = columns;
  moved.move(12, 4);  // the results before the names
  ui::ScopedPrompter prompter;
  const struct {
    std::optional<QStringList> columns;  // of 比赛进程; none: the file lacks it; nullopt: as delivered
    QString told;                        // %1 the file
    std::optional<QByteArray> bytes = std::nullopt;  // the whole file instead
  } cases[] = {
      {columns.mid(0, 20) + columns.mid(21),
       "数据库文件“%1”中的表“比赛进程”缺少“单位1”列，可能是其他版本的数据库。"},
      {moved, "数据库文件“%1”中的表“比赛进程”的第5列应为“姓名1”，却是“成绩1”，可能是其他版本的数据库。"},
      {QStringList{}, "数据库文件“%1”中缺少表“比赛进程”，可能是其他版本的数据库。"},
      {std::nullopt, "数据库文件“%1”是空文件，可能已损坏。", QByteArray()},
      {std::nullopt, "数据库文件“%1”已损坏。", QByteArray(4096, 'x')},
      {std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.told.toStdString());
    prompter->clear();
    ASSERT_TRUE(QFile::remove(conn));
    QString error;
    ASSERT_TRUE(data::ensureDeliveredDatabase(folder_, data::DeliveredDb::Field, &error)) << error.toStdString();
    if (c.columns) ASSERT_TRUE(testenv::replaceTable(conn, QStringLiteral("比赛进程"), *c.columns));
    if (c.bytes) ASSERT_TRUE(testenv::replaceBytes(conn, *c.bytes));
    const QByteArray before = testenv::bytesOf(conn);
    const QStringList entries = testenv::entriesOf(folder_);
    common::FrmDL* splash = reravi::Main();
    if (c.told.isEmpty()) {
      ASSERT_NE(splash, nullptr);
      EXPECT_TRUE(prompter->texts().isEmpty());
      splash->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      continue;
    }
    EXPECT_EQ(splash, nullptr);
    EXPECT_EQ(prompter->texts(), QStringList{c.told.arg(conn)});
    EXPECT_EQ(prompter->last().icon, ui::MessageKind::Critical);
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
    EXPECT_TRUE(testenv::bytesOf(conn) == before) << "the file was written";
    EXPECT_EQ(testenv::entriesOf(folder_), entries);
  }
}

// A disk that reads vozevezo.db's first page and fails the heat table's
// pages ends the field's start at the splash's enter with the read told,
// naming the file, as the chair and the desk tell it: no window shows an
// empty table. The same folder on a disk that reads shows its heats.
TEST_F(FieldWindow, AHeatTableTheDiskFailsToReadEndsTheStart) {
  addHeats({"001", "002", "003"});
  const QString conn = rv().connString;
  db::Database d;
  ASSERT_TRUE(d.open(conn));
  const qint64 pageTwo = d.select(QStringLiteral("PRAGMA page_size")).value(0).value(0).toLongLong();
  d.close();
  ui::ScopedPrompter prompter;
  for (const bool fails : {true, false}) {
    SCOPED_TRACE(fails ? "failing" : "sound");
    prompter->clear();
    common::FrmDL* splash = reravi::Main();
    ASSERT_NE(splash, nullptr);
    {
      std::optional<testenv::FailingDisk> disk;
      if (fails) ASSERT_TRUE(disk.emplace(conn, pageTwo, false).held());
      splash->Image2_Click();
      if (disk) EXPECT_GT(disk->failed(), 0);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!fails) {
      ASSERT_NE(reravi::mainWindow(), nullptr);
      EXPECT_TRUE(prompter->texts().isEmpty());
      EXPECT_EQ(reravi::mainWindow()->DGdm->model()->rowCount(), 3);
      reravi::mainWindow()->Form_Unload();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      continue;
    }
    EXPECT_EQ(prompter->texts(), QStringList{QStringLiteral("无法打开赛场数据库 vozevezo.db，程序将结束：读取表 比赛进程失败："
                                                            "读取文件“%1”时磁盘出错。").arg(conn)})
        << prompter->texts().join('\n').toStdString();
    EXPECT_EQ(prompter->last().icon, ui::MessageKind::Critical);
    EXPECT_EQ(reravi::mainWindow(), nullptr);
    for (QWidget* w : QApplication::topLevelWidgets())
      EXPECT_FALSE(w->isVisible() && w != splash) << w->metaObject()->className();
    splash->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_EQ(storedHeats(), (QStringList{"001", "002", "003"}));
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

// A timing device that babbles while the window is busy: the window says so
// in its notice line, not by a box that would hold up the timing, and codes
// after the flood are timed from their arrival.
TEST_F(FieldWindow, TimingPortFloodIsToldInTheWindowAndTimingGoesOn) {
  Pty timer(1);
  FrmAutoTimer w;
  w.Form_Load();
  ASSERT_TRUE(w.MSComm1->portOpen());
  ui::ScopedPrompter sp;
  qint64 floodWritten = 0, delivered = 0;
  QObject::connect(w.MSComm1, &platform::SerialPort::received, [&](const QByteArray& bytes) { delivered += bytes.size(); });
  {
    // The window thread takes nothing meanwhile.
    std::atomic<bool> stop{false};
    std::thread babbler([&] {
      const QByteArray noise(4096, '1');
      while (!stop) {
        pollfd p{timer.master(), POLLOUT, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = ::write(timer.master(), noise.constData(), size_t(noise.size()));
        if (n > 0) floodWritten += n;
      }
    });
    QElapsedTimer t;
    t.start();
    while (w.MSComm1->droppedBytes() < 2 * platform::SerialPort::kPendingLimit && t.elapsed() < 60000)
      QThread::msleep(1);
    stop = true;
    babbler.join();
  }
  ASSERT_TRUE(waitFor([&] { return w.LabPort->text().contains("计时端口收到的数据过多"); }));
  // Every byte of the flood handed over or dropped, so the start code below
  // comes to an empty batch however far the babbler ran ahead of the reader.
  ASSERT_TRUE(waitFor([&] { return delivered + w.MSComm1->droppedBytes() == floodWritten; }));
  EXPECT_LE(w.MSComm1->pendingPeak(), platform::SerialPort::kPendingLimit);
  EXPECT_EQ(w.LabPort->text().count("计时端口收到的数据过多"), 1);
  EXPECT_TRUE(sp->texts().isEmpty()) << sp->texts().join('|').toStdString();
  EXPECT_FALSE(w.heatInProgress());  // lane codes without a start time nothing

  rv().raceArmed = true;
  const qint64 written = platform::SerialPort::nowNs();
  timer.write("9");
  ASSERT_TRUE(waitFor([&] { return w.heatInProgress(); }));
  EXPECT_GE(rv().startStamp * 320, written - 320);
  EXPECT_LE(rv().startStamp * 320, platform::SerialPort::nowNs());
  EXPECT_TRUE(w.LabPort->text().contains("计时端口收到的数据过多"));
}

// A reader refused real-time priority is told where the person setting up
// the field computer looks, without a box; a port that gets it clears it.
TEST_F(FieldWindow, RefusedRealTimePriorityIsToldInTheWindow) {
  Pty timer(1);
  FrmAutoTimer w;
  ui::ScopedPrompter sp;
  {
    const testenv::NoRealTimeRight without;
    w.Form_Load();
  }
  ASSERT_TRUE(w.MSComm1->portOpen());
  EXPECT_TRUE(w.LabPort->text().startsWith("计时端口未能使用实时优先级（没有使用实时优先级的权限）"))
      << w.LabPort->text().toStdString();
  EXPECT_TRUE(sp->texts().isEmpty()) << sp->texts().join('|').toStdString();

  Pty other(3);
  sp->answerText("3");
  w.mnuCOMset_Click();
  ASSERT_EQ(w.MSComm1->commPort(), 3);
  EXPECT_EQ(w.LabPort->text().isEmpty(), w.MSComm1->realTimeGranted()) << w.LabPort->text().toStdString();
}

// Both notices of the red line at once, refused real-time priority and a
// flood, show whole at the window's opening size and after a resize and
// back, whichever Chinese family the program picks.
TEST_F(FieldWindow, EveryPortNoticeShowsWholeAtOnce) {
  Pty timer(1);
  ui::ScopedPrompter sp;
  EXPECT_EQ(testenv::underEachChineseFamily([] {
              FrmAutoTimer w;
              {
                const testenv::NoRealTimeRight without;
                w.Form_Load();
              }
              w.MSComm1_Flooded();
              const QStringList notices = w.LabPort->text().split(QLatin1Char('\n'));
              if (notices.size() != 2 || !notices[0].startsWith(QStringLiteral("计时端口未能使用实时优先级")) ||
                  !notices[1].contains(QStringLiteral("计时端口收到的数据过多")))
                return "not both notices: " + w.LabPort->text().toStdString() + "\n";
              return testenv::textsFitFaults(&w, {w.LabPort});
            }),
            "");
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

namespace {

constexpr qint64 kSecond = 3125000;

// A check-in list file as the chair writes it: one record per heat, lanes 1
// and 2 named.
QString checkInList(const QString& folder, const QStringList& heats) {
  QList<QStringList> records;
  for (const QString& heat : heats) {
    QStringList r{heat, QStringLiteral("100米"), QStringLiteral("男甲"), QStringLiteral("预赛")};
    for (int k = 4; k < common::kCheckInListValues; ++k) r << QString();
    r[4] = QStringLiteral("甲") + heat;
    r[5] = QStringLiteral("乙") + heat;
    r[12] = r[13] = QStringLiteral("一中");
    records << r;
  }
  const common::CheckInListBytes bytes = common::checkInListBytes(records);
  EXPECT_TRUE(bytes.ok());
  const QString path = QDir(folder).filePath(QStringLiteral("检录表.txt"));
  QString reason;
  EXPECT_TRUE(common::writeCheckInListFile(path, bytes.bytes, &reason)) << reason.toStdString();
  return path;
}

// A click as the operator gives it: a greyed button does nothing.
[[nodiscard]] bool press(QPushButton* b) {
  if (!b->isEnabled()) return false;
  b->click();
  return true;
}

// The window's commands that can be used now, by name: the timing buttons,
// the grid, the side buttons and the menu commands.
std::string usable(const FrmAutoTimer& w) {
  QStringList on;
  for (QWidget* c : {static_cast<QWidget*>(w.CmdLoad), static_cast<QWidget*>(w.CmdSet0),
                     static_cast<QWidget*>(w.CmdStart), static_cast<QWidget*>(w.CmdStop),
                     static_cast<QWidget*>(w.CmdSave), static_cast<QWidget*>(w.Command1),
                     static_cast<QWidget*>(w.DGdm), static_cast<QWidget*>(w.CmdOut), static_cast<QWidget*>(w.CmdPrint),
                     static_cast<QWidget*>(w.CmdClear), static_cast<QWidget*>(w.CmdDaoru),
                     static_cast<QWidget*>(w.CmdAdd), static_cast<QWidget*>(w.CmdDel)})
    if (c->isEnabled()) on << c->objectName();
  for (QAction* a : {w.mnuCOMset, w.mnuCOM, w.mnuPchk, w.mnuQchk, w.mnuClose})
    if (a->isEnabled()) on << a->objectName();
  return on.join(QLatin1Char(' ')).toStdString();
}

}  // namespace

TEST_F(FieldWindow, TimesTwoHeatsInARowAfterAnImport) {
  const QString list = checkInList(folder_, {"001", "002"});
  Pty device(1);
  FrmAutoTimer w;
  w.Form_Load();
  ASSERT_TRUE(w.MSComm1->portOpen());
  ui::ScopedPrompter sp;
  sp->answerFile(list);
  ASSERT_TRUE(press(w.CmdDaoru));
  ASSERT_EQ(w.AdcM.recordCount(), 2);
  ASSERT_EQ(w.TexXZ->text(), "001");
  EXPECT_TRUE(w.Command1->isEnabled());

  // The first heat started by 开始 and finished by hand.
  qint64 now = 1000;
  w.counter = [&] { return now; };
  ASSERT_TRUE(press(w.CmdLoad));
  EXPECT_EQ(sp->texts().last(), " 2 位选手名单就位, 起终点触控设备OK! 时间记录OK!");
  ASSERT_TRUE(press(w.CmdSet0));
  ASSERT_TRUE(press(w.CmdStart));
  now += 11 * kSecond;
  w.LabDao_Click(0);
  now += kSecond;
  w.LabDao_Click(1);
  ASSERT_TRUE(press(w.CmdStop));
  ASSERT_TRUE(press(w.CmdSave));
  EXPECT_TRUE(w.Command1->isEnabled());

  // The next heat: picked in the grid, the panel cleared, started by the
  // device's start code.
  w.DGdm->selectRow(1);
  ASSERT_EQ(w.TexXZ->text(), "002");
  sp->clear();
  sp->answerYes();
  ASSERT_TRUE(press(w.Command1));
  EXPECT_EQ(sp->texts(), QStringList{"提示:有效的比赛结果在清零前请先存挡,现在确定要清零吗?"});
  for (int k = 0; k < 8; ++k) EXPECT_EQ(w.LabTime[k]->text(), "0") << k;
  ASSERT_TRUE(press(w.CmdLoad));
  EXPECT_EQ(sp->texts().last(), " 2 位选手名单就位, 起终点触控设备OK! 时间记录OK!");
  sp->clear();
  ASSERT_TRUE(press(w.CmdSet0));
  EXPECT_TRUE(sp->texts().isEmpty());
  device.write("9");
  ASSERT_TRUE(waitFor([&] { return w.heatInProgress(); }));
  w.counter = [&] { return rv().startStamp + 13 * kSecond; };
  w.LabDao_Click(0);
  w.counter = [&] { return rv().startStamp + 12 * kSecond; };
  w.LabDao_Click(1);
  ASSERT_TRUE(press(w.CmdStop));
  ASSERT_TRUE(press(w.CmdSave));

  db::Recordset rs;
  ASSERT_TRUE(rs.open(rv().connString, QStringLiteral("比赛进程")));
  ASSERT_EQ(rs.recordCount(), 2);
  const QStringList expected[2] = {{"001", "11.00", "12.00", "1", "2"}, {"002", "13.00", "12.00", "2", "1"}};
  for (int r = 0; r < 2; ++r)
    EXPECT_EQ((QStringList{rs.valueAt(r, hr::kHeat).toString(), rs.valueAt(r, hr::result(1)).toString(),
                           rs.valueAt(r, hr::result(2)).toString(), rs.valueAt(r, hr::place(1)).toString(),
                           rs.valueAt(r, hr::place(2)).toString()}),
              expected[r]);
  EXPECT_EQ(usable(w),
            "CmdLoad CmdSet0 Command1 DGdm CmdOut CmdPrint CmdClear CmdDaoru CmdAdd CmdDel "
            "mnuCOMset mnuCOM mnuPchk mnuQchk mnuClose");
}

// Each command that works on the heat table or a port turns the window's
// commands off meanwhile; afterwards every one is as it was, in every state
// of a heat.
TEST_F(FieldWindow, EveryCommandLeavesTheButtonsAsTheHeatHasThem) {
  const QString list = checkInList(folder_, {"001", "002"});
  platform::ScopedPrintRecorder recorder;
  auto selectFirst = [](FrmAutoTimer& w) {
    w.DGdm->selectionModel()->select(w.DGdm->model()->index(0, 0),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  };
  struct Command {
    const char* name;
    bool emptyTable;  // the import needs an empty table
    std::function<void(FrmAutoTimer&, ui::ScriptedPrompter&)> run;
  };
  const Command commands[] = {
      {"导入", true, [&](FrmAutoTimer& w, ui::ScriptedPrompter& sp) { sp.answerFile(list); w.CmdDaoru_Click(); }},
      {"导入 refused", false, [&](FrmAutoTimer& w, ui::ScriptedPrompter& sp) { sp.answerFile(list); w.CmdDaoru_Click(); }},
      {"添加", false, [](FrmAutoTimer& w, ui::ScriptedPrompter& sp) { sp.answerYes(); w.CmdAdd_Click(); }},
      {"删除", false,
       [&](FrmAutoTimer& w, ui::ScriptedPrompter& sp) {
         selectFirst(w);
         sp.answerYes();
         w.CmdDel_Click();
       }},
      {"清空", false, [](FrmAutoTimer& w, ui::ScriptedPrompter& sp) { sp.answerYes(); w.CmdClear_Click(); }},
      {"导出", false, [](FrmAutoTimer& w, ui::ScriptedPrompter& sp) { sp.answerYes(); w.CmdOut_Click(); }},
      {"打印", false,
       [&](FrmAutoTimer& w, ui::ScriptedPrompter& sp) {
         selectFirst(w);
         sp.answerYes().answerText(QStringLiteral("平均成绩"));
         w.CmdPrint_Click();
       }},
      {"串口设置", false, [](FrmAutoTimer& w, ui::ScriptedPrompter& sp) { sp.answerText("5"); w.mnuCOMset_Click(); }},
  };
  const std::string sideAndMenus = " CmdOut CmdPrint CmdClear CmdDaoru CmdAdd CmdDel mnuCOMset mnuCOM mnuPchk mnuQchk mnuClose";
  struct State {
    const char* name;
    std::function<void(FrmAutoTimer&)> enter;
    std::string timing;  // the timing buttons and the grid the state has on
  };
  const State states[] = {
      {"idle", [](FrmAutoTimer&) {}, "CmdLoad CmdSet0 Command1 DGdm"},
      {"set",
       [](FrmAutoTimer& w) {
         w.CmdLoad_Click();
         w.CmdSet0_Click();
       },
       "CmdLoad CmdSet0 CmdStart Command1"},
      {"running",
       [](FrmAutoTimer& w) {
         w.CmdLoad_Click();
         w.CmdSet0_Click();
         w.CmdStart_Click();
       },
       "CmdStop Command1"},
      {"stopped",
       [](FrmAutoTimer& w) {
         w.CmdLoad_Click();
         w.CmdSet0_Click();
         w.CmdStart_Click();
         w.CmdStop_Click();
       },
       "CmdSave Command1"},
  };
  for (const Command& c : commands) {
    for (const State& st : states) {
      ASSERT_TRUE(db::Database::execute(rv().connString, "delete from 比赛进程"));
      if (!c.emptyTable) addHeats({"001", "002"});
      FrmAutoTimer w;
      w.Form_Load();
      ui::ScopedPrompter sp;
      st.enter(w);
      const std::string before = usable(w);
      ASSERT_EQ(before, st.timing + sideAndMenus) << st.name;
      sp->clear();
      c.run(w, *sp);
      EXPECT_FALSE(sp->texts().isEmpty()) << c.name << " in " << st.name;
      EXPECT_EQ(usable(w), before) << c.name << " in " << st.name;
    }
  }
}
