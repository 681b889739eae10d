#include "common/MessagePanel.h"

#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QPushButton>
#include <QTextCursor>

#include <algorithm>
#include <initializer_list>

#include "common/GSMControl.h"
#include "common/control_fit.h"
#include "common/forms.h"
#include "platform/ui/prompter.h"
#include "platform/ui/settings_store.h"

namespace common {
namespace {

// The area round every control of the panel that sits in the window's body.
QRect areaOf(const MessagePanelPlaces& p) {
  QRect area;
  const bool portInFrame = p.portFrame.name != nullptr;
  const bool boxesInFrame = p.boxFrame.name != nullptr;
  auto take = [&](const PanelPlace& c, bool inFrame) {
    if (!c.name || inFrame) return;
    area |= QRect(c.place.left, c.place.top, c.place.width, c.place.height);
  };
  take(p.portFrame, false);
  take(p.boxFrame, false);
  for (const PanelPlace* c : {&p.telCaption, &p.tel, &p.port, &p.portButton, &p.portState})
    take(*c, portInFrame);
  for (const PanelPlace* c : {&p.sendCaption, &p.phrases, &p.timeButton, &p.pasteButton, &p.sendBox,
                              &p.sendButton, &p.clearSendButton, &p.receiveCaption, &p.receiveBox,
                              &p.clearReceiveButton})
    take(*c, boxesInFrame);
  return area;
}

// A box of the panel: a paste or a drop longer than any message is refused
// before the box lays it out.
class PanelBox : public QPlainTextEdit {
 public:
  using QPlainTextEdit::QPlainTextEdit;

 protected:
  void insertFromMimeData(const QMimeData* source) override {
    if (source && source->hasText() && refuseLongPaste(source->text().size())) return;
    QPlainTextEdit::insertFromMimeData(source);
  }
};

}  // namespace

MessagePanel::MessagePanel(QWidget* body, const MessagePanelConfig& config, const MessagePanelPlaces& p)
    : QWidget(body), config_(config), pauseBetweenParts(waitLive) {
  setObjectName(QStringLiteral("MessagePanel"));
  // The panel and each control are placed in pixels, a control in the panel
  // from the panel's corner, so that each lands on the very pixel its twips
  // give in the window (or in its frame).
  const QRect area = areaOf(p);
  const QPoint origin(tw(area.left()), tw(area.top()));
  setGeometry(origin.x(), origin.y(), tw(area.right() + 1) - origin.x(), tw(area.bottom() + 1) - origin.y());
  auto make = [&]<class W>(W* w, const PanelPlace& c) {
    w->setObjectName(QString::fromLatin1(c.name));
    const QPoint shift = w->parentWidget() == this ? origin : QPoint();
    w->setGeometry(tw(c.place.left) - shift.x(), tw(c.place.top) - shift.y(), tw(c.place.width),
                   tw(c.place.height));
    return w;
  };
  auto box = [&](const PanelPlace& c) -> QFrame* {
    if (!c.name) return nullptr;
    auto* f = make(new QFrame(this), c);
    f->setFrameShape(QFrame::Box);
    return f;
  };
  portFrame = box(p.portFrame);
  boxFrame = box(p.boxFrame);
  QWidget* portParent = portFrame ? static_cast<QWidget*>(portFrame) : this;
  QWidget* boxParent = boxFrame ? static_cast<QWidget*>(boxFrame) : this;

  // The parts are made in the station's order, which is the keyboard's.
  auto makePort = [&] {
    telCaption = make(new QLabel(p.telCaptionText, portParent), p.telCaption);
    txtTel = make(new QLineEdit(portParent), p.tel);
    cmbComm = make(new QComboBox(portParent), p.port);
    for (int n = 1; n <= 9; ++n) cmbComm->addItem(QStringLiteral("COM%1").arg(n));
    btnOpenComm = make(new QPushButton(config.openCaptionAtStart, portParent), p.portButton);
    lbCommState = make(new QLabel(portParent), p.portState);
    setStateLabel(lbCommState, kPortClosedState, QColor(0, 128, 0));
  };
  auto makeSend = [&] {
    sendCaption = make(new QLabel(p.sendCaptionText, boxParent), p.sendCaption);
    Combo1 = make(new QComboBox(boxParent), p.phrases);
    Combo1->setEditable(true);
    Combo1->addItems(config.phrases);
    Combo1->setCurrentIndex(-1);
    Combo1->setEditText(config.phraseComboText);
    timeButton = make(new QPushButton(QStringLiteral("附加时间"), boxParent), p.timeButton);
    if (config.hasPasteButton)
      CmdNext = make(new QPushButton(QStringLiteral("粘贴赛次数据"), boxParent), p.pasteButton);
    TexSend = make(new PanelBox(boxParent), p.sendBox);
    if (p.sendBoxScrollBar) TexSend->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    if (!p.sendBoxTip.isEmpty()) TexSend->setToolTip(p.sendBoxTip);
    Command2 = make(new QPushButton(config.sendCaption, boxParent), p.sendButton);
    Command4 = make(new QPushButton(config.clearSendCaption, boxParent), p.clearSendButton);
  };
  auto makeReceive = [&] {
    receiveCaption = make(new QLabel(p.receiveCaptionText, boxParent), p.receiveCaption);
    TexAccept = make(new PanelBox(boxParent), p.receiveBox);
    TexAccept->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The box keeps no record of its changes, which would hold a day's
    // messages over again.
    TexAccept->setUndoRedoEnabled(false);
    if (!p.receiveBoxTip.isEmpty()) TexAccept->setToolTip(p.receiveBoxTip);
    clearReceiveButton =
        make(new QPushButton(config.clearReceiveCaption, boxParent), p.clearReceiveButton);
  };
  for (const MessagePanelPlaces::Part part : p.order) {
    switch (part) {
      case MessagePanelPlaces::Part::Port: makePort(); break;
      case MessagePanelPlaces::Part::Send: makeSend(); break;
      case MessagePanelPlaces::Part::Receive: makeReceive(); break;
    }
  }

  // A caption's text starts at its top: the box below may cover the
  // caption's lower part.
  for (QLabel* caption : {telCaption, sendCaption, receiveCaption}) caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  // Every caption the port row can show must show whole with the
  // program's fonts.
  fitControls(this, {{btnOpenComm, {QString::fromUtf8(kOpenCaption), QString::fromUtf8(kCloseCaption),
                                    config.openCaptionAtStart}},
                     {lbCommState, {QString::fromUtf8(kPortOpenState), QString::fromUtf8(kPortClosedState)}}});

  // A frame under the port row starts below it, so that its line runs
  // through none of the row's controls.
  if (boxFrame && !portFrame) {
    int rowBottom = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{telCaption, txtTel, cmbComm, btnOpenComm, lbCommState})
      rowBottom = std::max(rowBottom, w->geometry().bottom());
    if (const int overlap = rowBottom + 2 - boxFrame->y(); overlap > 0) {
      boxFrame->move(boxFrame->x(), boxFrame->y() + overlap);
      resize(width(), height() + overlap);
    }
  }

  // The device has no face of its own.
  GSMControl1 = new GSMControl(this);

  connect(btnOpenComm, &QPushButton::clicked, this, [this] { btnOpenComm_Click(); });
  connect(Combo1, &QComboBox::activated, this, [this](int index) { Combo1_Click(index); });
  connect(timeButton, &QPushButton::clicked, this, [this] { timeButton_Click(); });
  if (CmdNext) connect(CmdNext, &QPushButton::clicked, this, [this] { CmdNext_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  connect(clearReceiveButton, &QPushButton::clicked, this, [this] { clearReceiveButton_Click(); });
  connect(GSMControl1, &GSMControl::HaveShortMessageIn, this, [this] { GSMControl1_HaveShortMessageIn(); });
  connect(GSMControl1, &GSMControl::DeviceReport, this, [this](const QString& report) {
    addLine(deviceReportLine(QDateTime::currentDateTime(), report));
  });
  connect(GSMControl1, &GSMControl::MessageDropped, this, [this](const QString& number) {
    addLine(droppedMessageLine(QDateTime::currentDateTime(), number));
  });
  connect(GSMControl1, &GSMControl::PortLost, this, [this] { showPortClosed(); });
  connect(GSMControl1, &GSMControl::PortFlooded, this,
          [this] { addLine(floodedPortLine(QDateTime::currentDateTime())); });
}

MessagePanel::~MessagePanel() = default;

void MessagePanel::load() {
  messID_ = 0;
  cmbComm->setCurrentIndex(config_.portAtLoad - 1);
  txtTel->clear();
  commSwitch(true);
}

void MessagePanel::showPortClosed() {
  btnOpenComm->setText(QString::fromUtf8(kOpenCaption));
  setStateLabel(lbCommState, kPortClosedState, QColor(255, 127, 0));
}

void MessagePanel::commSwitch(bool open) {
  if (!open) {
    GSMControl1->ClosePort();
    showPortClosed();
    return;
  }
  const int port = cmbComm->currentIndex() + 1;
  if (portRefusal) {
    if (const QString refusal = portRefusal(port); !refusal.isEmpty()) {
      ui::prompter().message(refusal);
      return;
    }
  }
  GSMControl1->setCommSettings(QStringLiteral("9600,N,8,1"));
  GSMControl1->setCommPortName(port);
  if (GSMControl1->OpenPort()) {
    btnOpenComm->setText(QString::fromUtf8(kCloseCaption));
    setStateLabel(lbCommState, kPortOpenState, QColor(0, 128, 0));
    return;
  }
  ui::prompter().message(config_.portFailure);
  GSMControl1->ClosePort();
}

// Only an open port closes: after a failed open at start the desk's button
// still reads "打开串口连接", and one press opens.
void MessagePanel::btnOpenComm_Click() { commSwitch(btnOpenComm->text() != QString::fromUtf8(kCloseCaption)); }

QString MessagePanel::sendText() const {
  QString t = TexSend->toPlainText();
  t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return t;
}

void MessagePanel::setSendText(const QString& text) { TexSend->setPlainText(boxText(text)); }

void MessagePanel::Combo1_Click(int index) {
  if (index < 0) return;
  setSendText(appendPhrase(sendText(), Combo1->itemText(index)));
}

void MessagePanel::timeButton_Click() { setSendText(appendTime(sendText(), QDateTime::currentDateTime())); }

void MessagePanel::CmdNext_Click() {
  if (const std::optional<QString> text = pasteIntoSendBox(QGuiApplication::clipboard()->text())) setSendText(*text);
}

void MessagePanel::Command2_Click() {
  if (sending_) return;
  QString text = sendText();
  const QString before = text;
  MessageDevice device;
  device.portIsOpen = [this] { return GSMControl1->PortIsOpen(); };
  device.send = [this](bool telType, const QString& tel, const QString& type, const QString& message,
                       const QString& id) { return GSMControl1->SendShortMessage(telType, tel, type, message, id); };
  device.processEvents = [] { QCoreApplication::processEvents(); };
  device.pause = [this](int ms) {
    if (pauseBetweenParts) pauseBetweenParts(ms);
  };
  // While the first half of a long text is out the window stays live, but
  // nothing else is sent meanwhile; and the window stays until the second
  // half is out, whatever the pause runs.
  const ui::WindowHold work(common::workRefusal(QStringLiteral("发送")));
  sending_ = true;
  const bool sendEnabled = Command2->isEnabled();
  Command2->setEnabled(false);
  emit sendingChanged(true);
  sendFromPanel(config_, &text, txtTel->text(), messID_, device);
  sending_ = false;
  Command2->setEnabled(sendEnabled);
  emit sendingChanged(false);
  if (text != before) setSendText(text);
}

void MessagePanel::Command4_Click() { TexSend->clear(); }

void MessagePanel::clearReceiveButton_Click() { TexAccept->clear(); }

void MessagePanel::addLine(const QString& line) {
  // The line goes in where addReceivedLine() puts it, the rest of the box
  // untouched: a box of a day's messages rewritten for every new one would
  // keep the window busy.
  using Placement = MessagePanelConfig::LinePlacement;
  const QString text = boxText(line);
  QTextCursor at(TexAccept->document());
  if (config_.placement != Placement::OnTop) {
    at.movePosition(QTextCursor::End);
    at.insertText(config_.placement == Placement::Append ? QLatin1Char('\n') + text : QStringLiteral("\n"));
  }
  if (config_.placement != Placement::Append) {
    at.movePosition(QTextCursor::Start);
    at.insertText(text + QLatin1Char('\n'));
  }
  // Where lines are appended, the newest is brought into view.
  if (config_.placement == Placement::Append) {
    TexAccept->moveCursor(QTextCursor::End);
    TexAccept->ensureCursorVisible();
  }
}

std::optional<QString> MessagePanel::selectedReceived(const QString& question) const {
  const QTextCursor cursor = TexAccept->textCursor();
  const QString selected = cursor.selectedText();
  if (!selected.isEmpty() && lineFromUnknownNumber(TexAccept->toPlainText(), cursor.selectionStart()) &&
      ui::prompter().question(question) != ui::Answer::Yes)
    return std::nullopt;
  return selected;
}

void MessagePanel::dropSelection() {
  QTextCursor cursor = TexAccept->textCursor();
  cursor.clearSelection();
  TexAccept->setTextCursor(cursor);
}

void MessagePanel::GSMControl1_HaveShortMessageIn() {
  const ui::SettingsStore settings =
      settingsProgram.isEmpty() ? ui::SettingsStore() : ui::SettingsStore(settingsProgram);
  addLine(incomingLine(QDateTime::currentDateTime(), GSMControl1->RecivedNum(), GSMControl1->RecivedString(),
                       settings.text(QStringLiteral("Stations/KnownNumbers")), txtTel->text()));
}

}  // namespace common
