// fuzz_seeds <folder>: writes seed corpora for the fuzz targets with the
// programs' own writers, one subfolder per target (each emptied first). Both
// scripts/fuzz.sh and ctest (tests/fuzz) make their seeds here.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>
#include <zip.h>

#include "common/checkin_list_file.h"
#include "common/heat_list_message.h"
#include "common/heat_row.h"
#include "common/network_entry_files.h"
#include "common/sms_frames.h"
#include "platform/text/basic.h"
#include "platform/text/gbk.h"
#include "platform/workbook/reader_parts.h"
#include "platform/workbook/workbook.h"
#include "reravi/field_workbook.h"
#include "tools/sms_network/sms_network.h"

namespace {

QString root;

void put(const QString& target, const QString& name, const QByteArray& bytes) {
  // What an earlier run wrote goes: a seed no longer written is no seed.
  static QSet<QString> emptied;
  if (!emptied.contains(target)) {
    QDir(root + u'/' + target).removeRecursively();
    emptied.insert(target);
  }
  QDir().mkpath(root + u'/' + target);
  QFile f(root + u'/' + target + u'/' + name);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
    std::exit(1);
  }
}

QByteArray gbkBytes(const QString& text) {
  QByteArray out;
  if (!gbk::encode(text, &out)) std::exit(1);
  return out;
}

common::HeatListValues oneHeat() {
  return {QStringLiteral("3"), QStringLiteral("100米"), QStringLiteral("男甲"), QStringLiteral("决赛"),
          {QStringLiteral("101"), QStringLiteral("102"), QString(), QStringLiteral("104"), QStringLiteral("105"),
           QString(), QStringLiteral("107"), QStringLiteral("108")}};
}

const std::array<QString, 8> kResults = {QStringLiteral("12.31"), QStringLiteral("12.05"), QStringLiteral("0"),
                                         QStringLiteral("11.98"), QStringLiteral("12.40"), QStringLiteral("0"),
                                         QStringLiteral("12.77"), QStringLiteral("12.05")};

void heatLists() {
  common::HeatListValues v = oneHeat();
  put("heat_list", "chair", common::writeChairHeatList(v).text.toUtf8());
  put("heat_list", "desk", common::writeDeskHeatList(v).text.toUtf8());
  v.heatNumber = QStringLiteral(" 12 ");
  v.round = QStringLiteral("预赛");
  const QString text = common::writeChairHeatList(v).text;
  put("heat_list", "chair2", text.toUtf8());
  // A result sheet message carries a result after each lane's bib.
  put("heat_list", "results",
      QStringLiteral("Z,3,100米,男甲,决赛,101,12.5,102,12.61,,,104,13.0,105,,,,107,11.9,108,12.2,E").toUtf8());
}

common::EntryOptions entryOptions() {
  common::EntryOptions o;
  o.school = QStringLiteral("实验中学");
  o.eventCodes = {QStringLiteral("100米"), QStringLiteral("跳远")};
  o.groupCodes = {QStringLiteral("男甲"), QStringLiteral("女甲")};
  o.unitNames = {QStringLiteral("一中"), QStringLiteral("二中")};
  o.upperLimit = 3;
  o.lowerLimit = 1;
  o.eventsPerAthlete = 2;
  o.unitTableHasRows = true;
  o.passwords = {{QStringLiteral("一中"), QStringLiteral("abc")}};
  o.namePoolHasRows = true;
  o.namePool = {{QStringLiteral("一中"), QStringLiteral("张三")}, {QStringLiteral("二中"), QStringLiteral("李四")}};
  return o;
}

void entryFiles() {
  const common::ComposedFile options = common::composeEntryOptions(entryOptions());
  if (!options.ok()) std::exit(1);
  put("entry_files", "options", gbkBytes(options.text));
  const common::ComposedFile unit = common::composeUnitEntryFile(
      QStringLiteral("一中"), {{QStringLiteral("100米"), QStringLiteral("张三"), QStringLiteral("男甲")},
                              {QStringLiteral("跳远"), QStringLiteral("王五"), QStringLiteral("女甲")}});
  if (!unit.ok()) std::exit(1);
  put("entry_files", "unit", gbkBytes(unit.text));
  put("entry_files", "collected", gbkBytes(unit.text + common::composeUnitEntryFile(QStringLiteral("二中"), {}).text));
}

void gbkTexts() {
  put("gbk", "text", gbkBytes(QStringLiteral("[校名]\r\n实验中学\r\n100米,张三,男甲;\r\n")));
  put("gbk", "mixed", gbkBytes(QStringLiteral("ABC 一二三 ～（）《》")));
}

void numbers() {
  int i = 0;
  for (double d : {22.0, -3.0, 12.5, 0.5, 1e15, 1e-5, -1.25e300})
    put("val", QString::number(i++), basic::Str(d).toUtf8());
  put("val", "time", QByteArrayLiteral("1:23.45"));
  put("val", "blanks", QByteArrayLiteral("- 1 2.5e 3"));
  // A flag byte, the number's eight bytes, then a format code or the pieces
  // of a composed one of fixed decimals.
  auto cell = [](char flags, double d, const QByteArray& rest) {
    QByteArray bytes(1, flags);
    bytes.append(reinterpret_cast<const char*>(&d), sizeof d);
    return bytes + rest;
  };
  put("number_text", "time", cell(0, 125.1 / 86400, "mm:ss.0"));
  put("number_text", "sections", cell(0, -3.5, "0.00;\"负\"0.00"));
  put("number_text", "fixed", cell(2, 62.345, QByteArray("\x01\x41", 2)));
  put("number_text", "texts", cell(2, -1234.5, QByteArray("\x49\x81", 2) + "用时|秒|负|▼"));
  // Composed times: the layout and decimals in one byte (ss.00, mm:ss.0, a
  // date and time with tenths), then the texts around them.
  put("number_text", "seconds", cell(4, 12.7249 / 86400, QByteArray("\x20", 1) + "用时|秒"));
  put("number_text", "minutes", cell(4, 125.0499 / 86400, QByteArray("\x12", 1)));
  put("number_text", "date_time", cell(4, 45413 + 86399.96 / 86400, QByteArray("\x1C", 1)));
  // Text placeholders: where the section of @ stands and how many, the places
  // of a section of fixed decimals, the texts around the @.
  put("number_text", "text_section", cell(6, 12, QByteArray("\x04\x01", 2) + "第|号"));
}

void workbooks() {
  QTemporaryDir dir;
  workbook::Workbook book;
  workbook::Sheet& s = book.addSheet(QStringLiteral("报名表"));
  s.setText(1, 1, QStringLiteral("序"));
  s.setText(1, 2, QStringLiteral("姓名"));
  s.setNumber(2, 1, 1);
  s.setText(2, 2, QStringLiteral("张三"));
  s.setNumber(3, 3, 12.5);
  book.addSheet(QStringLiteral("Sheet2")).setText(2, 2, QStringLiteral("001"));
  const QString path = dir.path() + QStringLiteral("/book.xlsx");
  QString error;
  if (!book.save(path, &error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    std::exit(1);
  }
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) std::exit(1);
  const QByteArray archive = f.readAll();
  put("xlsx", "book", QByteArray(1, '\0') + archive);
  // The same workbook as its parts, for the target to pack.
  int err = 0;
  zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
  if (!z) std::exit(1);
  QByteArray parts(1, '\1');
  const char* names[] = {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/workbook.xml",
                         "xl/_rels/workbook.xml.rels"};
  for (const char* name : names) {
    zip_file_t* m = zip_fopen(z, name, 0);
    if (!m) std::exit(1);
    char chunk[4096];
    zip_int64_t n;
    if (name != names[0]) parts += '\0';
    while ((n = zip_fread(m, chunk, sizeof chunk)) > 0) parts.append(chunk, qsizetype(n));
    zip_fclose(m);
  }
  zip_discard(z);
  put("xlsx", "parts", parts);
}

// A send frame as the simulated network hands it on: its payload in a "~9"
// frame with the sender's number.
QByteArray delivered(const QString& dataType, const QString& message) {
  QByteArray frame;
  if (common::buildSendFrame(false, QStringLiteral("13800000001"), dataType, message, QStringLiteral("007"), true,
                             &frame) != u"OK")
    std::exit(1);
  const int length = frame.mid(2, 3).toInt();
  const int n = frame.mid(10, 2).toInt();
  const QByteArray payload = frame.mid(12 + n, length - 7 - n);
  const QByteArray out = tools::SmsNetwork::deliveryFrame(frame[5], "13912345678", payload);
  if (out.isEmpty()) std::exit(1);
  return tools::SmsNetwork::answerFrame("007") + out;
}

void smsFrames() {
  const QByteArray list = delivered(QStringLiteral("unicode"), common::writeChairHeatList(oneHeat()).text);
  put("sms_frames", "heat_list", list);
  put("sms_frames", "char", delivered(QStringLiteral("char"), QStringLiteral("Z,3,100m,1,2,E")));
  put("sms_frames", "data", delivered(QStringLiteral("data"), QStringLiteral("0A 1B 2C")));
  put("sms_frames", "receipt", delivered(QStringLiteral("char"), QStringLiteral("@@return receipt@@")));
  put("sms_frames", "report", tools::SmsNetwork::reportFrame("BAD FRAME"));
  put("sms_frames", "stream",
      QByteArrayLiteral("noise\r\n") + list + tools::SmsNetwork::reportFrame("NO NUMBER") + QByteArrayLiteral("~1") +
          list);
}

void resultSheets() {
  const QString sheet = common::writeResultSheet(oneHeat(), kResults).text;
  put("result_sheet", "written", sheet.toUtf8());
  // As the operator selects it in the receive box.
  put("result_sheet", "selected", sheet.left(sheet.lastIndexOf(u'E') + 1).toUtf8());
  common::HeatListValues pooled = oneHeat();
  pooled.heatNumber = QStringLiteral("2SP");
  pooled.bibs[2] = QStringLiteral(" 103 ");
  const QString p = common::writeResultSheet(pooled, {}).text;
  put("result_sheet", "pooled", p.left(p.lastIndexOf(u'E') + 1).toUtf8());
  put("result_sheet", "heat_list", common::writeChairHeatList(oneHeat()).text.toUtf8());
}

// The chair's check-in list file of two heats, one of them pooled.
void checkInLists() {
  QList<QStringList> records;
  for (const QString& heat : {QStringLiteral("1"), QStringLiteral("2SP")}) {
    QStringList r{heat, QStringLiteral("100米"), QStringLiteral("男甲"), QStringLiteral("初赛")};
    for (int n = 1; n <= 8; ++n) r << (n == 3 ? QString() : QStringLiteral("张") + QString::number(n));
    for (int n = 1; n <= 8; ++n) r << (n == 3 ? QString() : QStringLiteral("一中"));
    for (int n = 1; n <= 8; ++n) r << (n == 3 ? QString() : QStringLiteral("01%1").arg(n));
    records << r;
  }
  const common::CheckInListBytes file = common::checkInListBytes(records);
  if (!file.ok()) std::exit(1);
  put("checkin_list", "two_heats", file.bytes);
  put("checkin_list", "one_heat", common::checkInListBytes(records.mid(0, 1)).bytes);
}

// Steps of a heat: [step][time][arguments]. See the target for the steps.
void laneTimings() {
  const QByteArray ready = QByteArray::fromHex("0001 0000 ff" "0101");
  const QByteArray start = QByteArray::fromHex("050101 3901");
  const QByteArray finishes = QByteArray::fromHex(
      "051001 3105"          // lane 1
      "051002 3205 3305"     // lanes 2 and 3 in one read
      "051003 2005 3405 2005"  // lane 4 between blanks
      "051003 3505 0d05 0a05"  // lane 5 with a line end: not taken
      "071036"                 // lane 6 by code
      "031007"                 // lane 7 by hand
      "041008");               // lane 8 excluded
  const QByteArray end = QByteArray::fromHex("0810ff 091001 0a10");
  put("lane_timing", "heat", ready + start + finishes + end);
  put("lane_timing", "by_hand", ready + QByteArray::fromHex("0210 030100 030101 0810ff 091000"));
}

void entryOptionFiles() {
  common::EntryOptions o = entryOptions();
  put("entry_options", "options", gbkBytes(common::composeEntryOptions(o).text));
  o.school = QStringLiteral("实验中学\u3000");
  o.passwords = {{QStringLiteral("二中"), QStringLiteral("654321")}};
  o.namePoolHasRows = false;
  put("entry_options", "full_width_blank", gbkBytes(common::composeEntryOptions(o).text));
}

// The field's result workbook of three heats in two runs.
void fieldSheets() {
  namespace hr = common::heatrow;
  QStringList names{QStringLiteral("小组序号"), QStringLiteral("项目码"), QStringLiteral("组码"), QStringLiteral("属性")};
  for (const char* kind : {"姓名", "成绩", "单位", "编码", "名次"})
    for (int n = 1; n <= 8; ++n) names << QString::fromUtf8(kind) + QString::number(n);
  QList<QVariantList> rows;
  int heat = 1;
  for (const QString& group : {QStringLiteral("男甲"), QStringLiteral("男甲"), QStringLiteral("女甲")}) {
    QVariantList row(hr::kColumns);
    row[hr::kHeat] = QString::number(heat++);
    row[hr::kEvent] = QStringLiteral("100米");
    row[hr::kGroup] = group;
    row[hr::kRound] = QStringLiteral("决赛");
    for (int n = 1; n <= 8; ++n) {
      row[hr::name(n)] = QStringLiteral("张") + QString::number(n);
      row[hr::result(n)] = kResults[n - 1];
      row[hr::unit(n)] = QStringLiteral("一中");
      row[hr::bib(n)] = QStringLiteral("0%1").arg(n);
      row[hr::place(n)] = QString::number(n);
    }
    rows << row;
  }
  QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/field.xlsx");
  QString error;
  if (!reravi::wholeTableWorkbook(names, rows).save(path, &error)) std::exit(1);
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) std::exit(1);
  // Even: an .xlsx; the catalogue takes the sheet's event and group.
  put("field_sheet", "whole_table", QByteArray(1, '\6') + f.readAll());
}

// A directory sector of a compound file: the root, then streams of these
// names and no data (a workbook saved with a password to open lists its
// key's description and its package). The target lays it into a file.
QByteArray directorySector(const QStringList& streams) {
  auto le32 = [](QByteArray* b, qsizetype at, quint32 v) {
    for (int i = 0; i < 4; ++i) (*b)[at + i] = char(v >> (8 * i));
  };
  constexpr quint32 kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF;
  QByteArray directory(512, '\0');
  const QStringList names = QStringList{QStringLiteral("Root Entry")} + streams;
  for (int e = 0; e < 4; ++e) {
    const qsizetype at = e * 128;
    for (int k : {68, 72, 76}) le32(&directory, at + k, kFree);  // no siblings, no child
    le32(&directory, at + 116, kEnd);
    if (e >= names.size()) continue;
    for (qsizetype i = 0; i < names[e].size(); ++i) {
      directory[at + 2 * i] = char(names[e][i].unicode() & 0xFF);
      directory[at + 2 * i + 1] = char(names[e][i].unicode() >> 8);
    }
    directory[at + 64] = char((names[e].size() + 1) * 2);
    directory[at + 66] = char(e == 0 ? 5 : 2);  // the root, a stream
    if (e == 0 && names.size() > 1) le32(&directory, at + 76, 1);
    if (e > 0 && e + 1 < names.size()) le32(&directory, at + 72, quint32(e + 1));
  }
  return QByteArray(1, '\1') + directory;
}

void oleDirectories() {
  const QString summary = QStringLiteral("\u0005SummaryInformation");
  put("ole_directory", "locked",
      directorySector({summary, QStringLiteral("EncryptionInfo"), QStringLiteral("EncryptedPackage")}));
  put("ole_directory", "workbook",
      directorySector({QStringLiteral("Workbook"), summary, QStringLiteral("\u0005DocumentSummaryInformation")}));
  // Names as long as an entry holds.
  put("ole_directory", "longest_names",
      directorySector({QString(31, u'名'), QString(31, u'A'), QString(31, QChar(0xFFFF))}));
}

// What the programs' .xls helper sends for workbooks python3-xlwt writes:
// the pipe output behind a first byte saying how the helper ended.
void xlsOutputs() {
  QTemporaryDir dir;
  QProcess python;
  python.setProcessChannelMode(QProcess::ForwardedChannels);
  python.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-I"), QStringLiteral(MEET_XLS_SEEDS_SCRIPT), dir.path()});
  if (!python.waitForFinished(-1) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
    std::fprintf(stderr, "cannot write the .xls seeds: python3-xlwt is needed (scripts/install-deps.sh)\n");
    std::exit(1);
  }
  auto output = [&](const char* file) {
    const workbook::detail::XlsRun run =
        workbook::detail::runXlsReader(workbook::detail::xlsHelperPath(), dir.filePath(QString::fromLatin1(file)),
                                       workbook::detail::XlsLimits());
    if (!run.started) {
      std::fprintf(stderr, "cannot run the .xls reader on %s\n", file);
      std::exit(1);
    }
    return run.output;
  };
  // The compound files themselves, for the reader of their directory.
  for (const char* file : {"book.xls", "nobook.xls"}) {
    QFile f(dir.filePath(QString::fromLatin1(file)));
    if (!f.open(QIODevice::ReadOnly)) std::exit(1);
    put("ole_directory", QString::fromLatin1(file).section(u'.', 0, 0), QByteArray(1, '\0') + f.readAll());
  }
  // A clean exit; the cut workbook's output is whatever the helper wrote.
  put("xls_output", "book", QByteArray(1, '\0') + output("book.xls"));
  put("xls_output", "nobook", QByteArray(1, '\0') + output("nobook.xls"));
  // The field sheet target: an odd first byte for the helper's output, the
  // catalogue taking the sheet's event and group.
  put("field_sheet", "field_xls", QByteArray(1, '\7') + output("field.xls"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
    return 2;
  }
  QCoreApplication app(argc, argv);
  root = QString::fromLocal8Bit(argv[1]);
  heatLists();
  entryFiles();
  gbkTexts();
  numbers();
  workbooks();
  smsFrames();
  resultSheets();
  checkInLists();
  laneTimings();
  entryOptionFiles();
  fieldSheets();
  oleDirectories();
  xlsOutputs();
  return 0;
}
