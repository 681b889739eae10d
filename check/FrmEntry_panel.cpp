// The message panel in the lower part of the desk's main window: the SMS
// device's port, the send box with its stock phrases and the receive box
// from which heat lists are taken into the table.
#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>

#include "check/FrmEntry.h"
#include "common/MessagePanel.h"
#include "common/window_util.h"

namespace check {

void FrmEntry::buildPanel() {
  common::MessagePanelPlaces p;
  p.telCaption = {"Label13", {120, 6540, 1320, 255}};
  p.tel = {"txtTel", {1200, 6480, 2055, 264}};
  p.port = {"cmbComm", {3780, 6480, 825, 300}};
  p.portButton = {"btnOpenComm", {4680, 6480, 1335, 285}};
  p.portState = {"lbCommState", {6360, 6540, 1050, 225}};
  p.boxFrame = {"Frame1", {120, 6720, 11775, 1800}};
  p.sendCaption = {"Label1", {120, 360, 1335, 255}};
  p.phrases = {"Combo1", {1080, 345, 3615, 300}};
  p.timeButton = {"Command1", {4680, 360, 1095, 300}};
  p.sendBox = {"TexSend", {1005, 660, 4815, 960}};
  p.sendButton = {"Command2", {120, 720, 735, 375}};
  p.clearSendButton = {"Command4", {120, 1200, 735, 375}};
  p.receiveCaption = {"Label2", {6000, 360, 975, 375}};
  // Room under the caption for the taller line of Noto Sans CJK.
  p.receiveBox = {"TexAccept", {6000, 645, 4740, 1035}};
  p.clearReceiveButton = {"Command5", {10800, 1320, 855, 345}};
  p.sendCaptionText = QStringLiteral("发送信息:");
  p.receiveCaptionText = QStringLiteral("接收信息:");
  msgPanel = new common::MessagePanel(this, common::MessagePanelConfig::desk(), p);

  Command6 = new common::WrapButton(QStringLiteral("添入检录表"), msgPanel->boxFrame);
  Command6->setObjectName(QStringLiteral("Command6"));
  common::placeTw(Command6, 10800, 480, 855, 705);
  QWidget::setTabOrder(msgPanel->TexAccept, Command6);
  connect(Command6, &QPushButton::clicked, this, &FrmEntry::Command6_Click);
  // Nothing else is sent while a long text goes in two parts.
  connect(msgPanel, &common::MessagePanel::sendingChanged, this, [this](bool on) { CmdPass->setEnabled(!on); });
}

}  // namespace check
