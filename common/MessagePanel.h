#pragma once
// The message panel as one widget: the SMS device control, the port row, the
// send box with its phrases, time, paste and send, and the receive box. The
// chair, the field and the check-in desk each place it in their window with
// their own geometry (MessagePanelPlaces) and texts (MessagePanelConfig);
// the buttons that read or write station texts beside it stay with their
// window.
//
// The panel's own area is the box around all its controls; its controls
// keep the names their window gives them, so the window's proportional
// layout finds them. A text its design size cuts with the program's fonts
// grows the control (control_fit.h) before the window records its layout.
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

#include "common/message_panel_texts.h"
#include "common/window_util.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace common {

class GSMControl;

// One control of the panel: its name in its window and its design place in
// twips, in the window's body or, for a control inside one of the panel's
// frames, in that frame. A control without a name is not on that station.
struct PanelPlace {
  const char* name = nullptr;
  TwRect place{0, 0, 0, 0};
};

struct MessagePanelPlaces {
  PanelPlace portFrame;  // a frame without caption round the port row (field)
  PanelPlace boxFrame;   // a frame without caption round the two boxes (desk)
  PanelPlace telCaption, tel, port, portButton, portState;
  PanelPlace sendCaption, phrases, timeButton, pasteButton, sendBox, sendButton, clearSendButton;
  PanelPlace receiveCaption, receiveBox, clearReceiveButton;
  QString telCaptionText = QStringLiteral("对方号码：");
  QString sendCaptionText, receiveCaptionText;
  QString sendBoxTip, receiveBoxTip;
  bool sendBoxScrollBar = false;
  // The order of the three parts, which is the keyboard's order through them.
  enum class Part { Port, Send, Receive };
  std::array<Part, 3> order{Part::Port, Part::Send, Part::Receive};
};

class MessagePanel : public QWidget {
  Q_OBJECT
 public:
  MessagePanel(QWidget* body, const MessagePanelConfig& config, const MessagePanelPlaces& places);
  ~MessagePanel() override;

  const MessagePanelConfig& config() const { return config_; }

  // The frames (null where the station has none).
  QFrame* portFrame = nullptr;
  QFrame* boxFrame = nullptr;
  QLabel* telCaption;
  QLineEdit* txtTel;
  QComboBox* cmbComm;
  QPushButton* btnOpenComm;
  QLabel* lbCommState;
  GSMControl* GSMControl1;
  QLabel* sendCaption;
  QComboBox* Combo1;
  QPushButton* timeButton;
  QPushButton* CmdNext = nullptr;  // the paste button, at the chair only
  QPlainTextEdit* TexSend;
  QPushButton* Command2;  // send
  QPushButton* Command4;  // empties the send box
  QLabel* receiveCaption;
  QPlainTextEdit* TexAccept;
  QPushButton* clearReceiveButton;

  // The window's load: the station's port chosen, the number emptied, the
  // port opened.
  void load();
  // True opens the port chosen in cmbComm, false closes it.
  void commSwitch(bool open);
  void btnOpenComm_Click();
  void Combo1_Click(int index);
  void timeButton_Click();
  void CmdNext_Click();
  void Command2_Click();
  void Command4_Click();
  void clearReceiveButton_Click();
  void GSMControl1_HaveShortMessageIn();
  // Puts a line into the receive box where the station's placement says.
  // The box is the only record of what was received: it keeps every line
  // until the operator empties it.
  void addLine(const QString& line);

  // The text selected in the receive box, as the box gives it (a line break
  // inside it as a paragraph separator); empty when nothing is selected. A
  // selection on a line from a number not known is read only once the
  // operator says Yes to `question`: nullopt when not.
  std::optional<QString> selectedReceived(const QString& question) const;
  // Takes the selection off the receive box.
  void dropSelection();

  // The send box as the stations send it (line ends as CR LF), and back.
  QString sendText() const;
  void setSendText(const QString& text);
  // True while a send is under way (between the two parts of a long text,
  // the window stays live).
  bool sending() const { return sending_; }
  // The message number: 0 from the load on, so every id is "000".
  int messID() const { return messID_; }

  // The program whose setting "Stations/KnownNumbers" names the known
  // senders; empty for the running program.
  QString settingsProgram;
  // Refuses a port before it is tried (the field's timing device holds
  // one): the message to show, or empty.
  std::function<QString(int port)> portRefusal;
  // Waits between the two parts of a long text; the window stays live.
  // Tests replace it.
  std::function<void(int ms)> pauseBetweenParts;

 signals:
  // A send began (true) or ended (false): the window holds back what must
  // not run meanwhile.
  void sendingChanged(bool on);

 private:
  void showPortClosed();
  QWidget* parentFor(const PanelPlace& p, QWidget* frame);

  const MessagePanelConfig& config_;
  int messID_ = 0;
  bool sending_ = false;
};

}  // namespace common
