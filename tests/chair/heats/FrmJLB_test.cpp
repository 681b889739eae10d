/*
 * Exercises the window that holds first-round and later-round heats: paging, sorting, deleting,
 * copying a heat to the clipboard, drawing lanes and swapping athletes. Tests insert heats, load
 * the window, script the prompts and call the handlers, then compare the stored rows with the
 * window's own recordsets, AdcM for 预备进程 and Adodc1 for 后续进程. The handlers for copying, swapping
 * and deleting later rounds work on the rows selected in the grid model, so the selection set by
 * one step carries into the next unless it is cleared. Heats are written as text, with "|" between
 * lanes and "/" between name, unit and bib.
 */
#include "chair/heats/FrmJLB.h"

#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>

#include "chair/forms.h"
#include "chair/mainwindow/FrmChair.h"
#include "heats_fixture.h"
#include "platform/db/database.h"
#include "platform/db/recordset_model.h"
#include "chair/vozer_module.h"

using chair::FrmJLB;

namespace {

const QString kFirst = QStringLiteral("预备进程");
const QString kLater = QStringLiteral("后续进程");

// Heat numbers in the window's current order.
QStringList shownNumbers(FrmJLB& w) {
  QStringList out;
  for (int p = 0; p < w.AdcM.recordCount(); ++p) out << w.AdcM.valueAt(p, 0).toString();
  return out;
}

// Adds to the selection and keeps what is already there, so a test that wants one row clears the
// selection first. The position is in the recordset's current order, which a sort changes.
void selectRow(db::Recordset& rs, db::RecordsetModel* model, int position) {
  model->addToSelection(rs.bookmarkAt(position));
}

// Values that pick heat position p of n and lane k in the draw.
double at(int p, int n) { return (p - 0.5) / n; }
// The half aims at the middle of the slot, away from rounding at its edges: lane(3) is 2.5 / 8 =
// 0.3125, and at(2, 2) is 1.5 / 2 = 0.75.
double lane(int k) { return (k - 0.5) / 8; }
// The position is held through a shared pointer, so copies of the returned function go on through
// one sequence instead of each starting over. Once the values run out, each further call gives
// 0.0.
chair::heats::RandomSource scripted(QVector<double> values) {
  auto pos = std::make_shared<int>(0);
  return [values, pos]() { return *pos < values.size() ? values[(*pos)++] : 0.0; };
}

}  // namespace

class FrmJLBTest : public HeatsTest {};

TEST_F(FrmJLBTest, LoadTabsAndFrames) {
  insertHeat(kFirst, "002", "100米", "男", "a/A/1");
  insertHeat(kFirst, "001", "100米", "男", "b/B/2");
  FrmJLB& w = chair::loadForm<FrmJLB>();
  EXPECT_EQ(w.windowTitle(), "检录进程表");
  EXPECT_EQ(shownNumbers(w), (QStringList{"002", "001"}));
  // Four heat fields plus name, unit and bib for eight lanes make 4 + 8 * 3 = 28. The later rounds
  // add a result and a placing to each lane: 4 + 8 * 5 = 44.
  EXPECT_EQ(w.AdcM.fieldCount(), 28);
  EXPECT_EQ(w.Adodc1.fieldCount(), 44);
  EXPECT_EQ(w.frameInFront(), w.Frame1);
  EXPECT_EQ(w.TabStrip1->currentIndex(), 0);
  EXPECT_EQ(w.TabStrip1->tabText(0), "初始赛次");
  EXPECT_EQ(w.TabStrip1->tabText(1), "后续赛次");
  for (QPushButton* b : {w.CmdSJ, w.Cmd1, w.CmdDel, w.CmdBP, w.Command1, w.Command4, w.Command3, w.Command2,
                         w.CmdPrint, w.CmdEXCEL, w.Command5, w.Command6})
    EXPECT_TRUE(b->isEnabled());

  w.TabStrip1->setCurrentIndex(1);
  // Setting the index does not stand for a click here; the handler is called by hand to change the
  // page.
  w.TabStrip1_Click();
  EXPECT_EQ(w.frameInFront(), w.Frame2);
  EXPECT_TRUE(w.Frame1->isHidden());
  // The main window's menu brings the first page forward without selecting its tab.
  w.bringToFront(w.Frame1);
  EXPECT_EQ(w.frameInFront(), w.Frame1);
  EXPECT_EQ(w.TabStrip1->currentIndex(), 1);
  EXPECT_EQ(w.TabStrip1->tabText(1), "后续赛次");
  w.TabStrip1->setCurrentIndex(0);
  w.TabStrip1_Click();
  // Clicking back to the first tab also relabels it, from 初始赛次 at load to 初赛赛次.
  EXPECT_EQ(w.TabStrip1->tabText(0), "初赛赛次");
  EXPECT_TRUE(prompts().prompts().isEmpty());
}

TEST_F(FrmJLBTest, SortOrdersTheRecordsetOnly) {
  insertHeat(kFirst, "003", "B", "x", "");
  insertHeat(kFirst, "001", "A", "y", "");
  insertHeat(kFirst, "002", "C", "w", "");
  FrmJLB& w = chair::loadForm<FrmJLB>();
  // Each answer picks a key, Cancel included. The three rows order differently under each: groups
  // w, x, y give 002, 003, 001 and events A, B, C give 001, 003, 002, so a wrong key shows.
  const struct {
    ui::Answer answer;
    QStringList order;
  } cases[] = {{ui::Answer::Yes, {"001", "002", "003"}},
               {ui::Answer::No, {"002", "003", "001"}},
               {ui::Answer::Cancel, {"001", "003", "002"}}};
  for (const auto& c : cases) {
    prompts().answer(c.answer);
    w.Cmd1_Click();
    EXPECT_EQ(prompts().last().text, "请选择按什么排序:点'是'按小组序号,点'否'按组码,点'取消'按项目码.");
    EXPECT_EQ(prompts().last().kind, ui::PromptKind::QuestionCancel);
    EXPECT_EQ(shownNumbers(w), c.order);
  }
  // Read from the database, where the rows keep the order they were inserted in.
  EXPECT_EQ(column(kFirst, "小组序号"), (QStringList{"003", "001", "002"}));
}

TEST_F(FrmJLBTest, EmptyingTheFirstRoundTable) {
  insertHeat(kFirst, "001", "A", "y", "");
  insertHeat(kLater, "1", "A", "y", "", "决赛");
  FrmJLB& w = chair::loadForm<FrmJLB>();
  // Set so that the check after deletion can show that emptying the table also drops the sort.
  w.AdcM.setSort("小组序号 DESC");
  prompts().answerNo();
  w.CmdDel_Click();
  EXPECT_EQ(column(kFirst, "小组序号").size(), 1);
  prompts().answerYes();
  w.CmdDel_Click();
  EXPECT_EQ(prompts().texts(), (QStringList{"确实要删除所有行吗？", "确实要删除所有行吗？"}));
  EXPECT_TRUE(column(kFirst, "小组序号").isEmpty());
  EXPECT_EQ(w.AdcM.recordCount(), 0);
  EXPECT_TRUE(w.AdcM.sort().isEmpty());
  EXPECT_EQ(column(kLater, "小组序号").size(), 1);
  // Again on the empty table: no message.
  prompts().answerYes();
  w.CmdDel_Click();
  // Three prompts are the three confirmations: the question is still asked over an empty table,
  // and nothing follows it.
  EXPECT_EQ(prompts().prompts().size(), 3);
}

TEST_F(FrmJLBTest, DeletingSelectedLaterRoundRows) {
  for (const char* n : {"1", "2", "3"}) insertHeat(kLater, n, "A", "y", "", "决赛");
  FrmJLB& w = chair::loadForm<FrmJLB>();
  w.Command3_Click();
  EXPECT_TRUE(prompts().prompts().isEmpty());
  selectRow(w.Adodc1, w.Adodc1Model, 1);
  prompts().answerNo();
  w.Command3_Click();
  EXPECT_EQ(prompts().last().text, "确认要删除所选的  1 个记录吗?");
  EXPECT_EQ(prompts().last().title, "后续进程");
  EXPECT_EQ(column(kLater, "小组序号").size(), 3);
  // The row at position 1 is still selected after the No, so this makes two. Positions 1 and 2
  // hold heats 2 and 3, which leaves heat 1.
  selectRow(w.Adodc1, w.Adodc1Model, 2);
  prompts().answerYes();
  w.Command3_Click();
  EXPECT_EQ(prompts().last().text, "确认要删除所选的  2 个记录吗?");
  EXPECT_EQ(column(kLater, "小组序号"), (QStringList{"1"}));
  EXPECT_EQ(w.Adodc1.recordCount(), 1);
}

TEST_F(FrmJLBTest, HeatRulesWindowOnlyOverAnEmptyTable) {
  insertHeat(kFirst, "001", "A", "y", "");
  FrmJLB& w = chair::loadForm<FrmJLB>();
  const int before = w.DGdm->columnWidth(0);
  // No ends the first click at the confirmation. Yes takes the second on to the refusal, which
  // gives three prompts in all, and neither click touches the grid's widths.
  prompts().answerNo();
  w.CmdBP_Click();
  prompts().answerYes();
  w.CmdBP_Click();
  EXPECT_EQ(prompts().texts(),
            (QStringList{"在编排检录进程表之前请确认,已在报名窗口对运动会名单进行了全面检查,特别是运动员姓名的同名检查,"
                         "否则不能编出正确的检录表和秩序册.现在继续吗?",
                         "在编排检录进程表之前请确认,已在报名窗口对运动会名单进行了全面检查,特别是运动员姓名的同名检查,"
                         "否则不能编出正确的检录表和秩序册.现在继续吗?",
                         "初赛检录表内已有内容，如果添加编排内容可能会造成编号冲突，请先清空后，再进行编排。"}));
  EXPECT_EQ(w.DGdm->columnWidth(0), before);
}

TEST_F(FrmJLBTest, GridWidths) {
  FrmJLB& w = chair::loadForm<FrmJLB>();
  w.gridSetWidth();
  const int W = w.DGdm->width();
  // Widths are integer quotients of the grid's width: four heat columns, then the eight name
  // columns at a fourteenth each.
  const int expected[12] = {W / 12, W / 12, W / 13, W / 16, W / 14, W / 14, W / 14, W / 14, W / 14, W / 14, W / 14, W / 14};
  for (int c = 0; c < 12; ++c) EXPECT_EQ(w.DGdm->columnWidth(c), expected[c]) << c;
}

TEST_F(FrmJLBTest, CopyPutsTheHeatListMessageOnTheClipboard) {
  // The leading and trailing "|" leave lanes 1 and 8 empty, so the message must carry an empty
  // field at each end of the six bibs. The spaces show that the heat number is trimmed while the
  // event code is copied as stored.
  insertHeat(kFirst, " 003 ", "100米 ", "少年男子", "|a/A/0101|b/B/0203|c/C/0305|d/D/0107|e/E/0209|f/F/0311|");
  insertHeat(kFirst, "004", "100米", "E组", "a/A/0101");
  insert(kFirst, {"属性"}, {"初赛"});  // every other field Null
  FrmJLB& w = chair::loadForm<FrmJLB>();
  QClipboard* clip = QGuiApplication::clipboard();
  clip->setText("before");

  w.Command1_Click();
  selectRow(w.AdcM, w.AdcMModel, 0);
  selectRow(w.AdcM, w.AdcMModel, 1);
  w.Command1_Click();
  EXPECT_EQ(prompts().texts(), (QStringList{"一次必须且只能选择复制一个小组记录！", "一次必须且只能选择复制一个小组记录！"}));
  EXPECT_EQ(clip->text(), "before");

  w.AdcMModel->clearSelection();
  // Makes another row current than the selected one. The copy has to follow the selection, and it
  // leaves the copied row current.
  w.AdcM.moveLast();
  selectRow(w.AdcM, w.AdcMModel, 0);
  w.Command1_Click();
  EXPECT_EQ(clip->text(), "Z,003,100米 ,少年男子,初赛,,0101,0203,0305,0107,0209,0311,,E");
  EXPECT_EQ(prompts().last().text, "初赛进程的第 003 小组复制完成。请到主窗口发送信息框内粘贴。");
  EXPECT_EQ(w.AdcM.absolutePosition(), 0);

  // A capital E in the group code cannot travel.
  w.AdcMModel->clearSelection();
  selectRow(w.AdcM, w.AdcMModel, 1);
  w.Command1_Click();
  EXPECT_EQ(prompts().last().text,
            "数据“E组”中含有逗号、换行或大写字母Z、E，不能作为赛次数据传送，请先修改！");
  // A refused copy leaves the previous message on the clipboard.
  EXPECT_EQ(clip->text(), "Z,003,100米 ,少年男子,初赛,,0101,0203,0305,0107,0209,0311,,E");

  w.AdcMModel->clearSelection();
  selectRow(w.AdcM, w.AdcMModel, 2);
  w.Command1_Click();
  // Null fields become empty ones and keep their commas: number, event and group before 初赛, eight
  // bibs after it.
  EXPECT_EQ(clip->text(), "Z,,,,初赛,,,,,,,,,E");
  EXPECT_EQ(prompts().last().text, "初赛进程的第  小组复制完成。请到主窗口发送信息框内粘贴。");
}

TEST_F(FrmJLBTest, CopyOfALaterRoundHeatLeavesResultsBehind) {
  QStringList cols{"小组序号", "项目码", "组码", "属性", "编码2", "编码3", "成绩2", "名次2", "姓名2", "单位2"};
  insert(kLater, cols, {"21", "100米", "少年男子", "决赛", "0101", "0203", "12.5", "1", "张三", "一中"});
  FrmJLB& w = chair::loadForm<FrmJLB>();
  selectRow(w.Adodc1, w.Adodc1Model, 0);
  w.Command2_Click();
  // Bibs alone travel for a lane: the result 12.5, the placing, the name and the unit of lane 2
  // are absent.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "Z,21,100米,少年男子,决赛,,0101,0203,,,,,,E");
  EXPECT_EQ(prompts().last().text, "后续进程的第 21 小组复制完成。请到主窗口发送信息框内粘贴。");
}

TEST_F(FrmJLBTest, DrawWithoutSeparationThenTheCheck) {
  // Event 100米: two heats; lanes 3-4 of each. Pooled and other events stay.
  insertHeat(kFirst, "001", "100米", "男", "||a/U1/1|b/U2/2");
  insertHeat(kFirst, "003SP", "1500米", "男", "0101|0102");
  insertHeat(kFirst, "002", "100米", "男", "||c/U1/3|d/U3/4");
  FrmJLB& w = chair::loadForm<FrmJLB>();
  // Heat position 2 lane 3 (c) exchanges with heat position 1 lane 4 (b).
  w.random = scripted({at(2, 2), lane(3), at(1, 2), lane(4)});
  // No skips the separation but not the check that follows it, hence the second prompt. The draw
  // put c of U1 beside a of U1 in heat 001, and that is the one heat reported.
  prompts().answerNo();
  w.CmdSJ_Click();
  EXPECT_EQ(prompts().texts(), (QStringList{"抽签分配赛道工作已完成！接下来是否继续进行“避免同单位选手出现在同一小组”的调整工作？",
                                            "经检查，仍有  1 小组存在同单位的选手，见表内高亮显示部分！可以进行人工调整（使用“同单位交换道次”按钮）。"}));
  EXPECT_EQ(lanesOf(kFirst, 0).mid(2, 2), (QStringList{"a/U1/1", "c/U1/3"}));
  // Index 2, because lanesOf counts in stored order and the pooled heat 003SP was inserted between
  // the two.
  EXPECT_EQ(lanesOf(kFirst, 2).mid(2, 2), (QStringList{"b/U2/2", "d/U3/4"}));
  EXPECT_EQ(lanesOf(kFirst, 0)[0], "//");  // Null name comes back as empty text
  EXPECT_EQ(column(kFirst, "姓名1")[1], "0101");  // pooled heat untouched
  EXPECT_EQ(column(kFirst, "姓名3")[1], "<null>");
  // Sorted by event and group; the flagged heat is selected.
  EXPECT_EQ(shownNumbers(w), (QStringList{"001", "002", "003SP"}));
  EXPECT_EQ(w.AdcMModel->selectedBookmarks(), QList<db::Bookmark>{w.AdcM.bookmarkAt(0)});
}

TEST_F(FrmJLBTest, DrawThenSeparation) {
  insertHeat(kFirst, "001", "100米", "男", "||a/U1/1|b/U2/2");
  insertHeat(kFirst, "002", "100米", "男", "||c/U1/3|d/U3/4");
  FrmJLB& w = chair::loadForm<FrmJLB>();
  // The same draw as in the test before: c and b change places, leaving heat 001 with a/U1 and
  // c/U1. Separation then exchanges c with b, the first athlete of another unit in heat 002, which
  // restores the starting lanes.
  w.random = scripted({at(2, 2), lane(3), at(1, 2), lane(4)});
  prompts().answerYes();
  w.CmdSJ_Click();
  // Just the question: with no shared unit left, the check adds no message.
  EXPECT_EQ(prompts().texts().size(), 1);
  // Heat 1 held U1 twice after the draw; c went on to heat 2 for its first other unit.
  EXPECT_EQ(lanesOf(kFirst, 0).mid(2, 2), (QStringList{"a/U1/1", "b/U2/2"}));
  EXPECT_EQ(lanesOf(kFirst, 1).mid(2, 2), (QStringList{"c/U1/3", "d/U3/4"}));
  EXPECT_TRUE(w.AdcMModel->selectedBookmarks().isEmpty());
}

TEST_F(FrmJLBTest, DrawOnEmptyOrPooledOnlyTables) {
  FrmJLB& w = chair::loadForm<FrmJLB>();
  w.CmdSJ_Click();
  EXPECT_TRUE(prompts().prompts().isEmpty());
  // A pooled heat keeps bibs in its name and unit fields. 0109 stands in two unit fields here, so
  // the check takes it for a shared unit and shows its message.
  insertHeat(kFirst, "001SP", "1500米", "男", "0101/0109|0102/0109");
  ASSERT_TRUE(w.AdcM.requery());
  prompts().answerYes();
  w.CmdSJ_Click();
  // Pooled rows are not separated, yet the check reads them.
  EXPECT_EQ(prompts().texts().size(), 2);
  EXPECT_EQ(column(kFirst, "单位2"), (QStringList{"0109"}));
}

TEST_F(FrmJLBTest, SwapSearchAndRefusals) {
  // The data serves the refusals below. Heat 001 has U1 twice for the search to find, and heat 003
  // also holds U2. A with BC and AB with C join to the same text, so event and group have to be
  // compared separately.
  insertHeat(kFirst, "001", "A", "BC", "a/U1/1|b/U1/2|c/U2/3");
  insertHeat(kFirst, "002", "AB", "C", "d/U3/4|e/U4/5");
  insertHeat(kFirst, "003", "A", "BC", "f/U5/6|g/U2/7");
  FrmJLB& w = chair::loadForm<FrmJLB>();
  auto& p = prompts();
  const QString searchQ = "需要先自动查找有相同单位的小组吗？如果已有指定的一行则可回答“否”。";
  const QString found = "找到一个小组包含相同单位运动员！在 001 小组。还要继续向下检查吗？";
  const QString oneRow = "本操作要求选中表内一行，方可对其有相同单位的数据进行赛道交换！";

  // Nothing selected and No to the search.
  p.answerNo();
  w.Command4_Click();
  EXPECT_EQ(p.texts(), (QStringList{searchQ, oneRow}));

  // The search selects heat 001; going on reaches the end without a message.
  p.clear();
  p.answerYes().answerYes();
  // One attempt at a swap. Answers are given for the questions it should reach; an empty lane
  // stands for a cancelled input box.
  struct Step {
    std::optional<QString> lane, offset, target;
    QString refusal;
  };
  const Step steps[] = {
      {"0", {}, {}, "输入的赛道不正确."},
      {std::nullopt, {}, {}, "输入的赛道不正确."},
      {"2", "+1", {}, "输入的目标行间隔不正确."},
      {"2", "-1", "1", "输入的目标行间隔不正确."},  // before the first row
      {"2", "1", "9", "输入的赛道不正确."},
      {"2", "1", "1", "指定的目标行不属于同一赛次，不能调换！"},  // A+BC is not AB+C
      {"3", "2", "1", "拟交换的运动员在目标行有相同单位运动员，不能交换。"},  // U2 in heat 003
  };
  bool first = true;
  for (const Step& s : steps) {
    // The first step uses up the two Yes answers queued above. The search leaves heat 001
    // selected, so later steps decline it and work on that row.
    if (!first) p.answerNo();
    for (const auto& t : {s.lane, s.offset, s.target}) {
      if (t) p.answerText(*t);
    }
    if (!s.lane) p.cancelText();
    w.Command4_Click();
    EXPECT_EQ(p.last().text, s.refusal) << s.refusal.toStdString();
    if (first) {
      EXPECT_EQ(p.texts().mid(0, 3), (QStringList{searchQ, found, "请输入拟调换本行的第几赛道：（1-8）"}));
      first = false;
    }
  }
  // None of the refusals may have moved an athlete in the stored rows.
  EXPECT_EQ(column(kFirst, "姓名2"), (QStringList{"b", "e", "g"}));
}

TEST_F(FrmJLBTest, SwapExchangesTwoLanesAndStoresBoth) {
  insertHeat(kFirst, "001", "100米", "男", "a/U1/1|b/U1/2|c/U2/3");
  insertHeat(kFirst, "002", "100米", "男", "d/U3/4|e/U4/5");
  FrmJLB& w = chair::loadForm<FrmJLB>();
  auto& p = prompts();
  // Search, stop at the first heat found, then lane 2 of heat 001 to lane 3 of the next row.
  p.answerYes().answerNo().answerText("2").answerText("1").answerText("3");
  w.Command4_Click();
  EXPECT_EQ(p.last().text, "已完成交换！");
  // The empty lane travels as it is, with its Null name, unlike the draw, which turns Null names
  // into empty text.
  EXPECT_EQ(lanesOf(kFirst, 0).mid(0, 3), (QStringList{"a/U1/1", "<null>//", "c/U2/3"}));
  EXPECT_EQ(lanesOf(kFirst, 1).mid(0, 3), (QStringList{"d/U3/4", "e/U4/5", "b/U1/2"}));
  EXPECT_EQ(w.AdcM.absolutePosition(), 0);
  // Field 6 is 姓名3, after the four heat fields and two names. The window's recordset shows the
  // swap as well as the database.
  EXPECT_EQ(w.AdcM.valueAt(1, 6).toString(), "b");
}

// Both writes of a swap have to stand or fall together. Heat 002 is written first and succeeds, so
// when the trigger refuses heat 001 the earlier write must be taken back, in the database and in
// the recordset.
TEST_F(FrmJLBTest, AFailedWriteChangesNoRowAndSaysSo) {
  insertHeat(kFirst, "001", "100米", "男", "a/U1/1|b/U1/2|c/U2/3");
  insertHeat(kFirst, "002", "100米", "男", "d/U3/4|e/U4/5");
  // The database refuses every change to heat 001, which is written after 002.
  ASSERT_TRUE(db::Database::execute(chair::vz().connString,
                                    "create trigger refuse before update on 预备进程 when old.小组序号 = '001' "
                                    "begin select raise(abort, 'refused'); end"));
  FrmJLB& w = chair::loadForm<FrmJLB>();
  auto& p = prompts();
  p.answerYes().answerNo().answerText("2").answerText("1").answerText("3");
  w.Command4_Click();
  EXPECT_TRUE(p.last().text.startsWith("交换道次失败，两行都没有改动：")) << p.last().text.toStdString();
  EXPECT_EQ(column(kFirst, "姓名2"), (QStringList{"b", "e"}));
  EXPECT_EQ(column(kFirst, "姓名3"), (QStringList{"c", "<null>"}));
  EXPECT_EQ(w.AdcM.valueAt(1, 6).toString(), "");

  p.clear();
  w.AdcMModel->clearSelection();
  w.random = [] { return 0.3; };  // lane 3 of heat 1 with itself: only the trimming writes
  w.CmdSJ_Click();
  // The failure is the sole prompt: neither the separation question nor the check may follow a
  // draw that was not stored.
  EXPECT_EQ(p.texts().size(), 1);
  EXPECT_TRUE(p.last().text.startsWith("分配赛道失败，检录表没有改动：")) << p.last().text.toStdString();
  // Still Null in both rows, so the trimming of heat 002 was taken back too.
  EXPECT_EQ(column(kFirst, "姓名8"), (QStringList{"<null>", "<null>"}));
}

TEST_F(FrmJLBTest, MainWindowMenuShowsTheFirstRoundPage) {
  chair::FrmChair& main = chair::loadForm<chair::FrmChair>();
  ASSERT_TRUE(main.loadSucceeded());
  EXPECT_TRUE(main.mnuBrush->isEnabled());
  EXPECT_FALSE(main.MNUOUT->isEnabled());
  main.mnuBrush->trigger();
  FrmJLB* w = chair::loadedForm<FrmJLB>();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->frameInFront(), w->Frame1);
  w->TabStrip1->setCurrentIndex(1);
  w->TabStrip1_Click();
  // The window is already loaded and on its second page. The menu has to bring the same window's
  // first page forward, and the tab index stays at 1.
  main.mnuBrush->trigger();
  EXPECT_EQ(w->frameInFront(), w->Frame1);
  EXPECT_EQ(w->TabStrip1->currentIndex(), 1);
  EXPECT_EQ(chair::loadedForm<FrmJLB>(), w);
}
