// Our .xlsx packages part by part against the ones libxlsxwriter writes for
// the same workbooks: every feature of the workbook model, the corners of
// its text and numbers, and the zip container read back whole by libzip.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <cmath>
#include <functional>
#include <map>
#include <zip.h>

#include "platform/workbook/workbook.h"
#include "test_env.h"
#include "tests/platform/workbook/xlsxwriter_reference.h"

using namespace workbook;

namespace {

// Every member of the archive, read in full: libzip checks each member's
// CRC as it reads it, and the archive's structure as it opens it.
std::map<std::string, QByteArray> members(const QString& path, QString* problem, bool strict) {
  // Keyed by name, so the members come out sorted and the order in which an archive stores them is
  // not compared.
  std::map<std::string, QByteArray> out;
  int err = 0;
  // ZIP_CHECKCONS adds libzip's stricter consistency checks. On failure nothing is open, so the
  // early return has nothing to close.
  zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | (strict ? ZIP_CHECKCONS : 0), &err);
  if (!z) {
    *problem = QStringLiteral("zip_open failed: %1").arg(err);
    return out;
  }
  const zip_int64_t n = zip_get_num_entries(z, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    zip_stat_index(z, zip_uint64_t(i), 0, &st);
    QByteArray data(qsizetype(st.size), '\0');
    zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
    // The buffer has exactly the size the archive states. A short read leaves zeros at its end,
    // and the check below reports it through the count.
    const zip_int64_t got = f ? zip_fread(f, data.data(), st.size) : -1;
    char extra;
    // A read past the stated size must give 0. One byte would mean the member is longer than
    // stated, and a negative result is an error, which is how a CRC mismatch met at the end of the
    // data shows. The loop goes on, so with several bad members the last one is named.
    if (!f || got != zip_int64_t(st.size) || zip_fread(f, &extra, 1) != 0)
      *problem = QStringLiteral("member %1 unreadable").arg(QString::fromUtf8(st.name));
    if (f) zip_fclose(f);
    // Stored even after a failed read, so the caller has to look at the problem text before
    // relying on the data.
    out[st.name] = data;
  }
  // Closes the archive without writing anything back.
  zip_discard(z);
  return out;
}

// The creation time is the moment of writing.
QByteArray withoutTimes(QByteArray xml) {
  // Matches whole seconds in UTC only: 2024-01-02T03:04:05Z becomes T. A time written in another
  // form would stay and show up as a difference.
  static const QRegularExpression time(QStringLiteral("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ"));
  return QString::fromUtf8(xml).replace(time, QStringLiteral("T")).toUtf8();
}

// libxlsxwriter stretches a sheet's used range over the columns it gives a
// format; ours is the cells written, which the workbook tests check.
QByteArray withoutUsedRange(QByteArray xml) {
  // Only the range is dropped, be it A1 or A1:C5. The element stays, so a part without one still
  // differs from a part that has it.
  static const QRegularExpression range(QStringLiteral("<dimension ref=\"[A-Z0-9:]*\"/>"));
  return QString::fromUtf8(xml).replace(range, QStringLiteral("<dimension/>")).toUtf8();
}

// Saves the book through both writers, compares the two lists of part names, then the parts byte
// by byte. A failed ASSERT returns from this function only, so the caller still goes on to its
// next case.
void expectSameParts(const Workbook& book, const QString& label) {
  const QString dir = testenv::freshDir("xlsxpkg");
  const QString ours = dir + "/ours.xlsx", theirs = dir + "/theirs.xlsx";
  QString error;
  ASSERT_TRUE(book.save(ours, &error)) << label.toStdString() << ": " << error.toStdString();
  ASSERT_TRUE(xlsxref::save(book, QFile::encodeName(theirs), &error)) << label.toStdString() << ": "
                                                                       << error.toStdString();
  // Shared by both reads and not cleared between them: a problem in our archive is reported after
  // the first read and also ends the comparison at the check after the second.
  QString problem;
  const auto a = members(ours, &problem, true);
  EXPECT_TRUE(problem.isEmpty()) << label.toStdString() << ": " << problem.toStdString();
  const auto b = members(theirs, &problem, false);
  ASSERT_TRUE(problem.isEmpty()) << label.toStdString() << ": " << problem.toStdString();
  // Both maps are sorted, so equal sets of names give equal vectors. Once they match, a.at(name)
  // below cannot throw.
  std::vector<std::string> namesA, namesB;
  for (const auto& [name, data] : a) namesA.push_back(name);
  for (const auto& [name, data] : b) namesB.push_back(name);
  ASSERT_EQ(namesA, namesB) << label.toStdString();
  for (const auto& [name, data] : b) {
    // Copies, because the parts that may rightly differ are normalised on both sides before
    // comparing.
    QByteArray mine = a.at(name), ref = data;
    if (name == "docProps/core.xml") {
      mine = withoutTimes(mine);
      ref = withoutTimes(ref);
    }
    // The sheet's number is taken from the name, as the map's order is no guide to it: sheet10.xml
    // sorts before sheet2.xml. The anchors keep out other parts, such as a sheet's .rels file.
    static const QRegularExpression worksheet(QStringLiteral("^xl/worksheets/sheet(\\d+)\\.xml$"));
    // (A workbook of no sheet is saved with an empty one of its own.)
    const auto m = worksheet.match(QString::fromStdString(name));
    // Part numbers start at 1 and sheet indexes at 0, so sheet12.xml belongs to book.sheet(11).
    // Parts that are no worksheet give 0 and are compared as they are. With no sheet in the book,
    // sheet1.xml fails n <= 0 and book.sheet is not called.
    if (const int n = m.hasMatch() ? m.captured(1).toInt() : 0; n >= 1 && n <= book.sheetCount()) {
      const Sheet& sheet = book.sheet(n - 1);
      // The used range is left out only for sheets with a default alignment; for the others it has
      // to match as well.
      if (sheet.defaultVAlign() || sheet.defaultHAlign()) {
        mine = withoutUsedRange(mine);
        ref = withoutUsedRange(ref);
      }
    }
    if (mine == ref) continue;
    // If one part is the beginning of the other, this ends at the shorter one's length, which is
    // where they differ.
    qsizetype at = 0;
    while (at < mine.size() && at < ref.size() && mine[at] == ref[at]) ++at;
    // Shows up to 200 bytes from 80 before the difference, or from the start if it lies nearer
    // than that. The loop continues, so one run lists all the parts that differ.
    ADD_FAILURE() << label.toStdString() << ": " << name << " differs at byte " << at << "\n ours:   "
                  << mine.mid(std::max<qsizetype>(0, at - 80), 200).toStdString() << "\n theirs: "
                  << ref.mid(std::max<qsizetype>(0, at - 80), 200).toStdString();
  }
}

// A named recipe: build receives an empty workbook and fills it, and the label is put in front of
// the failure messages.
struct Case {
  const char* label;
  std::function<void(Workbook&)> build;
};

// Built on the first call and kept until the program ends, so the reference stays valid. The cases
// finish with one sheet before adding the next, so none relies on a Sheet reference outliving a
// later addSheet.
const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"no sheet", [](Workbook&) {}},
      {"one empty sheet", [](Workbook& b) { b.addSheet("Sheet1"); }},
      {"texts",
       [](Workbook& b) {
         Sheet& s = b.addSheet(QStringLiteral("文字"));
         // Repeated texts try the sharing of strings, and texts like _x0041_ look like the
         // format's own escapes. The \x01 literal is split because the b after it would be read as
         // another hex digit; nul characters are added as QChar because a plain literal would end
         // at them.
         const QStringList texts = {
             "001", " lead", "trail ", "a\tb", "x\ny", QStringLiteral("a\x01" "b"), "\r", "_x0041_", "_X0041_",
             "_x00zz_", "&<>\"'", QStringLiteral("运动员"), QStringLiteral("😀 emoji"), " ", "\t", "\n",
             QString("a") + QChar(0) + "b", QString(QChar(0)) + "lead nul", "001", QStringLiteral("运动员"),
             QString(40000, u'长'), QString(32767, u'x')};
         // 32767 UTF-16 units is Excel's limit for a cell. The text of 40000 is skipped and leaves
         // row 21 empty, while the one exactly at the limit goes into row 22.
         for (int i = 0; i < texts.size(); ++i)
           if (texts[i].size() <= 32767) s.setText(i + 1, 1, texts[i]);
         s.setText(1, 2, "");
         Sheet& t = b.addSheet("again");
         // A text the first sheet already has, then a new one: shared strings are numbered over
         // the whole workbook, not per sheet.
         t.setText(1, 1, QStringLiteral("运动员"));
         t.setText(2, 3, "new");
       }},
      {"a big table's texts, numbered on several threads, its rows written in stretches",
       [](Workbook& b) {
         Sheet& s = b.addSheet("big");
         for (int r = 1; r <= 12000; ++r) {
           // Rows left out, some with a height: in the lower half the last
           // row of every block of 16, wherever a stretch ends.
           if (r % 100 == 50 || (r > 6000 && r % 16 == 0)) continue;
           s.setText(r, 1, QStringLiteral("选手%1").arg(r % 5000));
           s.setText(r, 2, QStringLiteral("第%1中学").arg(r % 37));
           // Rows 1000, 3000, 5000 and so on get an empty text; 2000, 4000 and 6000 get one
           // starting with nul. Rows 8000, 10000 and 12000 are multiples of 16 and were skipped
           // above.
           if (r % 1000 == 0) s.setText(r, 3, r % 2000 ? QString() : QString(QChar(0)) + "x");
           // Columns 5 to 11, so row ends vary: row 9 has its number in column 5 + 2 = 7.
           if (r % 3 == 0) s.setNumber(r, 5 + r % 7, r);
         }
         // Odd rows get 20 and even ones 0. Rows 1050 and 7250 were left out above, and 12500 lies
         // below the last text.
         for (int r : {5, 1050, 3333, 7250, 11999, 12500}) s.setRowHeight(r, r % 2 ? 20 : 0);
         for (int r = 6016; r <= 12000; r += 16) s.setRowHeight(r, 18);
         // Formats first used far down the sheet, and one used first in a
         // stretch after another.
         s.setBold(CellRange(9000, 1, 9001, 2));
         // Set after the bold but higher up the sheet, so the order of the calls and the order of
         // the rows disagree.
         s.setCentredBorders(CellRange(4000, 1, 4100, 3), Line::Medium, Line::Thin, Line::Thin);
         s.setNumberFormat(CellRange(2, 9, 11000, 9), "0.00");
         Sheet& t = b.addSheet("again");
         t.setDefaultVAlign(VAlign::Center);
         // Counts down from 6999 to 4000. The first sheet's numbers stay below 5000, so texts new
         // to the book come first and the range it drew from is reached at r = 2001.
         for (int r = 1; r <= 3000; ++r) t.setText(r, 1, QStringLiteral("选手%1").arg(7000 - r));
         t.setItalic(CellRange(2500, 1, 2600, 1));
         Sheet& m = b.addSheet("merged");
         for (int r = 1; r <= 6000; ++r) m.setNumber(r, 2, r);
         m.setBold(CellRange(5000, 3, 5001, 4));
         m.merge(CellRange(5000, 3, 5001, 4));
         m.setBorders(CellRange(100, 1, 101, 3), Line::Thin, Line::Thin, Line::Thin);
         // Column 2 already has numbers in rows 100 and 101, so this block covers values outside
         // its top left cell.
         m.merge(CellRange(100, 1, 101, 3));
         m.setRowHeight(7000, 30);
       }},
      {"a text that starts with a nul character, at the sheet's edge",
       [](Workbook& b) {
         Sheet& s = b.addSheet("edge");
         s.setText(1, 1, "a");
         // E3 is the rightmost cell and B4 the lowest, so whether such texts count shows in the
         // used range, which is compared here.
         s.setText(3, 5, QString(QChar(0)) + "x");
         s.setText(4, 2, QString(QChar(0)));
       }},
      {"numbers",
       [](Workbook& b) {
         Sheet& s = b.addSheet("n");
         // Includes a negative zero and integers a double cannot hold: 9007199254740993 is 2^53 +
         // 1 and is stored as 9007199254740992.
         const double values[] = {0,     -0.0,  1,         -1,     0.1,  1.0 / 3, 12.5,    -0.001, 1e15,
                                  1e16,  1e20,  1e-7,      2.5e-300, 123456789012345678.0, 9007199254740993.0,
                                  999999999999999.0, 1e308, -42.75, 3.14159265358979};
         int r = 1;
         for (double v : values) s.setNumber(r++, 2, v);
         s.setValue(r++, 1, QVariant(7));
         s.setTextOrNumber(r++, 1, "12.50");
         s.setTextOrNumber(r++, 1, "12.5");
       }},
      {"styles",
       [](Workbook& b) {
         Sheet& s = b.addSheet("styles");
         for (int c = 1; c <= 12; ++c) s.setNumber(1, c, c);
         s.setFontName(CellRange(1, 1), QStringLiteral("宋体"));
         s.setFontName(CellRange(1, 2), QStringLiteral("Calibri"));
         s.setFontSize(CellRange(1, 3), 10.5);
         // This size and the next lie outside the 1 to 409 points Excel accepts.
         s.setFontSize(CellRange(1, 4), 0.5);
         s.setFontSize(CellRange(1, 5), 500);
         s.setBold(CellRange(1, 6));
         s.setItalic(CellRange(1, 7));
         s.setUnderline(CellRange(1, 8));
         s.setWrap(CellRange(1, 9));
         // This and the next two calls set what a cell has by default, which tests whether a
         // format equal to the default is told from none.
         s.setBold(CellRange(1, 10), false);
         s.setVAlign(CellRange(1, 11), VAlign::Bottom);
         s.setHAlign(CellRange(1, 12), HAlign::General);
         // "0.0" comes twice, in columns 3 and 8, so a number format used again is tried as well
         // as an empty one.
         const QStringList formats = {"@", "0.00", "0.0", "0", "General", "yyyy\"年\"m&d", "", "0.0"};
         for (int i = 0; i < formats.size(); ++i) {
           s.setNumber(2, i + 1, 1.5);
           s.setNumberFormat(CellRange(2, i + 1), formats[i]);
         }
         s.setHAlign(CellRange(3, 1), HAlign::Left);
         s.setHAlign(CellRange(3, 2), HAlign::Center);
         s.setHAlign(CellRange(3, 3), HAlign::Right);
         s.setVAlign(CellRange(3, 4), VAlign::Top);
         s.setVAlign(CellRange(3, 5), VAlign::Center);
         // Three different weights, so that a mix-up of the lines shows. The block is big enough
         // to have corners, edges and inner cells, and only B5 holds a text.
         s.setBorders(CellRange(4, 1, 8, 6), Line::Thick, Line::Medium, Line::Thin);
         s.setText(5, 2, QStringLiteral("框"));
         s.setBold(CellRange(10, 1, 10, 3));  // formatted empty cells
         s.setText(11, 1, "");
         s.setBold(CellRange(11, 1));
         s.setText(12, 1, "");  // an empty text without a format writes nothing
         Sheet& t = b.addSheet("more");
         t.setFontName(CellRange(1, 1), QStringLiteral("宋体"));
         t.setText(1, 1, "x");
         t.setItalic(CellRange(2, 2));
         t.setNumberFormat(CellRange(3, 3), "0.0");
         t.setNumber(3, 3, 2);
       }},
      {"results with their written decimals over fonts and lines",
       [](Workbook& b) {
         Sheet& s = b.addSheet(QStringLiteral("主席台统计表"));
         s.setDefaultVAlign(VAlign::Center);
         s.setFontName(CellRange(1, 1, 3, 2), QStringLiteral("宋体"));
         const QStringList results{"12.20", "12.31", "13", "0.50", "1:02.35", "5.850", "11.8", "001"};
         // Three to a row: the sixth, i = 5, lands in C2, outside the font's two columns. The
         // eighth is in B3, so C3 stays empty and gets only its lines.
         for (int i = 0; i < results.size(); ++i) s.setDecimal(1 + i / 3, 1 + i % 3, results[i]);
         s.setCentredBorders(CellRange(1, 1, 3, 3), Line::Thin, Line::Thin, Line::Thin);
         s.setDecimal(5, 1, "7.00");
       }},
      {"sheet alignments, widths and heights",
       [](Workbook& b) {
         Sheet& s = b.addSheet("aligned");
         s.setDefaultVAlign(VAlign::Center);
         s.setDefaultHAlign(HAlign::Center);
         s.setColumnWidth(1, 4);
         s.setColumnWidth(3, 0.5);
         s.setColumnWidth(4, Sheet::kStandardColumnWidth);
         s.setColumnWidth(7, 0);
         s.setColumnWidth(9, 20.25);
         // 16384 is the last column a sheet can have.
         s.setColumnWidth(16384, 30);
         s.setRowHeight(2, 30);
         s.setRowHeight(5, 0);
         s.setRowHeight(6, 15);
         s.setRowHeight(40, 20.5);
         s.setText(2, 2, "x");
         s.setVAlign(CellRange(2, 3), VAlign::Top);
         s.setNumber(3, 3, 1);
         Sheet& w = b.addSheet("widths only");
         w.setColumnWidth(2, 12);
         w.setColumnWidth(5, 1.5);
         Sheet& h = b.addSheet("heights only");
         h.setRowHeight(3, 24);
         Sheet& v = b.addSheet("alignment only");
         v.setDefaultVAlign(VAlign::Center);
         Sheet& g = b.addSheet("halign and widths");
         g.setDefaultHAlign(HAlign::Right);
         g.setColumnWidth(3, 11);
         g.setText(4, 2, "r");
       }},
      {"whole rows' formats",
       [](Workbook& b) {
         Sheet& s = b.addSheet("rows");
         s.setFontSize(CellRange(1, 1, 4, 1), 20);
         s.setText(5, 9, "title");
         s.setRowsFontName(9, 12, QStringLiteral("宋体"));
         // Overlaps the font name's rows: 9 to 12 have both name and size, 13 to 20 the size
         // alone.
         s.setRowsFontSize(9, 20, 24);
         s.setText(9, 4, "name");
         s.setBold(CellRange(11, 5));
         s.setRowHeight(10, 30);
         s.setRowHeight(30, 20);
         s.setNumber(40, 2, 1);
         Sheet& a = b.addSheet("rows aligned and merged");
         a.setDefaultVAlign(VAlign::Center);
         a.setText(2, 2, "x");
         a.setRowsFontSize(3, 4, 14);
         // Row 4 has the row format and row 5 does not, so the block straddles the boundary.
         a.merge(*CellRange::parse("B4:C5"));
         a.setText(4, 2, "merged");
       }},
      {"merges",
       [](Workbook& b) {
         Sheet& s = b.addSheet("merged");
         s.merge(*CellRange::parse("B1:D2"));
         s.setText(1, 2, QStringLiteral("标题"));
         s.setFontSize(*CellRange::parse("B1:D2"), 18);
         s.setBold(*CellRange::parse("B1:D2"));
         s.merge(*CellRange::parse("A5:C5"));  // no format: nothing to fill
         s.merge(*CellRange::parse("A7:B9"));
         s.setItalic(CellRange(7, 1));
         s.setNumber(8, 2, 3);              // a value of its own inside the block
         s.setBold(CellRange(9, 2));        // and a format of its own
         s.setText(1, 1, "left");
         s.setNumber(30, 1, 1);
         s.merge(*CellRange::parse("E20:F40"));
         // Set after the merge and on the top left cell alone, in a block whose rows are empty but
         // for A30.
         s.setUnderline(CellRange(20, 5));
         Sheet& a = b.addSheet("merged aligned");
         a.setDefaultVAlign(VAlign::Center);
         a.merge(*CellRange::parse("A1:C1"));
         a.merge(*CellRange::parse("B3:B4"));
         a.setText(3, 2, "b");
       }},
      {"sheets, titles, selection and page",
       [](Workbook& b) {
         // Names with spaces, apostrophes, markup characters or the look of a cell reference.
         // Those given repeat rows below also appear inside defined names, where an apostrophe has
         // to be doubled.
         const QStringList names = {"Sheet A", QStringLiteral("运动员&<'x'>"), "abc_1.x", "a'b", "Zeta",
                                    "A1",      "hidden one",                 "R1C1"};
         for (const QString& n : names) b.addSheet(n);
         // Hides the first sheet, so the first visible one is at index 1.
         b.sheet(0).setHidden(true);
         b.sheet(6).setHidden(true);
         b.sheet(1).setRepeatRows(1, 2);
         b.sheet(2).setRepeatRows(3, 3);
         b.sheet(3).setRepeatRows(1, 1);
         // First row after last, the one reversed pair among these.
         b.sheet(4).setRepeatRows(2, 1);
         b.sheet(0).setRepeatRows(1, 1);
         b.sheet(1).setSelection(CellRange(3, 3));
         b.sheet(2).setSelection(CellRange(1, 1));
         b.sheet(3).setSelection(*CellRange::parse("B2:F40"));
         b.sheet(1).setLandscape(true);
         b.sheet(1).setMargins(0.5, -1, 1.25, -1);
         b.sheet(2).setMargins(0, 0.3, 0.4, 0.5);
         b.sheet(5).setText(1, 1, "x");
         for (int i = 0; i < 30; ++i) b.addSheet(QStringLiteral("表%1").arg(i)).setNumber(i + 1, i + 1, i);
       }},
      {"spans across row blocks",
       [](Workbook& b) {
         Sheet& s = b.addSheet("spans");
         // Rows on both sides of the 16-row block edges, 16 and 17, 32 and 33, up to 1048576, the
         // last row a sheet can have.
         const int rows[] = {1, 2, 15, 16, 17, 18, 32, 33, 48, 100, 1000, 1048576};
         int c = 1;
         // Columns go 2, 3, 4, 5, 6, 7, 1 and round again, so neighbouring rows start and end
         // differently.
         for (int r : rows) s.setNumber(r, c++ % 7 + 1, r);
         s.setText(17, 16384, "last column");
         s.setRowHeight(16, 25);
         s.setRowHeight(34, 25);
         s.setBold(CellRange(50, 3, 50, 5));
         s.setRowHeight(50, 40);
       }},
      // Big enough for its sheet to be deflated in several pieces.
      {"a results export",
       [](Workbook& b) {
         Sheet& s = b.addSheet(QStringLiteral("运动员成绩表"));
         s.setDefaultVAlign(VAlign::Center);
         for (int c = 1; c <= 15; ++c) s.setText(1, c, QStringLiteral("列%1").arg(c));
         for (int r = 2; r <= 4000; ++r)
           for (int c = 1; c <= 15; ++c) {
             // Column 1 is a number, columns 4, 8 and 12 go through setTextOrNumber, and 5, 10 and
             // 15 stay empty below the header, though the block's alignment and borders cover them
             // too.
             if (c == 1) s.setNumber(r, c, 15700000 + r);
             else if (c % 4 == 0) s.setTextOrNumber(r, c, QString::number(r % 97));
             else if (c % 5 != 0) s.setText(r, c, QStringLiteral("选手%1").arg(r % 53, 5, 10, QChar('0')));
           }
         const CellRange block(1, 1, 4000, 15);
         s.setHAlign(block, HAlign::Center);
         s.setBorders(block, Line::Medium, Line::Thin, Line::Thin);
         s.setSelection(block);
         s.setColumnWidth(2, 12);
       }},
  };
  return all;
}

// A new workbook for each case, so no texts or formats carry over from the one before.
TEST(XlsxPackage, PartsAreTheOnesLibxlsxwriterWrites) {
  for (const Case& c : cases()) {
    Workbook book;
    c.build(book);
    expectSameParts(book, QString::fromUtf8(c.label));
  }
}

}  // namespace
