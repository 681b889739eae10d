// The message panel at the foot of the chair's main window (the SMS device's
// port, the send and receive boxes), placed here, and the station texts
// that go through it (the result sheet into the lane panel, every check-in
// heat, the check-in list file).
#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>

#include "chair/forms.h"
#include "chair/heats/FrmJLB.h"
#include "chair/mainwindow/FrmChair.h"
#include "chair/messaging/checkin_messages.h"
#include "chair/messaging/result_sheet_lanes.h"
#include "chair/messaging/send_box.h"
#include "chair/window_util.h"
#include "common/MessagePanel.h"
#include "common/checkin_list_file.h"
#include "common/message_panel_texts.h"
#include "common/window_util.h"
#include "platform/text/basic.h"
#include "platform/ui/prompter.h"

namespace chair {

using common::waitLive;

// Each place pairs an object name with left, top, width and height: the send box starts at 8100
// and is 1860 high, so it ends at 9960 and its buttons can start at 10020.
void FrmChair::buildMessagePanel(QWidget* body) {
  common::MessagePanelPlaces p;
  p.sendCaption = {"LabSend", {120, 7740, 1000, 300}};
  p.phrases = {"Combo1", {1200, 7680, 2600, 360}};
  p.timeButton = {"Command1", {3900, 7680, 1100, 360}};
  p.pasteButton = {"CmdNext", {5100, 7680, 1400, 360}};
  p.sendBox = {"TexSend", {120, 8100, 6380, 1860}};
  p.sendButton = {"Command2", {120, 10020, 1000, 400}};
  p.clearSendButton = {"Command4", {1200, 10020, 1000, 400}};
  p.receiveCaption = {"LabAccept", {6660, 7740, 1000, 300}};
  p.receiveBox = {"TexAccept", {6660, 8100, 5500, 1860}};
  p.clearReceiveButton = {"Command5", {6660, 10020, 1400, 400}};
  p.telCaption = {"Label12", {12320, 7740, 1200, 300}};
  p.tel = {"txtTel", {12320, 8100, 2900, 360}};
  p.port = {"cmbComm", {12320, 8580, 1200, 360}};
  p.portButton = {"btnOpenComm", {13620, 8580, 1600, 360}};
  p.portState = {"lbCommState", {12320, 9060, 2900, 300}};
  p.sendCaptionText = QStringLiteral("发送信息:");
  p.receiveCaptionText = QStringLiteral("接收信息:");
  p.sendBoxTip = QStringLiteral(
      "在本框内键入文本 或者粘贴从检录表及录取的续赛赛次中复制的小组数据,就可以发送到赛场工作站或检录处电脑.");
  p.receiveBoxTip = QStringLiteral("用鼠标在本框内选中以Z开头、以E结尾的成绩单内容，再点击“接收小组成绩单”。");
  using Part = common::MessagePanelPlaces::Part;
  p.order = {Part::Send, Part::Receive, Part::Port};
  msgPanel = new common::MessagePanel(body, common::MessagePanelConfig::chair(), p);

  // These two stand right of the panel's clear buttons: Command4 ends at 1200 + 1000 = 2200 and
  // Command9 starts at 2280, while the clear-receive button ends at 8060 and CmdPas starts at
  // 8140. Moving one of those means moving its neighbour here.
  Command9 = button(body, "Command9", QStringLiteral("发送检录表"), {2280, 10020, 1500, 400});
  CmdPas = button(body, "CmdPas", QStringLiteral("接收小组成绩单"), {8140, 10020, 1800, 400});
  CmdPas->setToolTip(
      QStringLiteral("先在接收信息区选中成绩单内容（自ZHU至END），再点击本按钮即填充到屏幕中部显示区。"));
  optAscii = control<QRadioButton>(body, "optAscii", {12320, 9480, 1400, 300}, QStringLiteral("纯文本"));
  optUnicode = control<QRadioButton>(body, "optUnicode", {13820, 9480, 1400, 300}, QStringLiteral("混合字符"));
  optAscii->setChecked(true);
  // The buttons beside the panel come in the keyboard's order where they stand.
  QWidget::setTabOrder(msgPanel->Command4, Command9);
  QWidget::setTabOrder(msgPanel->clearReceiveButton, CmdPas);

  connect(Command9, &QPushButton::clicked, this, &FrmChair::Command9_Click);
  connect(CmdPas, &QPushButton::clicked, this, &FrmChair::CmdPas_Click);
}

// Radio buttons with the same parent exclude each other, so checking 混合字符 here clears the 纯文本
// choice set when the panel was built.
void FrmChair::messagePanelLoad() {
  optUnicode->setChecked(true);
  msgPanel->load();
}

// Works on the check-in form's own recordset, not a copy, so the moves below also move that form's
// current row, even when the question is answered No.
void FrmChair::Command9_Click() {
  auto& p = ui::prompter();
  db::Recordset& rs = loadForm<FrmJLB>().AdcM;
  if (rs.recordCount() == 0) {
    p.message(QStringLiteral("检录表为空，请先生成检录表！"));
    return;
  }
  // The question names the first column of the first and last rows in table order, not the
  // smallest and largest heat numbers. Both reads need a row, hence the empty check above.
  rs.moveFirst();
  const QString first = rs.value(0).toString();
  rs.moveLast();
  const QString last = rs.value(0).toString();
  if (p.question(QStringLiteral("确实要发送全部检录表的第 ") + first + QStringLiteral("到第") + last +
                 QStringLiteral(" 小组名单吗？")) != ui::Answer::Yes)
    return;

  // The window stays live through the pauses; the panel's buttons wait, and
  // every window stays until the last heat is sent, the check-in table's
  // whose rows the send reads among them.
  const ui::WindowHold work(common::workRefusal(QStringLiteral("发送")));
  common::MessagePanel& m = *msgPanel;
  // Command9 is in the list too, so a second click during the pauses can't start another send
  // within this one.
  const QList<QWidget*> panel = {m.Combo1,   m.timeButton, m.CmdNext, m.Command2,   m.Command4,
                                 Command9,   m.clearReceiveButton, CmdPas, m.btnOpenComm};
  // The old states are kept in the order of the buttons and put back by index after the send, so a
  // button that was already disabled stays disabled.
  QList<bool> enabled;
  for (QWidget* w : panel) {
    enabled << w->isEnabled();
    w->setEnabled(false);
  }
  messaging::sendCheckInHeats(
      rs,
      [&m](const QString& message) {
        // Command2_Click takes no text, so the heat's message has to be in the send box first. It
        // is called directly, which a disabled button doesn't prevent.
        messaging::showInSendBox(*m.TexSend, message);
        m.Command2_Click();
      },
      waitLive);
  for (int i = 0; i < panel.size(); ++i) panel[i]->setEnabled(enabled[i]);
  p.message(QStringLiteral("发送完毕！"));
}

void FrmChair::MNUOUT_Click() {
  auto& p = ui::prompter();
  const std::optional<QString> chosen =
      p.saveFile(QStringLiteral("将当前检录表内容另存为文本文件,请指定路径和文件名:"),
                 QStringLiteral("文本文件 (*.txt)"), lastCheckInListFile_);
  if (!chosen || chosen->isEmpty()) return;
  // Remembered before the confirmation, so a path that is then declined is still offered next
  // time.
  lastCheckInListFile_ = *chosen;
  if (p.question(QStringLiteral("确实要导出到  '") + *chosen + QStringLiteral("' 文件吗?")) != ui::Answer::Yes)
    return;

  QApplication::setOverrideCursor(Qt::WaitCursor);
  FrmJLB& heats = loadForm<FrmJLB>();
  db::Recordset& rs = heats.AdcM;
  const int rows = rs.recordCount();
  QList<QStringList> records;
  {
    // The windows paint while the table is read: the check-in table's
    // window, and the chair that owns it, stay until it is read.
    const ui::WindowHold work(common::workRefusal(QStringLiteral("导出")));
    // The hold ends with this block: the records are in memory by then, and the checks and the
    // write below no longer read the table.
    records = messaging::checkInListRecords(rs, [] { QCoreApplication::processEvents(); });
  }
  // Every value is checked before the file is touched.
  const common::CheckInListBytes file = common::checkInListBytes(records);
  if (!file.ok()) {
    QApplication::restoreOverrideCursor();
    p.message(file.refusal);
    return;
  }
  QString reason;
  const bool written = common::writeCheckInListFile(*chosen, file.bytes, &reason);
  QApplication::restoreOverrideCursor();
  if (!written) {
    p.message(QStringLiteral("检录表文件写入失败：") + reason);
    return;
  }
  // Tested after the write, so an empty table that passes the checks still gets its file, and the
  // user then sees this notice in place of the row count.
  if (rows == 0) {
    p.message(QStringLiteral("当前检录表内容为空，请先编排出完整的检录表之后，再导出。"));
    return;
  }
  p.message(QStringLiteral("已完成检录表导出，共 ") + basic::Str(rows) + QStringLiteral(" 行记录。"));
}

void FrmChair::CmdPas_Click() {
  auto& p = ui::prompter();
  if (!msgPanel->TexAccept->textCursor().hasSelection()) {
    p.message(QStringLiteral("接收信息区内没有选中成绩单内容！"));
    return;
  }
  const std::optional<QString> selected = msgPanel->selectedReceived(common::unknownSenderQuestion());
  if (!selected) return;
  if (p.question(QStringLiteral("如果是来自检录处的小组数据，则不可以添加到主席台统计表！继续吗？")) != ui::Answer::Yes) {
    msgPanel->dropSelection();
    return;
  }
  // The sheet's bibs are turned into names and units through the entries form, and both lookups
  // give an empty text when that form isn't loaded. The last callback gives the event's place
  // order, or the reason there is none.
  const messaging::ResultSheetFill fill = messaging::readResultSheet(
      *selected, [this](const QString& bib) { return spIDtoName(bib); },
      [this](const QString& bib) { return spIDtoUnit(bib); },
      [this](const QString& event, QString* stop) {
        return placeOrder(event, stop, QStringLiteral("成绩单未接收，请在项目窗口中改正后再接收！"));
      });
  // The lane panel is still untouched here and the selection isn't dropped, so the same sheet can
  // be taken again after the correction.
  if (!fill.ok()) {
    p.message(fill.refusal);
    return;
  }
  LanePanel panel = lanePanel();
  panel.heat = fill.heatNumber;
  panel.event = fill.event;
  panel.group = fill.group;
  panel.round = fill.round;
  for (int k = 0; k < 8; ++k) {
    panel.bib[k] = fill.lanes[k].bib;
    panel.name[k] = fill.lanes[k].name;
    panel.unit[k] = fill.lanes[k].unit;
    panel.result[k] = fill.lanes[k].result;
    panel.place[k] = fill.lanes[k].place;
  }
  // setLanePanel also records the event as the one the places belong to. Its setText calls don't
  // emit textEdited, so the places from the sheet aren't worked out again by TexScode_Change.
  setLanePanel(panel);
  msgPanel->dropSelection();
}

}  // namespace chair
