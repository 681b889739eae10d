#pragma once
// The message panel that the chair, the field and the check-in desk each
// carry: port switch texts, stock phrases, the time, the send with its result
// texts and the two-part send, and the received-message line. What differs
// between the three stations is one MessagePanelConfig. The panel widget
// (MessagePanel.h) runs these functions; they stay plain so that tests pin
// them without a window.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace common {

struct MessagePanelConfig {
  enum class LinePlacement {
    Append,       // old text, CR LF, line
    OnTopSpaced,  // line, CR LF, old text, CR LF
    OnTop,        // line, CR LF, old text
  };

  int portAtLoad = 1;                // COM number chosen when the window loads
  QString portFailure;               // the message when the port does not open
  QString openCaptionAtStart;        // the port button before the first switch
  QString phraseComboText;
  QStringList phrases;
  bool hasPasteButton = false;
  QString sendCaption;
  QString clearSendCaption;
  QString clearReceiveCaption;
  bool err5WithLength = false;       // the "ERR5" text names the text's length
  QString twoPartQuestion;
  QString betweenParts;
  bool processEventsBetweenParts = false;
  int pauseBetweenPartsMs = 0;
  QString twoPartSuccess;
  LinePlacement placement = LinePlacement::Append;

  static const MessagePanelConfig& chair();
  static const MessagePanelConfig& field();
  static const MessagePanelConfig& desk();
};

// Port switch captions and state texts, the same at every station.
inline constexpr const char* kOpenCaption = "打开串口";
inline constexpr const char* kCloseCaption = "关闭串口";
inline constexpr const char* kPortOpenState = "串口已打开";
inline constexpr const char* kPortClosedState = "串口已关闭";

// The send box after a stock phrase is picked.
QString appendPhrase(const QString& sendBox, const QString& phrase);
// The send box after "附加时间": the time of day as "HH:mm:ss", no separator.
QString appendTime(const QString& sendBox, const QDateTime& now);
// The most characters one paste may put into a box of the panel. No text a
// station sends comes near it (kHeatListLongestText, a few hundred); a
// paste of megabytes on one line would keep the window laying the line out
// for minutes.
inline constexpr qsizetype kLongestPaste = 64 * 1024;
// Tells, naming its length and the bound, a paste of more than kLongestPaste
// characters, and returns true: nothing of it is to be taken. Every way
// outside text gets into the panel's boxes goes through it.
bool refuseLongPaste(qsizetype length);
// "粘贴赛次数据": the clipboard's text, which replaces the send box; a blank
// clipboard is told first. A paste refused (refuseLongPaste) gives nullopt:
// the box stays as it was.
std::optional<QString> pasteIntoSendBox(const QString& clipboard);

// The text shown for a send result "ERR1" .. "ERR7" (empty for any other).
QString sendResultText(const MessagePanelConfig& config, const QString& result, int textLength);

// What the panel needs of its device.
struct MessageDevice {
  std::function<bool()> portIsOpen;
  // SendShortMessage(telType, telNo, dataType, message, messageID).
  std::function<QString(bool, const QString&, const QString&, const QString&, const QString&)> send;
  // Waits between the two parts of a long text, keeping the window live.
  std::function<void(int ms)> pause;
  // Processes pending window events once.
  std::function<void()> processEvents;
};

enum class SendOutcome {
  Refused,    // empty text, empty number or closed port: nothing sent
  Sent,       // one message, or both parts
  Declined,   // No to the two-part question
  Failed,     // a result other than "OK" (after part 1 when that went)
  TooLong,    // too long even for two parts: nothing sent
};

// The send of "发送": trims *sendBox in place, refuses, sends through the
// device and tells every outcome through the prompter.
SendOutcome sendFromPanel(const MessagePanelConfig& config, QString* sendBox, const QString& tel,
                          int messID, const MessageDevice& device);

// The two parts of a long text: the first half and "//", then "//" and the
// rest. The cut never falls inside a surrogate pair.
QStringList twoParts(const QString& text);

// ---- received messages ----

// The numbers that count as known: the setting "Stations/KnownNumbers"
// (comma-separated) and the number typed in the panel.
QStringList knownNumbers(const QString& setting, const QString& tel);
bool isKnownNumber(const QString& number, const QStringList& known);
// Time, "来自[", number, "]" and the text; a sender that is not known is
// marked "（未登记号码）" after the bracket.
QString receivedLine(const QDateTime& now, const QString& number, const QString& text, bool known);
// The received line for a text that just came in: known is what the
// station's setting "Stations/KnownNumbers" (read from `knownSetting`) and the
// number typed in its panel (`tel`) name.
QString incomingLine(const QDateTime& now, const QString& number, const QString& text, const QString& knownSetting,
                     const QString& tel);
// The line a device report adds to the receive box: the time of day, then
// "短信设备报告：" and the report, so that a refused message is not taken
// for sent.
QString deviceReportLine(const QDateTime& now, const QString& report);
// The line for a message that came in cut short and was dropped: the time,
// "来自[number]" when the number had come, and "短信接收不完整，已丢弃。",
// so that the operator asks the station to send it again.
QString droppedMessageLine(const QDateTime& now, const QString& number);
// The line for a device that sent more than the port could hold: the time
// and "短信设备发来的数据过多，部分数据已丢弃，请检查短信设备。".
QString floodedPortLine(const QDateTime& now);
// The receive box with one more line, placed as the station places it.
QString addReceivedLine(const MessagePanelConfig& config, const QString& box, const QString& line);
// A panel text as its text box holds it: the boxes keep line ends as LF, the
// panel's texts use CR LF.
QString boxText(const QString& text);
// Whether the line of `box` on which position `pos` lies came from a number
// that was not known.
bool lineFromUnknownNumber(const QString& box, int pos);
// The question asked before reading such a selection: at the chair it is
// read into the lane panel; the desk names its own action ("添入检录表").
QString unknownSenderQuestion();
QString unknownSenderQuestion(const QString& action);

}  // namespace common
