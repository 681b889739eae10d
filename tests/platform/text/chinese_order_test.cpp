/*
 * Checks the integer ranks given to a list of texts against an independent reference, the sort
 * keys of QCollator. Ranks stand in for key comparisons, so what matters is the sign of the
 * difference between two ranks, including zero for texts that compare equal. One small case fixes
 * the exact numbers; the large one compares signs over all pairs.
 */
#include "platform/text/chinese_order.h"

#include <gtest/gtest.h>

#include <QCollator>
#include <QLocale>
#include <QRandomGenerator>

namespace {

// Reduces a difference to -1, 0 or 1, since a rank difference and a key comparison may agree in
// direction but not in size.
int sign(int v) { return (v > 0) - (v < 0); }

// Chinese by pinyin before Latin letters, case ignored.
TEST(ChineseOrder, PlacesAreDenseAndIgnoreCase) {
  // Equal texts share a rank and the next distinct text gets the following number: 李四 0, 张三 1, the
  // three forms of a 2, b 3, c 4.
  const std::vector<int> place = text::chineseRanks({"b", "a", "A", "c", "李四", "张三", "a"});
  EXPECT_EQ(place, (std::vector<int>{3, 2, 2, 4, 0, 1, 2}));
  EXPECT_TRUE(text::chineseRanks({}).empty());
}

// Every pair of texts compares as QCollator's keys for the Chinese locale with
// case ignored compare them: names, units, events, case, full-width forms,
// accents written either way, digits, punctuation, blanks, long texts alike
// in their first characters, and random mixes.
TEST(ChineseOrder, OrdersAsTheChineseCollatorsKeys) {
  QStringList texts = {"",        " ",        "a",        "A",       "ab",     "Ab",       "aB",      "张三",
                       "张三丰",  "李四",     "王五",     "赵六",    "长",     "長",       "重庆",    "重量",
                       "银行",    "行",       "1",        "10",      "2",      "02",       "１",      "Ａ",
                       "ａ",      "e",        "é",        "e\u0301", "E",      "初中男子组", "高中女子组", "100米",
                       "跳远",    "铅球",     "男子甲组", "-",       "_",      ",",        "，",      "（",
                       "(",       "0101",     "Z,001,E",  "x y",     "xy",     "\u3000",   "𠀀",     "ǎ",
                       "新1000001", "新1000002", "新10000010", "新1000001 ", "中华人民共和国", "中华人民共和国a",
                       "中华人民共和国A", "abcdefgh", "abcdefghij", "abcdefghiJ", "abcdefghik", "abcdefgh "};
  // The fixed seed produces the same texts on every run, so a failure can be repeated.
  QRandomGenerator random(7);
  for (int i = 0; i < 600; ++i) {
    QString t;
    for (int k = random.bounded(1, 6); k > 0; --k) {
      switch (random.bounded(4)) {
        case 0: t += QChar(char16_t(0x4e00 + random.bounded(0x5000))); break;
        // 58 code points from A reach z and take in the six punctuation marks between Z and a.
        case 1: t += QChar(char16_t('A' + random.bounded(58))); break;
        case 2: t += QChar(char16_t('0' + random.bounded(10))); break;
        default: t += QChar(char16_t(0x20 + random.bounded(0x60))); break;
      }
    }
    texts << t;
  }
  QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::vector<QCollatorSortKey> keys;
  for (const QString& t : texts) keys.push_back(collator.sortKey(t));
  const std::vector<int> place = text::chineseRanks(texts);
  ASSERT_EQ(place.size(), size_t(texts.size()));
  // Every mismatch is counted, but only the first five are printed, which keeps a broken ordering
  // from flooding the log.
  int wrong = 0;
  for (int i = 0; i < texts.size(); ++i)
    for (int j = 0; j < texts.size(); ++j)
      if (sign(place[size_t(i)] - place[size_t(j)]) != sign(keys[size_t(i)].compare(keys[size_t(j)])) && ++wrong <= 5)
        ADD_FAILURE() << texts[i].toStdString() << " / " << texts[j].toStdString();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
