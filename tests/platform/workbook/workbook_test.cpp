#include "platform/workbook/workbook.h"
#include "platform/workbook/sheet_pick.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "platform/workbook/xlsx_threads.h"
#include "test_env.h"
#include "zip_util.h"
#include "ordinary_user.h"

using namespace workbook;

namespace {

TEST(CellNames, ColumnsAndReferences) {
  EXPECT_EQ(columnName(1), "A");
  EXPECT_EQ(columnName(26), "Z");
  EXPECT_EQ(columnName(27), "AA");
  EXPECT_EQ(columnName(16384), "XFD");
  EXPECT_EQ(cellName(12, 28), "AB12");
  struct Case { const char* ref; std::optional<std::pair<int, int>> rc; };
  const Case cases[] = {
      {"A1", std::pair{1, 1}},        {"AB12", std::pair{12, 28}},  {"$C$7", std::pair{7, 3}},
      {"xfd1048576", std::pair{1048576, 16384}}, {"XFE1", std::nullopt}, {"A0", std::nullopt},
      {"A1048577", std::nullopt},     {"12", std::nullopt},         {"A", std::nullopt},
      {"A1B", std::nullopt},          {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseCellName(c.ref), c.rc) << c.ref;
  EXPECT_EQ(CellRange::parse("F20:A1"), CellRange(1, 1, 20, 6));
  EXPECT_EQ(CellRange::parse("B3"), CellRange(3, 2));
  EXPECT_EQ(CellRange::parse("A1:B2:C3"), std::nullopt);
}

TEST(SheetNames, MadeValidAndUnique) {
  struct Case { QString in; QString out; };
  const Case cases[] = {
      {QStringLiteral("报名表"), QStringLiteral("报名表")},
      {"a/b\\c:d*e?f[g]h", "a_b_c_d_e_f_g_h"},
      {"'quoted'", "quoted"},
      {"", "Sheet"},
      {QString(40, u'x'), QString(31, u'x')},
      {QString(30, u'x') + QStringLiteral("😀"), QString(30, u'x')},  // no half character
  };
  for (const Case& c : cases) EXPECT_EQ(Workbook::validSheetName(c.in), c.out) << c.in.toStdString();

  Workbook book;
  EXPECT_EQ(book.addSheet("Sheet1").name(), "Sheet1");
  EXPECT_EQ(book.addSheet("sheet1").name(), "sheet1 (2)");
  EXPECT_EQ(book.addSheet(QString(31, u'y')).name(), QString(31, u'y'));
  EXPECT_EQ(book.addSheet(QString(31, u'y')).name(), QString(27, u'y') + " (2)");
  EXPECT_EQ(book.insertSheet(0, QStringLiteral("总表")).name(), QStringLiteral("总表"));
  EXPECT_EQ(book.sheet(0).name(), QStringLiteral("总表"));
  EXPECT_EQ(book.findSheet("SHEET1"), &book.sheet(1));
  EXPECT_EQ(book.renameSheet(1, "Sheet1 (2)"), "Sheet1 (2) (2)");
  EXPECT_EQ(book.renameSheet(1, "Sheet1"), "Sheet1");  // its own name is no clash

  // A name given again and again takes the lowest free number, also once a
  // sheet under it is removed or renamed.
  Workbook runs;
  for (const char* want : {"run", "run (2)", "run (3)", "run (4)"}) EXPECT_EQ(runs.addSheet("run").name(), want);
  runs.removeSheet(1);
  EXPECT_EQ(runs.insertSheet(0, "RUN").name(), "RUN (2)");
  EXPECT_EQ(runs.addSheet("run").name(), "run (5)");
  runs.renameSheet(runs.sheetCount() - 1, "other");
  EXPECT_EQ(runs.addSheet("run").name(), "run (5)");
}

TEST(Cells, TextStaysTextNumbersOnlyWhenTyped) {
  Workbook book;
  Sheet& s = book.addSheet("s");
  s.setText(1, 1, "001");
  s.setNumber(1, 2, 12.5);
  s.setValue(1, 3, QVariant(3));
  s.setValue(1, 4, QVariant(QStringLiteral("7")));
  s.setValue(1, 5, QVariant(2.25f));
  s.setValue(1, 6, QVariant(true));
  s.setValue(1, 7, QVariant());
  EXPECT_EQ(s.value(1, 1), QVariant(QStringLiteral("001")));
  EXPECT_EQ(s.value(1, 2), QVariant(12.5));
  EXPECT_EQ(s.value(1, 3), QVariant(3.0));
  EXPECT_EQ(s.value(1, 4), QVariant(QStringLiteral("7")));
  EXPECT_EQ(s.value(1, 5), QVariant(2.25));
  EXPECT_EQ(s.value(1, 6), QVariant(QStringLiteral("True")));
  EXPECT_TRUE(s.value(1, 7).isNull());
}

TEST(Cells, PlainDecimalRule) {
  struct Case { const char* text; bool plain; };
  const Case cases[] = {
      {"12.5", true},  {"-3", true},     {"0", true},      {"0.25", true},   {"100", true},
      {"001", false},  {"12.50", false}, {" 5", false},    {"5 ", false},    {"1e3", false},
      {"", false},     {"+5", false},    {".5", false},    {"5.", false},    {"-0", false},
      {"1,000", false}, {"12:30", false}, {"1234567890123456", false}, {"123456789012345", true},
  };
  for (const Case& c : cases) EXPECT_EQ(Sheet::isPlainDecimal(c.text), c.plain) << c.text;
  Workbook book;
  Sheet& s = book.addSheet("s");
  s.setTextOrNumber(1, 1, "12.5");
  s.setTextOrNumber(1, 2, "007");
  EXPECT_EQ(s.value(1, 1), QVariant(12.5));
  EXPECT_EQ(s.value(1, 2), QVariant(QStringLiteral("007")));
}

// A result keeps the decimals it was written with: a number whose format
// shows them, whatever formats the cell had before or gets after.
TEST(Cells, WrittenDecimalsKeptByTheNumberFormat) {
  struct Case {
    const char* text;
    int decimals;  // -1: stays text
  };
  const Case cases[] = {
      {"12.20", 2}, {"11.80", 2}, {"0.50", 2},  {"13", 0},     {"0", 0},     {"-3.5", 1},  {"5.850", 3},
      {"12.5", 1},  {"100", 0},   {"0.000", 3}, {"123456789012345", 0},      {"0.00000000000001", 14},
      {"1:02.35", -1}, {"001", -1}, {"00.5", -1}, {" 5", -1}, {"5 ", -1},   {"1e3", -1},  {"", -1},
      {".5", -1},   {"5.", -1},   {"+5", -1},   {"-0", -1},    {"-0.00", -1}, {"1,000", -1}, {"12.2.0", -1},
      {"1234567890123456", -1},   {"12345678901234.50", -1},   {"１２", -1},
  };
  Workbook book;
  Sheet& s = book.addSheet("s");
  int row = 0;
  for (const Case& c : cases) {
    ++row;
    const std::optional<int> d = Sheet::writtenDecimals(c.text);
    EXPECT_EQ(d.value_or(-1), c.decimals) << c.text;
    s.setDecimal(row, 1, c.text);
    const QVariant v = s.value(row, 1);
    const std::optional<QString> format = s.style(row, 1).numberFormat;
    if (c.decimals < 0) {
      EXPECT_EQ(v, QVariant(QString::fromUtf8(c.text))) << c.text;
      EXPECT_FALSE(format) << c.text;
      continue;
    }
    EXPECT_EQ(v, QVariant(QString::fromUtf8(c.text).toDouble())) << c.text;
    if (c.decimals == 0)
      EXPECT_FALSE(format) << c.text;
    else
      EXPECT_EQ(format.value_or("General"), "0." + QString(c.decimals, u'0')) << c.text;
  }

  // The value is the number a full parse of the text gives, to the last bit.
  Sheet& u = book.addSheet("u");
  for (std::int64_t k = 1, i = 0; i < 20000; ++i, k = (k * 48271) % 2147483647) {
    QString text = QString::number(k % 1000000000000000);
    const int point = int(k % 16);
    if (point > 0 && point < text.size()) text.insert(text.size() - point, u'.');
    if (k % 3 == 0) text.prepend(u'-');
    u.setDecimal(1, 1, text);
    ASSERT_EQ(u.value(1, 1).toDouble(), text.toDouble()) << text.toStdString();
  }

  // Fonts and lines set before and after stay; the format follows the
  // value written last.
  Sheet& t = book.addSheet("t");
  t.setFontName(CellRange(1, 1, 1, 3), QStringLiteral("宋体"));
  t.setDecimal(1, 1, "12.20");
  t.setDecimal(1, 2, "12.31");
  t.setDecimal(1, 3, "1:02.35");
  t.setCentredBorders(CellRange(1, 1, 2, 3), Line::Medium, Line::Thin, Line::Thin);
  EXPECT_EQ(t.style(1, 1).numberFormat, "0.00");
  EXPECT_EQ(t.style(1, 1).fontName, QStringLiteral("宋体"));
  EXPECT_EQ(t.style(1, 1).left, Line::Medium);
  EXPECT_EQ(t.style(1, 1).hAlign, HAlign::Center);
  EXPECT_EQ(t.style(1, 2).right, Line::Thin);
  EXPECT_EQ(t.value(1, 3), QVariant(QStringLiteral("1:02.35")));
  EXPECT_FALSE(t.style(1, 3).numberFormat);
  t.setDecimal(1, 1, "13");
  EXPECT_FALSE(t.style(1, 1).numberFormat);
  EXPECT_EQ(t.style(1, 1).left, Line::Medium);
  t.setDecimal(1, 1, "5.5");
  EXPECT_EQ(t.style(1, 1).numberFormat, "0.0");
  EXPECT_EQ(t.style(1, 1).fontName, QStringLiteral("宋体"));
}

TEST(Cells, BordersOutlineAndInside) {
  Workbook book;
  Sheet& s = book.addSheet("s");
  s.setBorders(CellRange(1, 1, 3, 3), Line::Medium, Line::Thin, Line::Thin);
  const Style corner = s.style(1, 1);
  EXPECT_EQ(corner.top, Line::Medium);
  EXPECT_EQ(corner.left, Line::Medium);
  EXPECT_EQ(corner.right, Line::Thin);
  EXPECT_EQ(corner.bottom, Line::Thin);
  const Style middle = s.style(2, 2);
  EXPECT_EQ(middle.top, Line::Thin);
  EXPECT_EQ(middle.right, Line::Thin);
  EXPECT_EQ(s.style(3, 3).bottom, Line::Medium);
  EXPECT_EQ(s.style(3, 3).right, Line::Medium);
  EXPECT_EQ(s.lastRow(), 3);
  EXPECT_EQ(s.lastCol(), 3);

  // Centred and bordered in one pass, as by the three calls, over cells
  // that already differ.
  Sheet& one = book.addSheet("one");
  Sheet& three = book.addSheet("three");
  for (Sheet* t : {&one, &three}) {
    t->setBold(CellRange(2, 2));
    t->setHAlign(CellRange(1, 3), HAlign::Left);
    t->setBorders(CellRange(3, 1), Line::Thick, Line::None, Line::None);
  }
  const CellRange block(1, 1, 4, 3);
  one.setCentredBorders(block, Line::Medium, Line::Thin, Line::None);
  three.setHAlign(block, HAlign::Center);
  three.setVAlign(block, VAlign::Center);
  three.setBorders(block, Line::Medium, Line::Thin, Line::None);
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 3; ++c) EXPECT_TRUE(one.style(r, c) == three.style(r, c)) << r << "," << c;
}

// Borders over a block whose cells already differ, more ways than a
// restyle keeps in its short list: each cell keeps its own size and gets the
// lines of its place in the block.
TEST(Cells, BordersOverManyDistinctStyles) {
  Workbook book;
  Sheet& s = book.addSheet("s");
  for (int r = 1; r <= 6; ++r)
    for (int c = 1; c <= 6; ++c) s.setFontSize(CellRange(r, c), 8 + r * 6 + c);
  s.setBorders(CellRange(1, 1, 6, 6), Line::Medium, Line::Thin, Line::None);
  for (int r = 1; r <= 6; ++r)
    for (int c = 1; c <= 6; ++c) {
      const Style st = s.style(r, c);
      EXPECT_EQ(st.fontSize, 8 + r * 6 + c) << r << "," << c;
      EXPECT_EQ(st.left, c == 1 ? Line::Medium : Line::Thin) << r << "," << c;
      EXPECT_EQ(st.right, c == 6 ? Line::Medium : Line::Thin) << r << "," << c;
      EXPECT_EQ(st.top, r == 1 ? Line::Medium : Line::None) << r << "," << c;
      EXPECT_EQ(st.bottom, r == 6 ? Line::Medium : Line::None) << r << "," << c;
    }
  // Cells of one style across the block end as one style each place.
  Sheet& same = book.addSheet("same");
  same.setGrid(CellRange(1, 1, 5, 5));
  same.setBold(CellRange(1, 1, 5, 5));
  EXPECT_EQ(same.style(2, 2), same.style(4, 3));
  EXPECT_EQ(same.style(1, 1).left, Line::Thin);
  EXPECT_TRUE(same.style(5, 5).bold.value_or(false));
}

// A style over rows with gaps between the filled ones: the gaps' cells get
// it, the filled ones keep their values, and the rows stay in order.
TEST(Cells, StyleOverRowsWithGaps) {
  Workbook book;
  Sheet& s = book.addSheet("s");
  for (const int r : {2, 5, 9}) s.setText(r, 2, QString::number(r));
  s.setBold(CellRange(1, 1, 10, 2));
  s.setText(7, 1, "7");
  std::vector<int> rows;
  s.forEachCell([&](int row, int col, const Sheet::Cell&) {
    if (col == 1) rows.push_back(row);
  });
  EXPECT_EQ(rows, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  for (int r = 1; r <= 10; ++r) EXPECT_TRUE(s.style(r, 1).bold.value_or(false)) << r;
  EXPECT_EQ(s.value(5, 2).toString(), "5");
  EXPECT_EQ(s.value(7, 1).toString(), "7");
  EXPECT_TRUE(s.style(9, 2).bold.value_or(false));
  EXPECT_EQ(s.lastRow(), 10);
}

TEST(Cells, MergesMayNotOverlap) {
  Workbook book;
  Sheet& s = book.addSheet("s");
  EXPECT_TRUE(s.merge(*CellRange::parse("B1:I2")));
  EXPECT_TRUE(s.merge(*CellRange::parse("B1:I2")));  // same block again
  EXPECT_FALSE(s.merge(*CellRange::parse("I2:J3")));
  EXPECT_TRUE(s.merge(*CellRange::parse("A3:A4")));
  EXPECT_TRUE(s.merge(CellRange(5, 5)));  // one cell: nothing to join
  EXPECT_EQ(s.merges().size(), 2u);

  // Tall blocks and short ones meet wherever they overlap.
  EXPECT_TRUE(s.merge(*CellRange::parse("C10:C200")));
  EXPECT_TRUE(s.merge(*CellRange::parse("C10:C200")));
  struct Case {
    const char* range;
    bool taken;
  };
  for (const Case& c : {Case{"B150:C151", false}, Case{"A5:D300", false}, Case{"A1:A9", false}, Case{"D150:D151", true},
                        Case{"B150:B151", true}, Case{"A100:B400", false}, Case{"J1:J500", true}, Case{"J20:K21", false},
                        Case{"A201:C202", true}})
    EXPECT_EQ(s.merge(*CellRange::parse(c.range)), c.taken) << c.range;
  EXPECT_EQ(s.merges().size(), 7u);
}

QString sheetXml(const QString& path, int n) {
  return QString::fromUtf8(ziputil::member(path, QStringLiteral("xl/worksheets/sheet%1.xml").arg(n)));
}

TEST(Save, WritesWhatTheReaderAndTheSpreadsheetSee) {
  Workbook book;
  Sheet& hidden = book.addSheet("Sheet1");
  hidden.setHidden(true);
  Sheet& s = book.insertSheet(0, QStringLiteral("运动员[编码]表"));
  s.setDefaultVAlign(VAlign::Center);
  s.merge(*CellRange::parse("B1:D2"));
  s.setText(1, 2, QStringLiteral("运动员编码表"));
  s.setFontSize(*CellRange::parse("B1:D2"), 18);
  s.setBold(*CellRange::parse("B1:D2"));
  s.setNumberFormat(CellRange(3, 1), "@");
  s.setText(3, 1, "001");
  s.setNumber(3, 2, 12.5);
  s.setText(3, 3, QStringLiteral(" 姓名"));
  s.setText(3, 4, QStringLiteral("甲\n乙"));
  s.setText(3, 5, QStringLiteral("a\x01" "b"));
  s.setText(3, 6, QStringLiteral("_x0041_"));
  s.setNumber(4, 1, -0.001);
  s.setNumber(4, 2, 123456789012345.0);
  s.setNumberFormat(CellRange(4, 2), "0.00");
  s.setText(5, 1, "");  // empty text is an empty cell
  s.setGrid(CellRange(3, 1, 6, 6));
  s.setColumnWidth(3, 2 * Sheet::kStandardColumnWidth);
  s.setRowHeight(3, 30);
  s.setHAlign(CellRange(3, 1, 6, 6), HAlign::Center);
  s.setLandscape(true);
  Sheet& third = book.addSheet(QStringLiteral("运动员[编码]表"));
  third.setNumber(2, 2, 7);

  const QString path = testenv::freshDir("wbsave") + QStringLiteral("/导出.xlsx");
  QString error;
  ASSERT_TRUE(book.save(path, &error)) << error.toStdString();

  WorkbookReader reader;
  ASSERT_TRUE(reader.open(path, &error)) << error.toStdString();
  EXPECT_EQ(reader.sheetNames(),
            (QStringList{QStringLiteral("运动员_编码_表"), "Sheet1", QStringLiteral("运动员_编码_表 (2)")}));
  EXPECT_FALSE(reader.sheetHidden(0));
  EXPECT_TRUE(reader.sheetHidden(1));
  EXPECT_EQ(reader.sheetIndex(QStringLiteral("sheet1")), 1);
  EXPECT_EQ(reader.cell(0, 1, 2), QVariant(QStringLiteral("运动员编码表")));
  EXPECT_EQ(reader.cell(0, 3, 1), QVariant(QStringLiteral("001")));
  EXPECT_EQ(reader.cell(0, 3, 2), QVariant(12.5));
  EXPECT_EQ(reader.cell(0, 3, 3), QVariant(QStringLiteral(" 姓名")));
  EXPECT_EQ(reader.cell(0, 3, 4), QVariant(QStringLiteral("甲\n乙")));
  EXPECT_EQ(reader.cell(0, 3, 5), QVariant(QStringLiteral("a\x01" "b")));
  EXPECT_EQ(reader.cell(0, 3, 6), QVariant(QStringLiteral("_x0041_")));
  EXPECT_EQ(reader.cell(0, 4, 1), QVariant(-0.001));
  EXPECT_EQ(reader.cell(0, 4, 2), QVariant(123456789012345.0));
  EXPECT_TRUE(reader.cell(0, 5, 1).isNull());
  EXPECT_TRUE(reader.cell(0, 6, 6).isNull());
  EXPECT_EQ(reader.rowCount(0), 4);  // bordered empty rows hold no value
  EXPECT_EQ(reader.colCount(0), 6);
  EXPECT_EQ(reader.cell(2, 2, 2), QVariant(7.0));
  EXPECT_EQ(reader.rowCount(1), 0);

  const QString xml = sheetXml(path, 1);
  EXPECT_TRUE(xml.contains(QLatin1String("<mergeCell ref=\"B1:D2\"/>")));
  EXPECT_TRUE(xml.contains(QLatin1String("orientation=\"landscape\"")));
  EXPECT_TRUE(xml.contains(QLatin1String("<row r=\"3\"")) && xml.contains(QLatin1String("ht=\"30\"")));
  EXPECT_TRUE(xml.contains(QLatin1String("<col min=\"3\" max=\"3\" width=\"")));
  const QString styles = QString::fromUtf8(ziputil::member(path, "xl/styles.xml"));
  EXPECT_TRUE(styles.contains(QLatin1String("formatCode=\"0.00\"")) || styles.contains(QLatin1String("numFmtId=\"2\"")));
  EXPECT_TRUE(styles.contains(QLatin1String("numFmtId=\"49\"")));  // the text format "@"
  EXPECT_TRUE(styles.contains(QLatin1String("<b/>")));
  EXPECT_TRUE(styles.contains(QLatin1String("<sz val=\"18\"/>")));
  EXPECT_TRUE(styles.contains(QLatin1String("style=\"thin\"")));
  EXPECT_TRUE(styles.contains(QLatin1String("vertical=\"center\"")));
  // The first visible sheet is the one shown when the file opens.
  const QString wbXml = QString::fromUtf8(ziputil::member(path, "xl/workbook.xml"));
  EXPECT_TRUE(wbXml.contains(QLatin1String("state=\"hidden\"")));
  EXPECT_FALSE(wbXml.contains(QLatin1String("activeTab=\"1\"")));
}

// A sheet's used range is the cells written: a format given to whole columns,
// or a column's width, widens it by no column, or a reader that trusts it
// would take every column of the sheet.
TEST(Save, TheUsedRangeIsTheCellsWritten) {
  struct Case {
    const char* label;
    std::function<void(Sheet&)> build;
    const char* range;
  };
  const std::vector<Case> cases{
      {"every column centred, five columns of four rows",
       [](Sheet& s) {
         s.setDefaultHAlign(HAlign::Center);
         for (int r = 1; r <= 4; ++r)
           for (int c = 1; c <= 5; ++c) s.setText(r, c, QStringLiteral("格%1").arg(c));
       },
       "A1:E4"},
      {"centred in height, a wide column past the cells",
       [](Sheet& s) {
         s.setDefaultVAlign(VAlign::Center);
         s.setColumnWidth(20, 30);
         s.setNumber(2, 2, 1);
         s.setNumber(3, 3, 2);
       },
       "B2:C3"},
      {"every column centred, no cell", [](Sheet& s) { s.setDefaultHAlign(HAlign::Center); }, "A1"},
      {"centred, bordered empty cells below a value",
       [](Sheet& s) {
         s.setDefaultVAlign(VAlign::Center);
         s.setText(1, 1, QStringLiteral("表头"));
         s.setGrid(CellRange(2, 2, 6, 4));
       },
       "A1:D6"},
      {"no column format, a wide column past the cells",
       [](Sheet& s) {
         s.setColumnWidth(30, 5);
         s.setText(2, 2, "x");
       },
       "B2"},
  };
  Workbook book;
  for (const Case& c : cases) c.build(book.addSheet(QString::fromUtf8(c.label).left(31)));
  const QString path = testenv::freshDir("wbrange") + QStringLiteral("/range.xlsx");
  QString error;
  ASSERT_TRUE(book.save(path, &error)) << error.toStdString();
  static const QRegularExpression dimension(QStringLiteral("<dimension ref=\"([A-Z0-9:]+)\"/>"));
  for (int i = 0; i < int(cases.size()); ++i)
    EXPECT_EQ(dimension.match(sheetXml(path, i + 1)).captured(1).toStdString(), cases[std::size_t(i)].range)
        << cases[std::size_t(i)].label;
}

// The reader tells a number from a text and gives a number's format, as
// written by the format's built-in number or in the workbook's own list.
TEST(Save, ResultsReadBackAsNumbersWithTheirDecimals) {
  Workbook book;
  Sheet& s = book.addSheet("s");
  const QStringList texts{"12.31", "12.20", "5.5", "13", "1:02.35", "001"};
  for (int c = 0; c < texts.size(); ++c) s.setDecimal(1, c + 1, texts[c]);
  s.setNumber(2, 1, 7.25);
  s.setNumberFormat(CellRange(2, 2), "@");
  s.setText(2, 2, "12.20");
  s.setGrid(CellRange(1, 1, 2, 6));
  const QString path = testenv::freshDir("wbdecimals") + "/d.xlsx";
  QString error;
  ASSERT_TRUE(book.save(path, &error)) << error.toStdString();
  WorkbookReader r;
  ASSERT_TRUE(r.open(path, &error)) << error.toStdString();
  const QVariant values[] = {12.31, 12.2, 5.5, 13.0, QStringLiteral("1:02.35"), QStringLiteral("001")};
  const char* formats[] = {"0.00", "0.00", "0.0", "General", "General", "General"};
  for (int c = 0; c < 6; ++c) {
    EXPECT_EQ(r.cell(0, 1, c + 1), values[c]) << c;
    EXPECT_EQ(r.numberFormat(0, 1, c + 1), formats[c]) << c;
    EXPECT_EQ(r.cellBorders(0, 1, c + 1).left, Line::Thin) << c;
  }
  // An import reads each result back as the sheet shows it, zeros kept.
  const QStringList shown{"12.31", "12.20", "5.5", "13", "1:02.35", "001"};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(cellText(r, 0, 1, c + 1), shown[c]) << c;
  EXPECT_EQ(cellText(r, 0, 2, 1), "7.25");
  EXPECT_EQ(r.numberFormat(0, 2, 1), "General");
  EXPECT_EQ(r.cell(0, 2, 2), QVariant(QStringLiteral("12.20")));
  EXPECT_EQ(r.numberFormat(0, 2, 2), "General");  // a text's format is not a number's
  EXPECT_EQ(r.numberFormat(0, 9, 9), "General");
  EXPECT_EQ(r.numberFormat(3, 1, 1), "General");
}

// A number whose format fixes its decimals among other signs comes in with
// those decimals and its digits alone, after the minus its section writes;
// every other number comes in as the sheet shows it.
TEST(Save, NumbersReadAsTheirFormatShowsThem) {
  const struct {
    double value;
    const char* format;
    const char* read;
  } cases[] = {
      {1234.5, "#,##0.00", "1234.50"},
      {12.2, "0.00\"s\"", "12.20"},
      {12.2, "0.00 \"秒\"", "12.20"},
      {12.2, "\"成绩：\"0.000", "12.200"},
      {12.2, "0.00\\s", "12.20"},
      {12.2, "*-0.00", "12.20"},
      {12.2, "[Red]0.00", "12.20"},
      {1234.5, "[$¥-804]#,##0.00", "1234.50"},
      {12.2, "[$-804]0.0", "12.2"},
      {12.2, "0.00_);[Red](0.00)", "12.20"},
      {-12.2, "0.00_);[Red](0.00)", "(12.20)"},  // in brackets: read as shown
      {-12.2, "0.00;-0.000", "-12.200"},        // the negative section's decimals and minus
      {0, "0.00;-0.00;\"-\"", "-"},             // the zero section's text
      {0, "0.00;-0.00", "0.00"},
      {12.2, "0.00;@", "12.20"},
      {12.2, "0.0#", "12.2"},
      {12.256, "0.0#", "12.26"},
      {12, "0.0#", "12.0"},
      {12.2, "0.00", "12.20"},
      {12.2, "\"0.0\"0", "0.012"},  // quoted signs are text
      {12.2, "0\\.00", "0.12"},    // an escaped point is text: no decimals
      {1234.5, "#,##0", "1,235"},
      {1234.5, "#,##0.00,", "1.23"},
      {0.125, "0.00%", "12.50%"},
      {0.5, "0%", "50%"},
      {1234.5, "0.00E+00", "1.23E+03"},
      {12.2, "[>=100]0.0;0.00", "12.20"},
      {12.2, "[DBNum1]0.00", "12.20"},
      {45000.5, "yyyy-mm-dd", "2023-03-15"},
      {45413, "yyyy\"年\"m\"月\"d\"日\"", "2024年5月1日"},
      {45413.75, "yyyy-mm-dd hh:mm", "2024-05-01 18:00"},
      {0.00144791666666667, "m:ss.00", "2:05.10"},  // 2:05.10 typed into a time cell
      {125.1 / 86400, "[mm]:ss.00", "02:05.10"},
      {0.00014727893518518519, "ss.00", "12.72"},  // 12.7249 s: the seconds rounded once
      {125.0499 / 86400, "ss.0", "05.0"},
      {125.0499 / 86400, "mm:ss.0", "02:05.0"},
      {12, "@@", "12"},  // a number in a section for texts shows as General
      {12, "@\"号\"", "12"},
      {1.5, "# ?/?", "1 1/2"},
      {12.2, "@", "12.2"},
  };
  Workbook book;
  Sheet& s = book.addSheet("s");
  int row = 0;
  for (const auto& c : cases) {
    s.setNumber(++row, 1, c.value);
    s.setNumberFormat(CellRange(row, 1), QString::fromUtf8(c.format));
  }
  const QString path = testenv::freshDir("wbformats") + "/f.xlsx";
  QString error;
  ASSERT_TRUE(book.save(path, &error)) << error.toStdString();
  WorkbookReader r;
  ASSERT_TRUE(r.open(path, &error)) << error.toStdString();
  row = 0;
  for (const auto& c : cases) {
    ++row;
    EXPECT_EQ(r.numberFormat(0, row, 1), QString::fromUtf8(c.format)) << c.format;
    EXPECT_EQ(cellText(r, 0, row, 1), QString::fromUtf8(c.read)) << c.format << " " << c.value;
  }
}

TEST(Save, HiddenFirstSheetLeavesAnotherActive) {
  Workbook book;
  book.addSheet("Sheet1").setHidden(true);
  Sheet& s = book.addSheet(QStringLiteral("报名表"));
  s.setText(1, 1, "x");
  s.merge(*CellRange::parse("A2:C2"));  // a merge without any format
  s.setBorders(*CellRange::parse("B4:C5"), Line::Medium, Line::Thin, Line::None);
  const QString path = testenv::freshDir("wbactive") + "/a.xlsx";
  QString error;
  ASSERT_TRUE(book.save(path, &error)) << error.toStdString();
  EXPECT_TRUE(sheetXml(path, 2).contains(QLatin1String("<mergeCell ref=\"A2:C2\"/>")));
  const QString wbXml = QString::fromUtf8(ziputil::member(path, "xl/workbook.xml"));
  EXPECT_TRUE(wbXml.contains(QLatin1String("activeTab=\"1\"")));

  // The reader sees the same: the active sheet, the merge and each cell's lines.
  WorkbookReader r;
  ASSERT_TRUE(r.open(path, &error)) << error.toStdString();
  EXPECT_EQ(r.activeSheet(), 1);
  EXPECT_EQ(r.merges(1), std::vector<CellRange>{*CellRange::parse("A2:C2")});
  EXPECT_TRUE(r.merges(0).empty());
  using B = WorkbookReader::Borders;
  EXPECT_EQ(r.cellBorders(1, 4, 2), (B{Line::Medium, Line::Thin, Line::Medium, Line::None}));
  EXPECT_EQ(r.cellBorders(1, 5, 3), (B{Line::Thin, Line::Medium, Line::None, Line::Medium}));
  EXPECT_EQ(r.cellBorders(1, 1, 1), B{});
  EXPECT_EQ(r.cellBorders(1, 6, 2), B{});
}

TEST(Save, FailuresAreReportedAndLeaveNoFile) {
  const QString dir = testenv::freshDir("wbfail");
  Workbook book;
  book.addSheet("s").setText(1, 1, "x");
  QString error;

  EXPECT_FALSE(book.save(dir + "/missing/folder/a.xlsx", &error));
  EXPECT_TRUE(error.contains(QStringLiteral("不存在"))) << error.toStdString();

  QDir(dir).mkdir("taken.xlsx");
  error.clear();
  EXPECT_FALSE(book.save(dir + "/taken.xlsx", &error));
  EXPECT_FALSE(error.isEmpty());

  Workbook tooLong;
  tooLong.addSheet("s").setText(2, 2, QString(32768, u'x'));
  error.clear();
  EXPECT_FALSE(tooLong.save(dir + "/long.xlsx", &error));
  EXPECT_TRUE(error.contains("B2")) << error.toStdString();
  EXPECT_FALSE(QFile::exists(dir + "/long.xlsx"));

  // The same among enough texts to be numbered on several threads.
  Workbook bigTooLong;
  Sheet& many = bigTooLong.addSheet("many");
  for (int r = 1; r <= 30000; ++r) many.setText(r, 1, QStringLiteral("t%1").arg(r % 900));
  many.setText(25000, 2, QString(32768, u'x'));
  error.clear();
  EXPECT_FALSE(bigTooLong.save(dir + "/biglong.xlsx", &error));
  EXPECT_TRUE(error.contains("B25000")) << error.toStdString();
  EXPECT_FALSE(QFile::exists(dir + "/biglong.xlsx"));

  // Within the limit as given, beyond it once its literal escapes are escaped.
  Workbook escapedTooLong;
  escapedTooLong.addSheet("a").setText(1, 1, "_x0041_");
  escapedTooLong.addSheet("b").setText(3, 3, QStringLiteral("_x0041_").repeated(32767 / 7));
  error.clear();
  EXPECT_FALSE(escapedTooLong.save(dir + "/escaped.xlsx", &error));
  EXPECT_TRUE(error.contains("C3") && error.contains(QStringLiteral("“b”"))) << error.toStdString();
  EXPECT_FALSE(QFile::exists(dir + "/escaped.xlsx"));

  Workbook allHidden;
  allHidden.addSheet("s").setHidden(true);
  error.clear();
  EXPECT_FALSE(allHidden.save(dir + "/hidden.xlsx", &error));
  EXPECT_FALSE(error.isEmpty());

  // Nothing but the folder made above is left behind, no temporary files.
  EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{"taken.xlsx"});
}

// Big parts and many small ones go through the deflating threads in pieces
// and batches; every cell must read back from the file they make.
TEST(Save, ManySheetsAndBigSharedStringsReadBack) {
  Workbook book;
  Sheet& big = book.addSheet("big");
  for (int r = 1; r <= 40000; ++r) {
    big.setText(r, 1, QStringLiteral("运动员%1").arg(r));
    big.setNumber(r, 2, r);
  }
  for (int k = 1; k <= 300; ++k) book.addSheet(QStringLiteral("组%1").arg(k)).setText(k, 2, QStringLiteral("第%1组").arg(k));
  const QString path = testenv::freshDir("wbmany") + "/m.xlsx";
  QString error;
  ASSERT_TRUE(book.save(path, &error)) << error.toStdString();

  WorkbookReader reader;
  ASSERT_TRUE(reader.open(path, &error)) << error.toStdString();
  ASSERT_EQ(reader.sheetNames().size(), 301);
  for (int r : {1, 9999, 20000, 40000}) {
    EXPECT_EQ(reader.cell(0, r, 1), QVariant(QStringLiteral("运动员%1").arg(r)));
    EXPECT_EQ(reader.cell(0, r, 2), QVariant(double(r)));
  }
  for (int k : {1, 150, 300}) EXPECT_EQ(reader.cell(k, k, 2), QVariant(QStringLiteral("第%1组").arg(k)));
}

// The writer's threads are kept from save to save, yet no piece of work ever
// waits for one to come free: a piece that waits on pieces handed out after
// it (as the sheets' work waits on the deflating threads) must not hang, and
// the group is not done with until every piece has ended. Here every piece
// waits, for ten seconds at most, until all of them have started.
TEST(WriterThreads, EveryPieceStartsAtOnceAndEndsBeforeTheGroup) {
  for (int round = 0; round < 2; ++round) {
    const unsigned count = 3 * xlsx::processorThreads() + 5;
    std::mutex mutex;
    std::condition_variable changed;
    unsigned started = 0, metAll = 0, ended = 0;
    {
      xlsx::ThreadGroup group;
      for (unsigned i = 0; i < count; ++i)
        group.start([&] {
          std::unique_lock lock(mutex);
          ++started;
          changed.notify_all();
          if (changed.wait_for(lock, std::chrono::seconds(10), [&] { return started == count; })) ++metAll;
          lock.unlock();
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          lock.lock();
          ++ended;
        });
    }
    EXPECT_EQ(metAll, count) << "round " << round;
    EXPECT_EQ(ended, count) << "round " << round;
  }
}

// A line of /proc/self/status ("Umask", "Threads"), read without changing
// anything; -1 when missing.
long statusValue(const char* key, int base) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(QByteArray(key) + ':'))
      return std::strtol(line.mid(int(std::strlen(key)) + 1).trimmed().constData(), nullptr, base);
  return -1;
}

// Saves on several threads at once: each file gets the mode any new file
// gets, and the process's umask is never cleared, not even for a moment, as
// reading it by setting it would.
TEST(Save, SavesAtOnceKeepTheUmask) {
  const mode_t before = ::umask(027);
  const QString dir = testenv::freshDir("wbumask");
  constexpr int kThreads = 8, kRounds = 150;
  std::mutex mutex;
  QStringList wrong;
  std::vector<std::thread> savers;
  for (int t = 0; t < kThreads; ++t)
    savers.emplace_back([&, t] {
      Workbook book;
      book.addSheet("s").setText(1, 1, "x");
      for (int r = 0; r < kRounds; ++r) {
        const QString path = dir + QStringLiteral("/%1-%2.xlsx").arg(t).arg(r);
        QString error;
        struct stat st {};
        const bool saved = book.save(path, &error);
        const mode_t mode = saved && ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
        if (mode != 0640) {
          std::lock_guard lock(mutex);
          wrong << QStringLiteral("%1: %2 %3").arg(path).arg(mode, 0, 8).arg(error);
        }
      }
    });
  for (std::thread& t : savers) t.join();
  const long after = statusValue("Umask", 8);
  ::umask(before);
  EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " files, first " << wrong.value(0).toStdString();
  EXPECT_EQ(after, 027);
}

// A save of many sheets when the system gives the writer few threads or
// none (a limit on processes, as for a service's user): the work that gets
// no thread runs on the saving thread, and the save ends in time with a
// file that reads back. Each
// limit is set in a child process, for a user of its own when the test runs
// as root (whose threads no limit stops); the child ends its run in a minute
// at most.
TEST(SaveDeathTest, FewOrNoThreadsToBeHadStillSave) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const int extra : {0, 2, 6}) {
    auto saveUnderALimit = [extra] {
      ::alarm(60);
      Workbook book;
      for (int k = 1; k <= 150; ++k) {
        Sheet& s = book.addSheet(QStringLiteral("组%1").arg(k));
        for (int r = 1; r <= 200; ++r) {
          s.setText(r, 1, QStringLiteral("运动员%1").arg(k * 1000 + r));
          s.setNumber(r, 2, r);
        }
      }
      char folder[] = "/tmp/wbnproc-XXXXXX";
      testenv::becomeOrdinaryUserIn(folder);
      // Only the soft limit, so that the child can lift it again to end.
      rlimit was{};
      getrlimit(RLIMIT_NPROC, &was);
      rlimit limit = was;
      limit.rlim_cur = extra == 0 ? 1 : rlim_t(statusValue("Threads", 10) + extra);
      if (setrlimit(RLIMIT_NPROC, &limit) != 0) std::exit(5);
      const QString path = QString::fromLocal8Bit(folder) + "/n.xlsx";
      QString error;
      const bool saved = book.save(path, &error);
      setrlimit(RLIMIT_NPROC, &was);
      WorkbookReader reader;
      const bool readBack = saved && reader.open(path, &error) && reader.sheetCount() == 150 &&
                            reader.cell(149, 200, 1) == QVariant(QStringLiteral("运动员150200")) &&
                            reader.cell(0, 1, 2) == QVariant(1.0);
      std::fprintf(stderr, "saved %d, read back %d %s\n", int(saved), int(readBack), qPrintable(error));
      QDir(QString::fromLocal8Bit(folder)).removeRecursively();
      std::exit(readBack ? 0 : 1);
    };
    EXPECT_EXIT(saveUnderALimit(), ::testing::ExitedWithCode(0), "saved 1, read back 1")
        << "threads beyond those running: " << extra;
  }
}

// A piece of a save's work that runs out of memory on its thread, whichever
// piece it is, fails that save with its cause told and leaves no file; the
// other pieces end, the threads are kept for the next save, which goes
// through.
TEST(Save, APieceOutOfMemoryFailsTheSaveAlone) {
  const QString dir = testenv::freshDir("wbnomem");
  Workbook book;
  // Enough cells and texts that each kind of work is spread over threads.
  Sheet& big = book.addSheet("big");
  for (int r = 1; r <= 20000; ++r) {
    big.setText(r, 1, QStringLiteral("运动员%1").arg(r));
    big.setNumber(r, 2, r);
  }
  for (int k = 1; k <= 40; ++k) book.addSheet(QStringLiteral("组%1").arg(k)).setText(k, 1, QStringLiteral("第%1组").arg(k));
  static std::atomic<int> pieces, failing;
  pieces = 0;
  failing = -1;
  xlsx::setPieceFaultForTests([] {
    if (pieces++ == failing) throw std::bad_alloc();
  });
  const QString path = dir + "/m.xlsx";
  QString error;
  ASSERT_TRUE(book.save(path, &error)) << error.toStdString();
  ASSERT_TRUE(book.save(path, &error)) << error.toStdString();
  const int count = pieces.exchange(0) / 2;
  ASSERT_GT(count, 10);
  const long threads = statusValue("Threads", 10);
  QFile::remove(path);
  int failed = 0;
  for (int k = 0; k < count; ++k) {
    pieces = 0;
    failing = k;
    error.clear();
    const bool saved = book.save(path, &error);
    // How the work is cut into pieces may differ by one from save to save:
    // a save that never reached piece k met no fault and must go through.
    if (pieces <= k) {
      EXPECT_TRUE(saved) << error.toStdString();
      QFile::remove(path);
      continue;
    }
    ++failed;
    EXPECT_FALSE(saved) << "piece " << k;
    EXPECT_EQ(error.toStdString(), QStringLiteral("保存工作簿“%1”失败：内存不足").arg(path).toStdString()) << "piece " << k;
    EXPECT_TRUE(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
  }
  EXPECT_GT(failed, 10);
  xlsx::setPieceFaultForTests(nullptr);
  // A thread lost to each failure would show here; a few more may be
  // started when the pieces happen to overlap differently.
  EXPECT_LE(statusValue("Threads", 10), threads + long(xlsx::processorThreads()));
  ASSERT_TRUE(book.save(path, &error)) << error.toStdString();
  WorkbookReader reader;
  ASSERT_TRUE(reader.open(path, &error)) << error.toStdString();
  EXPECT_EQ(reader.cell(0, 20000, 1), QVariant(QStringLiteral("运动员20000")));
  EXPECT_EQ(reader.cell(40, 40, 1), QVariant(QStringLiteral("第40组")));
}

// A disk that fills part-way through a big workbook: the save fails with its
// cause told while the deflating threads still hold queued work that reads
// the sheets' plans, and the program goes on. A file size limit stands for
// the full disk; it is set in a child process, which must end normally.
TEST(SaveDeathTest, AFullDiskPartWayIsToldAndTheProgramGoesOn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto saveOnAFullDisk = [] {
    const QString dir = testenv::freshDir("wbfull");
    Workbook book;
    for (int k = 1; k <= 300; ++k) {
      Sheet& s = book.addSheet(QStringLiteral("组%1").arg(k));
      for (int r = 1; r <= 134; ++r) {
        s.setText(r, 1, QStringLiteral("运动员%1").arg(k * 1000 + r));
        s.setNumber(r, 2, r);
        s.setText(r, 3, QStringLiteral("第%1组").arg(k));
      }
    }
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 128 * 1024;
    std::signal(SIGXFSZ, SIG_IGN);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::exit(3);
    QString error;
    const bool saved = book.save(dir + "/full.xlsx", &error);
    std::fprintf(stderr, "%s\n", qPrintable(error));
    if (saved || error != QStringLiteral("文件“%1/full.xlsx”超过了系统允许的大小，无法写入。").arg(dir) ||
        !QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
      std::exit(1);
    // Room is left for a small workbook.
    Workbook small;
    small.addSheet("s").setText(1, 1, "x");
    std::exit(small.save(dir + "/small.xlsx", &error) ? 0 : 2);
  };
  EXPECT_EXIT(saveOnAFullDisk(), ::testing::ExitedWithCode(0), "");
}

// A big workbook is checked in stretches on several threads: the fault told
// is still the first one in order of sheets, rows and columns.
TEST(Save, TheFirstFaultOfABigWorkbookIsTold) {
  const QString dir = testenv::freshDir("wbfirstfault");
  struct Fault {
    const char* label;
    std::function<void(Workbook&)> add;
    QStringList told;
  };
  const std::vector<Fault> faults = {
      {"a later sheet's fault after an earlier sheet's",
       [](Workbook& b) {
         b.sheet(1).setText(2, 1, QString(32768, u'x'));
         b.sheet(0).setNumber(39000, 2, std::nan(""));
       },
       {QStringLiteral("“a”"), "B39000", QStringLiteral("数值无效")}},
      {"a fault in an earlier stretch of the same sheet",
       [](Workbook& b) {
         b.sheet(0).setNumber(35000, 1, std::numeric_limits<double>::infinity());
         b.sheet(0).setText(30000, 3, QString(32768, u'x'));
       },
       {QStringLiteral("“a”"), "C30000", QStringLiteral("超过")}},
      {"a fault of the layout before the cells of the same sheet",
       [](Workbook& b) {
         b.sheet(1).setNumber(1, 1, std::nan(""));
         b.sheet(1).setColumnWidth(20000, 5);
       },
       {QStringLiteral("“b”"), QStringLiteral("第 20000 列")}},
  };
  for (const Fault& f : faults) {
    Workbook book;
    Sheet& a = book.addSheet("a");
    for (int r = 1; r <= 40000; ++r) a.setNumber(r, 1, r);
    book.addSheet("b").setText(1, 2, "ok");
    f.add(book);
    QString error;
    EXPECT_FALSE(book.save(dir + "/f.xlsx", &error)) << f.label;
    for (const QString& part : f.told) EXPECT_TRUE(error.contains(part)) << f.label << ": " << error.toStdString();
    EXPECT_FALSE(QFile::exists(dir + "/f.xlsx")) << f.label;
  }
}

TEST(Save, ReplacesAnExistingFileWhole) {
  const QString path = testenv::freshDir("wbreplace") + "/r.xlsx";
  Workbook big;
  Sheet& s = big.addSheet("s");
  for (int r = 1; r <= 200; ++r) s.setNumber(r, 1, r);
  ASSERT_TRUE(big.save(path));
  Workbook small;
  small.addSheet("t").setText(1, 1, "only");
  ASSERT_TRUE(small.save(path));
  WorkbookReader reader;
  ASSERT_TRUE(reader.open(path));
  EXPECT_EQ(reader.sheetNames(), QStringList{"t"});
  EXPECT_EQ(reader.rowCount(0), 1);
}

TEST(Save, EmptyWorkbookGetsOneSheet) {
  const QString path = testenv::freshDir("wbempty") + "/e.xlsx";
  Workbook book;
  QString error;
  ASSERT_TRUE(book.save(path, &error)) << error.toStdString();
  WorkbookReader reader;
  ASSERT_TRUE(reader.open(path));
  EXPECT_EQ(reader.sheetCount(), 1);
}

}  // namespace
