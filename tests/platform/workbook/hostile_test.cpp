// Damaged and hostile workbooks: each is refused with a message, and the
// reading process survives whatever the file or the .xls helper does.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdlib>
#include <csignal>
#include <sys/wait.h>
#include <tuple>

#include "platform/workbook/reader_parts.h"
#include "platform/workbook/workbook.h"
#include "test_env.h"
#include "unwritten_pipe.h"
#include "zip_util.h"

using workbook::WorkbookReader;

namespace {

// How a refusal names the file at `path`.
QString named(const QString& path) { return "工作簿“" + QDir::toNativeSeparators(path) + "”"; }

QByteArray sheetXml(const QByteArray& rows) {
  return R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" + rows +
         "</sheetData></worksheet>";
}

QList<QPair<QString, QByteArray>> book(const QByteArray& rows) {
  const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  return {
      {"_rels/.rels", "<Relationships><Relationship Id=\"rId1\" Type=\"" + rel +
                          "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml", "<workbook xmlns:r=\"" + rel +
                              "\"><sheets><sheet name=\"表\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels", "<Relationships><Relationship Id=\"rId1\" Type=\"" + rel +
                                         "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
      {"xl/worksheets/sheet1.xml", sheetXml(rows)},
  };
}

quint32 le32(const QByteArray& b, qsizetype at) {
  return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16 |
         quint32(quint8(b[at + 3])) << 24;
}

void putLe32(QByteArray* b, qsizetype at, quint32 v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = char((v >> (8 * i)) & 0xFF);
}

// Sets a 32-bit field of one member in its local header and its central
// directory entry, as a damaged or forged archive would carry it.
enum class Field { Crc, Size };
void forge(QByteArray* zip, const QByteArray& name, Field field, quint32 value) {
  int done = 0;
  for (qsizetype at = 0; (at = zip->indexOf("PK", at)) >= 0; ++at) {
    if (zip->mid(at, 4) == QByteArray("PK\x03\x04", 4) && zip->mid(at + 30, name.size()) == name) {
      putLe32(zip, at + (field == Field::Crc ? 14 : 22), value);
      ++done;
    } else if (zip->mid(at, 4) == QByteArray("PK\x01\x02", 4) && zip->mid(at + 46, name.size()) == name) {
      putLe32(zip, at + (field == Field::Crc ? 16 : 24), value);
      ++done;
    }
  }
  ASSERT_EQ(done, 2) << name.toStdString();
}

QString writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return path;
}

QByteArray readFile(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return f.readAll();
}

TEST(Hostile, XlsxRefusedAsBroken) {
  const QString dir = testenv::freshDir("hostile");
  const QByteArray good = R"(<row r="1"><c t="inlineStr"><is><t>甲</t></is></c></row>)";
  ASSERT_TRUE(ziputil::write(dir + "/good.xlsx", book(good)));
  const QByteArray zip = readFile(dir + "/good.xlsx");
  {
    WorkbookReader reader;
    ASSERT_TRUE(reader.open(dir + "/good.xlsx"));
    EXPECT_EQ(reader.cell(0, 1, 1), QVariant(QStringLiteral("甲")));
  }

  // A part of a few hundred bytes that declares gigabytes.
  QByteArray huge = zip;
  forge(&huge, "xl/worksheets/sheet1.xml", Field::Size, 0xF0000000u);
  // A damaged entry: its data no longer matches its checksum.
  QByteArray damaged = zip;
  const qsizetype relsAt = damaged.indexOf("xl/_rels/workbook.xml.rels");
  forge(&damaged, "xl/_rels/workbook.xml.rels", Field::Crc, le32(damaged, relsAt - 30 + 14) ^ 0x5A5A5A5Au);
  // The sheet held twice, the second copy of other values: a second member
  // renamed in its local header and its directory entry.
  QList<QPair<QString, QByteArray>> twice = book(good);
  twice.append({"xl/worksheets/sheet2.xml", sheetXml(R"(<row r="1"><c><v>2</v></c></row>)")});
  ASSERT_TRUE(ziputil::write(dir + "/twice.xlsx", twice));
  QByteArray heldTwice = readFile(dir + "/twice.xlsx");
  ASSERT_EQ(heldTwice.count("xl/worksheets/sheet2.xml"), 2);
  heldTwice.replace("xl/worksheets/sheet2.xml", "xl/worksheets/sheet1.xml");

  struct Case {
    const char* name;
    QByteArray bytes;
    QString error;
  };
  const QString path = dir + "/case.xlsx";
  const QString sheet = named(path) + "的工作表“表”";
  const QString broken = "，文件已损坏，未读取。";
  const auto withRows = [&](const char* name, const QByteArray& rows, const QString& error) {
    const QString path = dir + "/rows.xlsx";
    EXPECT_TRUE(ziputil::write(path, book(rows)));
    return Case{name, readFile(path), sheet + error + broken};
  };
  const std::vector<Case> cases{
      {"declared size", huge, sheet + "解压后大于 256 MB，超出一次运动会的工作簿所能有的，未读取。"},
      {"damaged entry", damaged, named(path) + "的“xl/_rels/workbook.xml.rels”部分已损坏，未读取。"},
      {"a part held twice", heldTwice, named(path) + "的“xl/worksheets/sheet1.xml”部分重复出现，文件已损坏，未读取。"},
      withRows("row after the last", R"(<row r="2147483647"><c><v>1</v></c></row><row><c><v>2</v></c></row>)",
               "中有一行的行号“2147483647”不在 1 到 1048576 之间"),
      withRows("row past the sheet", R"(<row r="1048577"><c><v>1</v></c></row>)",
               "中有一行的行号“1048577”不在 1 到 1048576 之间"),
      withRows("row 0", R"(<row r="0"><c><v>1</v></c></row>)", "中有一行的行号“0”不在 1 到 1048576 之间"),
      withRows("row not a number", R"(<row r="x"><c><v>1</v></c></row>)",
               "中有一行的行号“x”不在 1 到 1048576 之间"),
      withRows("row after the last row", R"(<row r="1048576"><c><v>1</v></c></row><row><c><v>2</v></c></row>)",
               "在第 1048576 行之后还有一行"),
      withRows("row from a cell", R"(<row><c r="A1048577"><v>1</v></c></row>)",
               "中有一个单元格的位置“A1048577”不在工作表之内"),
      withRows("column past the sheet", R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)",
               "中有一个单元格的位置“XFE1”不在工作表之内"),
      withRows("column after the last", R"(<row r="1"><c r="XFD1"><v>1</v></c><c><v>2</v></c></row>)",
               "的第 1 行在 XFD 列之后还有单元格"),
      withRows("a position of megabytes, quoted short", "<row><c r=\"" + QByteArray(1 << 20, '9') + "\"/></row>",
               "中有一个单元格的位置“" + QString(32, '9') + "…”不在工作表之内"),
      withRows("a position of 32 characters, quoted whole", "<row><c r=\"" + QByteArray(32, '9') + "\"/></row>",
               "中有一个单元格的位置“" + QString(32, '9') + "”不在工作表之内"),
      withRows("a position of 33 characters, quoted short", "<row><c r=\"" + QByteArray(33, '9') + "\"/></row>",
               "中有一个单元格的位置“" + QString(32, '9') + "…”不在工作表之内"),
      withRows("a character across the bound, left out whole",
               "<row><c r=\"" + QByteArray(31, '9') + "\xF0\x9D\x9F\x98" + "9\"/></row>",
               "中有一个单元格的位置“" + QString(31, '9') + "…”不在工作表之内"),
  };
  for (const Case& c : cases) {
    writeFile(path, c.bytes);
    WorkbookReader reader;
    QString error;
    EXPECT_FALSE(reader.open(path, &error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
    EXPECT_EQ(reader.sheetCount(), 0) << c.name;
  }

  // The last row and column of a sheet are still read.
  const Case edge = withRows("edge", R"(<row r="1048576"><c r="XFD1048576"><v>7</v></c></row>)", {});
  WorkbookReader reader;
  ASSERT_TRUE(reader.open(writeFile(dir + "/edge.xlsx", edge.bytes)));
  EXPECT_EQ(reader.cell(0, 1048576, 16384), QVariant(7.0));
}

// A workbook of the given sheets (name and sheetData rows) and, when there
// are any, shared strings.
QList<QPair<QString, QByteArray>> books(const QList<QPair<QByteArray, QByteArray>>& sheets,
                                        const QByteArrayList& shared = {}) {
  const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  QByteArray list, rels;
  QList<QPair<QString, QByteArray>> members;
  for (qsizetype i = 0; i < sheets.size(); ++i) {
    const QByteArray n = QByteArray::number(i + 1);
    list += "<sheet name=\"" + sheets[i].first + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet" + n +
            ".xml\"/>";
    members.append({"xl/worksheets/sheet" + n + ".xml", sheetXml(sheets[i].second)});
  }
  if (!shared.isEmpty()) {
    rels += "<Relationship Id=\"rS\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    members.append({"xl/sharedStrings.xml", "<sst><si><t>" + shared.join("</t></si><si><t>") + "</t></si></sst>"});
  }
  members.append({"_rels/.rels", "<Relationships><Relationship Id=\"rId1\" Type=\"" + rel +
                                     "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"});
  members.append({"xl/workbook.xml", "<workbook xmlns:r=\"" + rel + "\"><sheets>" + list + "</sheets></workbook>"});
  members.append({"xl/_rels/workbook.xml.rels", "<Relationships>" + rels + "</Relationships>"});
  return members;
}

QByteArray cells(int n, const QByteArray& cell = "<c><v>1</v></c>") {
  QByteArray row = "<row>";
  for (int i = 0; i < n; ++i) row += cell;
  return row + "</row>";
}

TEST(Hostile, XlsxPastItsBoundsOrOfABrokenShapeIsRefusedByName) {
  using workbook::detail::XlsxBounds;
  const QString dir = testenv::freshDir("hostile-bounds");
  const QString path = dir + "/报名.xlsx";
  const QString file = "工作簿“" + QDir::toNativeSeparators(path) + "”";
  const QString past = "，超出一次运动会的工作簿所能有的，未读取。";
  XlsxBounds small;
  small.sheetCells = 4;
  small.workbookCells = 6;
  small.textChars = 10;
  XlsxBounds narrow;
  narrow.itemNodes = 20;
  struct Case {
    const char* name;
    QList<QPair<QString, QByteArray>> members;
    XlsxBounds bounds;
    QString error;  // empty: read
  };
  const QByteArray text11 = R"(<c t="inlineStr"><is><t>十一个字的一段文字啊！</t></is></c>)";
  // A styles part beside the sheets: without it a time would read as the
  // day fraction it is stored as.
  auto styled = [](const QByteArray& styles) {
    QList<QPair<QString, QByteArray>> members = books({{"表", cells(1)}});
    for (auto& [name, bytes] : members)
      if (name == "xl/_rels/workbook.xml.rels")
        bytes.replace("</Relationships>",
                      "<Relationship Id=\"rSt\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                      "relationships/styles\" Target=\"styles.xml\"/></Relationships>");
    members.append({"xl/styles.xml", styles});
    return members;
  };
  const std::vector<Case> cases{
      {"a damaged styles part", styled("<styleSheet><cellXfs><xf numFmtId=\"47\"></cellXfs>"), {},
       file + "的“xl/styles.xml”部分已损坏，未读取。"},
      {"a styles part past its bound", styled("<styleSheet>" + QByteArray(17 << 20, ' ') + "</styleSheet>"), {},
       file + "的“xl/styles.xml”部分解压后大于 16 MB" + past},
      {"a sound styles part", styled("<styleSheet><cellXfs><xf numFmtId=\"47\"/></cellXfs></styleSheet>"), {}, {}},
      {"cells at the bounds", books({{"表", cells(4)}, {"乙", cells(2)}}), small, {}},
      {"a sheet past its bound", books({{"表", cells(2) + cells(3)}}), small,
       file + "的工作表“表”多于 4 个单元格" + past},
      {"the workbook past its bound", books({{"表", cells(4)}, {"乙", cells(3)}}), small,
       file + "的单元格合计多于 6 个" + past},
      {"a merged range counts", books({{"表", cells(4) + "</sheetData><mergeCells><mergeCell ref=\"A1:B1\"/>"
                                              "</mergeCells><sheetData>"}}), small,
       file + "的工作表“表”多于 4 个单元格" + past},
      {"texts past their bound", books({{"表", cells(1, text11)}}), small,
       file + "的文字合计超过 10 个字符" + past},
      {"shared strings past their bound", books({{"表", cells(1)}}, QByteArrayList(7, "甲")), small,
       file + "的共享文字多于 6 项" + past},
      {"a row of too many elements", books({{"表", cells(10)}}), narrow,
       file + "的工作表“表”中有一项内容大于 16 MB 或多于 20 个元素和属性" + past},
      {"a number cell of no number", books({{"表", R"(<row><c><v>1</v></c><c t="n"><v>1,5</v></c></row>)"}}), {},
       file + "的工作表“表”的单元格 B1 是数值单元格，内容“1,5”却不是数字，文件已损坏，未读取。"},
      {"an empty number cell", books({{"表", R"(<row r="3"><c><v></v></c></row>)"}}), {},
       file + "的工作表“表”的单元格 A3 是数值单元格，内容“”却不是数字，文件已损坏，未读取。"},
      {"an infinite number cell", books({{"表", R"(<row><c><v>1</v></c><c><v>inf</v></c></row>)"}}), {},
       file + "的工作表“表”的单元格 B1 是数值单元格，内容“inf”却不是数字，文件已损坏，未读取。"},
      {"a number cell of no number at all", books({{"表", R"(<row><c><v>nan</v></c></row>)"}}), {},
       file + "的工作表“表”的单元格 A1 是数值单元格，内容“nan”却不是数字，文件已损坏，未读取。"},
      {"a negative infinity", books({{"表", R"(<row r="2"><c r="C2" t="n"><v>-inf</v></c></row>)"}}), {},
       file + "的工作表“表”的单元格 C2 是数值单元格，内容“-inf”却不是数字，文件已损坏，未读取。"},
      {"a number past a double", books({{"表", R"(<row><c><v>1e999</v></c></row>)"}}), {},
       file + "的工作表“表”的单元格 A1 是数值单元格，内容“1e999”却不是数字，文件已损坏，未读取。"},
      {"a tag past its bound", books({{"表", "<row><c><v>1</v></c></row><!--" + QByteArray(5 << 20, 'x') + "-->"}}),
       {}, file + "的工作表“表”中有一个标签或注释大于 4 MB" + past},
      {"a comment within a row past the bound",
       books({{"表", "<row><!--" + QByteArray(5 << 20, 'x') + "--><c><v>1</v></c></row>"}}), {},
       file + "的工作表“表”中有一个标签或注释大于 4 MB" + past},
      {"a shared string past the table", books({{"表", R"(<row><c t="s"><v>1</v></c></row>)"}}, {"甲"}), {},
       file + "的工作表“表”的单元格 A1 引用的共享文字编号 1 不存在（文件只有 1 项，编号从 0 起），文件已损坏，未读取。"},
      {"a shared string of no number", books({{"表", R"(<row><c t="s"><v>x</v></c></row>)"}}, {"甲"}), {},
       file + "的工作表“表”的单元格 A1 引用的共享文字编号 x 不存在（文件只有 1 项，编号从 0 起），文件已损坏，未读取。"},
      {"numbers and strings as they stand",
       books({{"表", R"(<row><c t="s"><v> 0 </v></c><c><v> 1.5 </v></c><c t="n"><v>-2</v></c><c t="s"/></row>)"}},
             {"甲"}),
       {}, {}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(ziputil::write(path, c.members)) << c.name;
    std::vector<workbook::detail::SheetData> sheets;
    QString error;
    const bool read = workbook::detail::readXlsxBytes(readFile(path), path, &sheets, &error, c.bounds);
    EXPECT_EQ(read, c.error.isEmpty()) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
  std::vector<workbook::detail::SheetData> sheets;
  ASSERT_TRUE(workbook::detail::readXlsxBytes(readFile(path), path, &sheets, nullptr));
  EXPECT_EQ(sheets[0].at(1, 1), QVariant(QStringLiteral("甲")));
  EXPECT_EQ(sheets[0].at(1, 2), QVariant(1.5));
  EXPECT_EQ(sheets[0].at(1, 3), QVariant(-2.0));

  // At its real bounds: a small file that unpacks to a sheet of more cells
  // than any meet's is refused, nothing of it kept; empty cells count too.
  const QByteArray full = cells(16384, "<c/>");
  QByteArray rows;
  for (qint64 n = 0; n <= XlsxBounds().sheetCells; n += 16384) rows += full;
  ASSERT_TRUE(ziputil::write(path, book(rows)));
  EXPECT_LT(QFile(path).size(), 1 << 20);
  WorkbookReader reader;
  QString error;
  EXPECT_FALSE(reader.open(path, &error));
  EXPECT_EQ(error, file + "的工作表“表”多于 2000000 个单元格" + past);
  EXPECT_EQ(reader.sheetCount(), 0);
}

// Each part a tiny workbook needs, damaged (its bytes no longer match their
// checksum, its markup cut off, or nothing in it) or missing, is named; only
// a missing package relationships part is no loss.
TEST(Hostile, XlsxDamagedPartIsNamed) {
  const QString dir = testenv::freshDir("hostile-parts");
  const QString path = dir + "/成绩.xlsx";
  QList<QPair<QString, QByteArray>> whole =
      books({{"表", R"(<row r="1"><c t="s"><v>0</v></c><c s="1"><v>0.5</v></c></row>)"}}, {"甲"});
  for (auto& [name, bytes] : whole)
    if (name == "xl/_rels/workbook.xml.rels")
      bytes.replace("</Relationships>",
                    "<Relationship Id=\"rSt\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                    "relationships/styles\" Target=\"styles.xml\"/></Relationships>");
  whole.append({QStringLiteral("xl/styles.xml"),
                R"(<styleSheet><cellXfs><xf numFmtId="0"/><xf numFmtId="47"/></cellXfs></styleSheet>)"});
  {
    ASSERT_TRUE(ziputil::write(path, whole));
    WorkbookReader reader;
    ASSERT_TRUE(reader.open(path));
    EXPECT_EQ(reader.cell(0, 1, 1), QVariant(QStringLiteral("甲")));
    EXPECT_EQ(reader.numberFormat(0, 1, 2), QStringLiteral("mm:ss.0"));
  }
  const QString file = named(path);
  const QString damaged = "部分已损坏，未读取。";
  const QString lost = "部分，文件已损坏，未读取。";
  struct Case {
    QString part;
    QString damaged;  // its bytes or markup broken
    QString missing;  // empty: read without it
  };
  const std::vector<Case> cases{
      {"_rels/.rels", file + "的“_rels/.rels”" + damaged, {}},
      {"xl/workbook.xml", file + "的“xl/workbook.xml”" + damaged, file + "缺少“xl/workbook.xml”" + lost},
      {"xl/_rels/workbook.xml.rels", file + "的“xl/_rels/workbook.xml.rels”" + damaged,
       file + "的工作表“表”在“xl/_rels/workbook.xml.rels”部分中没有记录，文件已损坏，未读取。"},
      {"xl/sharedStrings.xml", file + "的“xl/sharedStrings.xml”" + damaged, file + "缺少“xl/sharedStrings.xml”" + lost},
      {"xl/styles.xml", file + "的“xl/styles.xml”" + damaged, file + "缺少“xl/styles.xml”" + lost},
      {"xl/worksheets/sheet1.xml", file + "的“xl/worksheets/sheet1.xml”部分（工作表“表”）已损坏，未读取。",
       file + "缺少“xl/worksheets/sheet1.xml”部分（工作表“表”），文件已损坏，未读取。"},
  };
  for (const Case& c : cases) {
    QList<QPair<QString, QByteArray>> cut = whole, emptied = whole, without = whole;
    for (auto& [name, bytes] : cut)
      if (name == c.part) bytes.chop(bytes.size() / 2);
    for (auto& [name, bytes] : emptied)
      if (name == c.part) bytes.clear();
    without.removeIf([&](const auto& member) { return member.first == c.part; });
    ASSERT_EQ(without.size(), whole.size() - 1) << c.part.toStdString();
    ASSERT_TRUE(ziputil::write(path, whole));
    QByteArray badSum = readFile(path);
    const QByteArray name = c.part.toUtf8();
    qsizetype at = -1;
    for (qsizetype i = 0; (i = badSum.indexOf("PK\x03\x04", i)) >= 0; ++i)
      if (badSum.mid(i + 30, name.size()) == name) at = i;
    ASSERT_GE(at, 0) << c.part.toStdString();
    forge(&badSum, name, Field::Crc, le32(badSum, at + 14) ^ 0x5A5A5A5Au);

    const std::tuple<const char*, QList<QPair<QString, QByteArray>>, QString> files[] = {
        {"checksum", {}, c.damaged}, {"cut", cut, c.damaged}, {"empty", emptied, c.damaged},
        {"missing", without, c.missing}};
    for (const auto& [how, members, message] : files) {
      if (members.isEmpty()) {
        writeFile(path, badSum);
      } else {
        ASSERT_TRUE(ziputil::write(path, members));
      }
      WorkbookReader reader;
      QString error;
      // A damaged workbook is refused as one, never as no workbook at all.
      EXPECT_EQ(reader.read(path, &error, {}),
                message.isEmpty() ? workbook::ReadOutcome::Read : workbook::ReadOutcome::Refused)
          << c.part.toStdString() << " " << how;
      EXPECT_EQ(error, message) << c.part.toStdString() << " " << how;
      EXPECT_EQ(reader.sheetCount(), message.isEmpty() ? 1 : 0) << c.part.toStdString() << " " << how;
    }
  }

  // What is no workbook at all, or none to be found, named as the user
  // picked it; only the first may be called other than Excel.
  const QString folder = dir + "/文件夹.xlsx";
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString text = writeFile(dir + "/名单.xlsx", "序号,姓名\n");
  const QString cutZip = writeFile(dir + "/半个.xlsx", QByteArray("PK\x03\x04", 4) + QByteArray(200, 'x'));
  const QString noBook = dir + "/别的.xlsx";
  ASSERT_TRUE(ziputil::write(noBook, {{"word/document.xml", "<document/>"}}));
  // Packages of the same format whose main part is a document or a
  // presentation, with relationships of their own.
  const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const auto package = [&](const QString& at, const QString& main, const QByteArray& root) {
    const QString folder = main.section(u'/', 0, 0), file = main.section(u'/', 1);
    EXPECT_TRUE(ziputil::write(
        at, {{"[Content_Types].xml", "<Types/>"},
             {"_rels/.rels", "<Relationships><Relationship Id=\"rId1\" Type=\"" + rel +
                                 "/officeDocument\" Target=\"" + main.toUtf8() + "\"/></Relationships>"},
             {main, root},
             {folder + "/_rels/" + file + ".rels", "<Relationships><Relationship Id=\"rId1\" Type=\"" + rel +
                                                     "/styles\" Target=\"styles.xml\"/></Relationships>"},
             {folder + "/styles.xml", "<w:styles xmlns:w=\"urn:w\"/>"}}));
    return at;
  };
  const QString docx = package(dir + "/报名.docx.xlsx", "word/document.xml",
                               "<w:document xmlns:w=\"urn:w\"><w:body><w:p/></w:body></w:document>");
  const QString pptx = package(dir + "/报名.pptx.xlsx", "ppt/presentation.xml",
                               "<p:presentation xmlns:p=\"urn:p\"><p:sldIdLst/></p:presentation>");
  // A pipe nobody writes, named as a workbook, and a device are refused
  // at once as no plain file, never waited on or read without end.
  const testenv::UnwrittenPipe pipe(dir + "/管道.xlsx");
  ASSERT_TRUE(pipe.made());
  const auto quoted = [](const QString& p) { return "“" + QDir::toNativeSeparators(p) + "”"; };
  using workbook::ReadOutcome;
  const std::tuple<QString, QString, ReadOutcome> notBooks[] = {
      {dir + "/无.xlsx", "找不到文件" + quoted(dir + "/无.xlsx") + "，未读取。", ReadOutcome::Refused},
      {folder, quoted(folder) + "是文件夹，不是工作簿，未读取。", ReadOutcome::Refused},
      {text, "文件" + quoted(text) + "不是 Excel 工作簿", ReadOutcome::NotAWorkbook},
      {cutZip, "文件" + quoted(cutZip) + "不是有效的 Excel 工作簿", ReadOutcome::NotAWorkbook},
      {noBook, "文件" + quoted(noBook) + "不是有效的 Excel 工作簿", ReadOutcome::NotAWorkbook},
      {docx, "文件" + quoted(docx) + "不是有效的 Excel 工作簿", ReadOutcome::NotAWorkbook},
      {pptx, "文件" + quoted(pptx) + "不是有效的 Excel 工作簿", ReadOutcome::NotAWorkbook},
      {dir + "/管道.xlsx", quoted(dir + "/管道.xlsx") + "不是普通文件，无法读取。", ReadOutcome::Refused},
      {"/dev/zero", "“/dev/zero”不是普通文件，无法读取。", ReadOutcome::Refused},
  };
  for (const auto& [at, message, outcome] : notBooks) {
    WorkbookReader reader;
    QString error;
    EXPECT_EQ(reader.read(at, &error, {}), outcome) << at.toStdString();
    EXPECT_EQ(error, message) << at.toStdString();
  }
  EXPECT_FALSE(pipe.released());
}

// Excel's binary workbook is a package as a .xlsx is, its parts records: a
// sound one is told as the kind it is, whatever its name, and what to do;
// the same parts without the binary workbook's content type are a damaged
// .xlsx, as before.
TEST(Hostile, BinaryWorkbookToldAsItsKindNotAsDamaged) {
  const QString dir = testenv::freshDir("hostile-xlsb");
  const QList<QPair<QString, QByteArray>> xlsb = ziputil::binaryWorkbook();
  for (const QString name : {"名单.xlsb", "名单.xlsx"}) {
    const QString path = dir + "/" + name;
    ASSERT_TRUE(ziputil::write(path, xlsb));
    WorkbookReader reader;
    QString error;
    EXPECT_EQ(reader.read(path, &error, {}), workbook::ReadOutcome::Refused) << name.toStdString();
    EXPECT_EQ(error, named(path) + "是 Excel 二进制工作簿（.xlsb），本程序不能读取，未读取。"
                                   "请在 Excel 中把它另存为 .xlsx 工作簿，再读取另存的文件。");
    EXPECT_EQ(reader.sheetCount(), 0);
  }
  QList<QPair<QString, QByteArray>> untyped = xlsb;
  untyped[0].second.replace("sheet.binary.macroEnabled.main", "sheet.main+xml");
  const QString path = dir + "/坏.xlsx";
  ASSERT_TRUE(ziputil::write(path, untyped));
  WorkbookReader reader;
  QString error;
  EXPECT_EQ(reader.read(path, &error, {}), workbook::ReadOutcome::Refused);
  EXPECT_EQ(error, named(path) + "的“xl/workbook.bin”部分已损坏，未读取。");
}

// Every kind the open dialog offers first is read: a workbook, a macro
// workbook and the templates of both, told apart by their content types
// alone (a macro workbook carries its macros in a part of their own).
TEST(Hostile, EveryKindOfWorkbookPackageOfferedIsRead) {
  const QString dir = testenv::freshDir("hostile-kinds");
  for (const QByteArray type : {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
                                "application/vnd.ms-excel.sheet.macroEnabled.main+xml",
                                "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml",
                                "application/vnd.ms-excel.template.macroEnabled.main+xml"}) {
    SCOPED_TRACE(type.toStdString());
    QList<QPair<QString, QByteArray>> members = book(R"(<row r="1"><c><v>7</v></c></row>)");
    members.prepend({"[Content_Types].xml",
                     R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                     R"(<Default Extension="xml" ContentType="application/xml"/>)"
                     R"(<Default Extension="bin" ContentType="application/vnd.ms-office.vbaProject"/>)"
                     R"(<Override PartName="/xl/workbook.xml" ContentType=")" + type + R"("/></Types>)"});
    members.append({"xl/vbaProject.bin", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)});
    const QString path = dir + "/名单.xlsx";
    ASSERT_TRUE(ziputil::write(path, members));
    WorkbookReader reader;
    QString error;
    EXPECT_EQ(reader.read(path, &error, {}), workbook::ReadOutcome::Read) << error.toStdString();
    EXPECT_EQ(reader.cell(0, 1, 1), QVariant(7.0));
  }
}

// Part names are compared as the package format compares them: ASCII
// letters without case, after %-escapes are decoded. A part stored under
// another spelling is found; a part stored twice under two spellings is
// refused naming the later copy, whichever copy the relationships name.
TEST(Hostile, XlsxPartNamesComparedAsThePackageComparesThem) {
  const QString dir = testenv::freshDir("hostile-names");
  const QString path = dir + "/名单.xlsx";
  const QByteArray types =
      R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
      R"(<Default Extension="xml" ContentType="application/xml"/></Types>)";
  QList<QPair<QString, QByteArray>> whole = books({{"表", R"(<row r="1"><c t="s"><v>0</v></c><c><v>7</v></c></row>)"}},
                                                  {"甲"});
  whole.prepend({"[Content_Types].xml", types});
  // The same package with one member's name, or a relationship's target,
  // spelt otherwise.
  const auto renamed = [&](const QString& from, const QString& to) {
    QList<QPair<QString, QByteArray>> members = whole;
    bool done = false;
    for (auto& [name, bytes] : members) {
      if (name == from) {
        name = to;
        done = true;
      }
    }
    EXPECT_TRUE(done) << from.toStdString();
    return members;
  };
  const auto targeted = [&](const QByteArray& from, const QByteArray& to) {
    QList<QPair<QString, QByteArray>> members = whole;
    for (auto& [name, bytes] : members)
      if (name == "xl/_rels/workbook.xml.rels" || name == "_rels/.rels") bytes.replace(from, to);
    return members;
  };
  const std::tuple<const char*, QList<QPair<QString, QByteArray>>> found[] = {
      {"the sheet in other case", renamed("xl/worksheets/sheet1.xml", "xl/worksheets/Sheet1.xml")},
      {"the sheet's folders in capitals", renamed("xl/worksheets/sheet1.xml", "XL/WORKSHEETS/SHEET1.XML")},
      {"the sheet's name escaped", renamed("xl/worksheets/sheet1.xml", "xl/worksheets/sheet%31.xml")},
      {"an escape in the last three bytes", renamed("xl/worksheets/sheet1.xml", "xl/worksheets/sheet1.xm%6C")},
      {"an escape in lower-case hex", renamed("xl/worksheets/sheet1.xml", "xl/worksheets/sheet1%2exml")},
      {"the shared texts in other case", renamed("xl/sharedStrings.xml", "xl/SharedStrings.xml")},
      {"the workbook in other case", renamed("xl/workbook.xml", "xl/Workbook.xml")},
      {"the workbook's relationships in other case",
       renamed("xl/_rels/workbook.xml.rels", "xl/_rels/Workbook.xml.rels")},
      {"the package's relationships in capitals", renamed("_rels/.rels", "_RELS/.RELS")},
      {"a target escaped", targeted("Target=\"worksheets/sheet1.xml\"", "Target=\"worksheets/sheet%31.xml\"")},
      {"a target in other case", targeted("Target=\"xl/workbook.xml\"", "Target=\"XL/%57orkbook.xml\"")},
  };
  for (const auto& [what, members] : found) {
    ASSERT_TRUE(ziputil::write(path, members)) << what;
    WorkbookReader reader;
    QString error;
    EXPECT_EQ(reader.read(path, &error, {}), workbook::ReadOutcome::Read) << what;
    EXPECT_EQ(error, QString()) << what;
    EXPECT_EQ(reader.cell(0, 1, 1), QVariant(QStringLiteral("甲"))) << what;
    EXPECT_EQ(reader.cell(0, 1, 2), QVariant(7.0)) << what;
  }

  // Each second copy holds other values than the part: which of the two a
  // reader takes cannot be known.
  const QByteArray other = sheetXml(R"(<row r="1"><c><v>2</v></c></row>)");
  const QByteArray otherBook = "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                               "relationships\"><sheets/></workbook>";
  const struct {
    QString copy, part;  // the second copy's name, the part's as the package has it
    QByteArray bytes;
  } copies[] = {
      {"xl/worksheets/Sheet1.xml", "xl/worksheets/sheet1.xml", other},
      {"XL/WORKSHEETS/SHEET1.XML", "xl/worksheets/sheet1.xml", other},
      {"xl/worksheets/sheet%31.xml", "xl/worksheets/sheet1.xml", other},
      {"xl/worksheets/%73heet1.XML", "xl/worksheets/sheet1.xml", other},
      {"xl/SharedStrings.xml", "xl/sharedStrings.xml", "<sst><si><t>乙</t></si></sst>"},
      {"xl/Workbook.xml", "xl/workbook.xml", otherBook},
      {"[content_types].xml", "[Content_Types].xml", types},
      {"_RELS/.RELS", "_rels/.rels", "<Relationships/>"},
  };
  for (const auto& c : copies) {
    for (const bool copyFirst : {false, true}) {
      SCOPED_TRACE(c.copy.toStdString() + (copyFirst ? ", stored first" : ", stored last"));
      QList<QPair<QString, QByteArray>> members = whole;
      if (copyFirst) {
        members.prepend({c.copy, c.bytes});
      } else {
        members.append({c.copy, c.bytes});
      }
      ASSERT_TRUE(ziputil::write(path, members));
      WorkbookReader reader;
      QString error;
      EXPECT_EQ(reader.read(path, &error, {}), workbook::ReadOutcome::Refused);
      EXPECT_EQ(error, named(path) + "的“" + (copyFirst ? c.part : c.copy) + "”部分重复出现，文件已损坏，未读取。");
      EXPECT_EQ(reader.sheetCount(), 0);
    }
  }
}

TEST(Hostile, XlsxMarkupOfEveryKindReadInPieces) {
  // Name space prefixes, comments, instructions, character data, and rows
  // enough for many pieces of the reading, the later ones numbered from the
  // one before.
  const QByteArray ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const QByteArray long30(30, 'x');
  QByteArray rows = R"(<x:row><!-- <x:c> --><x:c t="inlineStr"><x:is><x:t><![CDATA[a<b]]></x:t></x:is></x:c>)"
                    R"(<?meet x?><x:c t="inlineStr"><x:is><x:r><x:t xml:space="preserve"> 1 </x:t></x:r>)"
                    R"(<x:r><x:t>&amp;2</x:t></x:r></x:is></x:c></x:row>)";
  for (int r = 2; r <= 3001; ++r) {
    rows += "<x:row>";
    for (int c = 1; c <= 20; ++c) rows += "<x:c t='inlineStr'><x:is><x:t>" + long30 + "</x:t></x:is></x:c>";
    rows += "</x:row>";
  }
  rows += R"(<x:row r="3003"><x:c r="B3003"><x:v>7</x:v></x:c></x:row>)";
  QList<QPair<QString, QByteArray>> members = book({});
  members[3].second = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                      "\n<x:worksheet xmlns:x=\"" + ns + "\"><!-- a sheet --><x:dimension ref=\"A1\"/>"
                      "<x:sheetData>" + rows + "</x:sheetData><x:mergeCells count=\"1\">"
                      "<x:mergeCell ref=\"A1:B2\"/></x:mergeCells></x:worksheet>";
  ASSERT_GT(members[3].second.size(), 3 << 20);
  const QString path = testenv::freshDir("hostile-pieces") + "/pieces.xlsx";
  ASSERT_TRUE(ziputil::write(path, members));
  WorkbookReader reader;
  QString error;
  ASSERT_TRUE(reader.open(path, &error)) << error.toStdString();
  EXPECT_EQ(reader.cell(0, 1, 1), QVariant(QStringLiteral("a<b")));
  EXPECT_EQ(reader.cell(0, 1, 2), QVariant(QStringLiteral(" 1 &2")));
  EXPECT_EQ(reader.cell(0, 3001, 20), QVariant(QString::fromLatin1(long30)));
  EXPECT_EQ(reader.cell(0, 3003, 2), QVariant(7.0));
  EXPECT_EQ(reader.rowCount(0), 3003);
  EXPECT_EQ(reader.merges(0), (std::vector<workbook::CellRange>{{1, 1, 2, 2}}));

  // Markup that does not close, or closes what it did not open, is a
  // broken file however it is cut.
  for (const QByteArray& bad : {QByteArray("<x:worksheet><x:sheetData><x:row>"),
                                QByteArray("<x:worksheet><x:sheetData></x:row></x:sheetData></x:worksheet>"),
                                QByteArray("<x:worksheet><x:sheetData><x:row><x:c></x:row></x:sheetData></x:worksheet>"),
                                QByteArray("<!DOCTYPE x><x:worksheet/>")}) {
    members[3].second = bad;
    ASSERT_TRUE(ziputil::write(path, members));
    EXPECT_FALSE(reader.open(path, &error)) << bad.toStdString();
    EXPECT_EQ(error, named(path) + "的“xl/worksheets/sheet1.xml”部分（工作表“表”）已损坏，未读取。") << bad.toStdString();
  }
}

// ---- .xls ----

QString xlwtBook(const QString& path) {
  const char* script = R"(
import sys, xlwt
book = xlwt.Workbook(encoding="utf-8")
s = book.add_sheet("报名表")
for r in range(40):
    s.write(r, 0, "张%d" % r)
    s.write(r, 1, r * 1.5)
s.write(0, 2, True)
s.write(0, 3, False)
book.save(sys.argv[1])
)";
  QProcess py;
  py.start(testenv::debianPython(), {"-c", QString::fromUtf8(script), path});
  EXPECT_TRUE(py.waitForFinished(30000));
  EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
  return path;
}

// Runs the tests' own stand-in for the .xls helper, going wrong as `fault`
// says, for the life of the guard; it finds the shipped helper, for the
// faults that run it, in MEET_TEST_XLS_HELPER.
class FaultyHelper {
 public:
  explicit FaultyHelper(const char* fault) {
    setenv("MEET_TEST_XLS_FAULT", fault, 1);
    setenv("MEET_TEST_XLS_HELPER", QFile::encodeName(workbook::detail::xlsHelperPath()).constData(), 1);
    workbook::detail::useXlsHelper(testenv::faultyXlsReader());
  }
  ~FaultyHelper() {
    workbook::detail::useXlsHelper(QString());
    unsetenv("MEET_TEST_XLS_FAULT");
    unsetenv("MEET_TEST_XLS_HELPER");
  }
};

const QString kPast = QStringLiteral("，超出一次运动会的工作簿所能有的，未读取。");

TEST(Hostile, XlsHelperThatFailsIsRefusedByWhatWentWrong) {
  const QString path = xlwtBook(testenv::freshDir("xlsfault") + "/名单.xls");
  const QString file = "工作簿“" + QDir::toNativeSeparators(path) + "”";
  {
    WorkbookReader reader;
    QString error;
    ASSERT_TRUE(reader.open(path, &error)) << error.toStdString();
    EXPECT_EQ(reader.cell(0, 40, 1), QVariant(QStringLiteral("张39")));
    EXPECT_EQ(reader.cell(0, 40, 2), QVariant(58.5));
    EXPECT_EQ(reader.cell(0, 1, 3), QVariant(true));
    EXPECT_EQ(reader.cell(0, 1, 4), QVariant(false));
  }
  // What the helper met, not the file, is told: the file is called neither
  // damaged nor too large.
  const QString reading = "读取" + file;
  const QString stopped = reading + "的程序未读完就停止了，未读取。";
  const QString noXlrd = reading + "所需的程序组件（python3-xlrd）无法使用，未读取。";
  const std::pair<const char*, QString> faults[] = {
      {"killed", stopped},
      {"terminated", stopped},
      {"crash", stopped},
      {"quits", stopped},
      {"xlrd-syntax-error", noXlrd},
      {"xlrd-part-missing", noXlrd},
      {"garbage", reading + "的程序给出的内容无法识别，未读取。"},
      {"balloon", file + "读取所需内存超过 512 MB" + kPast}};
  for (const auto& [fault, message] : faults) {
    FaultyHelper helper(fault);
    WorkbookReader reader;
    QString error;
    EXPECT_FALSE(reader.open(path, &error)) << fault;
    EXPECT_EQ(error, message) << fault;
    EXPECT_EQ(reader.sheetCount(), 0) << fault;
  }
  // Afterwards the same reader reads again.
  WorkbookReader reader;
  EXPECT_TRUE(reader.open(path));
}

// No spreadsheet writes an infinity or a NaN, but a damaged file can hold
// one: refused naming the cell, as in an .xlsx.
TEST(Hostile, XlsNumberCellThatHoldsNoNumberIsRefusedByName) {
  const QString dir = testenv::freshDir("xlsinf");
  for (const char* value : {"inf", "-inf", "nan"}) {
    const QString path = dir + "/名单" + value + ".xls";
    const QString script = QStringLiteral(
                               "import sys, xlwt\n"
                               "book = xlwt.Workbook(encoding='utf-8')\n"
                               "s = book.add_sheet('报名表')\n"
                               "s.write(0, 0, '张三')\n"
                               "s.write(2, 1, float('%1'))\n"
                               "book.save(sys.argv[1])\n")
                               .arg(value);
    QProcess py;
    py.start(testenv::debianPython(), {"-c", script, path});
    ASSERT_TRUE(py.waitForFinished(30000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    WorkbookReader reader;
    QString error;
    EXPECT_FALSE(reader.open(path, &error)) << value;
    EXPECT_EQ(error, "工作簿“" + QDir::toNativeSeparators(path) + "”的工作表“报名表”的单元格 B3 是数值单元格，内容“" +
                         value + "”却不是数字，文件已损坏，未读取。")
        << value;
    EXPECT_EQ(reader.sheetCount(), 0) << value;
  }
}

TEST(Hostile, XlsHelperThatStallsOrFloodsIsStoppedByName) {
  using namespace workbook::detail;
  const QString path = xlwtBook(testenv::freshDir("xlsstall") + "/名单.xls");
  const QString file = "工作簿“" + QDir::toNativeSeparators(path) + "”";
  XlsLimits limits;
  limits.timeoutMs = 300;
  {
    FaultyHelper helper("hang");
    QElapsedTimer clock;
    clock.start();
    const XlsRun run = runXlsReader(xlsHelperPath(), path, limits);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(run.timedOut);
    std::vector<SheetData> sheets;
    QString error;
    EXPECT_FALSE(takeXlsRun(run, path, &sheets, &error));
    EXPECT_EQ(error, file + "读取超过 0.3 秒仍未读完" + kPast);
  }
  // A helper that never stops writing is cut off at the cap.
  limits = XlsLimits();
  limits.outputCap = 1 << 20;
  const XlsRun flood = runXlsHelper("/usr/bin/yes", {}, limits);
  EXPECT_TRUE(flood.tooMuchOutput);
  EXPECT_LE(flood.output.size(), 1 << 20);
  std::vector<SheetData> sheets;
  QString error;
  EXPECT_FALSE(takeXlsRun(flood, path, &sheets, &error));
  EXPECT_EQ(error, file + "的内容多于 1 MB" + kPast);
  // One that cannot be started.
  const QString noStart = "无法启动读取" + file + "的程序，未读取。";
  const XlsRun none = runXlsHelper("/nonexistent/python3", {path}, limits);
  EXPECT_FALSE(takeXlsRun(none, path, &sheets, &error));
  EXPECT_EQ(error, noStart);
}

// The .xls helper counts a sheet's cells before it sends any of them, and
// the caller counts them again: the same bounds as a .xlsx, by name.
TEST(Hostile, XlsPastTheWorkbookBoundsIsRefusedByName) {
  using namespace workbook::detail;
  const QString path = xlwtBook(testenv::freshDir("xlsbounds") + "/名单.xls");
  const QString file = "工作簿“" + QDir::toNativeSeparators(path) + "”";
  struct Case {
    qint64 sheetCells, workbookCells;
    QString error;  // empty: read
  };
  // The sheet holds 82 cells.
  const Case cases[] = {{82, 82, {}},
                        {81, 2500000, file + "的工作表“报名表”多于 81 个单元格" + kPast},
                        {82, 81, file + "的单元格合计多于 81 个" + kPast}};
  for (const Case& c : cases) {
    XlsxBounds bounds;
    bounds.sheetCells = c.sheetCells;
    bounds.workbookCells = c.workbookCells;
    const XlsRun run = runXlsReader(xlsHelperPath(), path, XlsLimits(), bounds);
    // What the helper said, without the caller's own count.
    EXPECT_EQ(run.output.contains("\nPAST "), !c.error.isEmpty()) << c.sheetCells;
    EXPECT_EQ(run.output.contains("\nCELL "), c.error.isEmpty()) << c.sheetCells;
    std::vector<SheetData> sheets;
    QString error;
    EXPECT_EQ(takeXlsRun(run, path, &sheets, &error, bounds), c.error.isEmpty()) << c.sheetCells;
    EXPECT_EQ(error, c.error) << c.sheetCells;
    EXPECT_EQ(sheets.empty(), !c.error.isEmpty());
  }
}

// A read told its progress goes on while the progress says so, and stops,
// keeping nothing and telling nothing, when it says no more.
TEST(Hostile, ReadStoppedByItsProgressKeepsNothing) {
  const QString dir = testenv::freshDir("hostile-progress");
  QByteArray rows;
  for (int r = 1; r <= 40000; ++r)
    rows += "<row><c t=\"inlineStr\"><is><t>" + QByteArray(60, 'x') + "</t></is></c><c><v>" +
            QByteArray::number(r) + "</v></c></row>";
  const QString xlsx = dir + "/大.xlsx";
  ASSERT_TRUE(ziputil::write(xlsx, book(rows)));
  const QString xls = xlwtBook(dir + "/名单.xls");

  struct Told {
    QList<QPair<qint64, qint64>> steps;
    int stopAt = 0;  // 0: never
    workbook::ReadProgress progress() {
      return [this](qint64 done, qint64 total) {
        steps.append({done, total});
        return stopAt == 0 || steps.size() < stopAt;
      };
    }
  };
  {
    Told told;
    WorkbookReader reader;
    QString error;
    ASSERT_EQ(reader.read(xlsx, &error, told.progress()), workbook::ReadOutcome::Read) << error.toStdString();
    EXPECT_EQ(reader.cell(0, 40000, 2), QVariant(40000.0));
    ASSERT_GE(told.steps.size(), 4);
    for (qsizetype i = 1; i < told.steps.size(); ++i) {
      EXPECT_GE(told.steps[i].first - told.steps[i - 1].first, 1 << 20);
      EXPECT_LE(told.steps[i].first, told.steps[i].second);
    }
    // Stopped at its third step: nothing kept of this read or the one before.
    told = Told();
    told.stopAt = 3;
    error = "之前的";
    EXPECT_EQ(reader.read(xlsx, &error, told.progress()), workbook::ReadOutcome::Cancelled);
    EXPECT_EQ(told.steps.size(), 3);
    EXPECT_EQ(reader.sheetCount(), 0);
    EXPECT_EQ(error, "之前的");
  }
  {
    Told told;
    WorkbookReader reader;
    ASSERT_EQ(reader.read(xls, nullptr, told.progress()), workbook::ReadOutcome::Read);
    EXPECT_GE(told.steps.size(), 1);
    EXPECT_EQ(reader.cell(0, 40, 1), QVariant(QStringLiteral("张39")));
  }
  // An .xls helper that would run to its time limit is killed at once.
  FaultyHelper helper("hang");
  Told told;
  told.stopAt = 3;
  WorkbookReader reader;
  QString error;
  EXPECT_EQ(reader.read(xls, &error, told.progress()), workbook::ReadOutcome::Cancelled);
  EXPECT_EQ(told.steps.size(), 3);
  EXPECT_TRUE(error.isEmpty());
  EXPECT_EQ(reader.sheetCount(), 0);
  const workbook::detail::XlsRun run =
      workbook::detail::runXlsReader(workbook::detail::xlsHelperPath(), xls, {}, {}, [](qint64, qint64) { return false; });
  EXPECT_TRUE(run.cancelled);
  EXPECT_TRUE(WIFSIGNALED(run.waitStatus) && WTERMSIG(run.waitStatus) == SIGKILL);
}

void putLe16(QByteArray* b, qsizetype at, quint16 v) {
  (*b)[at] = char(v & 0xFF);
  (*b)[at + 1] = char(v >> 8);
}

// A compound file laid out as the spreadsheet program lays out a workbook
// saved with a password (version 3, sectors of 512 bytes): the streams in the
// root storage, those under 4096 bytes in the mini stream, the directory
// after the streams' sectors, then the chain table, its sectors past the 109
// the header lists listed in sectors of their own.
QByteArray compoundFile(const QList<QPair<QString, QByteArray>>& streams) {
  constexpr quint32 kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kTableSector = 0xFFFFFFFD, kListSector = 0xFFFFFFFC;
  QByteArray body;             // the sectors after the header
  std::vector<quint32> chains;  // the chain table
  auto sectors = [&](const QByteArray& data) {
    if (data.isEmpty()) return kEnd;
    const quint32 first = quint32(chains.size());
    const qsizetype n = (data.size() + 511) / 512;
    for (qsizetype i = 0; i < n; ++i) chains.push_back(i + 1 < n ? first + quint32(i) + 1 : kEnd);
    body += data + QByteArray(n * 512 - data.size(), '\0');
    return first;
  };
  auto le32s = [](const std::vector<quint32>& values) {
    QByteArray out(qsizetype(values.size()) * 4, '\0');
    for (size_t i = 0; i < values.size(); ++i) putLe32(&out, qsizetype(i) * 4, values[i]);
    return out;
  };
  struct Entry {
    QString name;
    int type;  // 5 the root, 2 a stream
    quint32 start;
    quint32 size;
  };
  std::vector<Entry> entries{{"Root Entry", 5, kEnd, 0}};
  QByteArray mini;
  std::vector<quint32> miniChains;
  for (const auto& [name, data] : streams) {
    if (data.size() >= 4096) {
      entries.push_back({name, 2, sectors(data), quint32(data.size())});
      continue;
    }
    const quint32 first = quint32(miniChains.size());
    const qsizetype n = (data.size() + 63) / 64;
    for (qsizetype i = 0; i < n; ++i) miniChains.push_back(i + 1 < n ? first + quint32(i) + 1 : kEnd);
    mini += data + QByteArray(n * 64 - data.size(), '\0');
    entries.push_back({name, 2, n ? first : kEnd, quint32(data.size())});
  }
  entries[0].start = sectors(mini);
  entries[0].size = quint32(mini.size());
  const QByteArray miniTable = le32s(miniChains);
  const quint32 miniTableStart = sectors(miniTable);
  // The root's children in a tree of right siblings alone, in the order of
  // the names: the shorter first, then by their capitals.
  std::vector<int> order;
  for (int i = 1; i < int(entries.size()); ++i) order.push_back(i);
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    const QString& x = entries[size_t(a)].name;
    const QString& y = entries[size_t(b)].name;
    return x.size() != y.size() ? x.size() < y.size() : x.toUpper() < y.toUpper();
  });
  QByteArray directory(qsizetype((entries.size() + 3) / 4 * 4) * 128, '\0');
  for (qsizetype e = 0; e < directory.size() / 128; ++e) {
    const qsizetype at = e * 128;
    for (int k : {68, 72, 76}) putLe32(&directory, at + k, kFree);  // no siblings, no child
    if (e >= qsizetype(entries.size())) continue;
    const Entry& entry = entries[size_t(e)];
    for (qsizetype i = 0; i < entry.name.size(); ++i) putLe16(&directory, at + 2 * i, entry.name[i].unicode());
    putLe16(&directory, at + 64, quint16((entry.name.size() + 1) * 2));
    directory[at + 66] = char(entry.type);
    directory[at + 67] = 1;  // black
    if (e == 0 && !order.empty()) putLe32(&directory, at + 76, quint32(order.front()));
    const auto place = std::find(order.begin(), order.end(), int(e));
    if (place != order.end() && place + 1 != order.end()) putLe32(&directory, at + 72, quint32(*(place + 1)));
    putLe32(&directory, at + 116, entry.start);
    putLe32(&directory, at + 120, entry.size);
  }
  const quint32 directoryStart = sectors(directory);
  // The chain table covers its own sectors and those of its list.
  quint32 tableSectors = 0, listSectors = 0;
  for (;;) {
    const quint32 all = quint32(chains.size()) + tableSectors + listSectors;
    const quint32 table = (all + 127) / 128, list = table > 109 ? (table - 109 + 126) / 127 : 0;
    if (table == tableSectors && list == listSectors) break;
    tableSectors = table;
    listSectors = list;
  }
  const quint32 tableStart = quint32(chains.size());
  const quint32 listStart = tableStart + tableSectors;
  chains.insert(chains.end(), tableSectors, kTableSector);
  chains.insert(chains.end(), listSectors, kListSector);
  chains.resize(size_t(tableSectors) * 128, kFree);
  body += le32s(chains);
  std::vector<quint32> list;
  for (quint32 k = 109; k < tableSectors; ++k) {
    list.push_back(tableStart + k);
    if (list.size() % 128 == 127) list.push_back(listStart + quint32(list.size() / 128) + 1);
  }
  if (listSectors) {
    list.resize(size_t(listSectors) * 128 - 1, kFree);
    list.push_back(kEnd);
    body += le32s(list);
  }

  QByteArray header(512, '\0');
  header.replace(0, 8, workbook::detail::kOleSignature);
  putLe16(&header, 24, 0x3E);     // minor version
  putLe16(&header, 26, 3);        // major version: sectors of 512 bytes
  putLe16(&header, 28, 0xFFFE);   // byte order
  putLe16(&header, 30, 9);        // sector shift
  putLe16(&header, 32, 6);        // mini sector shift
  putLe32(&header, 44, tableSectors);
  putLe32(&header, 48, directoryStart);
  putLe32(&header, 56, 4096);     // the mini stream's bound
  putLe32(&header, 60, miniTableStart);
  putLe32(&header, 64, quint32((miniTable.size() + 511) / 512));
  putLe32(&header, 68, listSectors ? listStart : kEnd);
  putLe32(&header, 72, listSectors);
  for (quint32 k = 0; k < 109; ++k) putLe32(&header, 76 + 4 * k, k < tableSectors ? tableStart + k : kFree);
  return header + body;
}

// Both are compound files: an .xls, and a workbook saved with a password to
// open, told apart by the streams they hold.
TEST(Hostile, CompoundFileBrokenOrLockedIsRefused) {
  const QString dir = testenv::freshDir("xlsbroken");
  const QByteArray good = readFile(xlwtBook(dir + "/good.xls"));
  ASSERT_GT(good.size(), 2048);
  QByteArray smashed = good;
  for (qsizetype i = 512; i < smashed.size(); i += 7) smashed[i] = char(0xFF);
  // The record after the workbook's first BOF made a FILEPASS (0x2F): the
  // workbook then says it is encrypted.
  QByteArray locked = good;
  const qsizetype bof = locked.indexOf(QByteArray("\x09\x08\x10\x00\x00\x06\x05\x00", 8));
  ASSERT_GE(bof, 0);
  locked[bof + 20] = '\x2F';
  locked[bof + 21] = '\0';
  // The sheet's own BOF made another record: the workbook reads, its sheet
  // does not.
  QByteArray sheetless = good;
  const qsizetype sheetBof = sheetless.indexOf(QByteArray("\x09\x08\x10\x00\x00\x06\x10\x00", 8));
  ASSERT_GT(sheetBof, bof);
  sheetless[sheetBof] = '\x0A';
  // A .xlsx saved with a password to open: its key's description and its
  // package, encrypted, beside the document's summaries. The larger one
  // lists its directory's chain past the 109 table sectors the header holds.
  const QByteArray info =
      QByteArray::fromHex("0400040040000000") +
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      "\r\n<encryption xmlns=\"http://schemas.microsoft.com/office/2006/encryption\"><keyData saltSize=\"16\" "
      "blockSize=\"16\" keyBits=\"256\" hashSize=\"64\" cipherAlgorithm=\"AES\" cipherChaining=\"ChainingModeCBC\" "
      "hashAlgorithm=\"SHA512\" saltValue=\"AAAAAAAAAAAAAAAAAAAAAA==\"/></encryption>";
  const QList<QPair<QString, QByteArray>> encrypted{{"\x05SummaryInformation", QByteArray(200, '\x01')},
                                                    {"\x05DocumentSummaryInformation", QByteArray(240, '\x02')},
                                                    {"EncryptionInfo", info},
                                                    {"EncryptedPackage", QByteArray(9000, '\x7F')}};
  QList<QPair<QString, QByteArray>> large = encrypted;
  large.last().second = QByteArray(110 * 128 * 512, '\x7F');
  const QByteArray largeFile = compoundFile(large);
  ASSERT_GT(largeFile.size(), 110 * 128 * 512);
  ASSERT_NE(le32(largeFile, 68), 0xFFFFFFFEu);  // the table's sectors listed past the header
  {
    QByteArray bytes = good;
    QBuffer xls(&bytes);
    ASSERT_TRUE(xls.open(QIODevice::ReadOnly));
    const auto names = workbook::detail::oleStreamNames(xls);
    ASSERT_TRUE(names);
    EXPECT_TRUE(names->contains("Workbook"));
  }

  using workbook::ReadOutcome;
  const QString invalid = QStringLiteral("文件“%1”不是有效的 Excel 工作簿");
  const QString password =
      QStringLiteral("工作簿“%1”设有打开密码，未读取。请在 Excel 中输入密码打开它，取消密码后另存，再读取另存的文件。");
  const QString damagedSheet = QStringLiteral("工作簿“%1”的工作表“报名表”已损坏，未读取。");
  const std::vector<std::tuple<const char*, QByteArray, QString, ReadOutcome>> files{
      {"truncated", good.left(600), invalid, ReadOutcome::NotAWorkbook},
      {"smashed", smashed, invalid, ReadOutcome::NotAWorkbook},
      {"locked", locked, password, ReadOutcome::Refused},
      {"a damaged sheet", sheetless, damagedSheet, ReadOutcome::Refused},
      {"a .xlsx with a password", compoundFile(encrypted), password, ReadOutcome::Refused},
      {"a large .xlsx with a password", largeFile, password, ReadOutcome::Refused},
      {"a package without its key", compoundFile(encrypted.mid(0, 2) + encrypted.mid(3)), invalid,
       ReadOutcome::NotAWorkbook},
      {"a password's directory cut off", compoundFile(encrypted).left(2048), invalid, ReadOutcome::NotAWorkbook},
  };
  for (const auto& [name, bytes, message, outcome] : files) {
    const QString path = writeFile(dir + "/bad.xls", bytes);
    WorkbookReader reader;
    QString error;
    EXPECT_EQ(reader.read(path, &error, {}), outcome) << name;
    EXPECT_EQ(error, message.arg(QDir::toNativeSeparators(path))) << name;
    EXPECT_EQ(reader.sheetCount(), 0) << name;
  }
}

// The pipe format is taken only as written: any other byte is garbage.
TEST(Hostile, XlsOutputIsReadStrictly) {
  using namespace workbook::detail;
  const QByteArray ok = "MEETXLS 1\nSHEET 3\n\xE8\xA1\xA8\nCELL 1 1 N 4\n12.5\nCELL 2 3 T 3\n\xE7\x94\xB2\nSHEET 0\n\nEND\n";
  std::vector<SheetData> sheets;
  ASSERT_EQ(parseXlsOutput(ok, &sheets), XlsParse::Cells);
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[0].name, QStringLiteral("表"));
  EXPECT_EQ(sheets[0].cells.value((qint64(1) << 16) | 1), QVariant(12.5));
  EXPECT_EQ(sheets[0].cells.value((qint64(2) << 16) | 3), QVariant(QStringLiteral("甲")));
  EXPECT_EQ(sheets[0].rows, 2);
  EXPECT_EQ(sheets[0].cols, 3);
  // Formats: the workbook's own by id, else the built-in one of that id.
  const QByteArray formatted =
      "MEETXLS 1\nDATE1904\nFORMAT 164 5\nss.00\nFORMAT 2 7\nGeneral\nFORMAT 165 7\n0.00\xE7\xA7\x92\nSHEET 0\n\n"
      "CELL 1 1 N 4 164\n0.25\nCELL 1 2 N 1 2\n1\nCELL 1 3 N 1 165\n1\nCELL 1 4 N 1 10\n1\n"
      "CELL 1 5 N 1 14\n1\nCELL 1 6 N 1 999\n1\nCELL 1 7 N 1\n1\nSHEET 0\n\nCELL 1 1 N 1 164\n1\nEND\n";
  ASSERT_EQ(parseXlsOutput(formatted, &sheets), XlsParse::Cells);
  ASSERT_EQ(sheets.size(), 2u);
  const std::pair<int, const char*> formats[] = {{1, "ss.00"}, {3, "0.00秒"}, {4, "0.00%"}, {5, "yyyy-mm-dd"}};
  for (const auto& [col, code] : formats)
    EXPECT_EQ(sheets[0].numberFormats.value((qint64(1) << 16) | col).toStdString(), code) << col;
  // General, by its code or by an id that fixes none, is no format of its own.
  for (int col : {2, 6, 7}) EXPECT_FALSE(sheets[0].numberFormats.contains((qint64(1) << 16) | col)) << col;
  EXPECT_EQ(sheets[1].numberFormats.value((qint64(1) << 16) | 1), QStringLiteral("ss.00"));
  EXPECT_TRUE(sheets[0].date1904 && sheets[1].date1904);
  ASSERT_EQ(parseXlsOutput(ok, &sheets), XlsParse::Cells);
  EXPECT_FALSE(sheets[0].date1904);

  // Logical values, and the bounds counted here whatever the helper said.
  const QByteArray logical = "MEETXLS 1\nSHEET 0\n\nCELL 1 1 B 1\n1\nCELL 1 2 B 1\n0\nCELL 1 3 T 3\nabc\nEND\n";
  ASSERT_EQ(parseXlsOutput(logical, &sheets), XlsParse::Cells);
  EXPECT_EQ(sheets[0].at(1, 1), QVariant(true));
  EXPECT_EQ(sheets[0].at(1, 2), QVariant(false));
  XlsxBounds bounds;
  bounds.sheetCells = 2;
  EXPECT_EQ(parseXlsOutput(logical, &sheets, bounds), XlsParse::PastSheetCells);
  bounds = XlsxBounds();
  bounds.workbookCells = 2;
  EXPECT_EQ(parseXlsOutput(logical, &sheets, bounds), XlsParse::PastWorkbookCells);
  bounds = XlsxBounds();
  bounds.textChars = 2;
  EXPECT_EQ(parseXlsOutput(logical, &sheets, bounds), XlsParse::PastTextChars);
  EXPECT_EQ(parseXlsOutput("MEETXLS 1\nSHEET 1\nx\nPAST SHEETCELLS\nEND\n", &sheets), XlsParse::PastSheetCells);
  EXPECT_EQ(sheets.back().name, "x");
  EXPECT_EQ(parseXlsOutput("MEETXLS 1\nSHEET 0\n\nPAST BOOKCELLS\nEND\n", &sheets), XlsParse::PastWorkbookCells);

  EXPECT_EQ(parseXlsOutput("MEETXLS 1\nREFUSED password\nEND\n", &sheets), XlsParse::Password);
  EXPECT_EQ(parseXlsOutput("MEETXLS 1\nREFUSED invalid\nEND\n", &sheets), XlsParse::Invalid);
  EXPECT_TRUE(sheets.empty());

  const char* garbage[] = {
      "",
      "MEETXLS 1\n",
      "MEETXLS 2\nEND\n",
      "MEETXLS 1\nEND\nx",
      "MEETXLS 1\nEND",
      "MEETXLS 1\nCELL 1 1 N 1\n1\nEND\n",            // a cell before any sheet
      "MEETXLS 1\nSHEET 1\nxEND\n",                    // payload without its line feed
      "MEETXLS 1\nSHEET 01\nx\nEND\n",                 // leading zero
      "MEETXLS 1\nSHEET 9999999999\nEND\n",            // length past the limit
      "MEETXLS 1\nSHEET 1\n\xFF\nEND\n",               // not UTF-8
      "MEETXLS 1\nSHEET 0\n\nCELL 0 1 N 1\n1\nEND\n",  // row 0
      "MEETXLS 1\nSHEET 0\n\nCELL 65537 1 N 1\n1\nEND\n",
      "MEETXLS 1\nSHEET 0\n\nCELL 1 257 N 1\n1\nEND\n",
      "MEETXLS 1\nSHEET 0\n\nCELL 2 1 N 1\n1\nCELL 1 1 N 1\n1\nEND\n",  // out of order
      "MEETXLS 1\nSHEET 0\n\nCELL 1 1 N 1\n1\nCELL 1 1 N 1\n1\nEND\n",  // twice
      "MEETXLS 1\nSHEET 0\n\nCELL 1 1 N 3\nNaN\nEND\n",  // not as the helper spells it
      "MEETXLS 1\nSHEET 0\n\nCELL 1 1 N 2\n1x\nEND\n",
      "MEETXLS 1\nSHEET 0\n\nCELL 1 1 X 1\n1\nEND\n",
      "MEETXLS 1\nSHEET 0\n\nCELL  1 1 N 1\n1\nEND\n",
      "MEETXLS 1\nREFUSED password\nSHEET 0\n\nEND\n",
      "MEETXLS 1\nSHEET 0\n\nREFUSED invalid\nEND\n",
      "MEETXLS 1\nSHEET 0\n\nCELL 1 1 T 1 2\nx\nEND\n",           // a text under a format
      "MEETXLS 1\nSHEET 0\n\nCELL 1 1 N 1 0\n1\nEND\n",           // the general id named
      "MEETXLS 1\nSHEET 0\n\nCELL 1 1 N 1 02\n1\nEND\n",
      "MEETXLS 1\nSHEET 0\n\nCELL 1 1 N 1 65536\n1\nEND\n",
      "MEETXLS 1\nSHEET 0\n\nCELL 1 1 N 1 2 3\n1\nEND\n",
      "MEETXLS 1\nSHEET 0\n\nFORMAT 164 1\n0\nEND\n",            // a format after a sheet
      "MEETXLS 1\nSHEET 0\n\nDATE1904\nEND\n",
      "MEETXLS 1\nFORMAT 164 1\n0\nDATE1904\nEND\n",
      "MEETXLS 1\nDATE1904\nDATE1904\nEND\n",
      "MEETXLS 1\nFORMAT 164 2\n\xFF\xFE\nEND\n",                 // not UTF-8
      "MEETXLS 1\nFORMAT 164\nEND\n",
      "MEETXLS 1\nSHEET 0\n\nCELL 1 1 B 1\n2\nEND\n",
      "MEETXLS 1\nSHEET 0\n\nCELL 1 1 B 2\n10\nEND\n",
      "MEETXLS 1\nSHEET 0\n\nCELL 1 1 B 1 2\n1\nEND\n",
      "MEETXLS 1\nPAST SHEETCELLS\nEND\n",                      // no sheet to be past
      "MEETXLS 1\nSHEET 0\n\nPAST CELLS\nEND\n",
      "MEETXLS 1\nSHEET 0\n\nPAST SHEETCELLS\nCELL 1 1 N 1\n1\nEND\n",
  };
  for (const char* g : garbage) {
    EXPECT_EQ(parseXlsOutput(QByteArray(g), &sheets), XlsParse::Garbage) << QByteArray(g).toStdString();
  }
  // A stored infinity or NaN, named by its cell on the sheet it stands on.
  XlsBadCell bad;
  EXPECT_EQ(parseXlsOutput("MEETXLS 1\nSHEET 1\nx\nCELL 1 1 N 1\n1\nCELL 3 2 N 4 2\n-inf\nEND\n", &sheets, {}, &bad),
            XlsParse::NotANumber);
  EXPECT_EQ(sheets.back().name, "x");
  EXPECT_EQ(std::tie(bad.row, bad.col, bad.raw), std::make_tuple(3, 2, QStringLiteral("-inf")));

  // How the helper ended counts as much as what it wrote.
  XlsRun run;
  run.started = true;
  run.output = ok;
  QString error;
  run.waitStatus = 0;
  EXPECT_TRUE(takeXlsRun(run, "a.xls", &sheets, &error));
  // Ended by a signal not ours or with a status of no meaning, the helper
  // stopped; no Python or no xlrd to read with is no fault of the file
  // either. A sheet xlrd refused is, named by the record the output ends
  // with.
  const QString stopped = QStringLiteral("读取工作簿“a.xls”的程序未读完就停止了，未读取。");
  const QByteArray sheetRefused = "MEETXLS 1\nSHEET 3\n\xE8\xA1\xA8\nCELL 1 1 N 1\n1\nSHEET 1\nx\nEND\n";
  const std::tuple<int, QByteArray, QString> ends[] = {
      {W_EXITCODE(1, 0), ok, stopped},
      {W_EXITCODE(2, 0), ok, stopped},
      {SIGSEGV, ok, stopped},
      {SIGKILL, ok, stopped},
      {SIGTERM, ok, stopped},
      {-1, ok, stopped},
      {W_EXITCODE(kExitNoXlrd, 0), {}, QStringLiteral("读取工作簿“a.xls”所需的程序组件（python3-xlrd）无法使用，未读取。")},
      {W_EXITCODE(kExitNoExec, 0), {}, QStringLiteral("无法启动读取工作簿“a.xls”的程序，未读取。")},
      {W_EXITCODE(kExitBrokenSheet, 0), sheetRefused, QStringLiteral("工作簿“a.xls”的工作表“x”已损坏，未读取。")},
      {W_EXITCODE(kExitBrokenSheet, 0), "MEETXLS 1\nSHEET 1\nx\n", QStringLiteral("工作簿“a.xls”已损坏，未读取。")},
      {0, "MEETXLS 1\nSHEET 1\nx\n", QStringLiteral("读取工作簿“a.xls”的程序给出的内容无法识别，未读取。")},
  };
  for (const auto& [status, output, message] : ends) {
    run.waitStatus = status;
    run.output = output;
    EXPECT_FALSE(takeXlsRun(run, "a.xls", &sheets, &error)) << status;
    EXPECT_EQ(error, message) << status;
    EXPECT_TRUE(sheets.empty()) << status;
  }
}

}  // namespace
