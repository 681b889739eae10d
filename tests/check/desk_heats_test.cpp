// The check-in desk's heat table logic: order, import, deletion question,
// lookups, heat list messages in and out, the enlarged display's texts and
// the main window's rules.
#include <QDir>

#include "check/check_module.h"
#include "check/desk_heats.h"
#include "common/checkin_list_file.h"
#include "desk_fixture.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"

using checktest::DeskTest;
using checktest::heat;
using checktest::record;

namespace {

QStringList viewHeatNumbers(const db::Recordset& rs) {
  QStringList out;
  for (int p = 0; p < rs.recordCount(); ++p) out << rs.valueAt(p, 0).toString();
  return out;
}

}  // namespace

TEST_F(DeskTest, HeatsAreInTextOrderOfTheirNumber) {
  store({heat("QN1"), heat("12"), heat("2SP"), heat("100"), heat("001"), heat("12SP"), heat("qa")});
  db::Recordset rs;
  ASSERT_TRUE(rs.open(conn, check::kHeatTable));
  check::sortHeats(rs);
  EXPECT_EQ(viewHeatNumbers(rs), (QStringList{"001", "100", "12", "12SP", "2SP", "qa", "QN1"}));

  db::Recordset empty;
  ASSERT_TRUE(empty.open(check::cm().connString, check::kHeatTable));
  ASSERT_TRUE(db::Database::execute(conn, "delete from 预备进程"));
  ASSERT_TRUE(empty.requery());
  check::sortHeats(empty);
  EXPECT_TRUE(empty.sort().isEmpty());
}

TEST_F(DeskTest, ImportAddsEveryRecordOfTheChairsFileInOneTransaction) {
  QList<QStringList> records;
  for (int i = 40; i >= 1; --i)
    records << record(heat(QString::number(i), {"张" + QString::number(i)}, {"一中"}, {QString::number(1000 + i)}));
  const common::CheckInListBytes bytes = common::checkInListBytes(records);
  ASSERT_TRUE(bytes.ok());
  const QString path = QDir(folder).filePath("检录表.txt");
  QString reason;
  ASSERT_TRUE(common::writeCheckInListFile(path, bytes.bytes, &reason));

  db::Recordset table;
  ASSERT_TRUE(table.open(conn, check::kHeatTable));
  const common::CheckInListImport r = check::importHeatRows(table, path);
  ASSERT_TRUE(r.ok()) << r.error.toStdString() << r.refusal.toStdString();
  EXPECT_EQ(r.records, 40);
  EXPECT_EQ(check::importDoneMessage(r.records), "已完成 40条记录导入！");
  // The working copy holds the rows as a read of the table gives them.
  db::Recordset rs;
  ASSERT_TRUE(rs.open(conn, check::kHeatTable));
  ASSERT_EQ(rs.recordCount(), 40);
  ASSERT_EQ(table.recordCount(), 40);
  for (int p = 0; p < 40; ++p)
    for (int c = 0; c < rs.fieldCount(); ++c) {
      const QVariant stored = rs.valueAt(p, c), held = table.valueAt(p, c);
      EXPECT_EQ(held.isNull(), stored.isNull()) << p << "," << c;
      EXPECT_EQ(held.toString(), stored.toString()) << p << "," << c;
    }
  rs.moveFirst();
  EXPECT_EQ(rs.value(0).toString(), "40");
  EXPECT_EQ(rs.value(4).toString(), "张40");
  EXPECT_EQ(rs.value(12).toString(), "一中");
  EXPECT_EQ(rs.value(20).toString(), "1040");
  EXPECT_EQ(rs.value(27).toString(), "");
  check::sortHeats(table);
  EXPECT_EQ(viewHeatNumbers(table).mid(0, 5), (QStringList{"1", "10", "11", "12", "13"}));

  // A record the database refuses undoes the whole import.
  ASSERT_TRUE(db::Database::execute(conn, "delete from 预备进程"));
  ASSERT_TRUE(table.requery());
  ASSERT_TRUE(db::Database::execute(
      conn, "create trigger refuse before insert on 预备进程 when new.小组序号 = '30' "
            "begin select raise(abort, 'refused'); end"));
  const common::CheckInListImport failed = check::importHeatRows(table, path);
  EXPECT_FALSE(failed.ok());
  EXPECT_TRUE(failed.error.contains("refused")) << failed.error.toStdString();
  EXPECT_EQ(failed.records, 0);
  EXPECT_EQ(rowCount(), 0);
  EXPECT_EQ(table.recordCount(), 0);
}

TEST(DeskTexts, DeletionQuestionAndSendQuestion) {
  EXPECT_EQ(check::deletionQuestion(3), "请慎重考虑，确认要删除检录表中所选的  3 个运动员吗?");
  EXPECT_EQ(check::deletionQuestion(12), "请慎重考虑，确认要删除检录表中所选的  12 个运动员吗?");
  EXPECT_EQ(check::sendQuestion("  12 "), "确实要发送所选的第 12 小组名单吗？");
}

TEST_F(DeskTest, LookupsTakeTheFirstContainingLaneInGridOrderNullPassedOverEmptyCounts) {
  // Stored 002 first; the grid shows 001 first.
  checktest::Heat second = heat("002", {"王五"}, {"三中"}, {"12"});
  checktest::Heat first = heat("001");
  first << qMakePair(20, QVariant("12")) << qMakePair(12, QVariant(""));  // lane 1: name Null, unit empty
  first << qMakePair(21, QVariant("212")) << qMakePair(5, QVariant("李四")) << qMakePair(13, QVariant("二中"));
  store({second, first});
  db::Recordset rs;
  ASSERT_TRUE(rs.open(conn, check::kHeatTable));
  check::sortHeats(rs);
  struct Case {
    QString bib, name, unit;
  } cases[] = {
      {"12", "李四", ""},  // name: lane 1's Null passed over; unit: lane 1's empty text ends the walk
      {"21", "李四", "二中"},
      {"2", "李四", ""},
      {" 12", "", ""},  // the bib as passed, blanks and all, must stand inside
      {"  ", "", ""},
      {"", "", ""},
      {"999", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(check::IDtoName(rs, c.bib), c.name) << c.bib.toStdString();
    EXPECT_EQ(check::IDtoUnit(rs, c.bib), c.unit) << c.bib.toStdString();
  }
  rs.clearSort();  // stored order: 002 first
  EXPECT_EQ(check::IDtoName(rs, "12"), "王五");

  db::Recordset closed;
  EXPECT_EQ(check::IDtoName(closed, "12"), "");
}

TEST_F(DeskTest, ReceivedHeatRefusalsInOrder) {
  store({heat(" 5 ")});
  db::Recordset rs;
  ASSERT_TRUE(rs.open(conn, check::kHeatTable));
  struct Case {
    QString selection, refusal;
  } cases[] = {
      {"", "接收信息区内没有选中成绩单内容！"},
      {"12:00:00来自[13900000001]Z,7,a,b,c,E", "选中成绩单内容须以Z开头！"},
      {"Z,7,a,b,c,E\r\n", "选中成绩单内容须以E结尾！"},
      {"Z,Z7,a,b,c,E,Z", "选中成绩单内容须以E结尾！"},
      {"Z,Z7,a,b,cE,E", "所选小组数据字符串只能包含一个Z！"},
      {"Z,7,aE,b,c,E", "所选小组数据字符串只能包含一个E！"},
      {"Z,7,a,bE", "小组号，项目码，组码，属性四项内容不可缺少！"},
      {"Z,5,a,b,c,E", "表内已有 5 小组序号 请做修改处理后再添入！"},
  };
  for (const Case& c : cases) {
    const check::ReceivedHeat r = check::readReceivedHeat(rs, c.selection);
    EXPECT_EQ(r.refusal, c.refusal) << c.selection.toStdString();
    EXPECT_TRUE(r.row.isEmpty());
  }
  EXPECT_EQ(check::readReceivedHeat(rs, "Z,5,a,b,c,E").duplicatePosition, 0);
  // A received number with a blank is not the stored one, trimmed.
  EXPECT_TRUE(check::readReceivedHeat(rs, "Z, 5,a,b,c,E").ok());
}

TEST_F(DeskTest, ReceivedHeatTakesBibsAsSentWithNamesAndUnitsFromTheTable) {
  store({heat("001", {"张三", "李四"}, {"一中", "二中"}, {"0112", "0205"})});
  db::Recordset rs;
  ASSERT_TRUE(rs.open(conn, check::kHeatTable));

  // A heat list message with three bibs, one known by containment; the
  // paragraph break a selection carries counts as CR LF.
  check::ReceivedHeat r = check::readReceivedHeat(rs, QString("Z,7,100米,男子甲组, 决赛,12,") +
                                                          QChar(QChar::ParagraphSeparator) + "0205,999,E");
  ASSERT_TRUE(r.ok()) << r.refusal.toStdString();
  EXPECT_EQ(r.round, " 决赛");
  ASSERT_EQ(r.row.size(), 28);
  EXPECT_EQ(r.row[0].toString(), "7");
  EXPECT_EQ(r.row[3].toString(), " 决赛");
  EXPECT_EQ(r.row[20].toString(), "12");
  EXPECT_EQ(r.row[4].toString(), "张三");
  EXPECT_EQ(r.row[12].toString(), "一中");
  EXPECT_EQ(r.row[21].toString(), "\r\n0205");  // as received: no stored bib holds the line break
  EXPECT_EQ(r.row[5].toString(), "");
  EXPECT_EQ(r.row[22].toString(), "999");
  EXPECT_EQ(r.row[6].toString(), "");
  for (int lane = 4; lane <= 8; ++lane) {
    EXPECT_EQ(r.row[19 + lane].toString(), "");
    EXPECT_EQ(r.row[3 + lane].toString(), "");
  }

  // A result sheet message selected from Z to E is taken with its bibs; a
  // message without bibs gives eight empty lanes.
  r = check::readReceivedHeat(rs, "Z,8,100米,男子甲组,决赛,1,2,3,4,5,6,7,8,12.1,12.2,,,,,,,E");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.row[27].toString(), "8");
  r = check::readReceivedHeat(rs, "Z,9,100米,男子甲组,决赛,E");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.row[20].toString(), "");
}

TEST(DeskSend, TheMessageByteForByteAndItsRefusals) {
  const std::array<QString, 8> bibs{" 0101", "0202 ", "", "0404", "", "", "", "0808"};
  common::HeatListWrite w = check::sendText(" 12 ", " 100米 ", "男子甲组 ", " 决赛 ", bibs);
  ASSERT_TRUE(w.ok());
  EXPECT_EQ(w.text, "Z,12,100米,男子甲组, 决赛 ,0101,0202,,0404,,,,0808,E");
  // An empty table: every value but the round is empty.
  w = check::sendText("", "", "", "决赛", {});
  EXPECT_EQ(w.text, "Z,,,,决赛,,,,,,,,,E");
  // A blank round is asked for; a value that would break the message is refused.
  w = check::sendText("12", "100米", "男子甲组", "   ", bibs);
  EXPECT_EQ(w.refusal,
            "类别栏目为空，请为将发送的小组指定比赛类别：是决赛则请在类别栏输入‘决赛’，否则输入‘预赛’或‘初赛’");
  w = check::sendText("12", "100米", "男子甲组", "决赛", {"01,02"});
  EXPECT_FALSE(w.ok());
  EXPECT_TRUE(w.text.isEmpty());
}

TEST(DeskShow0, HeadingLanesAndCaption) {
  check::Show0Texts t = check::show0Texts("100米", "男子甲组", "12", {"张三", "", "王五"});
  EXPECT_EQ(t.heading, "100米 男子甲组 12 小组");
  EXPECT_EQ(t.lanes[0], "1道:张三");
  EXPECT_EQ(t.lanes[1], "2道:");
  EXPECT_EQ(t.lanes[2], "3道:王五");
  EXPECT_EQ(t.lanes[7], "8道:");
  EXPECT_EQ(t.caption, "放大显示：100米 男子甲组 12 小组");
  t = check::show0Texts("", "", "", {});
  EXPECT_EQ(t.heading, "   小组");
  EXPECT_EQ(t.caption, "放大显示：   小组");
}

TEST(DeskRules, SeparatorsAndGridAtTheDesignSize) {
  check::DeskRuleInput in;
  in.width = 12120;
  in.nameTop = 480;
  in.unitTop = 1005, in.unitHeight = 280;
  in.numbTop = 1440, in.numbHeight = 350;
  in.zuTop = 1920, in.zuHeight = 375;
  in.buttonTop = 5850, in.buttonHeight = 405;
  in.adcLeft = 120, in.adcWidth = 615;
  const check::DeskRules r = check::deskRules(in);
  EXPECT_DOUBLE_EQ(r.y3, 882.5);   // a half twip, unrounded
  EXPECT_DOUBLE_EQ(r.y5, 1397.5);
  EXPECT_DOUBLE_EQ(r.y4, 1868);    // 1867.5 to the even number
  EXPECT_DOUBLE_EQ(r.y0, 6305);
  EXPECT_DOUBLE_EQ(r.lineRight, 11514);
  EXPECT_DOUBLE_EQ(r.gridWidth, 11005.5);
  in.zuTop = 1922;  // 1868.5 goes down to 1868 as well
  EXPECT_DOUBLE_EQ(check::deskRules(in).y4, 1868);
}
