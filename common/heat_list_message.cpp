/*
 * Writes a heat as one comma-separated line between "Z" and "E", and reads such a line back. The
 * three writers trim their values as each station needs and pass them through checked(), which
 * refuses unsendable characters and excess length before any text is handed out. writeResultSheet
 * then extends the checked line with results. readHeatList applies its own tests to a selection
 * before it splits it, so writer and reader share the length bound and the order of values.
 */
#include "common/heat_list_message.h"

#include "platform/text/basic.h"

namespace common {

namespace {

struct RefusalTexts {
  const char* nothingSelected;
  const char* noZFirst;
  const char* noELast;
};

// The chair and the desk share one set of texts; only the field has its own.
const RefusalTexts& textsOf(HeatListReader reader) {
  static const RefusalTexts chairAndDesk{"接收信息区内没有选中成绩单内容！", "选中成绩单内容须以Z开头！",
                                         "选中成绩单内容须以E结尾！"};
  static const RefusalTexts field{"没有在接受消息框选中名单内容!", "选择的名单内容必须以Z开头!",
                                  "选择的名单内容必须以E结尾!"};
  return reader == HeatListReader::Field ? field : chairAndDesk;
}

// The values of a heat in message order.
std::array<const QString*, 12> inOrder(const HeatListValues& v) {
  // This order is the message order, which readHeatList relies on by position. The pointers lead
  // into `v`, so the array must not outlive it.
  return {&v.heatNumber, &v.event,   &v.group,   &v.round,   &v.bibs[0], &v.bibs[1],
          &v.bibs[2],    &v.bibs[3], &v.bibs[4], &v.bibs[5], &v.bibs[6], &v.bibs[7]};
}

// What every reader would refuse is not sent either.
QString tooLongToSend(const QString& heatNumber, qsizetype size) {
  return QStringLiteral("小组“%1”的数据共%2个字符，多于一个小组所能传送的%3个字符，不能作为赛次数据传送，请先修改！")
      .arg(heatNumber)
      .arg(size)
      .arg(kHeatListLongestText);
}

// Refuses at the first value, in message order, that cannot travel, and only then measures the
// joined text. A caller gets either a text or a refusal, never both.
HeatListWrite checked(const HeatListValues& v) {
  for (const QString* value : inOrder(v)) {
    if (cannotTravel(*value)) return {QString(), cannotTravelMessage(*value)};
  }
  QString text = heatListText(v);
  if (text.size() > kHeatListLongestText) return {QString(), tooLongToSend(v.heatNumber, text.size())};
  return {text, QString()};
}

}  // namespace

QString heatListText(const HeatListValues& v) {
  const auto values = inOrder(v);
  // The 3 covers "Z," and "E", and each value adds one comma: twelve empty values give 3 + 12 = 15
  // characters.
  qsizetype size = 3 + qsizetype(values.size());
  for (const QString* value : values) size += value->size();
  QString text;
  text.reserve(size);
  text += QLatin1String("Z,");
  for (const QString* value : values) {
    text += *value;
    text += QLatin1Char(',');
  }
  text += QLatin1Char('E');
  return text;
}

bool cannotTravel(const QString& value) {
  for (QChar c : value) {
    // A receive box hands a selected line break over as U+2029, which the
    // readers take for CR LF: the two Unicode line breaks are refused with
    // CR and LF.
    if (c == u',' || c == u'Z' || c == u'E' || c == u'\r' || c == u'\n' || c == QChar::LineSeparator ||
        c == QChar::ParagraphSeparator)
      return true;
  }
  return false;
}

QString cannotTravelMessage(const QString& value) {
  return QStringLiteral("数据“") + value +
         QStringLiteral("”中含有逗号、换行或大写字母Z、E，不能作为赛次数据传送，请先修改！");
}

HeatListWrite writeChairHeatList(const HeatListValues& row) {
  HeatListValues v = row;
  v.heatNumber = basic::Trim(row.heatNumber);
  return checked(v);
}

HeatListWrite writeDeskHeatList(const HeatListValues& boxes) {
  if (basic::Trim(boxes.round).isEmpty()) {
    return {QString(), QStringLiteral("类别栏目为空，请为将发送的小组指定比赛类别：是决赛则请在类别栏输入"
                                      "‘决赛’，否则输入‘预赛’或‘初赛’")};
  }
  HeatListValues v;
  v.heatNumber = basic::Trim(boxes.heatNumber);
  v.event = basic::Trim(boxes.event);
  v.group = basic::Trim(boxes.group);
  v.round = boxes.round;  // checked for blanks only: the round goes as typed
  for (int i = 0; i < 8; ++i) v.bibs[i] = basic::Trim(boxes.bibs[i]);
  return checked(v);
}

HeatListWrite writeResultSheet(const HeatListValues& heat, const std::array<QString, 8>& results) {
  HeatListValues v;
  v.heatNumber = basic::Trim(heat.heatNumber);
  v.event = basic::Trim(heat.event);
  v.group = basic::Trim(heat.group);
  v.round = basic::Trim(heat.round);
  for (int i = 0; i < 8; ++i) v.bibs[i] = basic::Trim(heat.bibs[i]);
  std::array<QString, 8> r;
  for (int i = 0; i < 8; ++i) r[i] = basic::Trim(results[i]);
  // checked() sees the heat's values only, so the results need their own character test below and
  // the longer text a second length test.
  HeatListWrite w = checked(v);
  if (!w.ok()) return w;
  for (const QString& value : r)
    if (cannotTravel(value)) return {QString(), cannotTravelMessage(value)};
  QString text = w.text;
  // The comma after the eighth bib stays, so the first result can follow directly.
  text.chop(1);  // the heat list's "E": the results come before it
  for (const QString& value : r) {
    text += value;
    text += QLatin1Char(',');
  }
  text += QLatin1Char('E');
  // Measured before the line breaks are added, because the bound counts from "Z" to "E" only.
  if (text.size() > kHeatListLongestText) return {QString(), tooLongToSend(v.heatNumber, text.size())};
  text += QStringLiteral("\r\n\r\n");
  return {text, QString()};
}

HeatListReading readHeatList(const QString& selected, HeatListReader reader) {
  HeatListReading r;
  const RefusalTexts& t = textsOf(reader);
  // The empty test must come first, since front() and back() need a character. A lone "Z" is
  // refused for its ending, so a text that passes has both marks and the length given to mid()
  // below cannot be negative.
  if (selected.isEmpty()) {
    r.refusal = QString::fromUtf8(t.nothingSelected);
  } else if (selected.front() != u'Z') {
    r.refusal = QString::fromUtf8(t.noZFirst);
  } else if (selected.back() != u'E') {
    r.refusal = QString::fromUtf8(t.noELast);
  } else if (selected.count(u'Z') > 1) {
    r.refusal = QStringLiteral("所选小组数据字符串只能包含一个Z！");
  } else if (selected.count(u'E') > 1) {
    r.refusal = QStringLiteral("所选小组数据字符串只能包含一个E！");
  } else if (selected.size() > kHeatListLongestText) {
    r.refusal = (reader == HeatListReader::Field ? QStringLiteral("选择的名单内容有%1个字符，多于一份名单所能有的%2个字符，未读取!")
                                                 : QStringLiteral("选中的成绩单内容有%1个字符，多于一份成绩单所能有的%2个字符，未读取！"))
                    .arg(selected.size())
                    .arg(kHeatListLongestText);
  }
  if (!r.ok()) return r;

  // One "Z" first and one "E" last: the elements lie between them.
  r.elements = selected.mid(1, selected.size() - 2).split(QLatin1Char(','));
  // The comma after "Z" makes element 0 empty, so the values start at 1 and five elements are
  // needed to reach the round at index 4. The field skips this test and gets empty values instead.
  if (reader != HeatListReader::Field && r.elements.size() < 5) {
    r.refusal = QStringLiteral("小组号，项目码，组码，属性四项内容不可缺少！");
    return r;
  }
  auto element = [&](int i) { return i < r.elements.size() ? r.elements[i] : QStringLiteral(""); };
  r.heatNumber = element(1);
  r.event = element(2);
  r.group = element(3);
  r.round = element(4);
  for (int lane = 1; lane <= 8; ++lane) r.bibs[lane - 1] = element(4 + lane);
  if (reader == HeatListReader::Chair) {
    for (int lane = 1; lane <= 8; ++lane) {
      // A heat list splits into 14 elements: an empty one, twelve values and an empty one after
      // the last comma. Lane 1's result would be element 13, but 14 < 14 fails, so the closing
      // piece is not taken for a result. A result sheet has 22 elements, and lane 8 passes with 21
      // < 22.
      if (12 + lane + 1 < r.elements.size()) r.results[lane - 1] = r.elements[12 + lane];
    }
  }
  return r;
}

}  // namespace common
