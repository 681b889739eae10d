/*
 * Checks the text files that carry a meet's entry options to the units and the units' entries
 * back, together with the password tokens, server paths and settings around them. Most option
 * tests start from smallMeet(), whose composed form is kSmallMeetText, and change one thing in
 * their own copy. Composing either gives the whole text or a refusal with no text; the text is
 * then encoded to bytes or read back. Passwords travel as tokens made from school, unit and
 * password, so a check needs the same three values again. The reading tests also use hand-made
 * texts, to fix what happens when markers, separators or line ends are missing.
 */
#include "common/network_entry_files.h"

#include <gtest/gtest.h>

#include "common/entry_password_token.h"
#include "platform/ui/settings_store.h"

using namespace common;

namespace {

const QString kSchool = QStringLiteral("实验中学");
// Tokens worked out independently of this code (Python's hashlib).
const QString kToken1 = QStringLiteral("f549f903fa8664471dd7baea73a98ca845c07475a3058bac716c735e2aa6a4a5");
// kToken1 belongs to 一中 with its password in smallMeet(), kToken2 to 二中 with an empty one; both
// are for kSchool.
const QString kToken2 = QStringLiteral("6a6a24bc87a9ff1de8409354a2fa19fa0d1664b9a67327a636413aff55b96a45");

// Returns a new value on each call, so a test may spoil its copy without touching another's.
EntryOptions smallMeet() {
  EntryOptions o;
  o.school = kSchool;
  o.eventCodes = {QStringLiteral("100米"), QStringLiteral("跳远")};
  o.groupCodes = {QStringLiteral("男甲"), QStringLiteral("女甲")};
  o.unitNames = {QStringLiteral("一中"), QStringLiteral("二中")};
  o.upperLimit = 3;
  o.lowerLimit = 1;
  o.eventsPerAthlete = 2;
  o.unitTableHasRows = true;
  // The blanks around unit and password are there on purpose: the file must hold the trimmed unit
  // name and the token of the trimmed password. 二中 has no password and still gets a token line.
  o.passwords = {{QStringLiteral(" 一中 "), QStringLiteral(" 123456 ")},
                 {QStringLiteral("二中"), QString()}};
  o.namePoolHasRows = true;
  // The units are mixed, so composing has to gather 张三 and 王五 into one block in their order here.
  // 四中 is not in unitNames, and its row must not reach the file.
  o.namePool = {{QStringLiteral("一中"), QStringLiteral("张三")},
                {QStringLiteral("二中"), QStringLiteral("李四")},
                {QStringLiteral("一中"), QStringLiteral("王五")},
                {QStringLiteral("四中"), QStringLiteral("赵六")}};
  return o;
}

// This joins kToken1 and kToken2 while the program starts, so it must stay below them: within one
// source file such constants are set up in the order they are written. The first three sections
// end with a blank line and the later ones do not, and a name block is closed by the same marker
// that opens it.
const QString kSmallMeetText =
    QStringLiteral("[校名]\r\n实验中学\r\n\r\n[项目]\r\n100米,跳远\r\n\r\n[分组]\r\n男甲,女甲\r\n\r\n"
                   "[单位]\r\n一中,二中\r\n[项目报名人数上限]\r\n3\r\n[项目报名人数下限]\r\n1\r\n"
                   "[运动员报名项目数上限]\r\n2\r\n[报名密码]\r\n一中,") +
    kToken1 + QStringLiteral(";\r\n二中,") + kToken2 +
    QStringLiteral(";\r\n[一中名单]\r\n张三,王五,\r\n[一中名单]\r\n[二中名单]\r\n李四,\r\n[二中名单]\r\n");

}  // namespace

TEST(EntryPasswordToken, MatchesIndependentDerivation) {
  struct Case {
    QString school, unit, password, token;
  };
  const Case cases[] = {
      {kSchool, QStringLiteral("一中"), QStringLiteral("123456"), kToken1},
      // School and password trimmed of blanks; the unit taken as it stands.
      {QStringLiteral(" 实验中学 "), QStringLiteral("高一(1)班"), QStringLiteral(" 007 "),
       QStringLiteral("ba9fa0508f346621ddda86295a75d6dfc6833abcb49cfa44ad05a638e30cde5d")},
      {QStringLiteral("S"), QStringLiteral("U"), QString(),
       QStringLiteral("08a23f03ef2e412812d7e6becbed6ee4a41f06b56878d2d697d65e6a9d10add6")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(entryPasswordToken(c.school, c.unit, c.password), c.token) << c.unit.toStdString();
  }
  // Another unit or school with the same password gives another token.
  EXPECT_NE(entryPasswordToken(kSchool, QStringLiteral("二中"), QStringLiteral("123456")), kToken1);
  // The check before changed the unit alone, this one the school alone. Either has to alter the
  // token, or a password line could be carried over to another unit or another meet.
  EXPECT_NE(entryPasswordToken(QStringLiteral("一中学"), QStringLiteral("一中"), QStringLiteral("123456")),
            kToken1);
}

TEST(EntryOptionsFile, ComposesTheExactBytes) {
  const ComposedFile f = composeEntryOptions(smallMeet());
  // Stops the test on a refusal, since the text would then be empty and the checks below would
  // only repeat the failure.
  ASSERT_TRUE(f.ok()) << f.refusal.toStdString();
  EXPECT_EQ(f.text, kSmallMeetText);
  // The file is handed out to the units, so a password may appear in it only as its token.
  EXPECT_FALSE(f.text.contains(QStringLiteral("123456")));

  QByteArray bytes;
  QString error;
  ASSERT_TRUE(encodeEntryFile(f.text, &bytes, &error));
  // The start and the end are compared byte for byte below; the size catches a lost or added byte
  // between them.
  EXPECT_EQ(bytes.size(), 378);
  EXPECT_TRUE(bytes.startsWith(QByteArray::fromHex(
      "5bd0a3c3fb5d0d0acab5d1e9d6d0d1a70d0a0d0a5bcfeec4bf5d0d0a313030c3d72cccf8d4b60d0a")));
  EXPECT_TRUE(bytes.endsWith("\r\n"));
  // One line end closes the file, not a blank line as after the first sections.
  EXPECT_FALSE(bytes.endsWith("\r\n\r\n"));
}

TEST(EntryOptionsFile, OptionalSectionsAndShortLists) {
  EntryOptions o = smallMeet();
  o.eventCodes = {QStringLiteral("100米")};
  // No groups still leaves an empty line under the marker, so the section reads as marker, list
  // line, blank line as usual.
  o.groupCodes = {};
  // The two flags decide, not the lists: `o` still holds pool and password rows, and their
  // sections must vanish all the same.
  o.namePoolHasRows = false;
  o.unitTableHasRows = false;
  ComposedFile f = composeEntryOptions(o);
  ASSERT_TRUE(f.ok());
  EXPECT_TRUE(f.text.contains(QStringLiteral("[项目]\r\n100米\r\n\r\n[分组]\r\n\r\n\r\n[单位]")));
  EXPECT_FALSE(f.text.contains(kPasswordMarker));
  EXPECT_FALSE(f.text.contains(QStringLiteral("名单]")));
  EXPECT_TRUE(f.text.endsWith(QStringLiteral("[运动员报名项目数上限]\r\n2\r\n")));

  // A pool with rows gives every catalogue unit its block, empty or not.
  o.namePoolHasRows = true;
  // The one row belongs to a unit outside the catalogue. Both catalogue units therefore get an
  // opening marker, an empty line and a closing marker, and 四中 gets nothing.
  o.namePool = {{QStringLiteral("四中"), QStringLiteral("赵六")}};
  f = composeEntryOptions(o);
  EXPECT_TRUE(f.text.endsWith(
      QStringLiteral("[一中名单]\r\n\r\n[一中名单]\r\n[二中名单]\r\n\r\n[二中名单]\r\n")));

  // A unit table with rows but no password writes the marker alone.
  o.unitTableHasRows = true;
  // The counterpart of the flag being off: the section is there, with no line in it.
  o.passwords = {};
  f = composeEntryOptions(o);
  EXPECT_TRUE(f.text.contains(QStringLiteral("2\r\n[报名密码]\r\n[一中名单]")));
}

TEST(EntryOptionsFile, RefusesValuesThatWouldBreakIt) {
  struct Case {
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*spoil)(EntryOptions&);
    QString refusal;
  };
  // Each case spoils one value of a fresh smallMeet(), so the refusal must name that value and its
  // kind. These characters mark sections, items and lines, and inside a name they would shift
  // everything read after it. The password row's unit 五]中 is not in unitNames and is refused even
  // so, unlike the pool row at the end of this test.
  const Case cases[] = {
      {[](EntryOptions& o) { o.school = QStringLiteral("实验[中学]"); },
       QStringLiteral("校名“实验[中学]”中含有 [ ] , ; 或换行，不能写入报名选项文件，请改正后再试！")},
      {[](EntryOptions& o) { o.eventCodes << QStringLiteral("4x100,接力"); },
       QStringLiteral("项目码“4x100,接力”中含有 [ ] , ; 或换行，不能写入报名选项文件，请改正后再试！")},
      {[](EntryOptions& o) { o.groupCodes[1] = QStringLiteral("女\r\n甲"); },
       QStringLiteral("组码“女\r\n甲”中含有 [ ] , ; 或换行，不能写入报名选项文件，请改正后再试！")},
      {[](EntryOptions& o) { o.unitNames << QStringLiteral("三中;"); },
       QStringLiteral("单位名称“三中;”中含有 [ ] , ; 或换行，不能写入报名选项文件，请改正后再试！")},
      {[](EntryOptions& o) { o.passwords << UnitPasswordRow{QStringLiteral("五]中"), QStringLiteral("1")}; },
       QStringLiteral("单位名称“五]中”中含有 [ ] , ; 或换行，不能写入报名选项文件，请改正后再试！")},
      {[](EntryOptions& o) { o.namePool << NamePoolRow{QStringLiteral("二中"), QStringLiteral("李,四")}; },
       QStringLiteral("名单姓名“李,四”中含有 [ ] , ; 或换行，不能写入报名选项文件，请改正后再试！")},
  };
  for (const Case& c : cases) {
    EntryOptions o = smallMeet();
    c.spoil(o);
    const ComposedFile f = composeEntryOptions(o);
    EXPECT_EQ(f.refusal, c.refusal);
    // A refusal leaves no partial text that a caller could write out by mistake.
    EXPECT_TRUE(f.text.isEmpty());
  }
  // Pool rows of a unit outside the catalogue are not written, so not checked.
  EntryOptions o = smallMeet();
  o.namePool << NamePoolRow{QStringLiteral("四中"), QStringLiteral("赵,六")};
  EXPECT_TRUE(composeEntryOptions(o).ok());
}

// The password part is matched line by line: a unit's key found inside
// another unit's line (a name that ends another's) does not let it in.
TEST(EntryOptionsFile, PasswordKeyMustBeAWholeLine) {
  const QString token = entryPasswordToken(kSchool, QStringLiteral("一中"), QStringLiteral("123456"));
  const QString own = QStringLiteral("\r\n一中,") + token + QStringLiteral(";\r\n");
  // A plain search for 一中, its token and ; would succeed within this line, although the line is
  // 第一中's.
  const QString inside = QStringLiteral("\r\n第一中,") + token + QStringLiteral(";\r\n");
  // The last line may lack its line end: the end of the text closes it just as well.
  const QString last = QStringLiteral("\r\n一中,") + token + QStringLiteral(";");
  // Anything after the ; means the line is not the unit's own line, even though it starts like
  // one.
  const QString longer = QStringLiteral("\r\n一中,") + token + QStringLiteral(";x\r\n");
  EXPECT_TRUE(unitPasswordAccepted(own, kSchool, QStringLiteral("一中"), QStringLiteral("123456")));
  EXPECT_TRUE(unitPasswordAccepted(last, kSchool, QStringLiteral("一中"), QStringLiteral("123456")));
  EXPECT_FALSE(unitPasswordAccepted(inside, kSchool, QStringLiteral("一中"), QStringLiteral("123456")));
  EXPECT_FALSE(unitPasswordAccepted(longer, kSchool, QStringLiteral("一中"), QStringLiteral("123456")));
}

TEST(EntryOptionsFile, ReadsBackWhatTheChairWrites) {
  // The reader is fed the composer's own output, so a change of layout on one side alone fails
  // here.
  const QString text = composeEntryOptions(smallMeet()).text;
  ASSERT_TRUE(isEntryOptionsText(text));
  const EntryOptionsRead r = readEntryOptions(text);
  EXPECT_EQ(r.events, (QStringList{QStringLiteral("100米"), QStringLiteral("跳远")}));
  EXPECT_EQ(r.groups, (QStringList{QStringLiteral("男甲"), QStringLiteral("女甲")}));
  EXPECT_EQ(r.units, (QStringList{QStringLiteral("一中"), QStringLiteral("二中")}));
  EXPECT_EQ(r.upperLimit, 3);
  EXPECT_EQ(r.lowerLimit, 1);
  EXPECT_EQ(r.eventsPerAthlete, 2);
  // The part meant for showing stops before the password marker, which keeps the tokens off the
  // screen.
  EXPECT_TRUE(r.shown.endsWith(QStringLiteral("[运动员报名项目数上限]\r\n2\r\n")));
  EXPECT_FALSE(r.shown.contains(kToken1));

  // Passwords: right only for the unit and school they were set for.
  EXPECT_TRUE(unitPasswordAccepted(r.passwordPart, kSchool, QStringLiteral("一中"), QStringLiteral("123456")));
  // The typed password is trimmed just as it was when the file was composed, so blanks around it
  // do no harm.
  EXPECT_TRUE(unitPasswordAccepted(r.passwordPart, kSchool, QStringLiteral("一中"), QStringLiteral(" 123456 ")));
  // An empty password is a password like another: it is accepted because 二中's line holds the token
  // of an empty one. The check two lines below shows that it does not open the unit to other
  // passwords.
  EXPECT_TRUE(unitPasswordAccepted(r.passwordPart, kSchool, QStringLiteral("二中"), QString()));
  EXPECT_FALSE(unitPasswordAccepted(r.passwordPart, kSchool, QStringLiteral("一中"), QStringLiteral("123457")));
  EXPECT_FALSE(unitPasswordAccepted(r.passwordPart, kSchool, QStringLiteral("二中"), QStringLiteral("123456")));
  EXPECT_FALSE(unitPasswordAccepted(r.passwordPart, QStringLiteral("二中学"), QStringLiteral("一中"),
                                    QStringLiteral("123456")));
  // Without a password part no unit gets in; a missing section does not mean that no password is
  // needed.
  EXPECT_FALSE(unitPasswordAccepted(QString(), kSchool, QStringLiteral("一中"), QStringLiteral("123456")));

  // The name pool is taken from the whole file text, not from what readEntryOptions returned.
  EXPECT_EQ(namePoolOf(text, QStringLiteral("一中")), (QStringList{QStringLiteral("张三"), QStringLiteral("王五")}));
  EXPECT_EQ(namePoolOf(text, QStringLiteral("二中")), (QStringList{QStringLiteral("李四")}));
  // 四中 had a pool row in smallMeet(), but composing dropped it, so there is no block to find.
  EXPECT_TRUE(namePoolOf(text, QStringLiteral("四中")).isEmpty());

  // A web server may answer with an error page in place of the file, and that must not be read as
  // options with empty lists.
  EXPECT_FALSE(isEntryOptionsText(QStringLiteral("<html>404 Not Found</html>")));
  EXPECT_FALSE(isEntryOptionsText(QString()));
}

TEST(EntryOptionsFile, ReadingRulesOnHandMadeTexts) {
  // Lists keep empty and untrimmed items; limits skip blanks and line breaks.
  const QString text = QStringLiteral(
      "[项目]\r\n\r\n[分组]\r\n a ,b\r\n[单位]\r\n一 中\r\n[项目报名人数上限]\r\n 7 \r\n"
      "[项目报名人数下限]\r\n\r\n[运动员报名项目数上限]\r\n2.5\r\n[报名密码]\r\nX;\r\n[报名密码]\r\nY");
  const EntryOptionsRead r = readEntryOptions(text);
  // The empty line under [项目] gives a list of one empty item, not an empty list, so a caller
  // cannot rely on isEmpty() to find a missing list.
  EXPECT_EQ(r.events, QStringList{QString()});
  EXPECT_EQ(r.groups, (QStringList{QStringLiteral(" a "), QStringLiteral("b")}));
  EXPECT_EQ(r.units, QStringList{QStringLiteral("一 中")});
  EXPECT_EQ(r.upperLimit, 7);
  // A limit line without a number reads as 0 and not as an error.
  EXPECT_EQ(r.lowerLimit, 0);
  // The fraction is kept, not cut to 2.
  EXPECT_EQ(r.eventsPerAthlete, 2.5);
  // The part runs from the first password marker to the second. The Y behind the second one is
  // left out.
  EXPECT_EQ(r.passwordPart, QStringLiteral("\r\nX;\r\n"));

  // A name block whose marker stands once runs to the end; the item after
  // the last comma is no name.
  EXPECT_EQ(namePoolOf(QStringLiteral("[甲名单]\r\nA,\r\nB,C"), QStringLiteral("甲")),
            (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

TEST(UnitEntryFile, ComposesAndReadsBack) {
  const QVector<UnitEntry> entries = {{QStringLiteral("100米"), QStringLiteral("张三"), QStringLiteral("男甲")},
                                      {QStringLiteral("跳远"), QStringLiteral("张三"), QStringLiteral("男甲")}};
  const ComposedFile f = composeUnitEntryFile(QStringLiteral("一 中"), entries);
  ASSERT_TRUE(f.ok());
  // The unit's name is the marker at both ends, its inner blank kept. Each entry is a line of
  // event, name and group closed by ;.
  EXPECT_EQ(f.text, QStringLiteral("[一 中]\r\n100米,张三,男甲;\r\n跳远,张三,男甲;\r\n[一 中]\r\n"));
  QByteArray bytes;
  QString error;
  ASSERT_TRUE(encodeEntryFile(f.text, &bytes, &error));
  EXPECT_EQ(bytes, QByteArray::fromHex("5bd2bb20d6d05d0d0a313030c3d72cd5c5c8fd2cc4d0bcd73b0d0a"
                                       "ccf8d4b62cd5c5c8fd2cc4d0bcd73b0d0a5bd2bb20d6d05d0d0a"));
  // The reader must be given the same unit name, since it looks for the block under that name.
  const UnitEntriesRead r = readUnitEntries(f.text, QStringLiteral("一 中"));
  EXPECT_EQ(r.entries, entries);
  EXPECT_EQ(r.skipped, 0);

  // Names in entries are held to the same forbidden characters as the options file, and the
  // refusal names this file instead.
  EXPECT_EQ(composeUnitEntryFile(QStringLiteral("一中"), {{QStringLiteral("100米"), QStringLiteral("张;三"),
                                                            QStringLiteral("男甲")}})
                .refusal,
            QStringLiteral("姓名“张;三”中含有 [ ] , ; 或换行，不能写入单位报名文件，请改正后再试！"));
}

TEST(UnitEntryFile, ReadingRules) {
  struct Case {
    const char* what;
    QString text;
    QVector<UnitEntry> entries;
    // Items that end in ; but have fewer than three fields. Text with no ; after it is not
    // counted.
    int skipped;
  };
  // The blank inside the name must survive reading, while line breaks inside an entry are taken
  // out.
  const UnitEntry a{QStringLiteral("100米"), QStringLiteral("张 三"), QStringLiteral("男甲")};
  const UnitEntry b{QStringLiteral("跳远"), QStringLiteral("李四"), QStringLiteral("女甲")};
  // Entries are cut at ; and not at line ends. In the last case 100米,张 三 has two fields and the
  // nothing between ;; has none, so both are skipped, giving 2; the third item has four fields and
  // is taken with its first three. A unit's block ends at its own second marker, at another unit's
  // marker line or at the end of the text, whichever comes first, so that another unit's entries
  // are not taken for this one's.
  const Case cases[] = {
      {"marker once: to the end",
       QStringLiteral("[一中]\r\n100米,张 三,男甲;\r\n跳远,李四,女甲;\r\n"), {a, b}, 0},
      {"only the first block counts",
       QStringLiteral("[一中]\r\n100米,张 三,男甲;\r\n[一中]\r\n跳远,李四,女甲;\r\n[一中]"), {a}, 0},
      {"another unit's marker", QStringLiteral("[二中]\r\n100米,张三,男甲;\r\n[二中]\r\n"), {}, 0},
      {"no entry line", QStringLiteral("[一中]\r\n[一中]\r\n"), {}, 0},
      {"a line break inside a line joins it",
       QStringLiteral("[一中]\r\n100米,张 三\r\n,男甲;\r\n[一中]"), {a}, 0},
      {"an entry without its ; is no entry",
       QStringLiteral("[一中]\r\n100米,张 三,男甲;\r\n跳远,李四,女甲\r\n[一中]"), {a}, 0},
      {"a missing closing marker: the next unit's block ends the entries",
       QStringLiteral("[一中]\r\n100米,张 三,男甲;\r\n[四中]\r\n跳远,李四,女甲;\r\n[四中]\r\n"), {a}, 0},
      {"another block before the closing marker",
       QStringLiteral("[一中]\r\n100米,张 三,男甲;\r\n[四中]\r\n跳远,李四,女甲;\r\n[一中]\r\n"), {a}, 0},
      {"a block opening without its line end",
       QStringLiteral("[一中]\r\n100米,张 三,男甲;\r\n跳远,李四,女甲;\r\n[四中]"), {a, b}, 0},
      {"short items are counted",
       QStringLiteral("[一中]\r\n100米,张 三;;跳远,李四,女甲,多余;\r\n[一中]"),
       {{QStringLiteral("跳远"), QStringLiteral("李四"), QStringLiteral("女甲")}}, 2},
  };
  for (const Case& c : cases) {
    // Each text is read as 一中, also the one that holds 二中's block alone: that has to give nothing.
    const UnitEntriesRead r = readUnitEntries(c.text, QStringLiteral("一中"));
    EXPECT_EQ(r.entries, c.entries) << c.what;
    EXPECT_EQ(r.skipped, c.skipped) << c.what;
  }
}

TEST(EntryFolder, NamesAddressesAndRefusals) {
  // The path comes as separate parts, with the school's name making the folder, which is why
  // schoolNameRefusal below is strict about that name.
  EXPECT_EQ(entryFilePath(kSchool, kOptionsFileName),
            (QStringList{QStringLiteral("httpdocs"), QStringLiteral("实验中学报名目录"), QStringLiteral("chairDB.txt")}));
  // The local copy carries the school's name, so the options of two schools can lie in one folder.
  EXPECT_EQ(localOptionsFileName(kSchool), QStringLiteral("实验中学chairDB.txt"));
  EXPECT_EQ(indexPageUrl(QStringLiteral("www.a.b")), QStringLiteral("http://www.a.b/index.asp"));

  QString url, error;
  ASSERT_TRUE(entryFileUrl(QStringLiteral("www.a.b:8080"), QStringLiteral("实验 中学"),
                           QStringLiteral("一中.txt"), "GBK", &url, &error));
  // The folder and file names are percent-encoded from their GBK bytes, two for each Chinese
  // character, and the blank becomes %20. The port stays as given in the address.
  EXPECT_EQ(url, QStringLiteral("http://www.a.b:8080/%CA%B5%D1%E9%20%D6%D0%D1%A7%B1%A8%C3%FB%C4%BF%C2%BC/"
                                "%D2%BB%D6%D0.txt"));
  // GBK has no code for the emoji. The call must fail with an error, since a substitute character
  // would lead to another folder.
  EXPECT_FALSE(entryFileUrl(QStringLiteral("www.a.b"), QStringLiteral("学校😀"), kOptionsFileName, "GBK",
                            &url, &error));
  EXPECT_FALSE(error.isEmpty());

  // Each of these could lead out of the intended folder or break a path or a command line sent to
  // the server.
  for (const char* bad : {"a/b", "a\\b", "..", "a..b", "a\tb", "a\nb"}) {
    EXPECT_FALSE(schoolNameRefusal(QString::fromUtf8(bad)).isEmpty()) << bad;
  }
  EXPECT_EQ(schoolNameRefusal(QStringLiteral("a/b")),
            QStringLiteral("校名“a/b”中含有 / \\ .. 或控制字符，不能用作文件名和服务器目录名，请改正！"));
  // Blanks, brackets and a single dot are allowed, even with the dot at the end; two dots in a row
  // are what is refused.
  EXPECT_TRUE(schoolNameRefusal(QStringLiteral("第1中学 (初中部).")).isEmpty());

  struct Addr {
    const char* address;
    const char* refusal;
  };
  const Addr addrs[] = {{"www.a.b", ""},        {"www.ab", "服务器地址须至少包含两个 . 符"},
                        {"WWW.a.b", "服务器地址须以www.开头。"}, {"ww.a.b", "服务器地址须以www.开头。"},
                        {"www.ab.", ""},        {"", "服务器地址须以www.开头。"}};
  for (const Addr& a : addrs) {
    EXPECT_EQ(serverAddressRefusal(QString::fromUtf8(a.address)), QString::fromUtf8(a.refusal)) << a.address;
  }
}

TEST(EntryFolder, SettingsDefaultsAndOverrides) {
  // The first read expects the defaults, so nothing may be stored under this name beforehand. The
  // test keeps its own name to stay apart from other settings.
  ui::SettingsStore store(QStringLiteral("NetEntryFilesTest"));
  NetEntrySettings s = netEntrySettings(store);
  EXPECT_EQ(s.defaultFtpPassword, QStringLiteral("r37k52w19"));
  EXPECT_EQ(s.pathEncoding, QByteArray("GBK"));
  // Only the beginning is checked, the part that serverAddressRefusal demands, so the default
  // server can change without touching this test.
  EXPECT_TRUE(s.defaultServer.startsWith(QStringLiteral("www.")));
  store.setValue(kDefaultServerKey, QStringLiteral("www.meet.localhost:2121"));
  store.setValue(kPathEncodingKey, QStringLiteral("UTF-8"));
  // The settings are a copy made at the time of reading, so stored values show up only after
  // reading again.
  s = netEntrySettings(store);
  EXPECT_EQ(s.defaultServer, QStringLiteral("www.meet.localhost:2121"));
  EXPECT_EQ(s.pathEncoding, QByteArray("UTF-8"));

  // With no port stored the value is 0, which serverWithPort below takes as no port to add.
  EXPECT_EQ(s.httpPort, 0);
  store.setValue(kHttpPortKey, 8080);
  EXPECT_EQ(netEntrySettings(store).httpPort, 8080);
  EXPECT_EQ(serverWithPort(QStringLiteral("www.a.b"), 8080), QStringLiteral("www.a.b:8080"));
  // A port already in the address wins over the one from the settings; adding both would give an
  // address that cannot be used.
  EXPECT_EQ(serverWithPort(QStringLiteral("www.a.b:81"), 8080), QStringLiteral("www.a.b:81"));
  EXPECT_EQ(serverWithPort(QStringLiteral("www.a.b"), 0), QStringLiteral("www.a.b"));
}
