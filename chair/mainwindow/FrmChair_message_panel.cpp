// The message panel at the foot of the chair's main window: the SMS device's
// port, the send and receive boxes, and the station texts that go through
// them (the result sheet into the lane panel, every check-in heat, the
// check-in list file).
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QEventLoop>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>

#include "chair/forms.h"
#include "chair/heats/FrmJLB.h"
#include "chair/mainwindow/FrmChair.h"
#include "chair/messaging/checkin_messages.h"
#include "chair/messaging/result_sheet_lanes.h"
#include "chair/window_util.h"
#include "common/GSMControl.h"
#include "common/checkin_list_file.h"
#include "common/message_panel.h"
#include "common/window_util.h"
#include "platform/text/basic.h"
#include "platform/ui/prompter.h"
#include "platform/ui/settings_store.h"

namespace chair {

using common::boxText;
using common::setStateLabel;
using common::waitLive;

namespace {

const common::MessagePanelConfig& config() { return common::MessagePanelConfig::chair(); }

}  // namespace

void FrmChair::buildMessagePanel(QWidget* body) {
  const common::MessagePanelConfig& c = config();
  LabSend = label(body, "LabSend", QStringLiteral("发送信息:"), {120, 7740, 1000, 300});
  Combo1 = control<QComboBox>(body, "Combo1", {1200, 7680, 2600, 360});
  Combo1->setEditable(true);
  Combo1->addItems(c.phrases);
  Combo1->setCurrentIndex(-1);
  Combo1->setEditText(c.phraseComboText);
  Command1 = button(body, "Command1", QStringLiteral("附加时间"), {3900, 7680, 1100, 360});
  CmdNext = button(body, "CmdNext", QStringLiteral("粘贴赛次数据"), {5100, 7680, 1400, 360});
  TexSend = control<QPlainTextEdit>(body, "TexSend", {120, 8100, 6380, 1860});
  TexSend->setToolTip(QStringLiteral(
      "在本框内键入文本 或者粘贴从检录表及录取的续赛赛次中复制的小组数据,就可以发送到赛场工作站或检录处电脑."));
  Command2 = button(body, "Command2", c.sendCaption, {120, 10020, 1000, 400});
  Command4 = button(body, "Command4", c.clearSendCaption, {1200, 10020, 1000, 400});
  Command9 = button(body, "Command9", QStringLiteral("发送检录表"), {2280, 10020, 1500, 400});

  LabAccept = label(body, "LabAccept", QStringLiteral("接收信息:"), {6660, 7740, 1000, 300});
  TexAccept = control<QPlainTextEdit>(body, "TexAccept", {6660, 8100, 5500, 1860});
  TexAccept->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  TexAccept->setToolTip(QStringLiteral(
      "用鼠标在本框内选中以Z开头、以E结尾的成绩单内容，再点击“接收小组成绩单”。"));
  Command5 = button(body, "Command5", c.clearReceiveCaption, {6660, 10020, 1400, 400});
  CmdPas = button(body, "CmdPas", QStringLiteral("接收小组成绩单"), {8140, 10020, 1800, 400});
  CmdPas->setToolTip(
      QStringLiteral("先在接收信息区选中成绩单内容（自ZHU至END），再点击本按钮即填充到屏幕中部显示区。"));

  Label12 = label(body, "Label12", QStringLiteral("对方号码："), {12320, 7740, 1200, 300});
  txtTel = control<QLineEdit>(body, "txtTel", {12320, 8100, 2900, 360});
  cmbComm[1] = control<QComboBox>(body, "cmbComm", {12320, 8580, 1200, 360});
  for (int n = 1; n <= 9; ++n) cmbComm[1]->addItem(QStringLiteral("COM%1").arg(n));
  btnOpenComm = button(body, "btnOpenComm", c.openCaptionAtStart, {13620, 8580, 1600, 360});
  lbCommState = label(body, "lbCommState", QString(), {12320, 9060, 2900, 300});
  setStateLabel(lbCommState, common::kPortClosedState, QColor(0, 128, 0));
  optAscii = control<QRadioButton>(body, "optAscii", {12320, 9480, 1400, 300}, QStringLiteral("纯文本"));
  optUnicode = control<QRadioButton>(body, "optUnicode", {13820, 9480, 1400, 300}, QStringLiteral("混合字符"));
  optAscii->setChecked(true);

  // The device has no face of its own: it sits in a hidden frame.
  auto* deviceFrame = control<QFrame>(body, "FrameGSM", {0, 0, 300, 300});
  deviceFrame->hide();
  GSMControl1 = new common::GSMControl(deviceFrame);

  connect(btnOpenComm, &QPushButton::clicked, this, &FrmChair::btnOpenComm_Click);
  connect(Combo1, &QComboBox::activated, this, &FrmChair::Combo1_Click);
  connect(Command1, &QPushButton::clicked, this, &FrmChair::Command1_Click);
  connect(CmdNext, &QPushButton::clicked, this, &FrmChair::CmdNext_Click);
  connect(Command2, &QPushButton::clicked, this, &FrmChair::Command2_Click);
  connect(Command4, &QPushButton::clicked, this, &FrmChair::Command4_Click);
  connect(Command5, &QPushButton::clicked, this, &FrmChair::Command5_Click);
  connect(Command9, &QPushButton::clicked, this, &FrmChair::Command9_Click);
  connect(CmdPas, &QPushButton::clicked, this, &FrmChair::CmdPas_Click);
  connect(GSMControl1, &common::GSMControl::HaveShortMessageIn, this, &FrmChair::GSMControl1_HaveShortMessageIn);
  connect(GSMControl1, &common::GSMControl::DeviceReport, this, [this](const QString& report) {
    TexAccept->setPlainText(boxText(common::addReceivedLine(
        config(), TexAccept->toPlainText(), common::deviceReportLine(QDateTime::currentDateTime(), report))));
    TexAccept->moveCursor(QTextCursor::End);
    TexAccept->ensureCursorVisible();
  });
  connect(GSMControl1, &common::GSMControl::PortLost, this, [this] { showPortClosed(); });
}

void FrmChair::messagePanelLoad() {
  optUnicode->setChecked(true);
  m_messID = 0;
  cmbComm[1]->setCurrentIndex(config().portAtLoad - 1);
  txtTel->clear();
  commSwitch(true);
}

void FrmChair::showPortClosed() {
  btnOpenComm->setText(QString::fromUtf8(common::kOpenCaption));
  setStateLabel(lbCommState, common::kPortClosedState, QColor(255, 127, 0));
}

void FrmChair::commSwitch(bool open) {
  if (!open) {
    GSMControl1->ClosePort();
    showPortClosed();
    return;
  }
  GSMControl1->setCommSettings(QStringLiteral("9600,N,8,1"));
  GSMControl1->setCommPortName(cmbComm[1]->currentIndex() + 1);
  if (GSMControl1->OpenPort()) {
    btnOpenComm->setText(QString::fromUtf8(common::kCloseCaption));
    setStateLabel(lbCommState, common::kPortOpenState, QColor(0, 128, 0));
    return;
  }
  ui::prompter().message(config().portFailure);
  GSMControl1->ClosePort();
}

void FrmChair::btnOpenComm_Click() { commSwitch(btnOpenComm->text() == QString::fromUtf8(common::kOpenCaption)); }

void FrmChair::Combo1_Click(int index) {
  if (index < 0) return;
  TexSend->setPlainText(boxText(common::appendPhrase(TexSend->toPlainText(), Combo1->itemText(index))));
}

void FrmChair::Command1_Click() {
  TexSend->setPlainText(common::appendTime(TexSend->toPlainText(), QDateTime::currentDateTime()));
}

void FrmChair::CmdNext_Click() {
  TexSend->setPlainText(boxText(common::pasteIntoSendBox(QGuiApplication::clipboard()->text())));
}

void FrmChair::Command2_Click() {
  // The box keeps line ends as LF; the text is counted and sent with the CR LF
  // that stations write.
  QString text = TexSend->toPlainText();
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  const QString before = text;
  common::MessageDevice device;
  device.portIsOpen = [this] { return GSMControl1->PortIsOpen(); };
  device.send = [this](bool telType, const QString& tel, const QString& type, const QString& message,
                       const QString& id) { return GSMControl1->SendShortMessage(telType, tel, type, message, id); };
  common::sendFromPanel(config(), &text, txtTel->text(), m_messID, device);
  if (text != before) TexSend->setPlainText(boxText(text));
}

void FrmChair::Command4_Click() { TexSend->clear(); }

void FrmChair::Command5_Click() { TexAccept->clear(); }

void FrmChair::GSMControl1_HaveShortMessageIn() {
  const QString line = common::incomingLine(QDateTime::currentDateTime(), GSMControl1->RecivedNum(),
                                            GSMControl1->RecivedString(),
                                            ui::SettingsStore().text(QStringLiteral("Stations/KnownNumbers")),
                                            txtTel->text());
  TexAccept->setPlainText(boxText(common::addReceivedLine(config(), TexAccept->toPlainText(), line)));
  TexAccept->moveCursor(QTextCursor::End);
  TexAccept->ensureCursorVisible();
}

void FrmChair::Command9_Click() {
  auto& p = ui::prompter();
  db::Recordset& rs = loadForm<FrmJLB>().AdcM;
  if (rs.recordCount() == 0) {
    p.message(QStringLiteral("检录表为空，请先生成检录表！"));
    return;
  }
  rs.moveFirst();
  const QString first = rs.value(0).toString();
  rs.moveLast();
  const QString last = rs.value(0).toString();
  if (p.question(QStringLiteral("确实要发送全部检录表的第 ") + first + QStringLiteral("到第") + last +
                 QStringLiteral(" 小组名单吗？")) != ui::Answer::Yes)
    return;

  // The window stays live through the pauses; the panel's buttons wait.
  const QList<QWidget*> panel = {Combo1,  Command1, CmdNext, Command2,    Command4,
                                 Command9, Command5, CmdPas,  btnOpenComm};
  QList<bool> enabled;
  for (QWidget* w : panel) {
    enabled << w->isEnabled();
    w->setEnabled(false);
  }
  messaging::sendCheckInHeats(
      rs,
      [this](const QString& message) {
        TexSend->setPlainText(message);
        Command2_Click();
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
  lastCheckInListFile_ = *chosen;
  if (p.question(QStringLiteral("确实要导出到  '") + *chosen + QStringLiteral("' 文件吗?")) != ui::Answer::Yes)
    return;

  QApplication::setOverrideCursor(Qt::WaitCursor);
  db::Recordset& rs = loadForm<FrmJLB>().AdcM;
  const int rows = rs.recordCount();
  const QList<QStringList> records =
      messaging::checkInListRecords(rs, [] { QCoreApplication::processEvents(); });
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
  if (rows == 0) {
    p.message(QStringLiteral("当前检录表内容为空，请先编排出完整的检录表之后，再导出。"));
    return;
  }
  p.message(QStringLiteral("已完成检录表导出，共 ") + basic::Str(rows) + QStringLiteral(" 行记录。"));
}

void FrmChair::CmdPas_Click() {
  auto& p = ui::prompter();
  QTextCursor cursor = TexAccept->textCursor();
  const QString selected = cursor.selectedText();
  if (selected.isEmpty()) {
    p.message(QStringLiteral("接收信息区内没有选中成绩单内容！"));
    return;
  }
  if (common::lineFromUnknownNumber(TexAccept->toPlainText(), cursor.selectionStart()) &&
      p.question(common::unknownSenderQuestion()) != ui::Answer::Yes)
    return;
  auto dropSelection = [&] {
    cursor.clearSelection();
    TexAccept->setTextCursor(cursor);
  };
  if (p.question(QStringLiteral("如果是来自检录处的小组数据，则不可以添加到主席台统计表！继续吗？")) != ui::Answer::Yes) {
    dropSelection();
    return;
  }
  const messaging::ResultSheetFill fill = messaging::readResultSheet(
      selected, [this](const QString& bib) { return spIDtoName(bib); },
      [this](const QString& bib) { return spIDtoUnit(bib); });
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
  setLanePanel(panel);
  dropSelection();
}

}  // namespace chair
