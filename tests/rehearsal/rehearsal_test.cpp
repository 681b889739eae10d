// A small meet rehearsed station by station, the way a meet runs the
// programs (see rehearsal_meet.h for the steps up to the check-in list file,
// rehearsal_stations.h for the check-in desk and the field).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "chair/forms.h"
#include "chair/heats/FrmJLB.h"
#include "chair/mainwindow/FrmChair.h"
#include "chair/mainwindow/lane_panel.h"
#include "chair/messaging/checkin_messages.h"
#include "common/GSMControl.h"
#include "common/MessagePanel.h"
#include "common/heat_list_message.h"
#include "common/message_panel_texts.h"
#include "rehearsal_meet.h"
#include "rehearsal_stations.h"
#include "test_env.h"

using namespace chair;

namespace {

class Rehearsal : public RehearsalMeet {};


}  // namespace

TEST_F(Rehearsal, EntriesToTheCheckInListFile) { ASSERT_NO_FATAL_FAILURE(entriesToCheckInListFile()); }

TEST_F(Rehearsal, AHeatFromTheChairThroughTheDeskAndTheFieldAndItsResultSheetBack) {
  ASSERT_NO_FATAL_FAILURE(entriesToCheckInListFile());
  RehearsalStations stations;
  QString error;
  ASSERT_TRUE(stations.start(testenv::freshDir("stations"), &error)) << error.toStdString();

  // 3, last: the chair opens its SMS port and sends every heat list of the
  // first round to the desk (发送检录表).
  FrmChair& chair = loadForm<FrmChair>();
  chair.msgPanel->cmbComm->setCurrentIndex(0);
  prompts().clear();
  chair.msgPanel->btnOpenComm_Click();
  ASSERT_TRUE(chair.msgPanel->GSMControl1->PortIsOpen()) << joined(prompts().texts()).toStdString();
  chair.msgPanel->txtTel->setText(RehearsalStations::kDeskNumber);
  prompts().clear();
  prompts().answerYes();
  chair.Command9_Click();
  EXPECT_EQ(prompts().texts(), (QStringList{QStringLiteral("确实要发送全部检录表的第 001到第QN005SP 小组名单吗？"),
                                            "已成功发送。", "已成功发送。", "已成功发送。", "已成功发送。",
                                            "已成功发送。", "发送完毕！"}));
  FrmJLB& jlb = loadForm<FrmJLB>();
  QStringList written;
  for (const common::HeatListWrite& w : messaging::checkInMessages(jlb.AdcM)) written << w.text;
  ASSERT_EQ(written.size(), 5);
  EXPECT_EQ(written[1], QStringLiteral("Z,002,100米,女甲,初赛,,,,01002,02002,,,,E"));

  // 4. The desk and the field import the carried check-in list file.
  const QStringList said = stations.importCheckInList(listFile, &error);
  ASSERT_FALSE(said.isEmpty()) << error.toStdString();
  EXPECT_EQ(said, (QStringList{QStringLiteral("将文本文件内容输入到预备进程,请指定文本文件路径和文件名:"),
                               QStringLiteral("已完成 5条记录导入！"),
                               QStringLiteral("将文本文件内容输入到预备进程,请指定文本文件路径和文件名:"),
                               QStringLiteral("已完成 5条检录记录导入！已完成 0条编码记录导入！")}))
      << joined(said).toStdString();
  // The five heat lists reached the desk as the chair wrote them.
  QStringList atDesk;
  for (const QStringList& m : stations.received(QStringLiteral("check"), &error)) {
    EXPECT_EQ(m.value(0), RehearsalStations::kChairNumber);
    atDesk << m.value(1);
  }
  EXPECT_EQ(atDesk, written);

  // 4 and 5 for the drawn sprint heat: four athletes in lanes 3 to 6; lane 6
  // is excluded at the field (its finish still comes from the device).
  const QStringList heat = firstRound.value(0);
  ASSERT_EQ(heat.size(), 28);
  const QVector<ScriptedFinish> finishes = {{4, 1.23}, {3, 1.47}, {5, 1.70}, {6, 1.81}};
  const QStringList sheet = stations.runHeat(chair, QStringLiteral("001"), finishes, 6, &error);
  ASSERT_FALSE(sheet.isEmpty()) << error.toStdString();
  const HeatAtStations& h = stations.lastHeat();

  // The chair copied the heat from its check-in table and sent it as written.
  EXPECT_EQ(h.chairSent, written[0]);
  EXPECT_EQ(h.chairPrompts.value(0), QStringLiteral("初赛进程的第 001 小组复制完成。请到主窗口发送信息框内粘贴。"));
  // The desk holds the heat from the carried file: taking the message in
  // again is refused, and the heat stands as the file gave it.
  EXPECT_EQ(h.deskTakePrompts, QStringList{QStringLiteral("表内已有 001 小组序号 请做修改处理后再添入！")});
  EXPECT_EQ(h.deskRow, heat);
  // The call on the enlarged display, over the whole screen.
  QStringList called = {QStringLiteral("100米 男甲 001 小组")};
  for (int k = 1; k <= 8; ++k) called << QStringLiteral("%1道:%2").arg(k).arg(heat[3 + k]);
  EXPECT_EQ(h.called, called);
  EXPECT_EQ(h.calledCaption, QStringLiteral("放大显示：100米 男甲 001 小组"));
  EXPECT_TRUE(h.calledFullScreen);
  // On to the field in the desk's own form: here the same text. The round
  // box follows no row, so for a heat from the file the official typed it.
  EXPECT_TRUE(h.deskTypedRound);
  EXPECT_EQ(h.deskSent, written[0]);
  // The field too holds it from the file.
  EXPECT_EQ(h.fieldTakePrompts.value(h.fieldTakePrompts.size() - 1), QStringLiteral("比赛进程表中已有 001 小组!"));

  // Timed: what the device sent for each finish as it reached the field,
  // the excluded lane none; places by time.
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_NEAR(h.laneTimes.value(k).toDouble(), h.stampedSeconds(k + 1), RehearsalStations::kRounding);
  }
  EXPECT_GT(h.sentTimes.value(5), 0);  // lane 6's finish went out all the same
  EXPECT_EQ(h.places.mid(2, 4), (QStringList{" 2", " 1", " 3", "0"})) << joined(h.places).toStdString();

  // The result sheet: the heat list's values and the eight lanes' times as
  // saved, in two parts (too long for one message), received as sent.
  QString bibs, results;
  for (int k = 1; k <= 8; ++k) {
    bibs += heat[19 + k] + ',';
    results += h.fieldRow.value(11 + k) + ',';
  }
  const QString whole = QStringLiteral("Z,001,100米,男甲,初赛,") + bibs + results + QStringLiteral("E");
  EXPECT_EQ(h.fieldSent, whole + QStringLiteral("\r\n\r\n"));
  EXPECT_EQ(sheet, common::twoParts(h.fieldSent)) << joined(sheet).toStdString();
  EXPECT_EQ(h.chairReceived, sheet);
  // The chair's operator joins the two lines; the box then holds the sheet whole.
  ASSERT_TRUE(RehearsalStations::joinTwoParts(chair.msgPanel->TexAccept));
  QString shown = h.fieldSent;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  const QString box = chair.msgPanel->TexAccept->toPlainText();
  EXPECT_TRUE(box.contains(shown)) << box.toStdString();
  // Selected from its "Z" to its "E", it reads into the lane panel: the
  // field's times beside the chair's bibs (the field's number is known).
  const qsizetype z = box.lastIndexOf(QStringLiteral("Z,001,"));
  const qsizetype e = box.indexOf(QStringLiteral(",E"), z);
  ASSERT_TRUE(z >= 0 && e > z);
  QTextCursor cursor(chair.msgPanel->TexAccept->document());
  cursor.setPosition(int(z));
  cursor.setPosition(int(e + 2), QTextCursor::KeepAnchor);
  chair.msgPanel->TexAccept->setTextCursor(cursor);
  prompts().clear();
  prompts().answerYes();
  chair.CmdPas_Click();
  EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("如果是来自检录处的小组数据，则不可以添加到主席台统计表！继续吗？")});
  const LanePanel panel = chair.lanePanel();
  EXPECT_EQ(panel.heat, QStringLiteral("001"));
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_EQ(panel.bib[k], heat[20 + k]);
    EXPECT_EQ(panel.result[k], h.fieldRow.value(12 + k));
  }
  stations.stop();
}
