// The certificate workbook built from rows and the catalogue.
#include <gtest/gtest.h>

#include "chair/awards/certificates.h"

using namespace chair::awards;
using chair::entries::EntryRow;
using chair::entries::makeEntry;

namespace {
// The place is a QVariant because a cell may hold text or a number, and both have to match. It is
// set afterwards, since makeEntry takes no place.
EntryRow athlete(const std::optional<QString>& name, const QString& event, const QString& group,
                 const QVariant& place) {
  EntryRow e = makeEntry(QStringLiteral("1"), name, QStringLiteral("男"), QStringLiteral("一中"), group, event);
  e.place = place;
  return e;
}

CertificateWording wording(const QString& font = QStringLiteral("楷体_GB2312")) {
  return {QStringLiteral("奖 状"), QStringLiteral("特发此状。"), QStringLiteral("第九届运动会"),
          QStringLiteral("组委会"), QStringLiteral("2026年5月"), font};
}
}  // namespace

TEST(Certificates, PlaceAnswers) {
  struct Case {
    std::optional<QString> answer;
    std::optional<int> place;
  } cases[] = {{"1", 1}, {" 3 ", 3}, {"6", 6}, {"0", std::nullopt}, {"7", std::nullopt},
               {"12", std::nullopt}, {"123456", std::nullopt}, {"", std::nullopt},
               {std::nullopt, std::nullopt}, {"１", std::nullopt}};
  // Surrounding blanks are dropped, then a single ASCII digit from 1 to 6 must remain; the
  // full-width digit is refused just like a cancelled question.
  for (const Case& k : cases) EXPECT_EQ(placeAnswer(k.answer), k.place);
  const QString phrases[] = {"第一名。", "第二名。", "第三名。", "第四名。", "第五名。", "第六名。"};
  for (int p = 1; p <= 6; ++p) EXPECT_EQ(placePhrase(p), phrases[p - 1]);
}

// Each event gets a sheet, followed by one for every entry of that event with the asked place. Of
// the seven rows 赵强 has place 2 and drops out, so four events and six certificates make ten
// sheets.
TEST(Certificates, SheetsInFrontAndCells) {
  const QVector<EntryRow> rows{
      athlete(QStringLiteral(" 李明 "), "100米", "男甲", "1"),
      athlete(QStringLiteral("王芳"), "跳远", "女甲", 1.0),  // a numeric place reads as text "1"
      athlete(QStringLiteral("赵强"), "100米", "男乙", "2"),
      athlete(QStringLiteral("孙丽"), "100米", "男乙", "1"),
      athlete(QStringLiteral("李明"), "跳远", "男甲", "1"),     // a second 李明
      athlete(std::nullopt, "跳远", "男乙", "1"),               // Null name
      athlete(QStringLiteral("a/b"), "铅球", "男甲", "1"),      // a forbidden character
  };
  // The blanks around the first event code must hinder neither the match with the rows nor the
  // sheet's name.
  const workbook::Workbook book =
      certificateWorkbook(rows, {" 100米 ", "跳远", "铅球", "跳高"}, 1, wording());
  const QStringList names = book.sheetNames();
  // Made in order 100米, 李明, 孙丽, 跳远, 王芳, 李明(2), <null>, 铅球, a_b, 跳高: read right to left.
  ASSERT_EQ(names.size(), 10) << names.join(',').toStdString();
  EXPECT_EQ(names[0], "跳高");
  EXPECT_EQ(names[2], "铅球");
  EXPECT_EQ(names[5], "王芳");
  EXPECT_EQ(names[6], "跳远");
  EXPECT_EQ(names[7], "孙丽");
  EXPECT_EQ(names[8], "李明");
  EXPECT_EQ(names[9], "100米");
  EXPECT_EQ(names.filter("李明").size(), 2);
  EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 10);  // every name unique

  // Sheets count from 0 but rows and columns from 1. Sheet 8 is the first 李明, the second sheet
  // made.
  const workbook::Sheet& s = book.sheet(8);
  EXPECT_EQ(s.value(5, 9).toString(), "奖 状");
  // The name was stored with blanks on both sides; the certificate shows it trimmed.
  EXPECT_EQ(s.value(9, 4).toString(), "李明:");
  EXPECT_EQ(s.value(11, 5).toString(), "在第九届运动会 获得  100米  男甲  第一名。");
  EXPECT_EQ(s.value(13, 4).toString(), "特发此状。");
  EXPECT_EQ(s.value(16, 11).toString(), "组委会");
  EXPECT_EQ(s.value(17, 11).toString(), "2026年5月");
  EXPECT_EQ(s.style(5, 9).fontName, "楷体_GB2312");
  EXPECT_EQ(s.style(5, 9).fontSize, 60);
  EXPECT_EQ(s.style(11, 5).fontName, "楷体_GB2312");
  EXPECT_EQ(s.style(11, 5).fontSize, 24);
  // Sizes are also set on cells without text. The chosen font does not reach this cell, and
  // nullopt means that the sheet's default applies.
  EXPECT_EQ(s.style(2, 1).fontSize, 20);
  EXPECT_EQ(s.style(2, 1).fontName, std::nullopt);
  EXPECT_EQ(s.style(20, 1).fontSize, 24);

  // An event sheet is empty; a Null name leaves D9 empty.
  EXPECT_EQ(book.sheet(9).lastRow(), 0);
  // Sheet 3 belongs to the entry without a name. It still gets its sheet and its sentence, so the
  // name can be added by hand.
  EXPECT_EQ(book.sheet(3).value(9, 4), QVariant());
  EXPECT_EQ(book.sheet(3).value(11, 5).toString(), "在第九届运动会 获得  跳远  男乙  第一名。");
}

// An empty font name must leave the font unset rather than store an empty name; the sizes are
// applied all the same.
TEST(Certificates, EmptyFontLeavesDefaultAndOtherPlaces) {
  const QVector<EntryRow> rows{athlete(QStringLiteral("赵强"), "100米", "男乙", "5")};
  const workbook::Workbook book = certificateWorkbook(rows, {"100米"}, 5, wording(QString()));
  ASSERT_EQ(book.sheetNames(), QStringList({"赵强", "100米"}));
  EXPECT_EQ(book.sheet(0).style(11, 5).fontName, std::nullopt);
  EXPECT_EQ(book.sheet(0).style(11, 5).fontSize, 24);
  EXPECT_TRUE(book.sheet(0).value(11, 5).toString().endsWith("第五名。"));
  // The sheets follow the event list, so an entry whose event is not listed yields nothing, even
  // with the right place.
  EXPECT_EQ(certificateWorkbook(rows, {}, 5, wording()).sheetCount(), 0);
}
