/*
 * Checks the one-line text in which a heat travels between stations, from Z through
 * comma-separated values to E. Values go into a HeatListValues, a chair, desk or result sheet
 * writer turns them into text or a refusal, and readHeatList splits the text again for a chair,
 * desk or field reader. The three readers split alike but differ in refusal wording, in whether a
 * short text passes and in whether results are given. The expected refusals are compared as whole
 * strings, so a changed word or full stop in a message breaks these tests. The last tests tie both
 * directions together, by a round trip and by a length limit shared by writers and readers.
 */
#include "common/heat_list_message.h"

#include <gtest/gtest.h>

using common::HeatListReader;
using common::HeatListValues;

namespace {

// The blanks in " 003 " and "100米 " are deliberate: they are what shows the chair and desk writers
// trimming differently.
HeatListValues sixInLanes2to7() {
  HeatListValues v;
  v.heatNumber = QStringLiteral(" 003 ");
  v.event = QStringLiteral("100米 ");
  v.group = QStringLiteral("少年男子");
  v.round = QStringLiteral("初赛");
  // Index 0 is lane 1, so the null strings at 0 and 7 leave lanes 1 and 8 empty. They must still
  // hold their places in the text, or the bibs after them would move one lane.
  v.bibs = {QString(), QStringLiteral("0101"), QStringLiteral("0203"), QStringLiteral("0305"),
            QStringLiteral("0107"), QStringLiteral("0209"), QStringLiteral("0311"), QString()};
  return v;
}

}  // namespace

TEST(HeatListWriter, ChairTrimsOnlyTheHeatNumber) {
  const auto w = common::writeChairHeatList(sixInLanes2to7());
  ASSERT_TRUE(w.ok());
  // The blank after 100米 survives. Nothing stands between the commas after 初赛, which is the empty
  // lane 1.
  EXPECT_EQ(w.text, QStringLiteral("Z,003,100米 ,少年男子,初赛,,0101,0203,0305,0107,0209,0311,,E"));
}

// Null strings are written as empty values, not refused: four heat values and eight bibs make
// twelve places, and twelve places between Z and E need thirteen commas.
TEST(HeatListWriter, AllNullGivesThirteenCommas) {
  const auto w = common::writeChairHeatList(HeatListValues{});
  ASSERT_TRUE(w.ok());
  EXPECT_EQ(w.text, QStringLiteral("Z,,,,,,,,,,,,,E"));
  EXPECT_EQ(w.text.count(u','), 13);
}

TEST(HeatListWriter, DeskTrimsEveryValueAndNeedsARound) {
  HeatListValues v = sixInLanes2to7();
  // The bib gets blanks of its own, since those of the sample sit only in the heat number and the
  // event.
  v.bibs[1] = QStringLiteral(" 0101 ");
  auto w = common::writeDeskHeatList(v);
  ASSERT_TRUE(w.ok());
  EXPECT_EQ(w.text, QStringLiteral("Z,003,100米,少年男子,初赛,,0101,0203,0305,0107,0209,0311,,E"));

  // The round is only checked for blanks; it goes as typed.
  v.round = QStringLiteral(" 决赛 ");
  w = common::writeDeskHeatList(v);
  ASSERT_TRUE(w.ok());
  EXPECT_EQ(w.text, QStringLiteral("Z,003,100米,少年男子, 决赛 ,,0101,0203,0305,0107,0209,0311,,E"));

  // A round of blanks alone counts as no round. The chair writer has no such rule: it accepts a
  // heat whose values are all null.
  v.round = QStringLiteral("   ");
  w = common::writeDeskHeatList(v);
  EXPECT_FALSE(w.ok());
  EXPECT_TRUE(w.text.isEmpty());
  EXPECT_EQ(w.refusal, QStringLiteral("类别栏目为空，请为将发送的小组指定比赛类别：是决赛则请在类别栏输入‘决赛’，"
                                      "否则输入‘预赛’或‘初赛’"));
}

TEST(HeatListWriter, RefusesAValueThatCannotTravelAndNamesIt) {
  struct Case {
    const char* name;
    // A plain function pointer suffices because the lambdas capture nothing. Each one spoils a
    // single field, so a refusal can come only from that field.
    void (*set)(HeatListValues&);
    QString value;
  };
  const Case cases[] = {
      {"group with capital E", [](HeatListValues& v) { v.group = QStringLiteral("E组"); },
       QStringLiteral("E组")},
      {"event with comma", [](HeatListValues& v) { v.event = QStringLiteral("100米,决"); },
       QStringLiteral("100米,决")},
      {"bib with Z", [](HeatListValues& v) { v.bibs[7] = QStringLiteral("Z01"); },
       QStringLiteral("Z01")},
      {"round with line break", [](HeatListValues& v) { v.round = QStringLiteral("初\n赛"); },
       QStringLiteral("初\n赛")},
      // A receive box gives a selected line break as U+2029 and the readers
      // turn it into CR LF: a heat number "1\u2029" would arrive as "1\r\n".
      {"heat number with paragraph separator", [](HeatListValues& v) { v.heatNumber = QStringLiteral("12\u2029"); },
       QStringLiteral("12\u2029")},
      {"bib with line separator", [](HeatListValues& v) { v.bibs[0] = QStringLiteral("01\u202802"); },
       QStringLiteral("01\u202802")},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that the value spoiled by the case before does not get
    // refused in its place.
    HeatListValues v = sixInLanes2to7();
    c.set(v);
    for (const auto& w : {common::writeChairHeatList(v), common::writeDeskHeatList(v)}) {
      EXPECT_FALSE(w.ok()) << c.name;
      EXPECT_TRUE(w.text.isEmpty()) << c.name;
      EXPECT_EQ(w.refusal, QStringLiteral("数据“") + c.value +
                               QStringLiteral("”中含有逗号、换行或大写字母Z、E，不能作为赛次数据传送，请先修改！"))
          << c.name;
    }
  }
  // Lower-case letters are ordinary characters.
  HeatListValues v = sixInLanes2to7();
  v.group = QStringLiteral("ze组");
  EXPECT_TRUE(common::writeChairHeatList(v).ok());
}

TEST(HeatListReader, EveryRefusalAtEveryStation) {
  struct Case {
    QString text;
    const char* chair;
    const char* desk;
    const char* field;
  };
  // The rows follow the order of the checks: empty text, Z at the start, E at the end, a second Z,
  // a second E. A text failing several gets the first refusal, so a lone "Z" is told about its
  // missing E. Nothing is trimmed first: a leading blank or a trailing CR LF is enough to be
  // refused. The field words the first three refusals its own way and shares the last two.
  const Case cases[] = {
      {QString(), "接收信息区内没有选中成绩单内容！", "接收信息区内没有选中成绩单内容！",
       "没有在接受消息框选中名单内容!"},
      {QStringLiteral(" Z,1,a,b,c,,,,,,,,,E"), "选中成绩单内容须以Z开头！", "选中成绩单内容须以Z开头！",
       "选择的名单内容必须以Z开头!"},
      {QStringLiteral("z,1,a,b,c,,,,,,,,,E"), "选中成绩单内容须以Z开头！", "选中成绩单内容须以Z开头！",
       "选择的名单内容必须以Z开头!"},
      {QStringLiteral("Z,1,a,b,c,,,,,,,,,E\r\n"), "选中成绩单内容须以E结尾！", "选中成绩单内容须以E结尾！",
       "选择的名单内容必须以E结尾!"},
      {QStringLiteral("Z,1,a,b,c,,,,,,,,,e"), "选中成绩单内容须以E结尾！", "选中成绩单内容须以E结尾！",
       "选择的名单内容必须以E结尾!"},
      {QStringLiteral("Z"), "选中成绩单内容须以E结尾！", "选中成绩单内容须以E结尾！",
       "选择的名单内容必须以E结尾!"},
      {QStringLiteral("Z,1,Z组,b,c,,,,,,,,,E"), "所选小组数据字符串只能包含一个Z！",
       "所选小组数据字符串只能包含一个Z！", "所选小组数据字符串只能包含一个Z！"},
      {QStringLiteral("Z,1,a,E组,c,,,,,,,,,E"), "所选小组数据字符串只能包含一个E！",
       "所选小组数据字符串只能包含一个E！", "所选小组数据字符串只能包含一个E！"},
      // Both repeated: the Z test comes first.
      {QStringLiteral("Z,Z,E,E"), "所选小组数据字符串只能包含一个Z！", "所选小组数据字符串只能包含一个Z！",
       "所选小组数据字符串只能包含一个Z！"},
  };
  for (const Case& c : cases) {
    const auto chair = common::readHeatList(c.text, HeatListReader::Chair);
    const auto desk = common::readHeatList(c.text, HeatListReader::Desk);
    const auto field = common::readHeatList(c.text, HeatListReader::Field);
    EXPECT_EQ(chair.refusal, QString::fromUtf8(c.chair)) << c.text.toStdString();
    EXPECT_EQ(desk.refusal, QString::fromUtf8(c.desk)) << c.text.toStdString();
    EXPECT_EQ(field.refusal, QString::fromUtf8(c.field)) << c.text.toStdString();
    // A refused text must leave no values behind; one field is sampled from each of the three
    // readings.
    EXPECT_TRUE(chair.heatNumber.isEmpty() && desk.event.isEmpty() && field.bibs[0].isEmpty());
  }
}

TEST(HeatListReader, TakesTheValuesUnchanged) {
  const QString text = QStringLiteral("Z,003,100米 ,少年男子,初赛,,0101,0203,0305,0107,0209,0311,,E");
  for (auto reader : {HeatListReader::Chair, HeatListReader::Desk, HeatListReader::Field}) {
    const auto r = common::readHeatList(text, reader);
    ASSERT_TRUE(r.ok());
    // Thirteen commas cut the text into fourteen pieces: the opening one, four heat values, eight
    // bibs and the one after the last comma.
    EXPECT_EQ(r.elements.size(), 14);
    EXPECT_EQ(r.heatNumber, QStringLiteral("003"));
    // Readers do not trim, so the blank the chair writer let through arrives with the event.
    EXPECT_EQ(r.event, QStringLiteral("100米 "));
    EXPECT_EQ(r.group, QStringLiteral("少年男子"));
    EXPECT_EQ(r.round, QStringLiteral("初赛"));
    const std::array<QString, 8> bibs{QString(""),          QStringLiteral("0101"), QStringLiteral("0203"),
                                      QStringLiteral("0305"), QStringLiteral("0107"), QStringLiteral("0209"),
                                      QStringLiteral("0311"), QString("")};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(r.bibs[i], bibs[i]) << i;
    // The empty element after the eighth bib is no result.
    for (const auto& res : r.results) EXPECT_FALSE(res.has_value());
  }
  // Lower-case e and z are ordinary characters.
  const auto r = common::readHeatList(QStringLiteral("Z,1,ze,b,c,,,,,,,,,E"), HeatListReader::Field);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.event, QStringLiteral("ze"));
}

TEST(HeatListReader, ResultSheetGivesResultsAtTheChairOnly) {
  // A result sheet message as the operator selects it, from Z to E.
  const QString sheet = QStringLiteral(
      "Z,003,100米,少年男子,初赛,,0101,0203,0305,0107,0209,0311,,"
      ",12.31,12.05,11.98,12.40,13.01,12.77,,E");
  const auto chair = common::readHeatList(sheet, HeatListReader::Chair);
  ASSERT_TRUE(chair.ok());
  // Results start right after the eighth bib. The empty first and last entries must still hold a
  // value: an empty result in a result sheet differs from no result at all, which is what a plain
  // heat list gives.
  const QStringList results{"", "12.31", "12.05", "11.98", "12.40", "13.01", "12.77", ""};
  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(chair.results[i].has_value()) << i;
    EXPECT_EQ(*chair.results[i], results[i]) << i;
  }
  // The desk and the field accept the same sheet and take its bibs, but leave the results unset
  // rather than refuse the longer text.
  for (auto reader : {HeatListReader::Desk, HeatListReader::Field}) {
    const auto r = common::readHeatList(sheet, reader);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.bibs[6], QStringLiteral("0311"));
    for (const auto& res : r.results) EXPECT_FALSE(res.has_value());
  }
}

TEST(HeatListReader, ShortTextsReadMissingElementsAsEmpty) {
  // Fewer than five elements: the desk and the chair refuse, the field reads blanks.
  for (const QString& text : {QStringLiteral("ZE"), QStringLiteral("Z,001,100米,男E")}) {
    // "Z,001,100米,男E" splits into four pieces, the opening one and three values, so the round is
    // missing.
    for (auto reader : {HeatListReader::Desk, HeatListReader::Chair}) {
      const auto r = common::readHeatList(text, reader);
      EXPECT_EQ(r.refusal, QStringLiteral("小组号，项目码，组码，属性四项内容不可缺少！"));
    }
    const auto r = common::readHeatList(text, HeatListReader::Field);
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.round.isEmpty());
    for (const auto& bib : r.bibs) EXPECT_TRUE(bib.isEmpty());
  }
  // Five elements pass the desk; missing lanes stay empty.
  for (auto reader : {HeatListReader::Chair, HeatListReader::Desk, HeatListReader::Field}) {
    // The E follows the bib without a comma and is still cut off, so lane 1 reads "0101" and not
    // "0101E".
    const auto r = common::readHeatList(QStringLiteral("Z,001,100米,男,初赛,0101E"), reader);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.round, QStringLiteral("初赛"));
    EXPECT_EQ(r.bibs[0], QStringLiteral("0101"));
    for (int i = 1; i < 8; ++i) EXPECT_TRUE(r.bibs[i].isEmpty());
  }
}

TEST(HeatListMessage, WhatTheChairWritesEveryReaderTakes) {
  const auto w = common::writeChairHeatList(sixInLanes2to7());
  for (auto reader : {HeatListReader::Chair, HeatListReader::Desk, HeatListReader::Field}) {
    const auto r = common::readHeatList(w.text, reader);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.heatNumber, QStringLiteral("003"));
    // Index 5 is lane 6. The empty lane 1 before it would show here as a shift if the writer or a
    // reader dropped it.
    EXPECT_EQ(r.bibs[5], QStringLiteral("0209"));
  }
}

// The receive box keeps every message, so a selection can be megabytes long:
// past the longest message a meet sends it is refused before it is split,
// and no writer sends what the readers would refuse.
TEST(HeatListMessage, NoMessageLongerThanTheLongestAMeetSends) {
  // The lengths add up to the limit exactly: 10 + 21 + 20 + 10 for the heat, 8 × 8 for the bibs
  // and 8 × 20 for the results give 285, and 21 commas with Z and E make 308.
  HeatListValues longest;
  longest.heatNumber = QStringLiteral("QN123456SP");
  longest.event = QString(10, u'跨') + u'%' + QString(10, u'栏');
  longest.group = QString(20, u'组');
  longest.round = QString(10, u'赛');
  longest.bibs.fill(QStringLiteral("新1234567"));
  std::array<QString, 8> results;
  results.fill(QString(20, u'9'));
  const auto sheet = common::writeResultSheet(longest, results);
  ASSERT_TRUE(sheet.ok()) << sheet.refusal.toStdString();
  // The writer ends a sheet with line breaks, which the limit does not count. Trimming leaves the
  // text from Z to E, as an operator selects it.
  const QString selected = sheet.text.trimmed();
  ASSERT_EQ(selected.size(), common::kHeatListLongestText);
  for (auto reader : {HeatListReader::Chair, HeatListReader::Desk, HeatListReader::Field})
    EXPECT_TRUE(common::readHeatList(selected, reader).ok());

  // One more character makes 309, the first length refused.
  results[0] += u'9';
  EXPECT_EQ(common::writeResultSheet(longest, results).refusal,
            QStringLiteral("小组“QN123456SP”的数据共309个字符，多于一个小组所能传送的308个字符，不能作为赛次数据传送，请先修改！"));
  // Without results the same heat takes 140 characters, so 169 more in the group bring the chair's
  // text to 309 as well.
  longest.group += QString(169, u'组');
  EXPECT_EQ(common::writeChairHeatList(longest).refusal,
            QStringLiteral("小组“QN123456SP”的数据共309个字符，多于一个小组所能传送的308个字符，不能作为赛次数据传送，请先修改！"));
  EXPECT_FALSE(common::writeDeskHeatList(longest).ok());

  // 10 << 20 is 10485760 commas, and Z and E make the 10485762 that the refusals name.
  const QString flood = u'Z' + QString(10 << 20, u',') + u'E';
  const struct {
    HeatListReader reader;
    const char* refusal;
  } cases[] = {
      {HeatListReader::Chair, "选中的成绩单内容有10485762个字符，多于一份成绩单所能有的308个字符，未读取！"},
      {HeatListReader::Desk, "选中的成绩单内容有10485762个字符，多于一份成绩单所能有的308个字符，未读取！"},
      {HeatListReader::Field, "选择的名单内容有10485762个字符，多于一份名单所能有的308个字符，未读取!"},
  };
  for (const auto& c : cases) {
    const auto r = common::readHeatList(flood, c.reader);
    EXPECT_EQ(r.refusal, QString::fromUtf8(c.refusal));
    // No elements, because the length is checked before the text is split.
    EXPECT_TRUE(r.elements.isEmpty());
    QString over = selected;
    // Two from the end is just before the last comma, so the digit lengthens the eighth result. Z
    // and E stay in place and only the length can be refused.
    over.insert(over.size() - 2, u'9');
    // Only the wording up to the number is compared: its first 8 characters for the field and 9
    // for the other two, followed by the new count.
    EXPECT_TRUE(common::readHeatList(over, c.reader).refusal.startsWith(
        QString::fromUtf8(c.refusal).left(c.reader == HeatListReader::Field ? 8 : 9) + QStringLiteral("309个字符")));
  }
}
