// The message panel in the lower part of the desk's main window: the SMS
// device's port, the send box with its stock phrases and the receive box
// from which heat lists are taken into the table.
#include <QComboBox>
#include <QDateTime>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>

#include "check/FrmEntry.h"
#include "common/GSMControl.h"
#include "common/message_panel.h"
#include "common/window_util.h"
#include "platform/ui/prompter.h"
#include "platform/ui/settings_store.h"

namespace check {

using common::control;

using common::boxText;
using common::setStateLabel;

namespace {

const common::MessagePanelConfig& config() { return common::MessagePanelConfig::desk(); }

}  // namespace

void FrmEntry::buildPanel() {
  const common::MessagePanelConfig& c = config();
  Label13 = common::label(this, "Label13", QStringLiteral("对方号码："), {120, 6540, 1320, 255});
  txtTel = control<QLineEdit>(this, "txtTel", {1200, 6480, 2055, 264});
  cmbComm = control<QComboBox>(this, "cmbComm", {3780, 6480, 825, 300});
  for (int n = 1; n <= 9; ++n) cmbComm->addItem(QStringLiteral("COM%1").arg(n));
  btnOpenComm = common::button(this, "btnOpenComm", c.openCaptionAtStart, {4680, 6480, 1335, 285});
  lbCommState = common::label(this, "lbCommState", QString(), {6360, 6540, 1050, 225});
  setStateLabel(lbCommState, common::kPortClosedState, QColor(0, 128, 0));
  // The device has no face of its own.
  GSMControl1 = new common::GSMControl(this);
  GSMControl1->setObjectName(QStringLiteral("GSMControl1"));
  GSMControl1->hide();

  Frame1 = control<QFrame>(this, "Frame1", {120, 6720, 11775, 1800});
  Frame1->setFrameShape(QFrame::Box);
  Label1 = common::label(Frame1, "Label1", QStringLiteral("发送信息:"), {120, 360, 1335, 255});
  Combo1 = control<QComboBox>(Frame1, "Combo1", {1080, 345, 3615, 300});
  Combo1->setEditable(true);
  Combo1->addItems(c.phrases);
  Combo1->setCurrentIndex(-1);
  Combo1->setEditText(c.phraseComboText);
  Command1 = common::button(Frame1, "Command1", QStringLiteral("附加时间"), {4680, 360, 1095, 300});
  TexSend = control<QPlainTextEdit>(Frame1, "TexSend", {1005, 660, 4815, 960});
  Command2 = common::button(Frame1, "Command2", c.sendCaption, {120, 720, 735, 375});
  Command4 = common::button(Frame1, "Command4", c.clearSendCaption, {120, 1200, 735, 375});
  Label2 = common::label(Frame1, "Label2", QStringLiteral("接收信息:"), {6000, 360, 975, 375});
  TexAccept = control<QPlainTextEdit>(Frame1, "TexAccept", {6000, 600, 4740, 1080});
  TexAccept->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Command6 = new common::WrapButton(QStringLiteral("添入检录表"), Frame1);
  Command6->setObjectName(QStringLiteral("Command6"));
  common::placeTw(Command6, 10800, 480, 855, 705);
  Command5 = common::button(Frame1, "Command5", c.clearReceiveCaption, {10800, 1320, 855, 345});

  connect(btnOpenComm, &QPushButton::clicked, this, &FrmEntry::btnOpenComm_Click);
  connect(Combo1, &QComboBox::activated, this, &FrmEntry::Combo1_Click);
  connect(Command1, &QPushButton::clicked, this, &FrmEntry::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &FrmEntry::Command2_Click);
  connect(Command4, &QPushButton::clicked, this, &FrmEntry::Command4_Click);
  connect(Command5, &QPushButton::clicked, this, &FrmEntry::Command5_Click);
  connect(Command6, &QPushButton::clicked, this, &FrmEntry::Command6_Click);
  connect(GSMControl1, &common::GSMControl::HaveShortMessageIn, this, &FrmEntry::GSMControl1_HaveShortMessageIn);
  connect(GSMControl1, &common::GSMControl::DeviceReport, this, [this](const QString& report) {
    TexAccept->setPlainText(boxText(common::addReceivedLine(
        config(), TexAccept->toPlainText(), common::deviceReportLine(QDateTime::currentDateTime(), report))));
  });
  connect(GSMControl1, &common::GSMControl::PortLost, this, [this] { showPortClosed(); });
}

void FrmEntry::showPortClosed() {
  btnOpenComm->setText(QString::fromUtf8(common::kOpenCaption));
  setStateLabel(lbCommState, common::kPortClosedState, QColor(255, 127, 0));
}

void FrmEntry::commSwitch(bool open) {
  if (!open) {
    GSMControl1->ClosePort();
    showPortClosed();
    return;
  }
  GSMControl1->setCommSettings(QStringLiteral("9600,N,8,1"));
  GSMControl1->setCommPortName(cmbComm->currentIndex() + 1);
  if (GSMControl1->OpenPort()) {
    btnOpenComm->setText(QString::fromUtf8(common::kCloseCaption));
    setStateLabel(lbCommState, common::kPortOpenState, QColor(0, 128, 0));
    return;
  }
  ui::prompter().message(config().portFailure);
  GSMControl1->ClosePort();
}

// Only an open port closes: after a failed open at start the button still
// reads "打开串口连接", and one press opens.
void FrmEntry::btnOpenComm_Click() { commSwitch(btnOpenComm->text() != QString::fromUtf8(common::kCloseCaption)); }

void FrmEntry::Combo1_Click(int index) {
  if (index < 0) return;
  TexSend->setPlainText(boxText(common::appendPhrase(TexSend->toPlainText(), Combo1->itemText(index))));
}

void FrmEntry::Command1_Click() {
  TexSend->setPlainText(common::appendTime(TexSend->toPlainText(), QDateTime::currentDateTime()));
}

void FrmEntry::Command2_Click() {
  // The box keeps line ends as LF; the text is counted and sent with CR LF.
  QString text = TexSend->toPlainText();
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  const QString before = text;
  common::MessageDevice device;
  device.portIsOpen = [this] { return GSMControl1->PortIsOpen(); };
  device.send = [this](bool telType, const QString& tel, const QString& type, const QString& message,
                       const QString& id) { return GSMControl1->SendShortMessage(telType, tel, type, message, id); };
  // The pause between the halves keeps the window live: messages still
  // arrive, and nothing else is sent meanwhile.
  device.pause = [this](int ms) {
    Command2->setEnabled(false);
    CmdPass->setEnabled(false);
    if (pauseBetweenParts) pauseBetweenParts(ms);
    Command2->setEnabled(true);
    CmdPass->setEnabled(true);
  };
  common::sendFromPanel(config(), &text, txtTel->text(), 0, device);
  if (text != before) TexSend->setPlainText(boxText(text));
}

void FrmEntry::Command4_Click() { TexSend->clear(); }

void FrmEntry::Command5_Click() { TexAccept->clear(); }

void FrmEntry::GSMControl1_HaveShortMessageIn() {
  const QString line = common::incomingLine(QDateTime::currentDateTime(), GSMControl1->RecivedNum(),
                                            GSMControl1->RecivedString(),
                                            ui::SettingsStore().text(QStringLiteral("Stations/KnownNumbers")),
                                            txtTel->text());
  TexAccept->setPlainText(boxText(common::addReceivedLine(config(), TexAccept->toPlainText(), line)));
}

}  // namespace check
