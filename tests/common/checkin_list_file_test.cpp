// The check-in list file: its bytes, its refusals, and its reader.
#include <gtest/gtest.h>

#include <QFile>
#include <QVariant>

#include "common/checkin_list_file.h"
#include "common/heat_list_message.h"
#include "platform/text/gbk.h"
#include "test_env.h"

namespace {

QStringList heatRow(const QString& heat, const QStringList& names, const QStringList& units, const QStringList& bibs) {
  QStringList r = {heat, "100米", "男子甲组", "初赛"};
  for (int i = 0; i < 8; ++i) r << names.value(i);
  for (int i = 0; i < 8; ++i) r << units.value(i);
  for (int i = 0; i < 8; ++i) r << bibs.value(i);
  return r;
}

QByteArray gbkOf(const QString& text) {
  QByteArray out;
  EXPECT_TRUE(gbk::encode(text, &out));
  return out;
}

}  // namespace

TEST(CheckInListFile, ValuesAreCleanedAsTheFileCarriesThem) {
  EXPECT_EQ(common::checkInListValue(QVariant()), "");
  EXPECT_EQ(common::checkInListValue(QVariant(QString())), "");
  EXPECT_EQ(common::checkInListValue(QString("  张\r\n三  ")), "张  三");
  EXPECT_EQ(common::checkInListValue(QString("\n一中\r")), "一中");
  EXPECT_EQ(common::checkInListValue(7), "7");
}

TEST(CheckInListFile, BytesReadBackByItsReader) {
  const QList<QStringList> rows = {
      heatRow("001", {"张三", "李四", "王五"}, {"一中", "二中", "三中"}, {"0101", "0202", "0303"}),
      heatRow("002", {"", "赵六"}, {"", "四中"}, {"", "0404"}),
  };
  const common::CheckInListBytes file = common::checkInListBytes(rows);
  ASSERT_TRUE(file.ok()) << file.refusal.toStdString();
  const QString line1 = "001,100米,男子甲组,初赛,张三,李四,王五,,,,,,一中,二中,三中,,,,,,0101,0202,0303,,,,,";
  const QString line2 = "002,100米,男子甲组,初赛,,赵六,,,,,,,,四中,,,,,,,,0404,,,,,,";
  EXPECT_EQ(file.bytes, gbkOf(line1 + "\r\n" + line2 + "\r\n"));
  EXPECT_EQ(line1.count(','), 27);

  const QString path = testenv::freshDir("checkin") + "/检录表.txt";
  QString reason;
  ASSERT_TRUE(common::writeCheckInListFile(path, file.bytes, &reason)) << reason.toStdString();
  const common::CheckInListReading back = common::readCheckInListFile(path);
  ASSERT_TRUE(back.ok()) << back.error.toStdString();
  EXPECT_EQ(back.records, rows);
}

TEST(CheckInListFile, RefusesValuesThatWouldReadBackChanged) {
  for (const QString& value : {QString("张,三"), QString("\"一中"), QString::fromUcs4(U"\U0001F600"), QString("한")}) {
    QList<QStringList> rows = {heatRow("001", {"张三"}, {"一中"}, {"0101"}),
                               heatRow("007", {"李四", value}, {"二中"}, {"0202"})};
    const common::CheckInListBytes file = common::checkInListBytes(rows);
    EXPECT_TRUE(file.bytes.isEmpty());
    EXPECT_EQ(file.refusal, "第 007 小组的数据“" + value +
                                "”含有逗号或GBK不能表示的字符，或以双引号开头，不能写入检录表文件，请先修改！");
  }
  // A quote inside a value is no harm.
  EXPECT_TRUE(common::checkInListBytes({heatRow("001", {"张\"三"}, {}, {})}).ok());

  // Of several values refused, the first in file order is named, whichever
  // the reason; values before it, empty ones among them, move nothing.
  const QString emoji = QString::fromUcs4(U"\U0001F600");
  const struct {
    QList<QStringList> rows;
    QString named;
  } cases[] = {
      {{heatRow("001", {"", "", "甲" + emoji}, {}, {}), heatRow("002", {"乙,丙"}, {}, {})}, "甲" + emoji},
      {{heatRow("001", {"乙,丙"}, {}, {}), heatRow("002", {emoji}, {}, {})}, "乙,丙"},
      {{heatRow("001", {"张三", "李四"}, {"一中", "한"}, {"0101"}), heatRow("002", {"乙,丙"}, {}, {})}, "한"},
      {{heatRow("001", {"张三"}, {"\"一中", emoji}, {}), heatRow("002", {}, {}, {})}, "\"一中"},
      {{QStringList{}, QStringList{"003", "", "x" + emoji}}, "x" + emoji},
  };
  for (const auto& c : cases) {
    const common::CheckInListBytes file = common::checkInListBytes(c.rows);
    EXPECT_TRUE(file.bytes.isEmpty());
    EXPECT_TRUE(file.refusal.contains("的数据“" + c.named + "”")) << file.refusal.toStdString();
  }
}

TEST(CheckInListFile, AnEmptyTableGivesAnEmptyFileAndAFailedWriteKeepsTheOld) {
  const QString dir = testenv::freshDir("checkin-empty");
  const QString path = dir + "/old.txt";
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old content");
  }
  const common::CheckInListBytes empty = common::checkInListBytes({});
  ASSERT_TRUE(empty.ok());
  QString reason;
  ASSERT_TRUE(common::writeCheckInListFile(path, empty.bytes, &reason));
  EXPECT_EQ(QFile(path).size(), 0);

  EXPECT_FALSE(common::writeCheckInListFile(dir + "/no/such/folder/x.txt", "x", &reason));
  EXPECT_EQ(reason, "文件“" + dir + "/no/such/folder/x.txt”所在的文件夹不存在，无法写入。");
}

TEST(CheckInListFile, ReaderSeparatorsQuotesAndShortRecords) {
  // Commas and line ends separate alike; blanks around a value go; a leading
  // quote runs to the next quote.
  QString text;
  for (int i = 0; i < 27; ++i) text += QString::number(i) + (i == 13 ? "\r\n" : ",");
  text += " \"a,b\" \r\n";
  common::CheckInListReading r = common::parseCheckInList(text);
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r.records.size(), 1);
  EXPECT_EQ(r.records[0][13], "13");
  EXPECT_EQ(r.records[0][14], "14");
  EXPECT_EQ(r.records[0][27], "a,b");

  // A record short of values shifts the rest and leaves a short tail: the
  // file is refused whole.
  r = common::parseCheckInList(QString(26, u',') + "\r\n" + QString(27, u',') + "\r\n");
  EXPECT_TRUE(r.records.isEmpty());
  EXPECT_EQ(r.error, "文件内容不完整：最后一条记录只有 27 个数值，应为28个，未导入任何记录。");

  // Blank lines carry no values: an empty file, or blank lines between and
  // after records, add nothing; a line that starts with a comma still does.
  const QString record = QString(27, u',') + "\r\n";
  const struct {
    QString text;
    int records;
  } cases[] = {{QString(), 0},
               {"\r\n", 0},
               {record + "\r\n  \r\n", 1},
               {"\r\n" + record + "\r\n" + record, 2},
               {QString(13, u',') + "\r\n," + QString(12, u',') + "\r\n", 1}};
  for (const auto& c : cases) {
    r = common::parseCheckInList(c.text);
    EXPECT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.records.size(), c.records) << c.text.toStdString();
  }

  // Bytes that are not GBK, and a file that is not there, are refused with
  // the file's path.
  const QString path = testenv::freshDir("checkin-bad") + "/bad.txt";
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("\x81\x20,\r\n");
  f.close();
  const common::CheckInListReading bad = common::readCheckInListFile(path);
  EXPECT_TRUE(bad.records.isEmpty());
  EXPECT_TRUE(bad.error.startsWith("无法读取检录文件：" + path + "，")) << bad.error.toStdString();
  const common::CheckInListReading missing = common::readCheckInListFile(path + ".missing");
  EXPECT_TRUE(missing.records.isEmpty());
  EXPECT_EQ(missing.error, "无法读取检录文件：文件“" + path + ".missing”不存在。未导入任何记录。");
}

TEST(CheckInListFile, ReadPieceByPieceAsWhole) {
  // A file of several pieces of the reader: values, quoted ones across line
  // ends, two-byte characters, CR LF pairs and blank lines fall on every
  // kind of place where a piece may end. The file reads as its whole text.
  QString text;
  for (int h = 0; h < 8000; ++h) {
    const QString name = QStringLiteral("张三丰").repeated(12) + QString::number(h);
    QStringList r = heatRow(QString::number(h), QStringList(8, name), {"第一中学"}, {"0101"});
    if (h % 7 == 0) r[27] = "\"跨\r\n行," + QString::number(h) + "\"";
    text += r.mid(0, 14).join(u',') + (h % 3 ? "," : "\r\n") + r.mid(14).join(u',') +
            (h % 5 ? "\r\n" : "\r\n \r\n");
  }
  const QByteArray bytes = gbkOf(text);
  ASSERT_GT(bytes.size(), 3 << 20);
  const QString path = testenv::freshDir("checkin-pieces") + "/list.txt";
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  f.close();
  const common::CheckInListReading whole = common::parseCheckInList(text);
  ASSERT_TRUE(whole.ok()) << whole.error.toStdString();
  ASSERT_EQ(whole.records.size(), 8000);
  EXPECT_EQ(whole.records[7][27], "跨\r\n行,7");
  const common::CheckInListReading read = common::readCheckInListFile(path);
  ASSERT_TRUE(read.ok()) << read.error.toStdString();
  EXPECT_EQ(read.records, whole.records);

  // A byte that is not GBK far into the file is told where it stands.
  QByteArray bad = bytes;
  const qsizetype at = bad.indexOf("\r\n", 2 << 20) + 2;
  bad.insert(at, "\x81\x20");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bad);
  f.close();
  const common::CheckInListReading refused = common::readCheckInListFile(path);
  EXPECT_TRUE(refused.records.isEmpty());
  EXPECT_EQ(refused.error, QStringLiteral("无法读取检录文件：%1，第 %2 字节处的内容（81 20）不是有效的 GBK 编码，未导入任何记录。")
                               .arg(path)
                               .arg(at + 1));
}

TEST(CheckInListFile, PastItsBoundsNothingIsTaken) {
  const QString dir = testenv::freshDir("checkin-bound");
  const QString record = heatRow("1", {"张三"}, {"一中"}, {"01"}).join(u',') + "\r\n";
  const QString path = dir + "/list.txt";
  auto write = [&](const QString& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(gbkOf(text));
  };
  // At the bound every record is taken; one more, and none is.
  write(record.repeated(5));
  EXPECT_EQ(common::readCheckInListFile(path, 5).records.size(), 5);
  EXPECT_EQ(common::parseCheckInList(record.repeated(5), 5).records.size(), 5);
  write(record.repeated(6) + "not even whole");
  const QString past = QStringLiteral("文件超过 5 条记录，超出一次运动会的检录表所能有的，未导入任何记录。");
  common::CheckInListReading r = common::readCheckInListFile(path, 5);
  EXPECT_TRUE(r.records.isEmpty());
  EXPECT_EQ(r.error, "无法读取检录文件：" + path + "，" + past);
  r = common::parseCheckInList(record.repeated(6), 5);
  EXPECT_TRUE(r.records.isEmpty());
  EXPECT_EQ(r.error, past);

  // A file larger than any meet's list is refused before it is read.
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(common::kCheckInListMaxBytes + 1));
  }
  r = common::readCheckInListFile(path);
  EXPECT_TRUE(r.records.isEmpty());
  EXPECT_EQ(r.error, "无法读取检录文件：" + path + "，文件大于 160 MB，超出一次运动会的检录表所能有的，未导入任何记录。");
}

TEST(CheckInListFile, AListAtTheBoundOfRecordsWithTheLongestRealValuesIsTaken) {
  // Every value at its longest: a sub-event heat's number, a combined
  // event's code and its sub-event's, names and units of twenty characters
  // (as long as real schools' names), bibs before numbering.
  const QString twenty = QStringLiteral("北京师范大学第二附属中学西城实验学校分校");
  ASSERT_EQ(twenty.size(), 20);
  QStringList record{"QN199999SP", QStringLiteral("青年男子甲组全能十项%男子一百一十米跨栏跑"), twenty, QStringLiteral("初赛")};
  ASSERT_EQ(record[1].size(), 21);
  for (int k = 0; k < 16; ++k) record << twenty;
  for (int k = 0; k < 8; ++k) record << QStringLiteral("新1599999");
  const common::CheckInListBytes one = common::checkInListBytes({record});
  ASSERT_TRUE(one.ok()) << one.refusal.toStdString();
  EXPECT_EQ(one.bytes.size(), common::kCheckInListLongestRecord);

  const QString path = testenv::freshDir("checkin-longest") + "/list.txt";
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray block = one.bytes.repeated(1000);
    for (qsizetype written = 0; written < common::kCheckInListMaxRecords; written += 1000)
      ASSERT_EQ(f.write(block), block.size());
  }
  qsizetype taken = 0;
  bool same = true;
  const common::CheckInListPass pass = common::passCheckInListFile(path, [&](QStringList& values) {
    same = same && values == record;
    ++taken;
    return true;
  });
  EXPECT_EQ(pass.end, common::CheckInListEnd::Read) << pass.error.toStdString();
  EXPECT_EQ(taken, common::kCheckInListMaxRecords);
  EXPECT_EQ(pass.records, common::kCheckInListMaxRecords);
  EXPECT_TRUE(same);
}

TEST(ResultSheetWriter, TrimsRefusesAndEndsWithTwoLineBreaks) {
  common::HeatListValues heat;
  heat.heatNumber = " 012 ";
  heat.event = "100米";
  heat.group = " 男子甲组";
  heat.round = "决赛 ";
  heat.bibs = {"0101", " 0102", "", "", "", "", "", ""};
  std::array<QString, 8> results = {"12.31 ", "12.05", "0", "0", "0", "0", "0", "0"};
  const common::HeatListWrite w = common::writeResultSheet(heat, results);
  ASSERT_TRUE(w.ok());
  EXPECT_EQ(w.text, "Z,012,100米,男子甲组,决赛,0101,0102,,,,,,,12.31,12.05,0,0,0,0,0,0,E\r\n\r\n");
  const auto r = common::readHeatList(w.text.left(w.text.size() - 4), common::HeatListReader::Chair);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r.results[1], "12.05");
  EXPECT_EQ(*r.results[7], "0");

  results[3] = "1,5";
  EXPECT_EQ(common::writeResultSheet(heat, results).refusal, common::cannotTravelMessage("1,5"));
  // The chair reads a selected U+2029 as CR LF: a result holding one would
  // arrive changed.
  results[3] = QStringLiteral("12\u202931");
  EXPECT_EQ(common::writeResultSheet(heat, results).refusal, common::cannotTravelMessage(results[3]));
  results[3] = "0";
  heat.bibs[2] = QStringLiteral("01\u2028");
  EXPECT_EQ(common::writeResultSheet(heat, results).refusal, common::cannotTravelMessage(heat.bibs[2]));
  heat.bibs[2] = "";
  heat.round = "E组";
  EXPECT_FALSE(common::writeResultSheet(heat, results).ok());
}
