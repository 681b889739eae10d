/*
 * Checks the network entry code from its text rules up to real transfers. Pure functions get
 * literal strings, the NetEntryTest cases work on a meet database, and the transfer cases run an
 * FTP and an HTTP server over one folder, so that what one protocol writes the other can read.
 * Collected text turns into NewEntry rows in readCollected, and appendEntries adds such rows to a
 * recordset that reaches the table with updateBatch. Steps inside a test build on each other:
 * files and rows left by one are input to the next.
 */
#include "chair/netentry/net_entry.h"

#include <gtest/gtest.h>

#include <QDir>

#include "chair/vozer_module.h"
#include "netentry_fixture.h"
#include "platform/db/recordset.h"
#include "platform/net/net.h"
#include "test_env.h"
#include "test_servers.h"

using namespace chair::netentry;

// Blanks, CR and LF are removed even inside a name, while a tab and the full-width space stay. A
// group holding both 男 and 女 gives 男; one holding neither gives an empty sex, not an error.
TEST(NetEntryText, TrimSPAndSexOfGroup) {
  EXPECT_EQ(trimSP(QStringLiteral(" 张 三\r\n\t　x ")), QStringLiteral("张三\t　x"));
  const std::pair<const char*, const char*> sexes[] = {
      {"男甲", "男"}, {"甲女", "女"}, {"男女混合", "男"}, {"公开组", ""}, {"", ""}};
  for (const auto& [group, sex] : sexes) {
    EXPECT_EQ(sexOfGroup(QString::fromUtf8(group)), QString::fromUtf8(sex)) << group;
  }
}

// A limit is bare ASCII digits: "007" gives 7 and "999" passes, but "1000", a blank on either
// side, a sign and the full-width ３ are refused. Zero is allowed for each of the three, and an
// upper limit equal to the lower one passes.
TEST(NetEntryText, LimitChecks) {
  struct Case {
    const char *upper, *lower, *perAthlete, *refusal;
    int u, l, p;
  };
  const Case cases[] = {
      {"3", "3", "2", "", 3, 3, 2},
      {"007", "0", "000", "", 7, 0, 0},
      {"00", "000", "999", "", 0, 0, 999},
      {"1000", "1", "2", "各单位每个项目报名人数上限输入有误。请重输！"},
      {" 3", "1", "2", "各单位每个项目报名人数上限输入有误。请重输！"},
      {"", "1", "2", "各单位每个项目报名人数上限输入有误。请重输！"},
      {"３", "1", "2", "各单位每个项目报名人数上限输入有误。请重输！"},
      {"3", "1 ", "2", "各单位每个项目报名人数下限输入有误。请重输！"},
      {"3", "-1", "2", "各单位每个项目报名人数下限输入有误。请重输！"},
      {"2", "3", "x", "每个项目报名人数上限不能小于下限！"},
      {"3", "1", "+2", "各运动员报名项目数上限输入有误。请重输！"},
  };
  // Upper and lower are compared before the per-athlete text is looked at: 2/3/x is refused
  // because 2 < 3, not because of the x.
  for (const Case& c : cases) {
    const LimitsCheck r = checkLimits(QString::fromUtf8(c.upper), QString::fromUtf8(c.lower),
                                      QString::fromUtf8(c.perAthlete));
    EXPECT_EQ(r.refusal, QString::fromUtf8(c.refusal)) << c.upper << "/" << c.lower << "/" << c.perAthlete;
    // Refused cases leave u, l and p out of their initialiser, which makes them 0, so the numbers
    // are compared only where a limit was accepted.
    if (r.refusal.isEmpty()) {
      EXPECT_EQ(r.upper, c.u);
      EXPECT_EQ(r.lower, c.l);
      EXPECT_EQ(r.eventsPerAthlete, c.p);
    }
  }
}

// A NULL password drops the unit from the list, as for 一中, while an empty one keeps it, as for 三中.
// The remaining units keep their insertion order, and the blanks around a unit name are not
// trimmed on reading.
TEST_F(NetEntryTest, ComposeTablesReadInTableOrderWithoutNullPasswords) {
  const QStringList cols{QStringLiteral("单位名称"), QStringLiteral("报名密码")};
  insert(QStringLiteral("单位"), cols, {QStringLiteral("二中"), QStringLiteral("222222")});
  insert(QStringLiteral("单位"), cols, {QStringLiteral("一中"), QVariant()});
  insert(QStringLiteral("单位"), cols, {QStringLiteral(" 三中 "), QStringLiteral("")});
  common::EntryOptions o;
  QString error;
  ASSERT_TRUE(readComposeTables(chair::vz().connString, &o, &error)) << error.toStdString();
  EXPECT_TRUE(o.unitTableHasRows);
  ASSERT_EQ(o.passwords.size(), 2);
  EXPECT_EQ(o.passwords[0].unitName, QStringLiteral("二中"));
  EXPECT_EQ(o.passwords[1].unitName, QStringLiteral(" 三中 "));
  EXPECT_EQ(o.passwords[1].password, QString());
  EXPECT_FALSE(o.namePoolHasRows);

  insert(QStringLiteral("名单"), {QStringLiteral("单位"), QStringLiteral("姓名")},
         {QStringLiteral("一中"), QStringLiteral("张三")});
  // The same options object is filled a second time, so namePoolHasRows has to change from false
  // to true on a reused object.
  ASSERT_TRUE(readComposeTables(chair::vz().connString, &o, &error));
  EXPECT_TRUE(o.namePoolHasRows);
  ASSERT_EQ(o.namePool.size(), 1);
  EXPECT_EQ(o.namePool[0].name, QStringLiteral("张三"));
}

// A unit's lines stand between two copies of its [unit] marker, each line as event,name,group; and
// the catalogue order decides the output order. 三中 comes first in the text, yet the 二中 entries are
// returned first; inside a unit the file's order is kept. 一中 has no marker and simply adds
// nothing.
TEST(NetEntryCollected, ReadsUnitsInCatalogueOrder) {
  // Only the second and third units uploaded; the third file came first.
  const QString text = QStringLiteral(
      "[三中]\r\n跳远,王 五,女甲;\r\n100米,赵六;\r\n[三中]\r\n"
      "[二中]\r\n100米,张三,男甲;\r\n100米,李四,女甲;\r\n跳远,张三,男甲;\r\n4x100米,二中A,公开;\r\n[二中]\r\n");
  const CollectedEntries r =
      readCollected(text, {QStringLiteral("一中"), QStringLiteral("二中"), QStringLiteral("三中")});
  // Fields run name, sex, unit, group, event. The sex is taken from the group, so 公开 leaves it
  // empty, and "王 五" loses its inner blank. 张三 appears twice because an entry is one athlete in
  // one event.
  const QVector<NewEntry> expected = {
      {QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("二中"), QStringLiteral("男甲"), QStringLiteral("100米")},
      {QStringLiteral("李四"), QStringLiteral("女"), QStringLiteral("二中"), QStringLiteral("女甲"), QStringLiteral("100米")},
      {QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("二中"), QStringLiteral("男甲"), QStringLiteral("跳远")},
      {QStringLiteral("二中A"), QString(), QStringLiteral("二中"), QStringLiteral("公开"), QStringLiteral("4x100米")},
      {QStringLiteral("王五"), QStringLiteral("女"), QStringLiteral("三中"), QStringLiteral("女甲"), QStringLiteral("跳远")},
  };
  EXPECT_EQ(r.entries, expected);
  // "100米,赵六;" lacks a group, so it is counted here and makes no entry: 5 entries and 1 skipped
  // account for the 6 lines of the text.
  EXPECT_EQ(r.skipped, 1);
  EXPECT_EQ(addedMessage(5, 1),
            QStringLiteral("已将 5名选手的报名资料加入到报名表中（ID以‘新’字开头）。"
                           "另有 1 条报名内容不足三项（项目、姓名、分组），未加入。"));
  // With nothing skipped the second sentence is left out altogether.
  EXPECT_EQ(addedMessage(0, 0), QStringLiteral("已将 0名选手的报名资料加入到报名表中（ID以‘新’字开头）。"));
  // Brackets but no catalogue unit's marker: nothing.
  EXPECT_TRUE(readCollected(QStringLiteral("[五中]\r\n100米,a,b;\r\n[五中]"), {QStringLiteral("一中")})
                  .entries.isEmpty());
}

// Numbering goes on from the 新 number already in the table: after 新7 come 新8 and 新9, and the
// ordinary ID 0101 plays no part. The two rows of 张三 get an ID each, since IDs are given per entry
// row.
TEST_F(NetEntryTest, NewEntriesContinueTemporaryIdsAndStayPending) {
  const QStringList cols{QStringLiteral("ID"), QStringLiteral("姓名")};
  insert(QStringLiteral("运动员"), cols, {QStringLiteral("新7"), QStringLiteral("甲")});
  insert(QStringLiteral("运动员"), cols, {QStringLiteral("0101"), QStringLiteral("乙")});
  db::Recordset rs;
  ASSERT_TRUE(rs.open(chair::vz().connString, QStringLiteral("运动员"), db::LockMode::Batch));
  const QVector<NewEntry> added = {
      {QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("一中"), QStringLiteral("男甲"), QStringLiteral("100米")},
      {QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("一中"), QStringLiteral("男甲"), QStringLiteral("跳远")}};
  QString error;
  ASSERT_TRUE(appendEntries(rs, added, &error)) << error.toStdString();
  // Two stored rows plus two appended. Recordset rows count from 0, so the new ones are rows 2 and
  // 3; column 0 is the ID, and the five columns after it follow the field order of NewEntry.
  EXPECT_EQ(rs.recordCount(), 4);
  EXPECT_EQ(rs.valueAt(2, 0).toString(), QStringLiteral("新8"));
  EXPECT_EQ(rs.valueAt(3, 0).toString(), QStringLiteral("新9"));
  EXPECT_EQ(rs.rowValues(3).mid(1, 5),
            (QVariantList{QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("一中"),
                          QStringLiteral("男甲"), QStringLiteral("跳远")}));
  // Not in the table until the batch write.
  EXPECT_EQ(rowTexts(QStringLiteral("运动员"), {QStringLiteral("ID")}).size(), 2);
  // rowTexts sees 2 rows before this call and 4 after it, which shows that appendEntries itself
  // writes nothing to the table.
  ASSERT_TRUE(rs.updateBatch());
  EXPECT_EQ(rowTexts(QStringLiteral("运动员"), {QStringLiteral("ID")}).size(), 4);

  // A copy that cannot take rows is left as it was.
  db::Recordset ro;
  ASSERT_TRUE(ro.open(chair::vz().connString, QStringLiteral("运动员"), db::LockMode::ReadOnly));
  EXPECT_FALSE(appendEntries(ro, added, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(ro.recordCount(), 4);
}

// Upload to FTP, read back over HTTP from the same folder, with Chinese path
// names sent as GBK as the default server encoding says.
TEST(NetEntryTransfers, UploadReadBackAndCollectInGbk) {
  // FTP serves this folder and HTTP serves httpdocs below it, so upload paths contain /httpdocs/
  // and download paths do not. Only httpdocs is made here; the school's own folder has to come
  // into being through the upload.
  const QString root = testenv::freshDir("netroot");
  QDir().mkpath(root + QStringLiteral("/httpdocs"));
  testservers::FtpServer ftp;
  ASSERT_TRUE(ftp.start(root, QStringLiteral("entry"), QStringLiteral("pw1"), "gbk")) << ftp.output().toStdString();
  testservers::HttpServer http;
  ASSERT_TRUE(http.start(root + QStringLiteral("/httpdocs"), "gbk")) << http.output().toStdString();

  const QString school = QStringLiteral("实验 中学");
  const QByteArray bytes = gbkOf(QStringLiteral("[校名]\r\n实验 中学\r\n\r\n[项目]\r\n100米\r\n"));
  Transfer up{ftp.hostPort(), "GBK", 10};
  EXPECT_EQ(uploadOptions(up, QStringLiteral("entry"), QStringLiteral("pw1"), school, bytes), QString());
  // fileBytes gives an empty array for an unreadable file, so equality with these non-empty bytes
  // also proves that the file was created under its Chinese name.
  EXPECT_EQ(fileBytes(root + QStringLiteral("/httpdocs/实验 中学报名目录/chairDB.txt")), bytes);
  // A refused login names the file as the user would write it and why, in Chinese.
  const QString refused = uploadOptions(up, QStringLiteral("entry"), QStringLiteral("wrong"), school, bytes);
  EXPECT_EQ(refused, QStringLiteral("上传 ftp://") + ftp.hostPort() +
                         QStringLiteral("/httpdocs/实验 中学报名目录/chairDB.txt 失败：服务器拒绝登录，请检查用户名和密码"));

  Transfer down{QStringLiteral("www.meet.localhost:%1").arg(http.port()), "GBK", 10};
  ReadResult r = readOptionsFile(down, school);
  EXPECT_EQ(r.error, QString());
  EXPECT_FALSE(r.missing);
  EXPECT_EQ(r.text, QStringLiteral("[校名]\r\n实验 中学\r\n\r\n[项目]\r\n100米\r\n"));
  // A file the server does not have sets `missing` and leaves `error` empty, which lets a caller
  // tell "nothing there" from a failed transfer.
  r = readOptionsFile(down, QStringLiteral("别的学校"));
  EXPECT_TRUE(r.missing);
  EXPECT_EQ(r.error, QString());

  // Collect: the first unit has no file (it has not entered), the second's is
  // someone else's, the fourth's is empty (an upload the server cut short):
  // those two are named, not left out unseen; a file that is not GBK text
  // could not be read.
  const QString folder = root + QStringLiteral("/httpdocs/实验 中学报名目录/");
  putFile(folder + QStringLiteral("二中.txt"), gbkOf(QStringLiteral("[五中]\r\n100米,a,男甲;\r\n[五中]\r\n")));
  // The blank belongs to the unit's name: file name and marker both carry it, and the unit must be
  // found without trimming it away.
  putFile(folder + QStringLiteral("三 中.txt"), gbkOf(QStringLiteral("[三 中]\r\n100米,王五,男甲;\r\n[三 中]\r\n")));
  putFile(folder + QStringLiteral("四中.txt"), QByteArray());
  const CollectResult c = collectUnitFiles(
      down, school, {QStringLiteral("一中"), QStringLiteral("二中"), QStringLiteral("三 中"), QStringLiteral("四中")});
  EXPECT_TRUE(c.failedUnits.isEmpty()) << c.firstError.toStdString();
  EXPECT_EQ(c.incompleteUnits, (QStringList{QStringLiteral("二中"), QStringLiteral("四中")}));
  EXPECT_EQ(collectFailureMessage(c), QStringLiteral("以下单位的报名文件为空或没有本单位的标记，未能汇总：二中、四中"));
  EXPECT_EQ(c.text, QStringLiteral("[三 中]\r\n100米,王五,男甲;\r\n[三 中]\r\n"));
  QByteArray damaged = gbkOf(QStringLiteral("[五中]\r\n100米,李四,男甲;\r\n[五中]\r\n"));
  // "[五中]" takes 1 + 2 × 2 + 1 = 6 bytes in GBK, so FF lands at offset 6, right before the CR. FF
  // cannot begin a GBK character, and the message reports the pair FF 0D at byte 7, counted from
  // 1.
  damaged.insert(6, '\xff');
  putFile(folder + QStringLiteral("五中.txt"), damaged);
  const CollectResult bad = collectUnitFiles(down, school, {QStringLiteral("五中"), QStringLiteral("四中")});
  EXPECT_TRUE(bad.text.isEmpty());
  EXPECT_EQ(collectFailureMessage(bad),
            QStringLiteral("以下单位的报名文件未能读取：五中\n无法读取文件：http://") + down.server +
                QStringLiteral("/实验 中学报名目录/五中.txt，第 7 字节处的内容（FF 0D）不是有效的 GBK 编码\n"
                               "以下单位的报名文件为空或没有本单位的标记，未能汇总：四中"));

  // A file far larger than any entry file is stopped and named; nothing of
  // it is shown or collected, and the other units still come.
  const QByteArray huge = gbkOf(QStringLiteral("[六中]\r\n")) + QByteArray(platform::net::kMaxDownloadBytes, ' ');
  putFile(folder + QStringLiteral("六中.txt"), huge);
  const QString tooLarge = QStringLiteral(" 失败：文件太大（超过 4 MB），已停止下载");
  const CollectResult large = collectUnitFiles(down, school, {QStringLiteral("六中"), QStringLiteral("三 中")});
  EXPECT_EQ(large.failedUnits, QStringList{QStringLiteral("六中")});
  EXPECT_EQ(large.firstError, QStringLiteral("下载 http://") + down.server +
                                  QStringLiteral("/实验 中学报名目录/六中.txt") + tooLarge);
  EXPECT_EQ(large.text, QStringLiteral("[三 中]\r\n100米,王五,男甲;\r\n[三 中]\r\n"));
  // This replaces the chairDB.txt uploaded earlier, to show that the options file is held to the
  // same size limit as the unit files.
  putFile(folder + QStringLiteral("chairDB.txt"), huge);
  r = readOptionsFile(down, school);
  EXPECT_EQ(r.error, QStringLiteral("下载 http://") + down.server + QStringLiteral("/实验 中学报名目录/chairDB.txt") +
                         tooLarge);
  EXPECT_TRUE(r.text.isEmpty());

  // A server that is gone is a failure of every unit, not a missing file.
  http.stop();
  // 一中 still has no file, but with no answer from the server that cannot be known, so it now
  // counts as failed. Line breaks inside a unit name are dropped when it is reported. firstError
  // holds the cause for the first unit only, and the message puts it after the list of all three.
  const CollectResult gone = collectUnitFiles(
      down, school, {QStringLiteral("一中"), QStringLiteral("二\r\n中"), QStringLiteral("三 中")});
  EXPECT_EQ(gone.failedUnits, (QStringList{QStringLiteral("一中"), QStringLiteral("二中"), QStringLiteral("三 中")}));
  EXPECT_TRUE(gone.text.isEmpty());
  EXPECT_EQ(gone.firstError, QStringLiteral("下载 http://") + down.server +
                                QStringLiteral("/实验 中学报名目录/一中.txt 失败：服务器拒绝连接，请检查服务器地址和端口，"
                                               "以及服务器是否已开启"));
  EXPECT_EQ(collectFailureMessage(gone),
            QStringLiteral("以下单位的报名文件未能读取：一中、二中、三 中\n") + gone.firstError);
}

// A server passes only if its index page contains the marker text; a page that merely exists is
// not enough. Each step overwrites the same index.asp, and the marker has to be recognised both as
// GBK and as UTF-8 bytes.
TEST(NetEntryTransfers, ProbeLooksForTheMarker) {
  const QString root = testenv::freshDir("probe");
  testservers::HttpServer http;
  ASSERT_TRUE(http.start(root)) << http.output().toStdString();
  common::NetEntrySettings s;
  s.defaultServer = http.hostPort();
  s.indexMarker = QStringLiteral("运动会网络报名");
  s.timeoutSec = 10;
  EXPECT_FALSE(probeDefaultServer(s).ok);  // no index page
  putFile(root + QStringLiteral("/index.asp"), gbkOf(QStringLiteral("<html>欢迎</html>")));
  EXPECT_FALSE(probeDefaultServer(s).ok);
  putFile(root + QStringLiteral("/index.asp"), gbkOf(QStringLiteral("<html>运动会网络报名</html>")));
  EXPECT_TRUE(probeDefaultServer(s).ok);
  putFile(root + QStringLiteral("/index.asp"), QStringLiteral("<b>运动会网络报名</b>").toUtf8());
  EXPECT_TRUE(probeDefaultServer(s).ok);
}
