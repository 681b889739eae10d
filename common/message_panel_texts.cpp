/*
 * Supplies the wording, checks and send sequence of the message panel for three stations, with
 * their differences held in one constant config per station. An outgoing text passes from the send
 * box through the refusals to the device, and the result code decides between success, failure and
 * a second attempt in two parts. An incoming text has its sender compared with the known numbers,
 * becomes a timed line and is placed in the receive box as the config says. The sender mark in
 * that line is what lineFromUnknownNumber later looks for, so the code that writes the line and
 * the code that reads it must agree on its shape.
 */
#include "common/message_panel_texts.h"

#include "platform/text/basic.h"
#include "platform/ui/prompter.h"
#include "common/sms_frames.h"

namespace common {

// The lambda fills the static on the first call, and the language runs that once even with several
// threads; later calls return the same object. Settings not assigned here keep the header's
// defaults, so the chair has no pause and no event processing between two parts.
const MessagePanelConfig& MessagePanelConfig::chair() {
  static const MessagePanelConfig c = [] {
    MessagePanelConfig c;
    c.portAtLoad = 1;
    c.portFailure = QStringLiteral("端口无法打或被占用");
    c.openCaptionAtStart = QStringLiteral("打开串口");
    c.phraseComboText = QStringLiteral("通迅常用语");
    // Phrases with a gap, such as "第  组", enter the send box as they stand; appendPhrase fills
    // nothing in.
    c.phrases = {QStringLiteral("测试通道，收到请回复"),
                 QStringLiteral("测试通道，已收到"),
                 QStringLiteral("收到回复，谢谢"),
                 QStringLiteral("小组检录进度如何？"),
                 QStringLiteral("广播通知  项  组运动员到检录处检录吗？"),
                 QStringLiteral("运动员检录完毕吗？"),
                 QStringLiteral("请报告最新比赛的小组号"),
                 QStringLiteral("收到，谢谢"),
                 QStringLiteral("请重新发送一次第  组成绩单，谢谢"),
                 QStringLiteral("第  项目的所有比赛全部完成了吗？"),
                 QStringLiteral("请发送第  小组成绩单，谢谢")};
    c.hasPasteButton = true;
    c.sendCaption = QStringLiteral("发送");
    c.clearSendCaption = QStringLiteral("清空");
    c.clearReceiveCaption = QStringLiteral("清空接收区");
    c.twoPartQuestion = QStringLiteral("现在分两封发送吗？");
    c.betweenParts = QStringLiteral("已成功发送前半内容，接着发送后后半内容。");
    c.twoPartSuccess = QStringLiteral("已成功发送。");
    c.placement = LinePlacement::Append;
    return c;
  }();
  return c;
}

// This config alone sets err5WithLength and processEventsBetweenParts, and its OnTopSpaced
// placement differs from the desk's OnTop by a line end after the old text.
const MessagePanelConfig& MessagePanelConfig::field() {
  static const MessagePanelConfig c = [] {
    MessagePanelConfig c;
    c.portAtLoad = 2;
    c.portFailure = QStringLiteral("端口无法打或被占用!");
    c.openCaptionAtStart = QStringLiteral("打开串口");
    c.phraseComboText = QStringLiteral("常用通迅词语");
    c.phrases = {QStringLiteral("比赛停止,结束通迅"), QStringLiteral("测试通道,收到请回复"),
                 QStringLiteral("测试通道,收到"),     QStringLiteral("收到,谢谢"),
                 QStringLiteral("请广播通知第  组到检录处检录"), QStringLiteral("请广播以下内容:")};
    c.hasPasteButton = false;
    c.sendCaption = QStringLiteral("发送");
    c.clearSendCaption = QStringLiteral("清除");
    c.clearReceiveCaption = QStringLiteral("清除");
    c.err5WithLength = true;
    c.twoPartQuestion = QStringLiteral("现在分开发送吗？");
    c.betweenParts = QStringLiteral("已完成发送前半内容，接着发送后后半内容。");
    c.processEventsBetweenParts = true;
    // Just under ten seconds, handed to device.pause after the first part has gone; without a
    // pause function the second part follows at once.
    c.pauseBetweenPartsMs = 9999;
    c.twoPartSuccess = QStringLiteral("已完成发送。");
    c.placement = LinePlacement::OnTopSpaced;
    return c;
  }();
  return c;
}

const MessagePanelConfig& MessagePanelConfig::desk() {
  static const MessagePanelConfig c = [] {
    MessagePanelConfig c;
    c.portAtLoad = 1;
    c.portFailure = QStringLiteral("端口无法打或被占用!");
    c.openCaptionAtStart = QStringLiteral("打开串口连接");
    c.phraseComboText = QStringLiteral("通迅常用语");
    c.phrases = {QStringLiteral("测试通道，收到请回复"),   QStringLiteral("测试通道，已收到"),
                 QStringLiteral("收到回复，谢谢"),         QStringLiteral("现在开始发送运动员名单吗？"),
                 QStringLiteral("新的小组检录尚未完成，请稍待"), QStringLiteral("请广播通知运动员到检录处检录"),
                 QStringLiteral("运动员检录完毕"),         QStringLiteral("请报告最新比赛的小组号"),
                 QStringLiteral("收到，谢谢")};
    c.hasPasteButton = false;
    c.sendCaption = QStringLiteral("发 送");
    c.clearSendCaption = QStringLiteral("清空");
    c.clearReceiveCaption = QStringLiteral("清空");
    c.twoPartQuestion = QStringLiteral("现在分两封发送吗？");
    c.betweenParts = QStringLiteral("已成功发送前半内容，接着发送后后半内容。");
    c.pauseBetweenPartsMs = 9999;
    c.twoPartSuccess = QStringLiteral("已成功发送。");
    c.placement = LinePlacement::OnTop;
    return c;
  }();
  return c;
}

// Trim serves the test alone. A box "a" gives "a", CR LF, phrase; a box of two blanks keeps them
// and the phrase follows on the same line.
QString appendPhrase(const QString& sendBox, const QString& phrase) {
  if (!basic::Trim(sendBox).isEmpty()) return sendBox + QStringLiteral("\r\n") + phrase;
  return sendBox + phrase;
}

QString appendTime(const QString& sendBox, const QDateTime& now) {
  return sendBox + now.time().toString(QStringLiteral("HH:mm:ss"));
}

// The bound itself still passes: 65536 characters are accepted, 65537 refused. The message is
// shown here, so a caller has only to stop when true comes back.
bool refuseLongPaste(qsizetype length) {
  if (length <= kLongestPaste) return false;
  ui::prompter().message(QStringLiteral("要粘贴的内容有%1个字符，多于一次所能粘贴的%2个字符，未粘贴！"
                                        "一条短信远短于此，请只复制所需的内容。")
                             .arg(length)
                             .arg(kLongestPaste));
  return true;
}

// The length is tested before Trim, so an oversized blank clipboard is refused too. A shorter
// blank one is reported and still returned, so it replaces the box; callers must tell nullopt
// (keep the box) from an empty string.
std::optional<QString> pasteIntoSendBox(const QString& clipboard) {
  if (refuseLongPaste(clipboard.size())) return std::nullopt;
  if (basic::Trim(clipboard).isEmpty())
    ui::prompter().message(
        QStringLiteral("当前剪切板没有复制任何赛次的数据，请到检录表窗口先进行准备！"));
  return clipboard;
}

// "OK" and unlisted codes give an empty string, which sendFromPanel takes as nothing to show at
// this point. The length matters only for ERR5 with err5WithLength set.
QString sendResultText(const MessagePanelConfig& config, const QString& result, int textLength) {
  if (result == u"ERR1") return QStringLiteral("手机号为空!");
  if (result == u"ERR2") return QStringLiteral("发送信息为空!");
  if (result == u"ERR3") return QStringLiteral("信息内容错误!");
  if (result == u"ERR4") return QStringLiteral("串口没打开!");
  if (result == u"ERR5") {
    if (config.err5WithLength)
      return basic::Str(textLength) + QStringLiteral(" 位数据超长!将以//符做间隔，分开发送。");
    return QStringLiteral("数据超长!将以//符做间隔，分两封发送。");
  }
  if (result == u"ERR6") return QStringLiteral("数据格式错误!");
  if (result == u"ERR7") return QStringLiteral("未知错误!");
  return QString();
}

// Sizes count UTF-16 units. Five units split into 2 and 3, before the slashes are added. With four
// units and a surrogate pair at positions 1 and 2, h goes from 2 to 1, so the pair moves whole
// into the second part; h > 0 keeps the index valid for texts of zero or one unit.
QStringList twoParts(const QString& text) {
  qsizetype h = text.size() / 2;
  if (h > 0 && text[h - 1].isHighSurrogate() && text[h].isLowSurrogate()) --h;
  return {text.left(h) + QStringLiteral("//"), QStringLiteral("//") + text.mid(h)};
}

// The device must supply portIsOpen and send, which are called unchecked; processEvents and pause
// may be empty. The whole text is tried first, and ERR5 is the one result that leads on to the
// two-part send.
SendOutcome sendFromPanel(const MessagePanelConfig& config, QString* sendBox, const QString& tel,
                          int messID, const MessageDevice& device) {
  ui::Prompter& p = ui::prompter();
  *sendBox = basic::Trim(*sendBox);
  if (sendBox->isEmpty()) {
    p.message(QStringLiteral("发送内容不能为空！"));
    return SendOutcome::Refused;
  }
  if (basic::Trim(tel).isEmpty()) {
    p.message(QStringLiteral("在对方号码中输入手机号才能‘发送’。"));
    return SendOutcome::Refused;
  }
  if (!device.portIsOpen()) {
    p.message(QStringLiteral("串口未打开,请先打开串口"));
    return SendOutcome::Refused;
  }
  // Pads to three decimal digits: 7 becomes "007", while 1234 stays as it is. The first attempt
  // and both parts carry the same id.
  const QString id = QStringLiteral("%1").arg(messID, 3, 10, QLatin1Char('0'));
  const QString unicode = QStringLiteral("unicode");
  const QString result = device.send(false, tel, unicode, *sendBox, id);
  const QString told = sendResultText(config, result, int(sendBox->size()));
  // For codes such as ERR1 the operator sees this specific text and then the general failure
  // message; for ERR5 the two-part question comes next instead.
  if (!told.isEmpty()) p.message(told);
  if (result == u"OK") {
    p.message(QStringLiteral("已成功发送。"));
    return SendOutcome::Sent;
  }
  if (result != u"ERR5") {
    p.message(QStringLiteral("发送错误！"));
    return SendOutcome::Failed;
  }

  // Both halves must fit before the first goes: a text that cannot travel in
  // two parts is never sent half.
  const QStringList parts = twoParts(*sendBox);
  for (const QString& part : parts) {
    // The size includes the two slashes, so a half may hold at most kMaxUnicodeMessage minus 2
    // units of the text.
    if (part.size() > kMaxUnicodeMessage) {
      p.message(QStringLiteral("数据超长，分两封也无法发送，请删减内容后再发送！"));
      return SendOutcome::TooLong;
    }
  }
  // Asked after the size check, so the operator is not offered a split that cannot work. An answer
  // other than Yes ends here before either part goes out.
  if (p.question(config.twoPartQuestion) != ui::Answer::Yes) return SendOutcome::Declined;
  if (device.send(false, tel, unicode, parts[0], id) != u"OK") {
    p.message(QStringLiteral("发送错误！"));
    return SendOutcome::Failed;
  }
  p.message(config.betweenParts);
  if (config.processEventsBetweenParts && device.processEvents) device.processEvents();
  if (config.pauseBetweenPartsMs > 0 && device.pause) device.pause(config.pauseBetweenPartsMs);
  if (device.send(false, tel, unicode, parts[1], id) != u"OK") {
    p.message(QStringLiteral("发送错误！"));
    return SendOutcome::Failed;
  }
  p.message(config.twoPartSuccess);
  return SendOutcome::Sent;
}

// ---------------------------------------------------------------- receiving

namespace {
const QString kUnknownMark = QStringLiteral("（未登记号码）");
}

// Only the ASCII comma separates. "12, ,34" with tel " 56 " gives 12, 34 and 56; blank pieces are
// dropped, and duplicates do no harm because the list is just searched.
QStringList knownNumbers(const QString& setting, const QString& tel) {
  QStringList out;
  for (const QString& n : setting.split(QLatin1Char(','))) {
    const QString t = n.trimmed();
    if (!t.isEmpty()) out << t;
  }
  const QString t = tel.trimmed();
  if (!t.isEmpty()) out << t;
  return out;
}

// Compares whole strings after trimming, so "+8610" does not match a listed "10". A blank number
// counts as unknown.
bool isKnownNumber(const QString& number, const QStringList& known) {
  const QString t = number.trimmed();
  return !t.isEmpty() && known.contains(t);
}

// lineFromUnknownNumber depends on this order: eight characters of time, the bracketed number,
// then the mark directly behind the bracket.
QString receivedLine(const QDateTime& now, const QString& number, const QString& text, bool known) {
  return now.time().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("来自[") + number +
         QStringLiteral("]") + (known ? QString() : kUnknownMark) + text;
}

QString incomingLine(const QDateTime& now, const QString& number, const QString& text, const QString& knownSetting,
                     const QString& tel) {
  return receivedLine(now, number, text, isKnownNumber(number, knownNumbers(knownSetting, tel)));
}

QString deviceReportLine(const QDateTime& now, const QString& report) {
  return now.time().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("短信设备报告：") + report;
}

QString droppedMessageLine(const QDateTime& now, const QString& number) {
  QString line = now.time().toString(QStringLiteral("HH:mm:ss"));
  if (!number.isEmpty()) line += QStringLiteral("来自[") + number + QStringLiteral("]");
  return line + QStringLiteral("短信接收不完整，已丢弃。");
}

QString floodedPortLine(const QDateTime& now) {
  return now.time().toString(QStringLiteral("HH:mm:ss")) +
         QStringLiteral("短信设备发来的数据过多，部分数据已丢弃，请检查短信设备。");
}

// Append puts CR LF in front even when the box is empty, so the first line received leaves an
// empty line above it.
QString addReceivedLine(const MessagePanelConfig& config, const QString& box, const QString& line) {
  const QString crlf = QStringLiteral("\r\n");
  switch (config.placement) {
    case MessagePanelConfig::LinePlacement::Append: return box + crlf + line;
    case MessagePanelConfig::LinePlacement::OnTopSpaced: return line + crlf + box + crlf;
    case MessagePanelConfig::LinePlacement::OnTop: return line + crlf + box;
  }
  // Reached only by a value outside the enum; the box then comes back unchanged.
  return box;
}

// Widens from pos to the nearest break on both sides; a pos outside the box is clamped first.
// QChar::ParagraphSeparator is included because Qt's text documents use it between paragraphs.
bool lineFromUnknownNumber(const QString& box, int pos) {
  auto isBreak = [](QChar c) { return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator; };
  pos = qBound(0, pos, int(box.size()));
  int start = pos;
  while (start > 0 && !isBreak(box[start - 1])) --start;
  int end = pos;
  while (end < box.size() && !isBreak(box[end])) ++end;
  const QString line = box.mid(start, end - start);
  // "HH:mm:ss来自[number]（未登记号码）..."
  const qsizetype from = line.indexOf(QStringLiteral("来自["));
  // "HH:mm:ss" fills positions 0 to 7, so a received line has the sender at 8. The same words
  // further along, or none at all (-1), do not count.
  if (from != 8) return false;
  const qsizetype close = line.indexOf(QLatin1Char(']'), from);
  return close > 0 && line.mid(close + 1, kUnknownMark.size()) == kUnknownMark;
}

QString unknownSenderQuestion() { return unknownSenderQuestion(QStringLiteral("读入栏目组")); }

QString unknownSenderQuestion(const QString& action) {
  return QStringLiteral("所选内容来自未登记的号码，确认要") + action + QStringLiteral("吗？");
}

// Shortens the text: "a", CR LF, "b" goes from four characters to three. Positions taken from a
// text box therefore fit this form, not the CR LF one.
QString boxText(const QString& text) {
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return t;
}

}  // namespace common
