/*
 * Pins the string rules that give event codes, combined-event notes, unit codes and heat numbers
 * their meaning. The tests call free functions directly, so no database or window is involved. A
 * combined event's code yields a count of sub-events, and that count then decides how many slots
 * its note is read into. Notes are built by one function and split by another, and both rely on
 * "%" marks around whole names. Table-driven cases print the code or note on failure, so a broken
 * row can be found at once.
 */
#include <gtest/gtest.h>

#include "chair/meet/codes.h"

using namespace chair;

TEST(Codes, CombinedEventAndSubEventCount) {
  struct Case {
    const char* code;
    bool combined;
    int count;  // -1: not a combined event, no count to read
  } cases[] = {
      {"男子十项", true, 10},      {"女子七项", true, 7},  {"少男乙组四项", true, 4},
      {" 男子五项 ", true, 5},     {"项目3", false, -1},    {"项", true, 1},
      {"女子7项", true, 0},        {"跳远", false, -1},     {"一项目", false, -1},
  };
  // A trimmed code that ends in 项 is a combined event, and the character before it gives the
  // count. 项目3 and 一项目 fail because 项 is not last. 女子7项 passes but counts 0, since the digit 7 is
  // not a Chinese numeral.
  for (const Case& c : cases) {
    const QString code = QString::fromUtf8(c.code);
    EXPECT_EQ(isCombinedEvent(code), c.combined) << c.code;
    if (c.count >= 0) EXPECT_EQ(subEventCount(code), c.count) << c.code;  // read only for combined events
  }
  EXPECT_EQ(xiangS("十"), 10);
  EXPECT_EQ(xiangS("一"), 1);
  EXPECT_EQ(xiangS("7"), 0);
  EXPECT_EQ(xiangS(""), 0);
  EXPECT_EQ(countWordOf("男子十项"), "十项");
  EXPECT_EQ(countWordOf("少男乙组四项"), "四项");
}

TEST(Codes, NoteBuilding) {
  QString note;  // Null
  note = noteWithSubEvent(note, "100米");
  EXPECT_EQ(note, "%100米%");
  note = noteWithSubEvent(note, "跳远");
  EXPECT_EQ(note, "%100米%跳远%");
  // An empty note behaves like a Null one: it gains an opening mark, the name and a closing mark.
  // Later names reuse the closing mark as their separator.
  EXPECT_EQ(noteWithSubEvent("", "跳远"), "%跳远%");
  EXPECT_EQ(noteWithSubEvent(" 100米 ", "跳远"), "%100米跳远%");
  EXPECT_EQ(noteWithSubEvent(" %100米% ", "跳远"), "%100米%跳远%");

  // A sub-event is held only as a whole name between "%" marks.
  EXPECT_TRUE(noteHoldsSubEvent("%100米%跳远%", "跳远"));
  EXPECT_FALSE(noteHoldsSubEvent("%100米栏%", "100米"));
  EXPECT_FALSE(noteHoldsSubEvent(QString(), "100米"));
  EXPECT_FALSE(noteHoldsSubEvent("%跳远%", "跳"));
}

TEST(Codes, NoteReading) {
  using W = NoteWarning;
  struct Case {
    const char* note;
    int count;
    QVector<NoteWarning> warnings;
    QStringList firstCodes;  // trimmed slots from 1 on, as far as checked
  } cases[] = {
      {"%100米%跳远%铅球%跳高%400米%", 5, {}, {"100米", "跳远", "铅球", "跳高", "400米"}},
      {"%100米%跳远%", 5, {W::Count}, {"100米"}},
      {"100米%跳远%铅球%跳高%400米%", 5, {W::Format}, {"00米", "跳远"}},
      {"%100米%跳远%铅球%", 2, {W::Count}, {"100米", "跳远"}},
      {"%100米%%铅球%", 3, {W::Format}, {"100米"}},
      {"", 3, {W::Format, W::Count}, {}},
      {"%跳远%", 1, {}, {"跳远"}},
  };
  // The first character is dropped as the opening mark whatever it is, so a note that starts with
  // 100米 yields 00米 besides the Format warning.
  for (const Case& c : cases) {
    const NoteReading r = readCombinedNote(QString::fromUtf8(c.note), c.count);
    EXPECT_EQ(r.warnings, c.warnings) << c.note;
    // Slot 0 is unused, hence count + 1 slots even for a short or empty note. This has to be an
    // ASSERT because the loop below indexes the list.
    ASSERT_EQ(r.subCodes.size(), c.count + 1) << c.note;
    for (int j = 0; j < c.firstCodes.size(); ++j) {
      // Slots have a fixed width of ten characters, so readers must trim them before comparing
      // names.
      EXPECT_EQ(r.subCodes[j + 1].size(), 10) << c.note;
      EXPECT_EQ(r.subCodes[j + 1].trimmed(), c.firstCodes[j]) << c.note;
    }
  }
  // Eleven characters go in and the last is cut off to keep the width.
  EXPECT_EQ(subCodeSlot("一二三四五六七八九十壹"), "一二三四五六七八九十");
}

TEST(Codes, SubEntriesRelaysAndGroups) {
  EXPECT_TRUE(isSubEntryCode("男子五项%跳远"));
  EXPECT_FALSE(isSubEntryCode("男子五项"));
  EXPECT_EQ(subEntryCode(" 男子五项 ", "跳远 "), "男子五项%跳远");
  EXPECT_EQ(combinedOfSubEntry("男子五项%跳远"), "男子五项");
  EXPECT_EQ(subEventOfSubEntry("男子五项%跳远"), "跳远");
  EXPECT_EQ(subEventOfSubEntry("跳远"), "");

  EXPECT_TRUE(isRelayByStar("4*100米"));
  EXPECT_FALSE(isRelayByStar("4x100米接力"));
  EXPECT_TRUE(isRelayEvent("4x100米接力"));
  EXPECT_FALSE(isRelayEvent("100米"));

  EXPECT_EQ(groupSexForEntry("少年男子"), "男");
  EXPECT_EQ(groupSexForEntry("青年女子"), "女");
  EXPECT_EQ(groupSexForEntry("混合组"), "");
  EXPECT_EQ(groupSexForRecord("男女混合"), "女");  // the second test wins
  EXPECT_EQ(groupSexForRecord("少年男子"), "男");
  EXPECT_EQ(groupSexForRecord("混合组"), "");
}

TEST(Codes, UnitCodesAndTemporaryIds) {
  EXPECT_TRUE(isValidUnitCode("01"));
  EXPECT_TRUE(isValidUnitCode("99"));
  // The full-width digits must fail too, so a general "is a digit" test would be too wide here.
  for (const char* bad : {"1", "123", "1A", "０１", "一二", "", " 1"})
    EXPECT_FALSE(isValidUnitCode(QString::fromUtf8(bad))) << bad;

  EXPECT_EQ(temporaryId(13), "新13");
  EXPECT_EQ(temporaryIdNumber("新12"), 12);
  EXPECT_EQ(temporaryIdNumber("新7"), 7);
  EXPECT_EQ(temporaryIdNumber("0101"), -1);
  EXPECT_EQ(temporaryIdNumber("新"), -1);
  EXPECT_EQ(temporaryIdNumber("新1a"), -1);
}

TEST(Codes, HeatNumbersAndRounds) {
  EXPECT_EQ(heatSerial(1), "001");
  EXPECT_EQ(heatSerial(12), "012");
  EXPECT_EQ(heatSerial(100), "100");
  // The two flags act independently: the first puts QN in front of the three-digit serial, the
  // second puts SP behind it.
  EXPECT_EQ(firstRoundHeatNumber(3, true, false), "QN003");
  EXPECT_EQ(firstRoundHeatNumber(4, false, true), "004SP");
  EXPECT_EQ(firstRoundHeatNumber(2, true, true), "QN002SP");
  EXPECT_TRUE(isPooledHeat("QN002SP"));
  EXPECT_TRUE(isSubEventHeat("QN002SP"));
  // The suffix test is case-sensitive.
  EXPECT_FALSE(isPooledHeat("004sp"));
  EXPECT_EQ(handAddedHeatNumber("012"), "012b");
  EXPECT_EQ(handAddedHeatNumber(QString()), "1");
  EXPECT_EQ(importedHeatNumber(4), "新3");
  EXPECT_EQ(pooledSecondCopy(" 003SP "), "003SS");

  // The kind follows from the heat capacity: 8 means lanes, 12 and 24 mean pooled, and both 0 and
  // 30 fall outside the known sizes.
  EXPECT_EQ(heatKindOf(0), HeatKind::None);
  EXPECT_EQ(heatKindOf(8), HeatKind::Lanes);
  EXPECT_EQ(heatKindOf(12), HeatKind::Pooled);
  EXPECT_EQ(heatKindOf(24), HeatKind::Pooled);
  EXPECT_EQ(heatKindOf(30), HeatKind::None);

  EXPECT_TRUE(isFinalRound("决赛"));
  EXPECT_FALSE(isFinalRound("初赛"));

  // A capital letter or a line break is enough to count as a marker; lower-case letters, spaces
  // and "%" are not.
  EXPECT_TRUE(hasStationMarker("A,B"));
  EXPECT_TRUE(hasStationMarker("Zhang"));
  EXPECT_TRUE(hasStationMarker("x\ny"));
  EXPECT_FALSE(hasStationMarker("zhang e"));
  EXPECT_FALSE(hasStationMarker("男子五项%跳远"));
}
