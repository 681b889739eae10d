// Faults rehearsed at the meet's stations: a network that cuts and delays
// its frames and refuses unknown numbers, a timing device pulled out in the
// middle of a heat, a database write that fails in a results step, and
// stations restarted in the middle of the meet. Nothing may be lost, and
// every failure must be said.
//
// The chair and the field run in this process; a restarted field or desk
// runs in a process of its own (station_probe), started the way the program
// starts, so its window reads only what the station stored.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "chair/entries/FrmApply.h"
#include "chair/forms.h"
#include "chair/mainwindow/FrmChair.h"
#include "chair/results/frmBaoming.h"
#include "chair/vozer_module.h"
#include "chair_fixture.h"
#include "check/FrmEntry.h"
#include "check/check_module.h"
#include "common/checkin_list_file.h"
#include "common/GSMControl.h"
#include "common/MessagePanel.h"
#include "common/forms.h"
#include "common/heat_row.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/serial/serial_port.h"
#include "reravi/FrmAutoTimer.h"
#include "reravi/FrmCOM.h"
#include "reravi/reravi_module.h"
#include "sms_network_process.h"
#include "test_env.h"
#include "tools/timing_device/timing_device.h"

namespace hr = common::heatrow;
using reravi::rv;

namespace {

const QString kChair = QStringLiteral("13900000001");
const QString kField = QStringLiteral("13900000002");
const QString kDesk = QStringLiteral("13900000003");
const QString kStranger = QStringLiteral("13700000009");  // on the network, not a station
const QString kNowhere = QStringLiteral("13800000000");   // not on the network

// The field's folder made fresh, every other port of the field leading nowhere.
void freshFieldFolder(const QString& hint) {
  qputenv("RERAVI_FOLDER", testenv::freshDir(hint).toLocal8Bit());
  for (int n = 1; n <= 9; ++n)
    qputenv(QStringLiteral("MEET_COM%1").arg(n).toLatin1().constData(), "/nonexistent/tty");
  QString error;
  ASSERT_TRUE(reravi::prepareFolder(&error)) << error.toStdString();
  rv().heatNoList.clear();
}

// One heat row of the field's table: heat number, then the lanes' names.
void addFieldHeat(const QString& heat, const QStringList& names) {
  db::Recordset rs;
  ASSERT_TRUE(rs.open(rv().connString, QStringLiteral("比赛进程")));
  rs.addNew();
  rs.setValue(hr::kHeat, heat);
  rs.setValue(hr::kEvent, QStringLiteral("100米"));
  rs.setValue(hr::kGroup, QStringLiteral("男子甲组"));
  rs.setValue(hr::kRound, QStringLiteral("决赛"));
  for (int k = 0; k < names.size(); ++k) {
    rs.setValue(hr::name(k + 1), names[k]);
    rs.setValue(hr::bib(k + 1), QStringLiteral("01%1").arg(k + 1, 2, 10, QLatin1Char('0')));
  }
  ASSERT_TRUE(rs.update()) << rs.lastError().toStdString();
}

class FaultDrill : public ChairTest {
 protected:
  FaultDrill() : ChairTest("fault_drill", Databases::Chair) {}
  void TearDown() override {
    field_.reset();
    common::unloadAllForms();
    ChairTest::TearDown();
  }

  // The field's main window, loaded as the program loads it.
  reravi::FrmAutoTimer& field() {
    field_ = std::make_unique<reravi::FrmAutoTimer>();
    field_->Form_Load();
    return *field_;
  }

  std::unique_ptr<reravi::FrmAutoTimer> field_;
};

}  // namespace

// ---- the SMS network --------------------------------------------------------------

// Every frame the network writes to a device comes in two pieces, the second
// 400 ms after the first: under the device's second of silence, so the text
// arrives whole, late, once.
TEST_F(FaultDrill, CutAndDelayedFramesArriveWholeUnknownNumbersAreRefusedAndStrangersMarked) {
  ASSERT_NO_FATAL_FAILURE(freshFieldFolder(QStringLiteral("drill_sms_field")));
  testservers::SmsNetworkProcess net;
  ASSERT_TRUE(net.start({kChair, kField, kDesk}, {kStranger}, {QStringLiteral("--pieces"), QStringLiteral("2"),
                                                        QStringLiteral("--pause"), QStringLiteral("400")}))
      << net.output().toStdString();
  net.mapCom(1, kChair);
  chair::FrmChair& chairWindow = chair::loadForm<chair::FrmChair>();
  ASSERT_TRUE(chairWindow.msgPanel->GSMControl1->PortIsOpen());

  // The field's message window on COM2, loaded hidden by 添加 as at a meet.
  net.mapCom(2, kField);
  reravi::FrmAutoTimer& timer = field();
  prompts().answerYes();
  timer.CmdAdd_Click();
  reravi::FrmCOM* com = common::loadedForm<reravi::FrmCOM>();
  ASSERT_NE(com, nullptr);
  ASSERT_TRUE(com->msgPanel->GSMControl1->PortIsOpen());

  // A result sheet from the field to the chair.
  chairWindow.msgPanel->txtTel->setText(kField);
  com->msgPanel->txtTel->setText(kChair);
  const QString sheet = QStringLiteral("Z,005,100米,男子甲组,决赛,0101,0102,,,,,,,12.31,12.87,,,,,,,E");
  com->msgPanel->TexSend->setPlainText(sheet);
  prompts().clear();
  QElapsedTimer sent;
  sent.start();
  com->msgPanel->Command2_Click();
  EXPECT_EQ(prompts().texts(), QStringList{"已成功发送。"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return chairWindow.msgPanel->TexAccept->toPlainText().contains(sheet); }, 8000))
      << chairWindow.msgPanel->TexAccept->toPlainText().toStdString();
  EXPECT_GE(sent.elapsed(), 380);  // the second half waited
  QStringList lines = chairWindow.msgPanel->TexAccept->toPlainText().split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[1].endsWith(QStringLiteral("来自[") + kField + QStringLiteral("]") + sheet))
      << lines[1].toStdString();

  // A text to a number the network does not know: the device refuses it.
  QSignalSpy reports(chairWindow.msgPanel->GSMControl1, &common::GSMControl::HaveSetCommandMessageIn);
  chairWindow.msgPanel->txtTel->setText(kNowhere);
  chairWindow.msgPanel->TexSend->setPlainText(QStringLiteral("收到，谢谢"));
  prompts().clear();
  chairWindow.msgPanel->Command2_Click();
  ASSERT_TRUE(net.waitForOutput(QStringLiteral("未送达 ") + kChair + QStringLiteral(" -> ") + kNowhere));
  ASSERT_TRUE(QTest::qWaitFor([&] { return reports.size() >= 2; }, 5000));  // the answer, then the refusal
  // Said where the operator looks for answers: in the receive box.
  const QRegularExpression refusal(QStringLiteral("\\d\\d:\\d\\d:\\d\\d短信设备报告：UNKNOWN NUMBER ") + kNowhere);
  lines = chairWindow.msgPanel->TexAccept->toPlainText().split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(refusal.match(lines[2]).hasMatch()) << lines[2].toStdString();
  // The field's panel says it the same way, on top of its box.
  com->msgPanel->txtTel->setText(kNowhere);
  com->msgPanel->TexSend->setPlainText(QStringLiteral("收到,谢谢"));
  com->msgPanel->Command2_Click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return com->msgPanel->TexAccept->toPlainText().contains(QStringLiteral("短信设备报告")); },
                              5000));
  EXPECT_TRUE(refusal.match(com->msgPanel->TexAccept->toPlainText().split(QLatin1Char('\n')).value(0)).hasMatch())
      << com->msgPanel->TexAccept->toPlainText().toStdString();
  // And the check-in desk's, on its COM1.
  qputenv("CHECK_FOLDER", testenv::freshDir(QStringLiteral("drill_sms_desk")).toLocal8Bit());
  QString error;
  ASSERT_TRUE(check::prepareFolder(&error)) << error.toStdString();
  net.mapCom(1, kDesk);
  check::FrmEntry& desk = common::loadForm<check::FrmEntry>();
  ASSERT_TRUE(desk.msgPanel->GSMControl1->PortIsOpen());
  desk.msgPanel->txtTel->setText(kNowhere);
  desk.msgPanel->TexSend->setPlainText(QStringLiteral("运动员检录完毕"));
  desk.msgPanel->Command2_Click();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return desk.msgPanel->TexAccept->toPlainText().contains(QStringLiteral("短信设备报告")); }, 5000));
  EXPECT_TRUE(refusal.match(desk.msgPanel->TexAccept->toPlainText().split(QLatin1Char('\n')).value(0)).hasMatch())
      << desk.msgPanel->TexAccept->toPlainText().toStdString();

  // A text from a number that is no station of the meet: marked.
  net.type(kStranger + QLatin1Char(',') + kChair + QStringLiteral(",Z,5,E"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return chairWindow.msgPanel->TexAccept->toPlainText().endsWith(QStringLiteral("Z,5,E")); },
                              8000));
  EXPECT_TRUE(chairWindow.msgPanel->TexAccept->toPlainText().endsWith(QStringLiteral("来自[") + kStranger +
                                                             QStringLiteral("]（未登记号码）Z,5,E")));
  timer.MSComm1->setPortOpen(false);
}

// ---- a results step whose write fails -----------------------------------------------

// The total points step writes every entry in one batch. A trigger refuses the
// last entry's row: the step says so, no row of the table changes, and with
// the trigger gone the same step writes them all.
TEST_F(FaultDrill, AResultsStepWhoseWriteFailsSaysSoChangesNothingAndSucceedsWhenRepeated) {
  const QStringList cols{"ID", "姓名", "性别", "单位", "组码", "项目码", "得分", "加分", "总分"};
  insert("运动员", cols, {"101", "张三", "男", "一中", "甲组", "100米", 7, 3, 0});
  insert("运动员", cols, {"102", "李四", "男", "二中", "甲组", "100米", 5, 0, 0});
  insert("运动员", cols, {"103", "王五", "男", "一中", "甲组", "100米", 4, 1, 0});
  QString error;
  ASSERT_TRUE(db::Database::execute(chair::vz().connString,
                                    "create trigger refuse_total before update of 总分 on 运动员 "
                                    "when new.姓名 = '王五' begin select raise(abort, 'disk I/O error'); end",
                                    {}, &error))
      << error.toStdString();

  chair::loadForm<chair::FrmApply>();
  chair::frmBaoming& w = chair::loadForm<chair::frmBaoming>();
  prompts().clear();
  w.CmdZF->click();
  ASSERT_EQ(prompts().texts().size(), 1) << prompts().texts().join('|').toStdString();
  EXPECT_TRUE(prompts().texts()[0].startsWith("报名表未能写入数据库，修改仍保留在报名表中。\n"))
      << prompts().texts()[0].toStdString();
  EXPECT_TRUE(prompts().texts()[0].contains("disk I/O error")) << prompts().texts()[0].toStdString();
  EXPECT_EQ(column("运动员", "总分"), (QStringList{"0", "0", "0"}));

  ASSERT_TRUE(db::Database::execute(chair::vz().connString, "drop trigger refuse_total", {}, &error))
      << error.toStdString();
  prompts().clear();
  w.CmdZF->click();
  EXPECT_EQ(prompts().texts(), QStringList{"第五步操作结束！"});
  EXPECT_EQ(column("运动员", "总分"), (QStringList{"10", "5", "5"}));
}

// ---- the timing device pulled out in the middle of a heat ----------------------------

// Lanes 1 and 2 are in when the device's cable comes out: the field says its
// timing port closed, and the heat keeps its start and both finishes. With
// the device back and the port opened again through 串口设置, lane 3's finish
// is timed against the same start and the whole heat is saved.
TEST_F(FaultDrill, TimingDeviceUnpluggedMidHeatKeepsItsStampsSaysThePortClosedAndTimesOnWhenBack) {
  ASSERT_NO_FATAL_FAILURE(freshFieldFolder(QStringLiteral("drill_timing_field")));
  ASSERT_NO_FATAL_FAILURE(addFieldHeat(QStringLiteral("001"), {"张一", "李一", "王二"}));
  auto device = std::make_unique<tools::TimingDevice>();
  ASSERT_TRUE(device->open()) << device->error().toStdString();
  qputenv("MEET_COM1", device->devicePath().toLocal8Bit());
  reravi::FrmAutoTimer& w = field();
  ASSERT_TRUE(w.MSComm1->portOpen());
  w.CmdLoad_Click();
  w.CmdSet0_Click();
  QVector<tools::TimingStep> script;
  QString error;
  ASSERT_TRUE(tools::TimingDevice::parseScript("@0 9\n@300 1\n@400 2\n", &script, &error));
  device->play(script);
  ASSERT_TRUE(device->waitPlayed(10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.LabTime[1]->text() != "0"; }, 5000));
  const qint64 start = rv().startStamp;
  const std::array<qint64, 8> stamps = rv().laneStamps;
  const QString lane1 = w.LabTime[0]->text(), lane2 = w.LabTime[1]->text();
  ASSERT_NE(stamps[0], 0);
  ASSERT_NE(stamps[1], 0);
  const QVector<tools::TimingWrite> writes = device->writes();
  ASSERT_EQ(writes.size(), 3);

  prompts().clear();
  device.reset();  // the cable comes out
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w.MSComm1->portOpen(); }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !prompts().texts().isEmpty(); }, 5000));
  EXPECT_EQ(prompts().texts(),
            QStringList{"计时端口已关闭（计时设备断开），已记录的时间仍保留。请接好设备后，用“串口设置”重新打开计时端口。"});
  EXPECT_EQ(prompts().last().icon, ui::MessageKind::Warning);
  EXPECT_TRUE(w.heatInProgress());
  EXPECT_EQ(rv().startStamp, start);
  EXPECT_EQ(rv().laneStamps, stamps);
  EXPECT_EQ(w.LabTime[0]->text(), lane1);
  EXPECT_EQ(w.LabTime[1]->text(), lane2);

  // Plugged back: a device again, on a new pseudo-terminal.
  device = std::make_unique<tools::TimingDevice>();
  ASSERT_TRUE(device->open());
  qputenv("MEET_COM1", device->devicePath().toLocal8Bit());
  prompts().clear();
  prompts().answerText("1");
  w.mnuCOMset_Click();
  EXPECT_EQ(prompts().texts().last(), "已打开  1 号端口用于电脑计时。");
  ASSERT_TRUE(w.MSComm1->portOpen());
  QTest::qWait(150);  // lane 3 comes in a clear while after lane 2
  ASSERT_GT(device->send("3"), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.LabTime[2]->text() != "0"; }, 5000));
  EXPECT_EQ(rv().startStamp, start);
  EXPECT_GT(rv().laneStamps[2], stamps[1]);

  w.CmdStop_Click();
  w.CmdSave_Click();
  db::Recordset rs;
  ASSERT_TRUE(rs.open(rv().connString, QStringLiteral("比赛进程")));
  const double t1 = rs.valueAt(0, hr::result(1)).toDouble(), t2 = rs.valueAt(0, hr::result(2)).toDouble(),
               t3 = rs.valueAt(0, hr::result(3)).toDouble();
  // Each time is its stamps' interval to the hundredth (by way of three
  // decimals), and no stamp came before its byte was written: how late the
  // bytes reached the port is the computer's, busy or not.
  const auto since = [&](qint64 stamp) { return double(stamp - start) * 320e-9; };
  constexpr double kRounding = 0.0055 + 1e-5;
  EXPECT_NEAR(t1, since(stamps[0]), kRounding);
  EXPECT_NEAR(t2, since(stamps[1]), kRounding);
  EXPECT_NEAR(t3, since(rv().laneStamps[2]), kRounding);
  const qint64 stampOf[3] = {start, stamps[0], stamps[1]};
  for (int i = 0; i < 3; ++i) EXPECT_GE(stampOf[i] * 320, writes[i].ns - 320) << writes[i].bytes.constData();
  EXPECT_GE(t3, t2 + 0.1);
  EXPECT_EQ(rs.valueAt(0, hr::place(3)).toString(), "3");
  w.MSComm1->setPortOpen(false);
  qputenv("MEET_COM1", "/nonexistent/tty");
}

// ---- stations restarted in the middle of the meet --------------------------------------

namespace {

// The rows a restarted station's window shows, each as its columns.
QList<QStringList> restartedRows(const QString& station, QStringList* prompts) {
  QProcess probe;
  probe.setProcessChannelMode(QProcess::SeparateChannels);
  probe.start(QStringLiteral(STATION_PROBE), {station});
  EXPECT_TRUE(probe.waitForFinished(60000));
  EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
  QList<QStringList> rows;
  for (const QString& line : QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'))) {
    QStringList cells = line.split(QLatin1Char('\t'));
    const QString kind = cells.takeFirst();
    if (kind == u"row") rows << cells;
    else if (kind == u"prompt" && prompts) *prompts << cells.join(QLatin1Char('\t'));
  }
  return rows;
}

}  // namespace

// The field times a heat by hand and saves it; the program ends. Started
// again, its window shows the heat with the saved times and places.
TEST_F(FaultDrill, TheFieldRestartedShowsTheHeatsAndTimesItSaved) {
  ASSERT_NO_FATAL_FAILURE(freshFieldFolder(QStringLiteral("drill_restart_field")));
  ASSERT_NO_FATAL_FAILURE(addFieldHeat(QStringLiteral("001"), {"张一", "李一"}));
  ASSERT_NO_FATAL_FAILURE(addFieldHeat(QStringLiteral("002"), {"王二", "赵二"}));
  reravi::FrmAutoTimer& w = field();
  w.DGdm->selectRow(1);
  ASSERT_EQ(w.TexXZ->text(), "002");
  w.CmdLoad_Click();
  w.CmdSet0_Click();
  w.CmdStart_Click();
  QTest::qWait(150);
  w.LabDao_Click(1);
  QTest::qWait(100);
  w.LabDao_Click(0);
  w.CmdStop_Click();
  w.CmdSave_Click();
  ASSERT_FALSE(w.heatInProgress());
  const QString t1 = w.LabTime[0]->text(), t2 = w.LabTime[1]->text();
  ASSERT_GT(t1.toDouble(), t2.toDouble());
  field_.reset();  // the program ends

  QStringList said;
  const QList<QStringList> rows = restartedRows(QStringLiteral("field"), &said);
  ASSERT_EQ(rows.size(), 2) << said.join('|').toStdString();
  EXPECT_EQ(rows[0][hr::kHeat], "001");
  EXPECT_EQ(rows[0][hr::result(1)], "");
  EXPECT_EQ(rows[1][hr::kHeat], "002");
  EXPECT_EQ(rows[1][hr::name(1)], "王二");
  EXPECT_EQ(rows[1][hr::result(1)], t1);
  EXPECT_EQ(rows[1][hr::result(2)], t2);
  EXPECT_EQ(rows[1][hr::place(1)], "2");
  EXPECT_EQ(rows[1][hr::place(2)], "1");
}

// The desk imports the check-in list file and corrects a name in a lane box;
// the desk is closed with the correction typed but not moved off. Started
// again, it shows both heats with the correction.
TEST_F(FaultDrill, TheDeskRestartedShowsTheImportedHeatsAndItsLastCorrection) {
  const QString folder = testenv::freshDir(QStringLiteral("drill_restart_desk"));
  qputenv("CHECK_FOLDER", folder.toLocal8Bit());
  QString error;
  ASSERT_TRUE(check::prepareFolder(&error)) << error.toStdString();
  auto record = [](const QString& heat, const QStringList& names) {
    QStringList r(28);
    r[0] = heat;
    r[1] = QStringLiteral("100米");
    r[2] = QStringLiteral("男子甲组");
    r[3] = QStringLiteral("初赛");
    for (int k = 0; k < names.size(); ++k) r[4 + k] = names[k];
    return r;
  };
  const common::CheckInListBytes bytes =
      common::checkInListBytes({record("001", {"张一", "李一"}), record("002", {"王二", "赵二"})});
  ASSERT_TRUE(bytes.ok());
  const QString file = QDir(folder).filePath(QStringLiteral("检录表.txt"));
  ASSERT_TRUE(common::writeCheckInListFile(file, bytes.bytes, &error)) << error.toStdString();

  check::FrmEntry& w = common::loadForm<check::FrmEntry>();
  w.show();
  prompts().clear();
  prompts().answerFile(file);
  w.CmdDaoru_Click();
  ASSERT_EQ(prompts().texts().last(), "已完成 2条记录导入！");
  w.AdcM.setAbsolutePosition(1);
  ASSERT_EQ(w.TexName[1]->text(), "赵二");
  w.TexName[1]->selectAll();
  w.TexName[1]->insert(QStringLiteral("赵三"));
  w.close();  // the desk's program ends with its last window
  settle();

  const QList<QStringList> rows = restartedRows(QStringLiteral("desk"), nullptr);
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0][0], "001");
  EXPECT_EQ(rows[0][4], "张一");
  EXPECT_EQ(rows[1][0], "002");
  EXPECT_EQ(rows[1][4], "王二");
  EXPECT_EQ(rows[1][5], "赵三");
}

// The chair works out the totals and corrects an entry's unit in the entries
// window; it is closed and asked whether to write the correction. Loaded
// again, the entries window shows the correction and the totals.
TEST_F(FaultDrill, TheChairRestartedShowsItsEntriesAndResults) {
  const QStringList cols{"ID", "姓名", "性别", "单位", "组码", "项目码", "得分", "加分", "总分"};
  insert("运动员", cols, {"101", "张三", "男", "一中", "甲组", "100米", 7, 3, 0});
  insert("运动员", cols, {"102", "李四", "男", "二中", "甲组", "100米", 5, 0, 0});
  chair::FrmChair& chairWindow = chair::loadForm<chair::FrmChair>();
  chair::FrmApply& apply = chair::loadForm<chair::FrmApply>();
  chair::frmBaoming& results = chair::loadForm<chair::frmBaoming>();
  prompts().clear();
  results.CmdZF->click();
  ASSERT_EQ(prompts().texts(), QStringList{"第五步操作结束！"});
  apply.Adodc1.moveFirst();
  apply.Adodc1.setValue(QStringLiteral("单位"), QStringLiteral("三中"));

  prompts().clear();
  prompts().answerYes();
  chairWindow.close();
  EXPECT_EQ(prompts().texts().value(0), "报名表尚有未保存的修改，现在保存吗？");
  ASSERT_EQ(chair::loadedForm<chair::FrmChair>(), nullptr);

  // Started again: the module from nothing, on the same meet database.
  const QString conn = chair::vz().connString;
  chair::unloadAllForms();
  settle();
  chair::vz() = chair::VozerModule{};
  chair::vz().connString = conn;
  chair::FrmApply& again = chair::loadForm<chair::FrmApply>();
  db::Recordset& rs = again.Adodc1;
  ASSERT_EQ(rs.recordCount(), 2);
  QStringList shown;
  for (int p = 0; p < 2; ++p)
    shown << rs.valueAt(p, rs.fieldIndex("姓名")).toString() + ' ' + rs.valueAt(p, rs.fieldIndex("单位")).toString() +
                 ' ' + rs.valueAt(p, rs.fieldIndex("总分")).toString();
  EXPECT_EQ(shown, (QStringList{"张三 三中 10", "李四 二中 5"}));
}
