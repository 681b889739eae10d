#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include <iterator>

#include "platform/workbook/sheet_pick.h"
#include "platform/workbook/workbook.h"
#include "test_env.h"
#include "zip_util.h"

using workbook::WorkbookReader;

namespace {

// A workbook as other programs write it: prefixed name spaces, an absolute
// relationship target, rich text with phonetic guides, inline strings,
// logical and error values, formula results, cells without references.
QList<QPair<QString, QByteArray>> foreignXlsx() {
  return {
      {"[Content_Types].xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)"},
      {"_rels/.rels",
       R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="book/main.xml"/>
</Relationships>)"},
      {"book/main.xml",
       R"(<?xml version="1.0" encoding="UTF-8"?>
<x:workbook xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:rel="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<x:sheets>
<x:sheet name="成绩" sheetId="3" rel:id="R1"/>
<x:sheet name="隐藏" sheetId="1" state="veryHidden" rel:id="R2"/>
</x:sheets></x:workbook>)"},
      {"book/_rels/main.xml.rels",
       R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="R1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/book/sheets/a.xml"/>
<Relationship Id="R2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="sheets/../sheets/b.xml"/>
<Relationship Id="R3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="strings.xml"/>
</Relationships>)"},
      {"book/strings.xml",
       R"(<?xml version="1.0" encoding="UTF-8"?>
<x:sst xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<x:si><x:t>001</x:t></x:si>
<x:si><x:r><x:rPr><x:b/></x:rPr><x:t>张</x:t></x:r><x:r><x:t xml:space="preserve"> 三</x:t></x:r><x:rPh sb="0" eb="1"><x:t>ZHANG</x:t></x:rPh></x:si>
<x:si><x:t xml:space="preserve">  </x:t></x:si>
<x:si><x:t>a_x000D_b</x:t></x:si>
</x:sst>)"},
      {"book/sheets/a.xml",
       R"(<?xml version="1.0" encoding="UTF-8"?>
<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData>
<x:row r="1"><x:c r="A1" t="s"><x:v>0</x:v></x:c><x:c r="B1" t="s"><x:v>1</x:v></x:c><x:c r="C1" s="2"/><x:c r="AB1"><x:v>12.5</x:v></x:c></x:row>
<x:row r="3"><x:c t="inlineStr"><x:is><x:t>行内</x:t></x:is></x:c><x:c t="b"><x:v>1</x:v></x:c><x:c t="e"><x:v>#N/A</x:v></x:c><x:c t="str"><x:f>A1&amp;"x"</x:f><x:v>001x</x:v></x:c><x:c><x:v>1E-3</x:v></x:c></x:row>
<x:row><x:c t="s"><x:v>2</x:v></x:c><x:c t="s"><x:v>3</x:v></x:c></x:row>
</x:sheetData></x:worksheet>)"},
      {"book/sheets/b.xml",
       R"(<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="2"><c r="C2"><v>5</v></c></row></sheetData></worksheet>)"},
  };
}

TEST(Reader, ReadsXlsxFromOtherWriters) {
  const QString path = testenv::freshDir("rdforeign") + "/foreign.xlsx";
  ASSERT_TRUE(ziputil::write(path, foreignXlsx()));
  WorkbookReader reader;
  QString error;
  ASSERT_TRUE(reader.open(path, &error)) << error.toStdString();
  EXPECT_EQ(reader.sheetNames(), (QStringList{QStringLiteral("成绩"), QStringLiteral("隐藏")}));
  EXPECT_FALSE(reader.sheetHidden(0));
  EXPECT_TRUE(reader.sheetHidden(1));
  EXPECT_EQ(reader.cell(0, 1, 1), QVariant(QStringLiteral("001")));
  EXPECT_EQ(reader.cell(0, 1, 2), QVariant(QStringLiteral("张 三")));
  EXPECT_TRUE(reader.cell(0, 1, 3).isNull());
  EXPECT_EQ(reader.cell(0, 1, 28), QVariant(12.5));
  EXPECT_EQ(reader.cell(0, 3, 1), QVariant(QStringLiteral("行内")));
  EXPECT_EQ(reader.cell(0, 3, 2), QVariant(true));
  EXPECT_EQ(reader.cell(0, 3, 3), QVariant(QStringLiteral("#N/A")));
  EXPECT_EQ(reader.cell(0, 3, 4), QVariant(QStringLiteral("001x")));
  EXPECT_EQ(reader.cell(0, 3, 5), QVariant(0.001));
  EXPECT_EQ(reader.cell(0, 4, 1), QVariant(QStringLiteral("  ")));
  EXPECT_EQ(reader.cell(0, 4, 2), QVariant(QStringLiteral("a\rb")));
  EXPECT_EQ(reader.rowCount(0), 4);
  EXPECT_EQ(reader.colCount(0), 28);
  EXPECT_EQ(reader.cell(1, 2, 3), QVariant(5.0));
  EXPECT_TRUE(reader.cell(5, 1, 1).isNull());
  EXPECT_TRUE(reader.cell(0, 0, 1).isNull());
}

// A workbook of one sheet ("s") whose cells are `rows`, with `styles` as
// its styles part and one shared text, "45413".
QList<QPair<QString, QByteArray>> styledBook(bool date1904, const QByteArray& styles, const QByteArray& rows) {
  return {
      {"_rels/.rels",
       R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
      {"xl/workbook.xml",
       QByteArray(R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)") +
           (date1904 ? R"(<workbookPr date1904="1"/>)" : "") +
           R"(<sheets><sheet name="s" sheetId="1" r:id="R1"/></sheets></workbook>)"},
      {"xl/_rels/workbook.xml.rels",
       R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="R1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="s.xml"/>
<Relationship Id="R2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
<Relationship Id="R3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="strings.xml"/></Relationships>)"},
      {"xl/strings.xml", R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>45413</t></si></sst>)"},
      {"xl/styles.xml", R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" + styles +
                            "</styleSheet>"},
      {"xl/s.xml", R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
                       rows + "</sheetData></worksheet>"},
  };
}

// Cells of the spreadsheet's built-in formats, which a workbook names by
// number alone, read as the sheet shows them, in either date system.
TEST(Reader, BuiltInFormatsReadAsShown) {
  auto book = [](bool date1904) {
    return styledBook(date1904, R"(<cellXfs>
<xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="31"/><xf numFmtId="46"/><xf numFmtId="10"/><xf numFmtId="12"/><xf numFmtId="22"/><xf numFmtId="2"/>
<xf numFmtId="47"/>
</cellXfs>)",
                      R"(<row r="1">
<c r="A1" s="1"><v>45413</v></c><c r="B1" s="2"><v>45413</v></c><c r="C1" s="3"><v>1.25</v></c>
<c r="D1" s="4"><v>0.125</v></c><c r="E1" s="5"><v>1.5</v></c><c r="F1" s="6"><v>45413.75</v></c>
<c r="G1" s="7"><v>12.2</v></c><c r="H1"><v>45413</v></c><c r="I1" s="1" t="s"><v>0</v></c>
<c r="J1" s="8"><v>0.00144791666666667</v></c></row>)");
  };
  const QString dir = testenv::freshDir("rdbuiltin");
  ASSERT_TRUE(ziputil::write(dir + "/1900.xlsx", book(false)));
  ASSERT_TRUE(ziputil::write(dir + "/1904.xlsx", book(true)));
  WorkbookReader r;
  QString error;
  ASSERT_TRUE(r.open(dir + "/1900.xlsx", &error)) << error.toStdString();
  EXPECT_FALSE(r.date1904());
  const char* shown[] = {"2024-05-01", "2024年5月1日", "30:00:00", "12.50%", "1 1/2", "2024-05-01 18:00", "12.20", "45413"};
  for (int c = 0; c < 8; ++c) EXPECT_EQ(workbook::cellText(r, 0, 1, c + 1).toStdString(), shown[c]) << c;
  EXPECT_EQ(r.cell(0, 1, 1), QVariant(45413.0));  // the stored number stays at hand
  EXPECT_EQ(workbook::cellText(r, 0, 1, 9), QStringLiteral("45413"));  // a text stays text in a date format
  EXPECT_EQ(workbook::cellText(r, 0, 1, 10), QStringLiteral("02:05.1"));  // a race time, as in a .xls
  ASSERT_TRUE(r.open(dir + "/1904.xlsx", &error)) << error.toStdString();
  EXPECT_TRUE(r.date1904());
  EXPECT_EQ(workbook::cellText(r, 0, 1, 1), QStringLiteral("2028-05-02"));
  EXPECT_EQ(workbook::cellText(r, 0, 1, 3), QStringLiteral("30:00:00"));
}

// A date cell (type "d", its ISO 8601 text where other cells hold the
// serial number, as openpyxl writes with iso_dates) reads as the sheet shows
// it under its format, the same as the number it stands for, in either date
// system, a time written on a day before the system's first too. Text that
// is no such date is kept as written, and so is a day before the first under
// a format that shows the day.
TEST(Reader, DateCellsReadAsTheNumberTheyStandFor) {
  const QByteArray styles = R"(<numFmts><numFmt numFmtId="164" formatCode="yyyy\-mm\-dd"/>
<numFmt numFmtId="165" formatCode="m:ss.00"/><numFmt numFmtId="166" formatCode="hh:mm:ss.0"/>
<numFmt numFmtId="167" formatCode="m:ss"/></numFmts>
<cellXfs><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="22"/><xf numFmtId="165"/><xf numFmtId="166"/>
<xf numFmtId="167"/><xf numFmtId="21"/><xf numFmtId="46"/></cellXfs>)";
  const struct {
    const char* iso;
    int style;
    const char* shown1900;
    const char* shown1904;
  } cases[] = {
      {"2024-05-01T00:00:00", 1, "2024-05-01", "2024-05-01"},
      {"2024-05-01", 1, "2024-05-01", "2024-05-01"},
      {" 2024-05-01T18:00:00Z ", 2, "2024-05-01 18:00", "2024-05-01 18:00"},
      {"2024-05-01T18:00:00+08:00", 2, "2024-05-01 18:00", "2024-05-01 18:00"},
      {"00:02:05.100000", 3, "2:05.10", "2:05.10"},
      {"T12:34:56.7", 4, "12:34:56.7", "12:34:56.7"},
      {"1900-02-28", 1, "1900-02-28", "1900-02-28"},
      {"1900-03-01", 1, "1900-03-01", "1900-03-01"},
      {"2024-05-01T12:00:00", 0, "45413.5", "43951.5"},
      // Before the system's first day: days from 1899-12-30, where writers
      // put a time alone, or from 1904-01-01, read as that number reads;
      // a clock shows a negative one as the time of its day, as LibreOffice
      // does, elapsed hours keep the minus. The 1900 system's day 1 is
      // 1900-01-01 all the same.
      {"1899-12-30T00:02:05", 5, "2:05", "2:05"},
      {"1899-12-30T13:45:30", 6, "13:45:30", "13:45:30"},
      {"1899-12-30T00:02:05.1", 3, "2:05.10", "2:05.10"},
      {"1899-12-31T00:02:05", 5, "2:05", "2:05"},
      {"1899-12-31T00:02:05", 7, "24:02:05", "-35063:57:55"},
      {"1899-12-31T06:00:00", 0, "1.25", "-1460.75"},
      {"1900-01-01T00:02:05", 5, "2:05", "2:05"},
      {"1900-01-01T00:02:05", 7, "24:02:05", "-35039:57:55"},
      {"1899-12-29T00:02:05", 5, "2:05", "2:05"},
      {"1903-12-31T23:59:59", 7, "35087:59:59", "-0:00:01"},
      // Kept as written: no date, a day no calendar has, a date cut short,
      // a day before the system's first under a format that shows the day
      // (its number would show another), a blank for the T.
      {"明天", 1, "明天", "明天"},
      {"2023-02-29", 1, "2023-02-29", "2023-02-29"},
      {"2024-05-01T", 1, "2024-05-01T", "2024-05-01T"},
      {"1899-12-31", 1, "1899-12-31", "1899-12-31"},
      {"1899-12-30T00:02:05", 2, "1899-12-30T00:02:05", "1899-12-30T00:02:05"},
      {"2024-05-01 12:00", 2, "2024-05-01 12:00", "2024-05-01 12:00"},
  };
  // Each case in a row of its own, the serial 45413 under the first case's
  // format beside the first.
  QByteArray rows;
  for (int i = 0; i < int(std::size(cases)); ++i)
    rows += QByteArray("<row r=\"") + QByteArray::number(i + 1) + "\"><c t=\"d\" s=\"" +
            QByteArray::number(cases[i].style) + "\"><v>" + cases[i].iso + "</v></c>" +
            (i == 0 ? "<c s=\"1\"><v>45413</v></c>" : "") + "</row>";
  const QString dir = testenv::freshDir("rddates");
  for (const bool date1904 : {false, true}) {
    SCOPED_TRACE(date1904 ? "1904" : "1900");
    const QString path = dir + (date1904 ? "/1904.xlsx" : "/1900.xlsx");
    ASSERT_TRUE(ziputil::write(path, styledBook(date1904, styles, rows)));
    WorkbookReader r;
    QString error;
    ASSERT_TRUE(r.open(path, &error)) << error.toStdString();
    for (int i = 0; i < int(std::size(cases)); ++i)
      EXPECT_EQ(workbook::cellText(r, 0, i + 1, 1).toStdString(), date1904 ? cases[i].shown1904 : cases[i].shown1900)
          << cases[i].iso;
    if (!date1904) {
      EXPECT_EQ(workbook::cellText(r, 0, 1, 2), workbook::cellText(r, 0, 1, 1));
      EXPECT_EQ(r.cell(0, 1, 1), QVariant(45413.0));
    }
  }
}

using testenv::debianPython;

// Writes a .xls with python3-xlwt: `body` adds to `book` and sheet `s`.
void writeXls(const QString& path, const QString& body) {
  const QString script = QStringLiteral("import sys, xlwt\nbook = xlwt.Workbook(encoding=\"utf-8\")\n") + body +
                         QStringLiteral("\nbook.save(sys.argv[1])\n");
  QProcess py;
  py.start(debianPython(), {"-c", script, path});
  ASSERT_TRUE(py.waitForFinished(30000));
  ASSERT_EQ(py.exitCode(), 0) << "python3-xlwt (scripts/install-deps.sh) is needed: "
                              << py.readAllStandardError().toStdString();
}

TEST(Reader, ReadsXls) {
  const QString path = testenv::freshDir("rdxls") + QStringLiteral("/名单.xls");
  writeXls(path, QStringLiteral(R"(
s = book.add_sheet("报名表")
s.write(0, 0, "001")
s.write(0, 1, 12.5)
s.write(0, 2, "张三")
s.write(1, 0, 3)
s.write(4, 27, " 一中 ")
book.add_sheet("Sheet2")
)"));
  WorkbookReader reader;
  QString error;
  ASSERT_TRUE(reader.open(path, &error)) << error.toStdString();
  EXPECT_EQ(reader.sheetNames(), (QStringList{QStringLiteral("报名表"), "Sheet2"}));
  EXPECT_EQ(reader.cell(0, 1, 1), QVariant(QStringLiteral("001")));
  EXPECT_EQ(reader.cell(0, 1, 2), QVariant(12.5));
  EXPECT_EQ(reader.cell(0, 1, 3), QVariant(QStringLiteral("张三")));
  EXPECT_EQ(reader.cell(0, 2, 1), QVariant(3.0));
  EXPECT_EQ(reader.cell(0, 5, 28), QVariant(QStringLiteral(" 一中 ")));
  EXPECT_TRUE(reader.cell(0, 2, 2).isNull());
  EXPECT_EQ(reader.numberFormat(0, 1, 2), QStringLiteral("General"));
  EXPECT_EQ(reader.rowCount(0), 5);
  EXPECT_EQ(reader.colCount(0), 28);
  EXPECT_EQ(reader.rowCount(1), 0);
  EXPECT_FALSE(reader.date1904());
}

// A number cell of a .xls reads by its format as in a .xlsx: the workbook's
// own format codes (xlwt numbers them from 164) and the built-in ones it
// names by id alone (0.00 is 2, M/D/YY 14, h:mm:ss 21, 0% 9, # ?/? 12,
// mm:ss.0 47).
TEST(Reader, ReadsXlsNumbersByTheirFormats) {
  struct Case {
    const char* format;
    double value;
    const char* code;   // what the reader gives as the cell's format
    const char* shown;  // the cell's text, where the format's text is settled
  };
  const Case cases[] = {
      {"m:ss.00", 125.1 / 86400, "m:ss.00", "2:05.10"},
      {"ss.00", 0.00144791666666667, "ss.00", "05.10"},
      {"[h]:mm:ss", 1.25, "[h]:mm:ss", "30:00:00"},
      {"yyyy-mm-dd", 45413, "yyyy-mm-dd", "2024-05-01"},
      {"yyyy-mm-dd hh:mm", 45413.75, "yyyy-mm-dd hh:mm", "2024-05-01 18:00"},
      {"yyyy\"年\"m\"月\"d\"日\"", 45413, "yyyy\"年\"m\"月\"d\"日\"", "2024年5月1日"},
      {"[$-804]aaaa", 45413, "[$-804]aaaa", "星期三"},
      {"0.00\"秒\"", 12.2, "0.00\"秒\"", "12.20"},
      {"0.000", 62.5, "0.000", "62.500"},
      {"0.00%", 0.125, "0.00%", "12.50%"},
      {"0.00", 62.345, "0.00", nullptr},
      {"0.00", 12.2, "0.00", "12.20"},
      {"M/D/YY", 45413, "yyyy-mm-dd", "2024-05-01"},
      {"h:mm:ss", 0.5, "h:mm:ss", "12:00:00"},
      {"0%", 0.5, "0%", "50%"},
      {"# ?/?", 1.5, "# ?/?", "1 1/2"},
      {"General", 130.5, "General", "130.5"},
      {"mm:ss.0", 0.00144791666666667, "mm:ss.0", "02:05.1"},  // a race time
      {"ss.00", 0.00014727893518518519, "ss.00", "12.72"},   // 12.7249 s, its seconds rounded once
      {"ss.0", 125.0499 / 86400, "ss.0", "05.0"},
      {"mm:ss.0", 125.0499 / 86400, "mm:ss.0", "02:05.0"},
      {"@@", 12, "@@", "12"},  // a number in a section for texts shows as General
      {"@\"号\"", 12, "@\"号\"", "12"},
      {"0.00;@;@;@", -3.5, "0.00;@;@;@", ""},  // in a later one, as nothing
  };
  QString body = QStringLiteral("s = book.add_sheet(\"格式\")\n");
  for (int i = 0; i < int(std::size(cases)); ++i)
    body += QStringLiteral("s.write(%1, 0, %2, xlwt.easyxf(num_format_str=%3))\n")
                .arg(i)
                .arg(cases[i].value, 0, 'g', 17)
                .arg(QStringLiteral("'") + QString::fromUtf8(cases[i].format) + u'\'');
  // The format of a text cell is not the text's.
  body += QStringLiteral("s.write(%1, 0, '12.5', xlwt.easyxf(num_format_str='0.00'))\n").arg(std::size(cases));
  const QString dir = testenv::freshDir("rdxlsfmt");
  writeXls(dir + "/1900.xls", body);
  writeXls(dir + "/1904.xls", body + QStringLiteral("book.set_dates_1904(True)\n"));

  WorkbookReader r;
  QString error;
  ASSERT_TRUE(r.open(dir + "/1900.xls", &error)) << error.toStdString();
  EXPECT_FALSE(r.date1904());
  for (int i = 0; i < int(std::size(cases)); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(r.cell(0, i + 1, 1), QVariant(c.value)) << c.format;  // the stored number stays at hand
    EXPECT_EQ(r.numberFormat(0, i + 1, 1).toStdString(), c.code) << c.format;
    if (c.shown) EXPECT_EQ(workbook::cellText(r, 0, i + 1, 1).toStdString(), c.shown) << c.format;
  }
  EXPECT_EQ(workbook::cellText(r, 0, int(std::size(cases)) + 1, 1), QStringLiteral("12.5"));

  ASSERT_TRUE(r.open(dir + "/1904.xls", &error)) << error.toStdString();
  EXPECT_TRUE(r.date1904());
  EXPECT_EQ(workbook::cellText(r, 0, 4, 1), QStringLiteral("2028-05-02"));
  EXPECT_EQ(workbook::cellText(r, 0, 3, 1), QStringLiteral("30:00:00"));
}

TEST(Reader, RefusesWhatIsNoWorkbook) {
  const QString dir = testenv::freshDir("rdbad");
  QFile f(dir + "/text.xlsx");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("name,unit\r\n");
  f.close();
  QFile z(dir + "/broken.xlsx");
  ASSERT_TRUE(z.open(QIODevice::WriteOnly));
  z.write("PK\x03\x04garbage");
  z.close();
  ASSERT_TRUE(ziputil::write(dir + "/nobook.xlsx", {{"readme.txt", "x"}}));

  for (const QString name : {"text.xlsx", "broken.xlsx", "nobook.xlsx", "absent.xlsx"}) {
    WorkbookReader reader;
    QString error;
    EXPECT_FALSE(reader.open(dir + "/" + name, &error)) << name.toStdString();
    EXPECT_FALSE(error.isEmpty()) << name.toStdString();
    EXPECT_EQ(reader.sheetCount(), 0);
  }
}

}  // namespace

// The helper's output is turned into cells telling the progress every
// megabyte, with its total known, so that the windows paint to the end of an
// .xls read and its 取消 is heard there, keeping nothing.
TEST(Reader, AnXlsReadTellsItsProgressWhileItsCellsAreMade) {
  const QString path = testenv::freshDir("rdxlssteps") + QStringLiteral("/大.xls");
  writeXls(path, QStringLiteral(R"(
s = book.add_sheet("报名表")
for r in range(20000):
    for c in range(3):
        s.write(r, c, "第%d行第%d列的运动员姓名与单位名称" % (r, c))
)"));
  QList<QPair<qint64, qint64>> made;  // the steps told with a total
  const auto tell = [&](bool stopThere) {
    return [&made, stopThere](qint64 done, qint64 total) {
      if (total <= 0) return true;  // the helper still running
      made.append({done, total});
      return !stopThere;
    };
  };
  WorkbookReader reader;
  QString error;
  ASSERT_EQ(reader.read(path, &error, tell(false)), workbook::ReadOutcome::Read) << error.toStdString();
  EXPECT_EQ(reader.rowCount(0), 20000);
  ASSERT_GE(made.size(), 3);
  for (qsizetype i = 0; i < made.size(); ++i) {
    EXPECT_LE(made[i].first, made[i].second);
    EXPECT_EQ(made[i].second, made[0].second);
    if (i > 0) EXPECT_GE(made[i].first - made[i - 1].first, 1 << 20);
  }
  made.clear();
  error = QStringLiteral("之前的");
  EXPECT_EQ(reader.read(path, &error, tell(true)), workbook::ReadOutcome::Cancelled);
  EXPECT_EQ(made.size(), 1);
  EXPECT_EQ(reader.sheetCount(), 0);
  EXPECT_EQ(error, QStringLiteral("之前的"));
}
