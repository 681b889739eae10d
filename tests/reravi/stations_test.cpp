// The chair and the field on one simulated SMS network, with the timing
// device on the field's timing port: a heat list goes to the field, is taken
// into its heat table and timed, and its result sheet comes back to the
// chair's lane panel.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QTextCursor>

#include "chair/mainwindow/FrmChair.h"
#include "chair/mainwindow/lane_panel.h"
#include "common/GSMControl.h"
#include "common/MessagePanel.h"
#include "common/forms.h"
#include "common/heat_row.h"
#include "meet_fixture.h"
#include "platform/db/recordset.h"
#include "platform/serial/serial_port.h"
#include "platform/workbook/workbook.h"
#include "reravi/FrmAutoTimer.h"
#include "reravi/FrmCOM.h"
#include "reravi/reravi_module.h"
#include "sms_network_process.h"
#include "test_env.h"
#include "tools/timing_device/timing_device.h"

namespace hr = common::heatrow;
using reravi::rv;

namespace {

const QString kChair = "13900000001";
const QString kField = "13900000002";

class Stations : public MeetTest {};

// Selects the first text of `box` from "Z," + heatNo to the next "E".
void selectMessage(QPlainTextEdit* box, const QString& heatNo) {
  const QString text = box->toPlainText();
  const qsizetype z = text.indexOf("Z," + heatNo + ",");
  const qsizetype e = text.indexOf('E', z);
  ASSERT_GE(z, 0);
  QTextCursor cursor = box->textCursor();
  cursor.setPosition(int(z));
  cursor.setPosition(int(e + 1), QTextCursor::KeepAnchor);
  box->setTextCursor(cursor);
}

}  // namespace

TEST_F(Stations, HeatListToTheFieldAndItsResultSheetBackToTheChair) {
  qputenv("RERAVI_FOLDER", testenv::freshDir("stations_field").toLocal8Bit());
  for (int n = 3; n <= 9; ++n) qputenv(QStringLiteral("MEET_COM%1").arg(n).toLatin1().constData(), "/nonexistent/tty");
  QString error;
  ASSERT_TRUE(reravi::prepareFolder(&error)) << error.toStdString();
  {
    // The field's table as the check-in list file filled it.
    db::Recordset rs;
    ASSERT_TRUE(rs.open(rv().connString, QStringLiteral("比赛进程")));
    rs.addNew();
    rs.setValue(hr::kHeat, "001");
    rs.setValue(hr::name(1), "张三");
    rs.setValue(hr::unit(1), "一中");
    rs.setValue(hr::bib(1), "0101");
    rs.setValue(hr::name(2), "李四");
    rs.setValue(hr::unit(2), "二中");
    rs.setValue(hr::bib(2), "0102");
    ASSERT_TRUE(rs.update());
  }

  testservers::SmsNetworkProcess net;
  ASSERT_TRUE(net.start({kChair, kField})) << net.output().toStdString();
  net.mapCom(1, kChair);
  chair::FrmChair& chairWindow = common::loadForm<chair::FrmChair>();
  ASSERT_TRUE(chairWindow.msgPanel->GSMControl1->PortIsOpen());
  chairWindow.msgPanel->txtTel->setText(kField);

  // The field: the timing device on its COM1, its SMS device on COM2.
  tools::TimingDevice timing;
  ASSERT_TRUE(timing.open());
  qputenv("MEET_COM1", timing.devicePath().toLocal8Bit());
  net.mapCom(2, kField);
  reravi::FrmAutoTimer field;
  field.Form_Load();
  ASSERT_TRUE(field.MSComm1->portOpen());
  prompts().answerYes();
  field.CmdAdd_Click();  // loads the message window hidden
  reravi::FrmCOM* com = common::loadedForm<reravi::FrmCOM>();
  ASSERT_NE(com, nullptr);
  ASSERT_TRUE(com->msgPanel->GSMControl1->PortIsOpen());
  com->msgPanel->txtTel->setText(kChair);

  // The chair sends a heat list; it gathers in the hidden window.
  chairWindow.msgPanel->TexSend->setPlainText("Z,005,100米,男子甲组,决赛,0101,0102,E");
  chairWindow.msgPanel->Command2_Click();
  EXPECT_EQ(prompts().texts().last(), "已成功发送。");
  ASSERT_TRUE(QTest::qWaitFor([&] { return com->msgPanel->TexAccept->toPlainText().contains("Z,005"); }, 8000));
  field.mnuCOM_Click();
  EXPECT_TRUE(com->isVisible());
  selectMessage(com->msgPanel->TexAccept, "005");
  com->jlCmdPass_Click();
  EXPECT_EQ(com->jlTexname[0]->text(), "张三");
  EXPECT_EQ(com->jlTexUnit[1]->text(), "二中");
  prompts().clear();
  prompts().answerYes();
  com->jlCmdAdd_Click();
  EXPECT_EQ(prompts().texts().last(), "已将 005 小组添加到比赛进程表内！");

  // The heat timed from the device and saved into its row.
  const int row = field.AdcM.recordCount() - 1;
  ASSERT_EQ(field.AdcM.valueAt(row, hr::kHeat).toString(), "005");
  field.DGdm->selectRow(row);
  ASSERT_EQ(field.TexXZ->text(), "005");
  field.CmdLoad_Click();
  field.CmdSet0_Click();
  QVector<tools::TimingStep> script;
  ASSERT_TRUE(tools::TimingDevice::parseScript("@0 9\n@300 21\n", &script, &error));
  timing.play(script);
  ASSERT_TRUE(timing.waitPlayed());
  ASSERT_TRUE(QTest::qWaitFor([&] { return field.LabTime[1]->text() != "0"; }, 5000));
  field.CmdStop_Click();
  field.CmdSave_Click();
  const QString t1 = field.LabTime[0]->text(), t2 = field.LabTime[1]->text();
  EXPECT_EQ(field.AdcM.valueAt(row, hr::result(1)).toString(), t1);

  // Its result sheet goes back to the chair.
  prompts().answerYes();
  com->CmdAdd_Click();
  com->CmbXiaoZu->setEditText("005");
  com->CmbXiaoZu_Click();
  com->CmdPass_Click();
  const QString sheet = "Z,005,100米,男子甲组,决赛,0101,0102,,,,,,," + t1 + "," + t2 + ",,,,,,,E\r\n\r\n";
  EXPECT_EQ(com->msgPanel->sendText(), sheet);
  com->msgPanel->Command2_Click();
  EXPECT_EQ(prompts().texts().last(), "已成功发送。");
  ASSERT_TRUE(QTest::qWaitFor([&] { return chairWindow.msgPanel->TexAccept->toPlainText().contains("Z,005"); }, 8000));
  selectMessage(chairWindow.msgPanel->TexAccept, "005");
  prompts().answerYes();
  chairWindow.CmdPas_Click();
  const chair::LanePanel panel = chairWindow.lanePanel();
  EXPECT_EQ(panel.heat, "005");
  EXPECT_EQ(panel.result[0], t1);
  EXPECT_EQ(panel.result[1], t2);
  EXPECT_EQ(panel.bib[1], "0102");
  field.MSComm1->setPortOpen(false);
}

// The field's result workbook carried to the chair: the chair's 添加 takes
// the run sheet's rows with the results and places the field stored, the
// results read as they show (11.00, not 11).
TEST_F(Stations, FieldResultWorkbookToTheChairKeepsResultsAndPlaces) {
  qputenv("RERAVI_FOLDER", testenv::freshDir("stations_book").toLocal8Bit());
  for (int n = 1; n <= 9; ++n) qputenv(QStringLiteral("MEET_COM%1").arg(n).toLatin1().constData(), "/nonexistent/tty");
  QString error;
  ASSERT_TRUE(reravi::prepareFolder(&error)) << error.toStdString();
  const QStringList results{"11.25", "11.00", "11.60", "11.10", "11.90", "9.80", "10.20", "0.00"};
  const QStringList places{"5", "3", "6", "4", "7", "1", "2", "0"};
  {
    db::Recordset rs;
    ASSERT_TRUE(rs.open(rv().connString, QStringLiteral("比赛进程")));
    rs.addNew();
    rs.setValue(hr::kHeat, "005");
    rs.setValue(hr::kEvent, "100米");
    rs.setValue(hr::kGroup, "男子甲组");
    rs.setValue(hr::kRound, "决赛");
    for (int k = 1; k <= 8; ++k) {
      rs.setValue(hr::name(k), QStringLiteral("选手%1").arg(k));
      rs.setValue(hr::bib(k), QStringLiteral("010%1").arg(k));
      rs.setValue(hr::result(k), results[k - 1]);
      rs.setValue(hr::place(k), places[k - 1]);
    }
    ASSERT_TRUE(rs.update());
  }
  reravi::FrmAutoTimer field;
  field.Form_Load();
  prompts().clear();
  prompts().answerYes();
  field.CmdOut_Click();
  const QFileInfoList books =
      QDir(rv().appPath + "/exports").entryInfoList({QStringLiteral("*.xlsx")}, QDir::Files, QDir::Time);
  ASSERT_EQ(books.size(), 1) << prompts().texts().join('|').toStdString();
  {
    // The run sheet holds the results as numbers, sorting as numbers do.
    workbook::WorkbookReader book;
    ASSERT_TRUE(book.open(books.first().absoluteFilePath()));
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(book.cell(0, 2, hr::result(k) + 1).typeId(), QMetaType::Double) << k;
  }

  insert("项目", {"项目码"}, {"100米"});
  insert("分组", {"组码"}, {"男子甲组"});
  chair::FrmChair& chairWindow = common::loadForm<chair::FrmChair>();
  prompts().clear();
  prompts().answerNo().answerFile(books.first().absoluteFilePath()).answerChoice(0).answerYes();
  chairWindow.CmdAdd_Click();
  EXPECT_EQ(prompts().texts().last(), "已添加  1个记录，注意新加的记录小组号是否需要自己另行编号!");
  QStringList columns;
  for (int k = 1; k <= 8; ++k) columns << QStringLiteral("成绩%1").arg(k);
  for (int k = 1; k <= 8; ++k) columns << QStringLiteral("名次%1").arg(k);
  const QList<QStringList> rows = rowTexts("比赛进程", columns);
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0], results + places);
}
