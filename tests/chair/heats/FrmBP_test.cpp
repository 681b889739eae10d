/*
 * Composes first-round heats from entries and events stored in a test database and checks the rows
 * that reach the check-in table. Each test inserts its rows, opens the rules window through the
 * check-in table window, scripts the answers to the prompts and calls the button handlers
 * directly. Results are read back column by column from 预备进程, one list item a heat. The event list
 * in chair::vz() has to agree with the rows of 项目, so both are filled together. Rows inserted once
 * a window has loaded its recordset need a requery before the next click.
 */
#include "chair/heats/FrmBP.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QTableView>

#include "chair/entries/FrmApply.h"
#include "chair/forms.h"
#include "chair/heats/FrmJLB.h"
#include "chair/meet/catalogue.h"
#include "chair/vozer_module.h"
#include "heats_fixture.h"
#include "platform/db/database.h"
#include "platform/db/recordset_model.h"

#include <random>

using chair::FrmBP;
using chair::FrmJLB;

namespace {
const QString kFirst = QStringLiteral("预备进程");
const QString kQuestion = QStringLiteral(
    "编排初赛检录表之前，必须确保报名表所有内容准确无误,可使用各项排序和检查菜单进行校验,也可以通过汇总各类人数统计来"
    "检查报名表的正确性。现在开始按指定的小组容量做为赛道数或分组人数进行编排吗？(建议先清空检录表内已有内容)");
}  // namespace

class FrmBPTest : public HeatsTest {
 protected:
  // Events in catalogue order with their capacities (a Null capacity as an invalid QVariant).
  void events(const QList<QPair<QString, QVariant>>& list) {
    chair::VozerModule& m = chair::vz();
    m.eventCount = list.size();
    // Index 0 holds an empty code so that events count from 1. The list is replaced on each call
    // while the rows in 项目 add up, so a test should name all its events in one call.
    m.eventCodes = QStringList{QString()};
    for (const auto& [code, capacity] : list) {
      insert("项目", {"项目码", "小组容量"}, {code, capacity});
      m.eventCodes << code;
    }
  }
  void entry(const QVariant& event, const QString& group, const QString& name, const QString& unit,
             const QVariant& id) {
    insert("运动员", {"ID", "姓名", "单位", "组码", "项目码"}, {id, name, unit, group, event});
  }
  // Opens the heat rules window the way the check-in table window does.
  FrmBP& open() {
    // Yes answers the confirmation asked by CmdBP_Click, and the clear afterwards lets a test's
    // own prompt list begin with kQuestion. The first-round table must still be empty here, or the
    // window is refused.
    prompts().answerYes();
    chair::loadForm<FrmJLB>().CmdBP_Click();
    prompts().clear();
    FrmBP* w = chair::loadedForm<FrmBP>();
    EXPECT_NE(w, nullptr);
    return *w;
  }
};

TEST_F(FrmBPTest, OpensFromTheCheckInTableWithItsGrid) {
  events({{"100米", 8}});
  FrmBP& w = open();
  EXPECT_EQ(w.windowTitle(), "编排规则");
  EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
  for (int c = 1; c <= 3; ++c) EXPECT_TRUE(w.model->isColumnHidden(c)) << c;
  EXPECT_FALSE(w.model->isColumnHidden(4));
  FrmJLB& jlb = *chair::loadedForm<FrmJLB>();
  // The check-in grid gets its column widths on the way to opening this window; a refused opening
  // leaves them alone.
  EXPECT_EQ(jlb.DGdm->columnWidth(2), jlb.DGdm->width() / 13);
  w.Command3_Click();
  settle();
  EXPECT_EQ(chair::loadedForm<FrmBP>(), nullptr);
}

// Walks through the stops in the order they are checked. Each step supplies just what the previous
// message asked for, so the next check is the one that answers: No to the question, no entries, no
// events, a capacity that is not a number, a capacity out of range.
TEST_F(FrmBPTest, EarlyStopsKeepTheWindowOpen) {
  FrmBP& w = open();
  prompts().answerNo();
  w.CmdBP0_Click();
  EXPECT_EQ(prompts().last().text, kQuestion);
  EXPECT_EQ(prompts().last().title, "编排赛前检录表");
  prompts().answerYes();
  w.CmdBP0_Click();
  EXPECT_EQ(prompts().last().text, "报名表为空！");
  entry("100米", "男", "张三", "一中", "0101");
  // The entry was inserted straight into the database, so the entries recordset has to be read
  // again before it holds the row.
  ASSERT_TRUE(chair::loadForm<chair::FrmApply>().Adodc1.requery());
  prompts().answerYes();
  w.CmdBP0_Click();
  EXPECT_EQ(prompts().last().text, "项目表为空！");
  // A stored capacity that is no number stops before anything is written:
  // read as 0, 100米 would not be run in heats at all.
  events({{"跳远", 0}, {"100米", "８"}});
  ASSERT_TRUE(w.Adodc1.requery());
  prompts().answerYes();
  w.CmdBP0_Click();
  EXPECT_EQ(prompts().last().text,
            chair::unreadableCapacityMessage("100米", "８", "未进行编排，请在右表中改正后再编排！"));
  // So does one past 16 bits, which was read as 0 the same way.
  ASSERT_TRUE(db::Database::execute(chair::vz().connString,
                                    "update 项目 set 小组容量 = 40000 where 项目码 = '100米'"));
  ASSERT_TRUE(w.Adodc1.requery());
  prompts().answerYes();
  w.CmdBP0_Click();
  EXPECT_EQ(prompts().last().text,
            "项目“100米”的小组容量“40000”不在0至32767之间，未进行编排，请在右表中改正后再编排！\n" +
                chair::kCapacityTypingHint);
  settle();
  EXPECT_EQ(chair::loadedForm<FrmBP>(), &w);
  EXPECT_TRUE(w.CmdBP0->isEnabled());
  EXPECT_TRUE(column(kFirst, "小组序号").isEmpty());
}

// One run over every kind of event: lanes (100米), pooled heats (1500米), a part of a combined
// event, capacity 0 and a Null capacity. Heat numbers run on through all events, with SP or QN
// added around the same counter.
TEST_F(FrmBPTest, ComposesEveryEventAndGroupIntoTheCheckInTable) {
  events({{"1500米", 12}, {"100米", 8}, {"跳远", 8}, {"男子五项", 0}, {"铅球", 0}, {"跳高", QVariant()}});
  for (int i = 1; i <= 10; ++i)
    entry("100米", "少年男子", QStringLiteral("S%1").arg(i), QStringLiteral("单位%1").arg(i % 3),
          QStringLiteral("01%1").arg(i, 2, 10, QChar('0')));
  entry("男子五项%跳远", "少年男子", "C1", "一中", "0201");
  entry(QVariant(), "少年男子", "X", "一中", "0301");
  entry("铅球", "少年男子", "Q1", "一中", "0401");
  entry("跳高", "少年男子", "H1", "一中", "0501");
  for (int i = 1; i <= 13; ++i) entry("1500米", "少年女子", QStringLiteral("M%1").arg(i), "二中", QStringLiteral("M%1").arg(i));
  entry("100米", "少年女子", "W1", "二中", QVariant());  // Null bib: from the first entry of the name
  entry("100米", "少年女子", "W1", "二中", "0999");

  FrmBP& w = open();
  prompts().answerYes();
  w.CmdBP0_Click();
  // The entry without an event code is reported but does not stop the run. 铅球 with capacity 0 and
  // 跳高 with a Null one are left out with no message.
  EXPECT_EQ(prompts().texts(), (QStringList{kQuestion, "报名表中有空项目码！"}));
  settle();
  EXPECT_EQ(chair::loadedForm<FrmBP>(), nullptr);

  // Sorted by event then group: 100米 (男, 女), 1500米, 男子五项%跳远.
  EXPECT_EQ(column(kFirst, "小组序号"), (QStringList{"001", "002", "003", "004SP", "005SP", "QN006"}));
  EXPECT_EQ(column(kFirst, "项目码"), (QStringList{"100米", "100米", "100米", "1500米", "1500米", "男子五项%跳远"}));
  EXPECT_EQ(column(kFirst, "属性"), QStringList(6, "初赛"));
  // Ten entries at capacity 8 need two heats. S1 in lane 2 of the first and S10 in lane 6 of the
  // second fit five and five, placed from lane 2.
  EXPECT_EQ(column(kFirst, "姓名2")[0], "S1");
  EXPECT_EQ(column(kFirst, "姓名6")[1], "S10");
  // An unused lane has a Null name but an empty text as its unit; later comparisons must allow for
  // both.
  EXPECT_EQ(column(kFirst, "姓名1")[0], "<null>");
  EXPECT_EQ(column(kFirst, "单位1")[0], "");
  // The two W1 entries in lanes 4 and 5; the one without a bib gets an empty
  // bib (the first entry of its name is itself), never an earlier group's.
  EXPECT_EQ(column(kFirst, "编码4")[2], "");
  EXPECT_EQ(column(kFirst, "单位4")[2], "二中");
  EXPECT_EQ(column(kFirst, "编码5")[2], "0999");
  // Pooled: 7 and 6 bibs from slot 1 on.
  EXPECT_EQ(column(kFirst, "姓名1")[3], "M1");
  EXPECT_EQ(column(kFirst, "单位8")[3], "<null>");
  EXPECT_EQ(column(kFirst, "姓名7")[3], "M7");
  EXPECT_EQ(column(kFirst, "姓名7")[4], "<null>");
  // The part is sized by the capacity of 跳远, 8, though 男子五项 itself has 0. Its one athlete gets
  // lane 4.
  EXPECT_EQ(column(kFirst, "姓名4")[5], "C1");

  FrmJLB& jlb = *chair::loadedForm<FrmJLB>();
  EXPECT_EQ(jlb.AdcM.recordCount(), 6);
  EXPECT_EQ(chair::loadForm<chair::FrmApply>().Adodc1.sort().size(), 2);
  // Index 0 is unused, and the Null capacity of 跳高 is held as 0.
  EXPECT_EQ(chair::vz().HeatSizeList, (QVector<int>{0, 12, 8, 8, 0, 0, 0}));
}

// The part after "%" is what is looked up, so the two 男子三项%跳高 entries count under 跳高. 跳远 is in the
// table with capacity 0, so its entry is left out without being listed.
TEST_F(FrmBPTest, SaysOnceWhichEventsMissingFromTheEventsTableLeftEntriesOut) {
  events({{"100米", 8}, {"跳远", 0}, {"男子三项", 0}});
  entry("男子三项%100米", "少年男子", "A", "一中", "0101");
  entry("男子三项%跳高", "少年男子", "A", "一中", "0101");
  entry("男子三项%跳高", "少年男子", "B", "一中", "0102");
  entry("400米", "少年女子", "C", "二中", "0201");
  entry("跳远", "少年男子", "D", "二中", "0202");
  FrmBP& w = open();
  prompts().answerYes();
  w.CmdBP0_Click();
  EXPECT_EQ(prompts().texts(),
            (QStringList{kQuestion, "以下项目不在项目表内，其报名未编入检录表：\n400米：1 人次\n跳高：2 人次"}));
  EXPECT_EQ(column(kFirst, "项目码"), QStringList{"男子三项%100米"});
  settle();
  EXPECT_EQ(chair::loadedForm<FrmBP>(), nullptr);
}

TEST_F(FrmBPTest, RefusesToWriteIntoATableThatFilledMeanwhile) {
  events({{"100米", 8}});
  entry("100米", "男", "张三", "一中", "0101");
  FrmBP& w = open();
  // Inserted after open(), since the check-in window refuses to open the rules over a filled
  // table. The handler has to check again at the moment of writing.
  insertHeat(kFirst, "001", "100米", "男", "a/A/1");
  prompts().answerYes();
  w.CmdBP0_Click();
  EXPECT_EQ(prompts().last().text,
            "初赛检录表内已有内容，如果添加编排内容可能会造成编号冲突，请先清空后，再进行编排。");
  EXPECT_EQ(column(kFirst, "小组序号"), QStringList{"001"});
  settle();
  EXPECT_EQ(chair::loadedForm<FrmBP>(), &w);
  EXPECT_TRUE(w.CmdBP0->isEnabled());
  EXPECT_TRUE(w.Command3->isEnabled());
}

TEST_F(FrmBPTest, ASmallMeetFromEntriesToACopiedHeat) {
  events({{"100米", 4}});
  const QStringList units{"一中", "一中", "二中", "三中", "四中", "五中", "六中", "七中"};
  for (int i = 0; i < 8; ++i)
    entry("100米", "少年男子", QStringLiteral("选手%1").arg(i + 1), units[i], QStringLiteral("01%1").arg(i + 1));
  FrmJLB& jlb = chair::loadForm<FrmJLB>();
  open().CmdBP0_Click();  // the scripted default answers Yes
  ASSERT_EQ(column(kFirst, "小组序号"), (QStringList{"001", "002"}));
  EXPECT_EQ(lanesOf(kFirst, 0)[0], "选手1/一中/011");
  EXPECT_EQ(lanesOf(kFirst, 0)[1], "选手2/一中/012");

  // Draw, then keep athletes of one unit apart: nothing is left to report.
  std::mt19937 gen(11);
  // The seed is fixed, but the standard leaves the distribution's algorithm to the library, so the
  // lanes drawn may differ between platforms. The checks below count units and look lanes up
  // instead of expecting set positions.
  std::uniform_real_distribution<double> dist(0.0, 1.0);
  jlb.random = [&] { return dist(gen); };
  prompts().clear();
  prompts().answerYes();
  jlb.CmdSJ_Click();
  EXPECT_EQ(prompts().texts().size(), 1);
  QStringList heat1, heat2;
  for (int lane = 0; lane < 4; ++lane) {
    heat1 << lanesOf(kFirst, 0)[lane].section('/', 1, 1);
    heat2 << lanesOf(kFirst, 1)[lane].section('/', 1, 1);
  }
  EXPECT_EQ(heat1.count("一中"), 1);
  EXPECT_EQ(heat2.count("一中"), 1);
  for (int lane = 4; lane < 8; ++lane) EXPECT_EQ(lanesOf(kFirst, 0)[lane], "//");

  // Swap a lane of heat 001 whose unit heat 002 does not hold.
  int source = 0;
  while (heat2.contains(heat1[source])) ++source;
  // The loop above ends because the heats share no unit but 一中: the other three lanes of heat 001
  // all qualify. Index 3 is lane 4 of heat 002.
  const QString moving = lanesOf(kFirst, 0)[source];
  const QString coming = lanesOf(kFirst, 1)[3];
  jlb.AdcMModel->clearSelection();
  jlb.AdcMModel->addToSelection(jlb.AdcM.bookmarkAt(0));
  prompts().clear();
  // No skips the search; then come the source lane counted from 1, one row down, and target lane
  // 4.
  prompts().answerNo().answerText(QString::number(source + 1)).answerText("1").answerText("4");
  jlb.Command4_Click();
  EXPECT_EQ(prompts().last().text, "已完成交换！");
  EXPECT_EQ(lanesOf(kFirst, 1)[3], moving);
  EXPECT_EQ(lanesOf(kFirst, 0)[source], coming);

  // Copy heat 002 as a heat list message.
  jlb.AdcMModel->clearSelection();
  jlb.AdcMModel->addToSelection(jlb.AdcM.bookmarkAt(1));
  jlb.Command1_Click();
  QStringList bibs;
  // All eight lanes go into the message, so lanes 5 to 8 give empty fields between the commas.
  for (int lane = 0; lane < 8; ++lane) bibs << lanesOf(kFirst, 1)[lane].section('/', 2, 2);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "Z,002,100米,少年男子,初赛," + bibs.join(',') + ",E");
  EXPECT_EQ(prompts().last().text, "初赛进程的第 002 小组复制完成。请到主窗口发送信息框内粘贴。");
}
