/*
 * Tests the unit client's sheet logic without opening a window: reading the chair's options,
 * accepting a unit's password, checking and cleaning rows for submission, and loading rows from
 * server text or a local file. Tests that need a whole meet start from smallMeet() and pass it
 * through chairOptions(), so the options are parsed from text that has been composed, encoded and
 * decoded. A test that needs other limits or lists changes its own copy, which keeps the cases
 * independent of each other.
 */
#include "teamentry/entry_sheet.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "common/entry_password_token.h"
#include "common/network_entry_files.h"

using namespace teamentry;

namespace {

const QString kSchool = QStringLiteral("实验中学");
const QString k100 = QStringLiteral("100米");
const QString kJump = QStringLiteral("跳远");
const QString kMen = QStringLiteral("男甲");
const QString kWomen = QStringLiteral("女甲");

// The options as the chair composes them, read back through the GBK bytes.
OptionsInHand chairOptions(common::EntryOptions o) {
  // The checks here are EXPECT because an ASSERT returns without a value and cannot be used in a
  // function that returns one. After a failure the helper therefore carries on, and the calling
  // test reports further mismatches.
  const common::ComposedFile composed = common::composeEntryOptions(o);
  EXPECT_TRUE(composed.ok()) << composed.refusal.toStdString();
  QByteArray bytes;
  QString text;
  EXPECT_TRUE(common::encodeEntryFile(composed.text, &bytes, nullptr));
  EXPECT_TRUE(common::decodeEntryFile(bytes, &text, nullptr));
  return readOptionsInHand(text);
}

// The unit names are chosen to collide: 一中 is the tail of 第一中, so a substring search would confuse
// them, and 二 中 has an inner blank that must survive. The limits are 1 to 2 entries for an event
// and 2 events for an athlete; several expected refusals below depend on these numbers.
common::EntryOptions smallMeet() {
  common::EntryOptions o;
  o.school = kSchool;
  o.eventCodes = {k100, kJump};
  o.groupCodes = {kMen, kWomen};
  o.unitNames = {QStringLiteral("一中"), QStringLiteral("第一中"), QStringLiteral("二 中")};
  o.upperLimit = 2;
  o.lowerLimit = 1;
  o.eventsPerAthlete = 2;
  o.unitTableHasRows = true;
  o.passwords = {{QStringLiteral("一中"), QStringLiteral("111111")},
                 {QStringLiteral("第一中"), QStringLiteral("222222")},
                 {QStringLiteral("二 中"), QStringLiteral("333333")}};
  o.namePoolHasRows = true;
  o.namePool = {{QStringLiteral("一中"), QStringLiteral("张三")}, {QStringLiteral("一中"), QStringLiteral("李四")}};
  return o;
}

// The order is event, name, group, the same as the sheet's columns 1 to 3.
SheetRow row(const QString& e, const QString& n, const QString& g) { return {e, n, g}; }

}  // namespace

TEST(EntryOptionsInHand, ListsLimitsAndSchoolFromTheChairsBytes) {
  const OptionsInHand o = chairOptions(smallMeet());
  EXPECT_EQ(o.ArrXM, (QStringList{k100, kJump}));
  EXPECT_EQ(o.ArrFZ, (QStringList{kMen, kWomen}));
  EXPECT_EQ(o.units, (QStringList{QStringLiteral("一中"), QStringLiteral("第一中"), QStringLiteral("二 中")}));
  EXPECT_EQ(o.xmRSmax, 2);
  EXPECT_EQ(o.xmRSmin, 1);
  EXPECT_EQ(o.nameXSmax, 2);
  EXPECT_EQ(o.school, kSchool);
  // The user sees nothing of the password part and the name pools; the pick
  // still finds the pools in the whole text.
  EXPECT_TRUE(o.shown.endsWith(QStringLiteral("[运动员报名项目数上限]\r\n2\r\n")));
  EXPECT_FALSE(o.shown.contains(QStringLiteral("[报名密码]")));
  // The password part is left out of the shown text but kept in bmMM, where passwordAccepted()
  // needs it.
  EXPECT_TRUE(o.bmMM.contains(QStringLiteral("一中,")));
  EXPECT_EQ(common::namePoolOf(o.strNet, QStringLiteral("一中")),
            (QStringList{QStringLiteral("张三"), QStringLiteral("李四")}));

  // A section of line breaks only is one empty entry.
  common::EntryOptions empty = smallMeet();
  empty.groupCodes.clear();
  // The list holds one empty string and is not an empty list. The difference matters in
  // checkSubmission(), where an empty entry matches an empty cell.
  EXPECT_EQ(chairOptions(empty).ArrFZ, QStringList{QString()});

  // Half-way limits round to the even neighbour.
  const OptionsInHand half = readOptionsInHand(QStringLiteral(
      "[校名]\r\nx\r\n\r\n[项目]\r\na\r\n\r\n[分组]\r\nb\r\n\r\n[单位]\r\nc\r\n[项目报名人数上限]\r\n3\r\n"
      "[项目报名人数下限]\r\n1\r\n[运动员报名项目数上限]\r\n2.5\r\n"));
  // 2.5 becomes 2, where rounding halves upwards would give 3.
  EXPECT_EQ(half.nameXSmax, 2);
}

TEST(EntryOptionsInHand, ServerAddressRefusals) {
  const struct {
    const char* address;
    const char* refusal;
  } cases[] = {
      {"www.meet.cn", ""},
      {"www.a.b.c", ""},
      {"www.a.", ""},
      {"WWW.meet.cn", "服务器地址须以www.开头。"},
      {"ftp.meet.cn", "服务器地址须以www.开头。"},
      {"", "服务器地址须以www.开头。"},
      {"www.meetcn", "服务器地址须至少包含两个 . 符"},
      {"www.", "服务器地址须至少包含两个 . 符"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(common::serverAddressRefusal(QString::fromUtf8(c.address)), QString::fromUtf8(c.refusal)) << c.address;
  }
}

TEST(PasswordTest, TableOfCases) {
  const OptionsInHand o = chairOptions(smallMeet());
  // A password part written by hand with 一中's key inside another unit's
  // line, as a substring search would have let in.
  OptionsInHand crafted = o;
  // The crafted line reads 第一中,<token of 一中>; and so contains the text 一中,<token>. Neither unit
  // may get in with 111111: 一中 has no line of its own, and the token in the line of 第一中 was made
  // from another unit's name.
  crafted.bmMM = QStringLiteral("\r\n第一中,") +
                 common::entryPasswordToken(kSchool, QStringLiteral("一中"), QStringLiteral("111111")) +
                 QStringLiteral(";\r\n");
  const struct {
    const OptionsInHand* options;
    const char* unit;
    const char* password;
    bool accepted;
  } cases[] = {
      {&o, "一中", "111111", true},
      {&o, "二 中", "333333", true},
      {&o, "一中", "111112", false},
      {&o, "一中", "222222", false},     // another unit's password
      {&o, "第一中", "111111", false},   // another unit's password, name ending another's
      {&o, "第一中", "222222", true},
      {&o, "四中", "111111", false},     // no such unit
      {&crafted, "一中", "111111", false},
      {&crafted, "第一中", "111111", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(passwordAccepted(*c.options, QString::fromUtf8(c.unit), QString::fromUtf8(c.password)), c.accepted)
        << c.unit << " " << c.password;
  }
  // Before 初始化 nothing passes.
  EXPECT_FALSE(passwordAccepted(OptionsInHand{}, QStringLiteral("一中"), QStringLiteral("111111")));
  // The token is salted with the school the options were composed under.
  OptionsInHand otherSchool = o;
  otherSchool.school = QStringLiteral("二中学");
  EXPECT_FALSE(passwordAccepted(otherSchool, QStringLiteral("一中"), QStringLiteral("111111")));

  // A school name typed with a full-width blank at its end salts the tokens
  // with that blank: the client reads the name as the chair wrote it.
  common::EntryOptions wide = smallMeet();
  // U+3000 counts as white space for QString::trimmed(), so trimming the school while reading
  // would change the salt and refuse the right password.
  wide.school = kSchool + QChar(0x3000);
  const OptionsInHand w = chairOptions(wide);
  EXPECT_EQ(w.school, wide.school);
  EXPECT_TRUE(passwordAccepted(w, QStringLiteral("一中"), QStringLiteral("111111")));
}

TEST(Submission, RowChecksAndTalliesWithTheirTexts) {
  const OptionsInHand o = chairOptions(smallMeet());
  const QString a = QStringLiteral("张三"), b = QStringLiteral("李四"), c = QStringLiteral("王五");
  // Rows are numbered from 1 in the refusals. In the athlete case both athletes have 3 entries
  // against a limit of 2; 张三 reaches the third in row 5 and 李四 only in row 6, yet 李四 is named
  // because he appears first in the sheet. Both events are over their limit of 2 there as well,
  // which shows that the athlete check runs before the upper limit. In the nameless case 100米
  // counts 2 and 跳远 counts 0, so neither limit is broken.
  const struct {
    const char* what;
    QVector<SheetRow> rows;
    QString refusal;
  } cases[] = {
      {"new unfilled row", {row(k100, a, kMen), row({}, {}, {})},
       QStringLiteral("第  2 行报名 项目 内容与规定的选项数据不符！请更正！")},
      {"event not among the options", {row(QStringLiteral("跳高"), a, kMen)},
       QStringLiteral("第  1 行报名 项目 内容与规定的选项数据不符！请更正！")},
      {"event part of a code", {row(QStringLiteral("100"), a, kMen)},
       QStringLiteral("第  1 行报名 项目 内容与规定的选项数据不符！请更正！")},
      {"empty group", {row(k100, a, {})}, QStringLiteral("第  1 行报名 分组 内容与规定的选项数据不符！请更正！")},
      {"athlete over the events limit, first in sheet order",
       {row(k100, b, kMen), row(k100, a, kMen), row(kJump, a, kMen), row(kJump, b, kMen),
        row(QStringLiteral("跳远"), a, kWomen), row(k100, b, kWomen)},
       QStringLiteral("李四 有  3 项报名，超过运动员报名项目数上限： 2")},
      {"event over the upper limit", {row(k100, a, kMen), row(k100, b, kMen), row(k100, c, kMen)},
       QStringLiteral("100米 有  3 人次报名，超过项目报名人数上限： 2")},
      {"at the upper limit", {row(k100, a, kMen), row(k100, b, kMen)}, QString()},
      {"nameless rows count for nothing",
       {row(k100, a, kMen), row(k100, b, kMen), row(k100, {}, kMen), row(kJump, {}, kMen), row(kJump, {}, kMen),
        row(kJump, {}, kMen)},
       QString()},
  };
  for (const auto& t : cases) {
    EXPECT_EQ(checkSubmission(t.rows, o).refusal, t.refusal) << t.what;
  }

  // The lower limit: an event carried below it is refused; one not carried is not held to it.
  OptionsInHand lower = o;
  // With a lower limit of 2, the one entry in 跳远 is refused; once that row is gone, 跳远 has no
  // entries and the sheet passes.
  lower.xmRSmin = 2;
  EXPECT_EQ(checkSubmission({row(k100, a, kMen), row(k100, b, kMen), row(kJump, a, kMen)}, lower).refusal,
            QStringLiteral("跳远 有  1 人次报名，低于项目报名人数下限： 2"));
  EXPECT_TRUE(checkSubmission({row(k100, a, kMen), row(k100, b, kMen)}, lower).ok());
  // The events-per-athlete check comes before both event checks.
  lower.nameXSmax = 1;
  // Both events have a single entry, below the lower limit of 2, so the expected text also shows
  // that the athlete check answers before the lower limit.
  EXPECT_EQ(checkSubmission({row(kJump, a, kMen), row(k100, a, kMen)}, lower).refusal,
            QStringLiteral("张三 有  2 项报名，超过运动员报名项目数上限： 1"));

  // An empty list entry matches an empty cell.
  OptionsInHand emptyGroup = o;
  emptyGroup.ArrFZ << QString();
  EXPECT_TRUE(checkSubmission({row(k100, a, {})}, emptyGroup).ok());
}

TEST(Submission, CleaningWrittenAndBlankRows) {
  const OptionsInHand o = chairOptions(smallMeet());
  const SubmissionCheck c = checkSubmission(
      {row(QStringLiteral(" 100 米\r\n"), QStringLiteral("张 三"), QStringLiteral("男甲 ")),
       row(kJump, QStringLiteral("李\u3000四"), kMen), row(kJump, {}, kWomen)},
      o);
  ASSERT_TRUE(c.ok()) << c.refusal.toStdString();
  EXPECT_EQ(c.rows[0], row(k100, QStringLiteral("张三"), kMen));
  EXPECT_EQ(c.written, (QVector<common::UnitEntry>{{k100, QStringLiteral("张三"), kMen},
                                                   {kJump, QStringLiteral("李\u3000四"), kMen}}));
  // The third row has an event and a group but no name: it passes the check, is counted as blank
  // and is left out of written.
  EXPECT_EQ(c.blankRows, 1);

  // A row refused for its event has only its event cell cleaned; later rows are untouched.
  const SubmissionCheck r = checkSubmission(
      {row(QStringLiteral("跳 远"), QStringLiteral("张 三"), kMen), row(QStringLiteral("铅 球"), QStringLiteral("李 四"), kMen),
       row(QStringLiteral("跳 远"), QStringLiteral("王 五"), kMen)},
      o);
  // refusedRow and refusedColumn count from 1 while rows is indexed from 0, so refused row 2 is
  // r.rows[1] and column 1 is the event.
  EXPECT_EQ(r.refusedRow, 2);
  EXPECT_EQ(r.refusedColumn, 1);
  EXPECT_EQ(r.rows[0], row(kJump, QStringLiteral("张三"), kMen));
  EXPECT_EQ(r.rows[1], row(QStringLiteral("铅球"), QStringLiteral("李 四"), kMen));
  EXPECT_EQ(r.rows[2], row(QStringLiteral("跳 远"), QStringLiteral("王 五"), kMen));
}

TEST(Submission, ConfirmationWithAndWithoutBlankRows) {
  // The tail is the same in both questions; the clause about blank rows appears only when their
  // number is above zero.
  const QString tail = QStringLiteral(
      " 数据已准备好，本单位的报名内容将以最新提交为准，以前若有提交则其内容被此次提交内容覆盖。确认现在开始提交报名吗？");
  EXPECT_EQ(confirmationQuestion(5, 2), QStringLiteral("共有  5  行有效数据！ 和  2 行有空白的行。") + tail);
  EXPECT_EQ(confirmationQuestion(5, 0), QStringLiteral("共有  5  行有效数据！") + tail);
}

TEST(SheetRows, FromTheServersCopy) {
  // The unit's rows lie between two lines with its name in brackets. In the second input three
  // lines end in ";", so three rows are made: the first gets two cells, 坏 stops the filling, and
  // the complete 李四 line after it still leaves its row empty. The 王五 line lacks its ";" and adds
  // no row.
  const QString unit = QStringLiteral("一中");
  EXPECT_EQ(serverSheetRows(QStringLiteral("[一中]\r\n100米,张三,男甲;\r\n跳远,李四,女甲;\r\n[一中]\r\n"), unit),
            (QVector<SheetRow>{row(k100, QStringLiteral("张三"), kMen), row(kJump, QStringLiteral("李四"), kWomen)}));
  // A last line without ";" is not loaded; two fields fill two cells; a
  // single field ends the loading and leaves its row and those after it empty.
  EXPECT_EQ(serverSheetRows(QStringLiteral("[一中]\r\n100米,张三;\r\n坏;\r\n跳远,李四,女甲;\r\n跳远,王五,女甲\r\n[一中]\r\n"), unit),
            (QVector<SheetRow>{row(k100, QStringLiteral("张三"), {}), row({}, {}, {}), row({}, {}, {})}));
  // An empty block and a reply that is no sheet, such as an error page, both give an empty list,
  // so a caller cannot tell them apart by this result.
  EXPECT_TRUE(serverSheetRows(QStringLiteral("[一中]\r\n\r\n[一中]\r\n"), unit).isEmpty());
  EXPECT_TRUE(serverSheetRows(QStringLiteral("<html>404</html>"), unit).isEmpty());
}

TEST(SheetRows, LocalFileAndItsRefusals) {
  // The blanks around 一中 in the list are deliberate: blanks at the ends must not keep a file's
  // unit from being found.
  const QStringList units{QStringLiteral(" 一中 "), QStringLiteral("二中")};
  // The line ",,;x" still counts as a row, with three empty cells, and the text after ";" is
  // dropped. The blank line between the entries adds no row.
  const LocalSheet ok = readLocalSheet(
      QStringLiteral("[二中]\r\n100米,张三,男甲;\r\n\r\n跳远,李四;\r\n,,;x\r\n[二中]\r\n"), units);
  EXPECT_TRUE(ok.refusal.isEmpty());
  EXPECT_EQ(ok.rows, (QVector<SheetRow>{row(k100, QStringLiteral("张三"), kMen), row(kJump, QStringLiteral("李四"), {}),
                                        row({}, {}, {})}));
  // A known unit without entry lines is a valid, empty sheet, so rows and refusal are both empty.
  // The ",x" after the unit's name does not spoil the header.
  EXPECT_TRUE(readLocalSheet(QStringLiteral(" [一中] ,x\r\n[一中]\r\n"), units).rows.isEmpty());
  EXPECT_TRUE(readLocalSheet(QStringLiteral(" [一中] ,x\r\n[一中]\r\n"), units).refusal.isEmpty());

  // Unlike blanks at the ends, letter case and inner blanks must match exactly: 二 中 is not 二中.
  // With an empty unit list even a well-formed file is refused, since its unit cannot be found.
  const struct {
    const char* what;
    QString text;
    QStringList units;
  } refused[] = {
      {"unit not in the list", QStringLiteral("[三中]\r\n100米,张三,男甲;\r\n"), units},
      {"letter case", QStringLiteral("[ABC]\r\n"), {QStringLiteral("abc")}},
      {"inner blank", QStringLiteral("[二 中]\r\n"), units},
      {"empty file", QString(), units},
      {"before 初始化", QStringLiteral("[二中]\r\n100米,张三,男甲;\r\n"), {}},
  };
  for (const auto& r : refused) {
    EXPECT_EQ(readLocalSheet(r.text, r.units).refusal, kOpenFormatRefusal) << r.what;
  }
}

TEST(SheetRows, LocalFilePastItsBoundsIsNotRead) {
  const QStringList units{QStringLiteral("一中")};
  const QString head = QStringLiteral("[一中]\r\n");
  // The last argument lowers the row bound to 3, so the bound can be tested with a handful of
  // lines.
  const QString line = QStringLiteral("100米,张三,男甲;\r\n");
  // Lines without ";" are passed over, however many; rows count.
  EXPECT_EQ(readLocalSheet(head + line.repeated(3) + QStringLiteral("\n").repeated(100000), units, 3).rows.size(), 3);
  const QString past = QStringLiteral("文件超过 3 行报名，超出一次运动会所能有的，未读入。");
  // A fourth row refuses the whole file; the first three are not handed out as a partial sheet.
  LocalSheet r = readLocalSheet(head + line.repeated(4), units, 3);
  EXPECT_TRUE(r.rows.isEmpty());
  EXPECT_EQ(r.refusal, past);

  // From a file, the refusal names it; a file larger than any unit's is
  // refused unread.
  const QString path = QDir::temp().filePath(QStringLiteral("meet-local-sheet-%1.txt").arg(QCoreApplication::applicationPid()));
  QByteArray bytes;
  ASSERT_TRUE(common::encodeEntryFile(head + line.repeated(4), &bytes, nullptr));
  {
    // The inner block closes the file at its end, so the bytes are written out before the file is
    // read back.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // Called without a row bound, the default applies and all four rows load.
  EXPECT_EQ(readLocalSheetFile(path, units).rows, readLocalSheet(head + line.repeated(4), units).rows);
  r = readLocalSheetFile(path, units, 3);
  EXPECT_TRUE(r.rows.isEmpty());
  EXPECT_EQ(r.refusal, QStringLiteral("无法读取文件：") + path + QLatin1Char('\n') + past);
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Growing the file to one byte past the bound is enough to get the size refusal, without
    // writing any content.
    ASSERT_TRUE(f.resize(kLocalSheetMaxBytes + 1));
  }
  r = readLocalSheetFile(path, units);
  EXPECT_TRUE(r.rows.isEmpty());
  EXPECT_EQ(r.refusal, QStringLiteral("无法读取文件：") + path +
                           QStringLiteral("\n文件大于 16 MB，超出一次运动会的报名文件所能有的，未读入。"));
  QFile::remove(path);
}

TEST(SheetRows, UnitNamesThatCannotNameAFile) {
  // Two dots in a row are refused anywhere in the name, as in "一中..", while the single dot in
  // "A.B" and an inner blank are allowed.
  for (const char* bad : {"一/中", "一\\中", "..", "一中..", "一\t中"}) {
    const QString unit = QString::fromUtf8(bad);
    EXPECT_EQ(unitNameRefusal(unit),
              QStringLiteral("单位名称“") + unit + QStringLiteral("”中含有 / \\ .. 或控制字符，不能用作文件名，请改正！"))
        << bad;
  }
  for (const char* good : {"一中", "二 中", "A.B"}) EXPECT_TRUE(unitNameRefusal(QString::fromUtf8(good)).isEmpty()) << good;
  // unitOf() trims only the ends, because the blank in 二 中 is part of the name, whereas
  // cleanCell() also removes ordinary blanks inside. cleanCell() keeps U+3000 even at the end.
  EXPECT_EQ(unitOf(QStringLiteral("  二 中\r\n ")), QStringLiteral("二 中"));
  EXPECT_EQ(cleanCell(QStringLiteral(" 张 三\r\n\u3000")), QStringLiteral("张三\u3000"));
}
