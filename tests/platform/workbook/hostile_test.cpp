// Damaged and hostile workbooks: each is refused with a message, and the
// reading process survives whatever the file or the .xls helper does.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstdlib>
#include <sys/wait.h>
#include <tuple>

#include "platform/workbook/reader_parts.h"
#include "platform/workbook/workbook.h"
#include "test_env.h"
#include "zip_util.h"

using workbook::WorkbookReader;
using workbook::detail::kBrokenWorkbook;

namespace {

const QString kBroken = QStringLiteral("工作簿文件损坏或过大，无法读取。");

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

  struct Case {
    const char* name;
    QByteArray bytes;
  };
  const auto withRows = [&](const char* name, const QByteArray& rows) {
    const QString path = dir + "/rows.xlsx";
    EXPECT_TRUE(ziputil::write(path, book(rows)));
    return Case{name, readFile(path)};
  };
  const std::vector<Case> cases{
      {"declared size", huge},
      {"damaged entry", damaged},
      withRows("row after the last", R"(<row r="2147483647"><c><v>1</v></c></row><row><c><v>2</v></c></row>)"),
      withRows("row past the sheet", R"(<row r="1048577"><c><v>1</v></c></row>)"),
      withRows("row 0", R"(<row r="0"><c><v>1</v></c></row>)"),
      withRows("row not a number", R"(<row r="x"><c><v>1</v></c></row>)"),
      withRows("row from a cell", R"(<row><c r="A1048577"><v>1</v></c></row>)"),
      withRows("column past the sheet", R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)"),
      withRows("column after the last", R"(<row r="1"><c r="XFD1"><v>1</v></c><c><v>2</v></c></row>)"),
  };
  for (const Case& c : cases) {
    const QString path = writeFile(dir + "/case.xlsx", c.bytes);
    WorkbookReader reader;
    QString error;
    EXPECT_FALSE(reader.open(path, &error)) << c.name;
    EXPECT_EQ(error, kBroken) << c.name;
    EXPECT_EQ(reader.sheetCount(), 0) << c.name;
  }
  EXPECT_EQ(kBrokenWorkbook, kBroken);

  // The last row and column of a sheet are still read.
  const Case edge = withRows("edge", R"(<row r="1048576"><c r="XFD1048576"><v>7</v></c></row>)");
  WorkbookReader reader;
  ASSERT_TRUE(reader.open(writeFile(dir + "/edge.xlsx", edge.bytes)));
  EXPECT_EQ(reader.cell(0, 1048576, 16384), QVariant(7.0));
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
book.save(sys.argv[1])
)";
  QProcess py;
  py.start(testenv::debianPython(), {"-c", QString::fromUtf8(script), path});
  EXPECT_TRUE(py.waitForFinished(30000));
  EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
  return path;
}

class FaultyHelper {
 public:
  explicit FaultyHelper(const char* fault) { setenv("MEET_XLS_READER_FAULT", fault, 1); }
  ~FaultyHelper() { unsetenv("MEET_XLS_READER_FAULT"); }
};

TEST(Hostile, XlsHelperThatFailsIsABrokenWorkbook) {
  const QString path = xlwtBook(testenv::freshDir("xlsfault") + "/名单.xls");
  {
    WorkbookReader reader;
    QString error;
    ASSERT_TRUE(reader.open(path, &error)) << error.toStdString();
    EXPECT_EQ(reader.cell(0, 40, 1), QVariant(QStringLiteral("张39")));
    EXPECT_EQ(reader.cell(0, 40, 2), QVariant(58.5));
  }
  // Crashing, running out of memory, writing nonsense.
  for (const char* fault : {"crash", "balloon", "garbage"}) {
    FaultyHelper helper(fault);
    WorkbookReader reader;
    QString error;
    EXPECT_FALSE(reader.open(path, &error)) << fault;
    EXPECT_EQ(error, kBroken) << fault;
    EXPECT_EQ(reader.sheetCount(), 0) << fault;
  }
  // Afterwards the same reader reads again.
  WorkbookReader reader;
  EXPECT_TRUE(reader.open(path));
}

TEST(Hostile, XlsHelperThatStallsOrFloodsIsStopped) {
  using namespace workbook::detail;
  const QString path = xlwtBook(testenv::freshDir("xlsstall") + "/名单.xls");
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
    EXPECT_EQ(error, kBroken);
  }
  // A helper that never stops writing is cut off at the cap.
  limits.timeoutMs = 20000;
  limits.outputCap = 1 << 20;
  const XlsRun flood = runXlsHelper("/usr/bin/yes", {}, limits);
  EXPECT_TRUE(flood.tooMuchOutput);
  EXPECT_LE(flood.output.size(), 1 << 20);
  std::vector<SheetData> sheets;
  QString error;
  EXPECT_FALSE(takeXlsRun(flood, path, &sheets, &error));
  EXPECT_EQ(error, kBroken);
  // One that cannot be started.
  const QString noStart = QStringLiteral("无法启动读取 .xls 文件的程序，无法读取“%1”。").arg(path);
  const XlsRun none = runXlsHelper("/nonexistent/python3", {path}, limits);
  EXPECT_FALSE(takeXlsRun(none, path, &sheets, &error));
  EXPECT_EQ(error, noStart);
}

TEST(Hostile, BrokenXlsIsRefused) {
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
  const QString invalid = QStringLiteral("文件“%1”不是有效的 Excel 工作簿");
  const QString password = QStringLiteral("文件“%1”有密码保护，无法读取");
  const std::vector<std::tuple<const char*, QByteArray, QString>> files{
      {"truncated", good.left(600), invalid}, {"smashed", smashed, invalid}, {"locked", locked, password}};
  for (const auto& [name, bytes, message] : files) {
    const QString path = writeFile(dir + "/bad.xls", bytes);
    WorkbookReader reader;
    QString error;
    EXPECT_FALSE(reader.open(path, &error)) << name;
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
      "MEETXLS 1\nSHEET 0\n\nCELL 1 1 N 3\nnan\nEND\n",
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
  };
  for (const char* g : garbage) {
    EXPECT_EQ(parseXlsOutput(QByteArray(g), &sheets), XlsParse::Garbage) << QByteArray(g).toStdString();
  }

  // How the helper ended counts as much as what it wrote.
  XlsRun run;
  run.started = true;
  run.output = ok;
  QString error;
  run.waitStatus = 0;
  EXPECT_TRUE(takeXlsRun(run, "a.xls", &sheets, &error));
  for (int status : {1 << 8, SIGSEGV, SIGKILL, -1}) {
    run.waitStatus = status;
    EXPECT_FALSE(takeXlsRun(run, "a.xls", &sheets, &error)) << status;
    EXPECT_EQ(error, kBroken);
    EXPECT_TRUE(sheets.empty());
  }
  // No Python or no xlrd to read with is no fault of the file.
  for (int status : {kExitNoXlrd, kExitNoExec}) {
    run.waitStatus = W_EXITCODE(status, 0);
    EXPECT_FALSE(takeXlsRun(run, "a.xls", &sheets, &error)) << status;
    EXPECT_EQ(error, QStringLiteral("无法启动读取 .xls 文件的程序，无法读取“a.xls”。")) << status;
  }
}

}  // namespace
