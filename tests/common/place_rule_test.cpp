#include <gtest/gtest.h>

#include <stdexcept>

#include "common/place_rule.h"
#include "common/plain_number.h"

#include <optional>
#include <random>

namespace {
// Lanes 1..n as given; position 0 unused.
QStringList heat(const QStringList& lanes) { return QStringList{QString()} + lanes; }

QList<int> minciAll(const QStringList& results) {
  QList<int> out;
  for (int i = 1; i < results.size(); ++i) out << common::minci(i, results);
  return out;
}
}  // namespace

TEST(PlaceRule, WorkedHeatBeforeAndAfterTheZeroCorrection) {
  const QStringList r = heat({"12.5", "", "11.9", "12.5", "0", "13", "", ""});
  EXPECT_EQ(minciAll(r), QList<int>({3, 1, 2, 3, 1, 4, 1, 1}));
  EXPECT_EQ(common::placeHeat(r), heat({"2", "", "1", "2", "", "3", "", ""}));
}

TEST(PlaceRule, HeatPlacingCases) {
  struct Case {
    const char* what;
    QStringList lanes, places;
  };
  const Case cases[] = {
      {"full heat, equal results share and the next follows densely",
       {"10.1", "9.8", "10.10", "11", "12.25", "9.9", "13", "11"},
       {"3", "1", "3", "4", "5", "2", "6", "4"}},
      {"results closer than 0.001 share the better place yet count",
       {"10.0001", "10.0005", "11", "", "", "", "", ""},
       {"1", "1", "3", "", "", "", "", ""}},
      {"all lanes empty or zero", {"", "0", "", " ", "", "0", "", ""},
       {"", "", "", "", "", "", "", ""}},
      {"0.00 and a zero after a blank are no result either",
       {"0.00", " 0", "12.1", "11.5", "12.1", "13", "14", "15"},
       {"", "", "2", "1", "2", "3", "4", "5"}},
      {"negative and non-numeric results are no result",
       {"-3", "abc", "12", "11", "", "", "", ""}, {"", "", "2", "1", "", "", "", ""}},
      {"values of 32768 and above match themselves",
       {"40000.3", "32768.7", "99999.99", "50000", "40000.31", "123456.7", "", ""},
       {"2", "1", "5", "4", "3", "6", "", ""}},
      {"a tiny positive result still gets a place",
       {"0.0004", "", "1", "", "", "", "", ""}, {"1", "", "2", "", "", "", "", ""}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(common::placeHeat(heat(c.lanes)), heat(c.places)) << c.what;
}

TEST(PlaceRule, MinciWithoutEmptyLanesAndItsLimits) {
  // No lane without a result: places from 1, no correction.
  const QStringList r = heat({"12.5", "11.9", "12.5"});
  EXPECT_EQ(minciAll(r), QList<int>({2, 1, 2}));
  EXPECT_EQ(common::placeHeat(r), heat({"2", "1", "2"}));
  // Zero-valued lanes all hold place 1 in the rule itself.
  EXPECT_EQ(minciAll(heat({"0.00", " 0", "", "9"})), QList<int>({1, 1, 1, 2}));
  // A lane's own large value always matches.
  EXPECT_EQ(minciAll(heat({"65535.123", "32768.0004"})), QList<int>({2, 1}));

  EXPECT_THROW(common::minci(1, heat({"1"})), std::out_of_range);
  EXPECT_THROW(common::minci(0, r), std::out_of_range);
  EXPECT_THROW(common::minci(4, r), std::out_of_range);
  EXPECT_THROW(common::placeHeat(heat({"1"})), std::out_of_range);
}

TEST(PlaceRule, EachOrderPlacesItsBestFirst) {
  using common::PlaceOrder;
  struct Case {
    const char* what;
    PlaceOrder order;
    QStringList lanes, places;
  };
  const Case cases[] = {
      {"long jump", PlaceOrder::BiggerFirst, {"5.20", "5.85", "4.90", "5.50"}, {"3", "1", "4", "2"}},
      {"high jump", PlaceOrder::BiggerFirst, {"1.45", "1.50", "1.48", "1.40"}, {"3", "1", "2", "4"}},
      {"a tie shares the better place", PlaceOrder::BiggerFirst, {"5.50", "5.85", "5.50", "4.90"},
       {"2", "1", "2", "3"}},
      {"a foul takes no place and none from the others", PlaceOrder::BiggerFirst, {"5.20", "0", "5.85"},
       {"2", "", "1"}},
      {"four jumps in an eight-lane panel", PlaceOrder::BiggerFirst,
       {"5.20", "5.85", "4.90", "5.50", "", "", "", ""}, {"3", "1", "4", "2", "", "", "", ""}},
      {"blank, negative and letters are no result", PlaceOrder::BiggerFirst, {" 0", "-6", "x", "6.01", "6.1"},
       {"", "", "", "2", "1"}},
      {"closer than 0.001 shares the better place yet counts", PlaceOrder::BiggerFirst,
       {"10.0005", "10.0001", "9", ""}, {"1", "1", "3", ""}},
      {"sprint", PlaceOrder::SmallerFirst, {"13.10", "12.80", "13.50"}, {"2", "1", "3"}},
      {"sprint tie", PlaceOrder::SmallerFirst, {"12.80", "13.10", "12.80"}, {"1", "2", "1"}},
      {"sprint with an empty lane", PlaceOrder::SmallerFirst, {"13.10", "", "12.80"}, {"2", "", "1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(common::placeHeat(heat(c.lanes), c.order), heat(c.places)) << c.what;

  // Bigger first, the no-result lanes share the last place in the rule itself.
  QList<int> bigger;
  const QStringList r = heat({"5.20", "", "5.85", "0"});
  for (int i = 1; i < r.size(); ++i) bigger << common::minci(i, r, PlaceOrder::BiggerFirst);
  EXPECT_EQ(bigger, QList<int>({2, 3, 1, 3}));
  // The default order is the track rule.
  EXPECT_EQ(common::placeHeat(heat({"5.20", "5.85"})), heat({"1", "2"}));
}

TEST(PlainNumber, ReadWholeOrRefused) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"62.35", 62.35},  {" 130.5 ", 130.5}, {"-1", -1},     {"+8", 8},        {".5", 0.5},
      {"5.", 5},         {"0", 0},           {"0.00", 0},    {"", {}},         {"   ", {}},
      {"2:10.00", {}},   {"128.4秒", {}},    {"128,4", {}},  {"１２８.４", {}}, {"4.5米", {}},
      {"9.9.9", {}},     {"1e3", {}},        {"-", {}},      {".", {}},        {"12 5", {}},
      {"\t12", {}},      {"0x10", {}},       {"--1", {}},    {"1-", {}},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(common::readPlainNumber(text), c.value) << c.text;
    EXPECT_EQ(common::isEmptyOrPlainNumber(text), c.value.has_value() || text.trimmed().isEmpty()) << c.text;
    EXPECT_EQ(common::isReadableResult(text), common::isEmptyOrPlainNumber(text)) << c.text;
  }
  // Digits past what a double holds are no number either, to the reader and
  // to the test alike; long texts within it are numbers to both.
  const struct {
    QString text;
    bool number;
  } longTexts[] = {
      {QString(400, u'9'), false},
      {"1" + QString(400, u'0'), false},
      {"-1" + QString(400, u'0') + ".5", false},
      {"0." + QString(400, u'0') + "1", false},
      {QString(299, u'9'), true},
      {QString(300, u'9'), true},
      {QString(400, u'0') + "1.5", true},
      {"0." + QString(298, u'0') + "1", true},
  };
  for (const auto& c : longTexts) {
    EXPECT_EQ(common::readPlainNumber(c.text).has_value(), c.number) << c.text.size();
    EXPECT_EQ(common::isEmptyOrPlainNumber(c.text), c.number) << c.text.size();
    EXPECT_EQ(common::isReadableResult(c.text), c.number) << c.text.size();
  }
}

// The test answers as the reader does, whatever the length: a seeded check of
// texts around the length where a number can first pass what a double holds,
// against the header's contract (empty after trimming, or read by the reader).
TEST(PlainNumber, TheTestAgreesWithTheReaderAtEveryLength) {
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  auto pick = [&](int n) { return int(random() % unsigned(n)); };
  for (int step = 0; step < 4000; ++step) {
    QString text(pick(4), u' ');
    if (pick(3) == 0) text += pick(2) ? u'-' : u'+';
    const int length = pick(4) == 0 ? pick(40) : 280 + pick(60);
    const int point = pick(3) == 0 ? -1 : pick(length + 1);
    for (int i = 0; i < length; ++i) {
      if (i == point) text += u'.';
      // Mostly zeros, so that long texts are often small numbers, and now and
      // then a character that makes the text no number.
      const int kind = pick(2000);
      text += kind == 0 ? u'x' : kind < 1500 ? u'0' : QChar(u'1' + pick(9));
    }
    text += QString(pick(3), u' ');
    const bool expected = text.trimmed().isEmpty() || common::readPlainNumber(text).has_value();
    ASSERT_EQ(common::isEmptyOrPlainNumber(text), expected) << "seed " << seed << ", step " << step << ": " << text.toStdString();
  }
}
