// Recording sheets for a pooled heat: the window's refusals and kind
// question, each kind's sheet read back and its layout in the workbook built.
#include "chair/checkin_output/pooled_heat_sheet.h"
#include "chair/entries/FrmApply.h"
#include "chair/forms.h"
#include "chair/heats/FrmJLB.h"
#include "heats_fixture.h"
#include "platform/db/recordset_model.h"
#include "platform/workbook/workbook.h"

using chair::FrmJLB;
using chair::checkin::PooledSlot;
using workbook::CellRange;
using workbook::HAlign;
using workbook::Line;
using workbook::WorkbookReader;

namespace {

// Both kinds of heat, pooled and ordinary, go into this one table, and the window's rows are
// addressed in the order they were inserted.
const QString kFirst = QStringLiteral("预备进程");

// Reads the first sheet only. A Null cell and a cell holding empty text both come back as an empty
// string, so tests that must tell the two apart ask isNull() instead.
QString text(const WorkbookReader& r, int row, int col) {
  const QVariant v = r.cell(0, row, col);
  return v.isNull() ? QString() : v.toString();
}

// Outline medium, inside thin: the style each cell of the range should have
// on its four sides.
void expectBox(const workbook::Sheet& s, const CellRange& box) {
  // The four sides are judged independently, so a corner expects two medium lines. For A5:I29,
  // cell A5 needs medium on the left and top and thin on the right and bottom.
  for (int row = box.row1; row <= box.row2; ++row)
    for (int col = box.col1; col <= box.col2; ++col) {
      const workbook::Style st = s.style(row, col);
      EXPECT_EQ(st.left, col == box.col1 ? Line::Medium : Line::Thin) << row << "," << col;
      EXPECT_EQ(st.right, col == box.col2 ? Line::Medium : Line::Thin) << row << "," << col;
      EXPECT_EQ(st.top, row == box.row1 ? Line::Medium : Line::Thin) << row << "," << col;
      EXPECT_EQ(st.bottom, row == box.row2 ? Line::Medium : Line::Thin) << row << "," << col;
    }
  // Nothing boxed just outside.
  EXPECT_EQ(s.style(box.row2 + 1, box.col1).top, Line::None);
  // The two probes touch the row below and the column to the right, A30 and J5 for A5:I29, so a
  // layout must leave those cells without lines.
  EXPECT_EQ(s.style(box.row1, box.col2 + 1).left, Line::None);
}

// The range has to match exactly; a cell or part lying inside a larger merge does not count.
bool hasMerge(const workbook::Sheet& s, const QString& address) {
  // The parse result is dereferenced unchecked, so callers must pass a well-formed address.
  const CellRange r = *CellRange::parse(address);
  return std::find(s.merges().begin(), s.merges().end(), r) != s.merges().end();
}

// The list has 24 elements whatever the number of athletes: slot k sits at index k - 1, and the
// last seven stay default-constructed. Slot 17, for example, holds bib 0117 and name 选手17.
QVector<PooledSlot> seventeenSlots() {
  QVector<PooledSlot> slotList(24);
  for (int k = 1; k <= 17; ++k) slotList[k - 1] = {QStringLiteral("0%1").arg(100 + k), QStringLiteral("选手%1").arg(k)};
  return slotList;
}

}  // namespace

class PooledHeatSheetTest : public HeatsTest {
 protected:
  void SetUp() override {
    HeatsTest::SetUp();
    // The tests take whatever newestExport() finds as the output of the last click, so workbooks
    // from earlier tests must be gone first.
    exportsDir().removeRecursively();
  }
  // A pooled heat whose slotList hold the given bibs (slot k at position k + 3).
  void insertPooled(const QString& number, const QStringList& bibs) {
    // These four columns come before the bibs, which is what puts slot 1 at position 4.
    QStringList cols{"小组序号", "项目码", "组码", "属性"};
    QVariantList values{number, "3000米", "男甲", "初赛"};
    for (int slot = 1; slot <= bibs.size(); ++slot) {
      // The 24 slots are spread over three groups of eight columns: 1 to 8 in 姓名1..8, 9 to 16 in
      // 单位1..8, 17 to 24 in 编码1..8. Slot 17 gives (17 - 1) % 8 + 1 = 1, hence 编码1. A 25th bib
      // would name 编码1 a second time.
      const char* field = slot <= 8 ? "姓名%1" : slot <= 16 ? "单位%1" : "编码%1";
      cols << QString::fromUtf8(field).arg((slot - 1) % 8 + 1);
      values << bibs[slot - 1];
    }
    insert(kFirst, cols, values);
  }
  // ID and name are variants so that a test can store a Null; the unit plays no part in these
  // tests and is fixed.
  void entry(const QVariant& id, const QVariant& name) {
    insert("运动员", {"ID", "姓名", "单位"}, {id, name, "一中"});
  }
  // Positions count from 0. Rows are added to the selection without clearing it, so a caller that
  // uses the window again has to clear it itself.
  FrmJLB& windowWith(QList<int> selected) {
    FrmJLB& w = chair::loadForm<FrmJLB>();
    for (int p : selected) w.AdcMModel->addToSelection(w.AdcM.bookmarkAt(p));
    return w;
  }
};

TEST_F(PooledHeatSheetTest, RefusalsAndTheKindQuestion) {
  insertPooled("001SP", {"0101"});
  insertHeat(kFirst, "002", "100米", "男", "a/A/1");
  // The suffix is matched with its case: 003sp is expected to be refused just as the ordinary heat
  // 002 is, although it was inserted as a pooled one.
  insertPooled("003sp", {"0101"});
  const struct {
    QList<int> selected;
    QString message;
  } refusals[] = {{{}, "没有选定行！"}, {{0, 1}, "一次只能选定一行！"}, {{1}, "不是特殊小组，不需要打印检录名单！"},
                  {{2}, "不是特殊小组，不需要打印检录名单！"}};
  for (const auto& c : refusals) {
    // Dropping the earlier prompts lets the exact comparison below see this click's message alone.
    prompts().clear();
    FrmJLB& w = windowWith(c.selected);
    w.CmdPrint_Click();
    EXPECT_EQ(prompts().texts(), QStringList{c.message});
    EXPECT_EQ(prompts().last().kind, ui::PromptKind::Message);
    EXPECT_EQ(prompts().last().title, "");
    // Without this the selection would pile up: after the case with rows 0 and 1, the case with
    // row 1 would still have two rows selected and get the wrong refusal.
    w.AdcMModel->clearSelection();
  }
  EXPECT_TRUE(newestExport().isEmpty());

  // The answers: each kind, the wrong ones, and those that end in silence.
  const struct {
    // No value stands for Cancel. Among the answers that yield no kind, the silent non-empty ones
    // (12, 234, 1234) are stretches of the text 1234, while 5, a, a digit after a blank and a
    // full-width digit are reported as wrong.
    std::optional<QString> answer;
    int kind;
    bool wrong;
  } answers[] = {{"1", 1, false},  {"2", 2, false},  {"3", 3, false},   {"4", 4, false},     {"5", 0, true},
                 {"0", 0, true},   {"a", 0, true},   {" 2", 0, true},   {"２", 0, true},     {"", 0, false},
                 {std::nullopt, 0, false}, {"12", 0, false}, {"234", 0, false}, {"1234", 0, false}};
  for (const auto& a : answers) {
    const auto got = chair::checkin::pooledSheetKind(a.answer);
    EXPECT_EQ(got.kind, a.kind) << a.answer.value_or("<cancel>").toStdString();
    // Kind 0 covers both the wrong and the silent answers, so only this flag tells whether the
    // user gets a message.
    EXPECT_EQ(got.wrong, a.wrong) << a.answer.value_or("<cancel>").toStdString();
  }

  // Through the window: a wrong answer is told and nothing is written; Cancel
  // ends without a word.
  FrmJLB& w = windowWith({0});
  prompts().clear();
  prompts().answerText("5");
  w.CmdPrint_Click();
  // Fatal on purpose, since the next lines index into the list: first the question, then the
  // complaint about the answer.
  ASSERT_EQ(prompts().prompts().size(), 2);
  EXPECT_EQ(prompts().prompts()[0].kind, ui::PromptKind::Input);
  EXPECT_EQ(prompts().prompts()[0].title, "询问处理方式");
  EXPECT_EQ(prompts().prompts()[0].text,
            "针对选定小组，可以进行不同的打印处理。请在下面的文本框里输入选项：长跑类输入1；跳高类输入2；跳远类输入3；投掷类输入4。");
  EXPECT_EQ(prompts().prompts()[0].defaultText, "");
  EXPECT_EQ(prompts().last().text, "输入错误！1，2，3，4中选一项，请重输！");
  prompts().clear();
  prompts().cancelText();
  w.CmdPrint_Click();
  // The single prompt is the question itself, so cancelling added no message.
  EXPECT_EQ(prompts().prompts().size(), 1);
  EXPECT_TRUE(newestExport().isEmpty());
}

TEST_F(PooledHeatSheetTest, EachKindReadBackWithNamesFromTheEntries) {
  // Slot 2 is empty, slot 3 carries a bib no entry has, slot 24 is the last.
  QStringList bibs(24);
  // The blanks around this bib must not reach the sheet, and they must not keep it from finding
  // its entry: 0101 and 张三 are expected below.
  bibs[0] = " 0101 ";
  bibs[2] = "0999";
  bibs[3] = "0102";
  bibs[23] = "0124";
  insertPooled("005SP", bibs);
  entry(" 0101 ", " 张三 ");
  entry("0101", "张三三");  // a later row of the same bib: the first one names it
  entry("0102", QVariant());  // no name
  entry("0124", "赵六");
  FrmJLB& w = windowWith({0});
  chair::FrmApply& apply = chair::loadForm<chair::FrmApply>();
  // The entries are parked on their second row, position 1, so that a name lookup that moved the
  // current row would show at the end of the test.
  apply.Adodc1.moveFirst();
  apply.Adodc1.moveNext();

  const struct {
    QString answer, sheet, title;
    int lastRowOfSlot24;
  } kinds[] = {{"1", "长跑项目", "长跑成绩记录表", 29},
               {"2", "跳高", "跳高成绩记录表", 52},
               {"3", "跳远", "跳远成绩记录表", 52},
               {"4", "投掷", "投掷成绩记录表", 29}};
  for (const auto& k : kinds) {
    // The previous kind's workbook is removed, so a click that wrote nothing fails at open()
    // instead of passing on an old file.
    exportsDir().removeRecursively();
    prompts().clear();
    prompts().answerText(k.answer);
    w.CmdPrint_Click();
    EXPECT_EQ(prompts().prompts().size(), 1) << prompts().texts().join('|').toStdString();
    WorkbookReader r;
    ASSERT_TRUE(r.open(newestExport()));
    EXPECT_EQ(r.sheetNames(), QStringList{k.sheet});
    EXPECT_EQ(r.activeSheet(), 0);
    const std::vector<CellRange> merges = r.merges(0);
    // Kinds 1 and 4 merge only the title. Kind 2 adds seven head groups, seven columns for each of
    // 24 slots and four groups in nine place rows: 1 + 7 + 168 + 36 = 212. Kind 3 adds eight
    // columns for each slot: 1 + 192 = 193.
    EXPECT_EQ(merges.size(), k.answer == "1" || k.answer == "4" ? 1u : k.answer == "2" ? 1u + 7 + 24 * 7 + 9 * 4 : 1u + 24 * 8);
    // The table's corner cells carry the medium outline.
    const auto corner = r.cellBorders(0, 5, 1);
    EXPECT_EQ(corner.left, Line::Medium);
    EXPECT_EQ(corner.top, Line::Medium);
    EXPECT_EQ(corner.right, Line::Thin);
    EXPECT_EQ(r.cellBorders(0, 6, 2).bottom, Line::Thin);
    EXPECT_EQ(text(r, 1, 2), k.title);
    EXPECT_EQ(text(r, 4, 1), "组别：");
    const int step = k.answer == "2" || k.answer == "3" ? 2 : 1;
    // Slot 1 starts in row 6 in every kind. With two rows to a slot, slot 24 starts at 2 * 24 + 4
    // = 52; with one row it is 5 + 24 = 29.
    auto slotRow = [&](int slot) { return step == 2 ? 2 * slot + 4 : 5 + slot; };
    EXPECT_EQ(slotRow(24), k.lastRowOfSlot24);
    // The sequence number carries a leading blank and is printed even for an empty slot. A bib
    // without an entry, or whose entry has a Null name, is still printed, with the name left
    // empty.
    const QStringList want[] = {{" 1", "0101", "张三"}, {" 2", "", ""}, {" 3", "0999", ""}, {" 4", "0102", ""}};
    for (int slot = 1; slot <= 4; ++slot)
      EXPECT_EQ((QStringList{text(r, slotRow(slot), 1), text(r, slotRow(slot), 2), text(r, slotRow(slot), 3)}),
                want[slot - 1])
          << k.sheet.toStdString() << slot;
    EXPECT_EQ(text(r, slotRow(24), 1), " 24");
    EXPECT_EQ(text(r, slotRow(24), 2), "0124");
    EXPECT_EQ(text(r, slotRow(24), 3), "赵六");
    // Stored as a number, 0101 would lose its leading zero.
    EXPECT_EQ(r.cell(0, slotRow(1), 2).typeId(), QMetaType::QString);  // the bib stays text
  }
  // The entries' current row did not move.
  EXPECT_EQ(apply.Adodc1.absolutePosition(), 1);
}

// Builds the workbooks in memory, without window, database rows or files. Seventeen filled slots
// leave slot 18 as the first empty one, so both cases can be checked at the boundary. Rows and
// columns count from 1.
TEST_F(PooledHeatSheetTest, KindLayouts) {
  using chair::checkin::pooledHeatWorkbook;
  const QVector<PooledSlot> slotList = seventeenSlots();

  // Kind 1: long-distance races.
  {
    const workbook::Workbook b = pooledHeatWorkbook(1, slotList);
    const workbook::Sheet& s = b.sheet(0);
    EXPECT_EQ(s.name(), "长跑项目");
    EXPECT_TRUE(hasMerge(s, "B1:I2"));
    EXPECT_EQ(s.style(1, 2).fontSize, 18.0);
    EXPECT_EQ(s.value(4, 4).toString(), "项目：");
    EXPECT_EQ(s.value(4, 7).toString(), "日期：");
    const QStringList heads{"顺序", "编码", "姓名", "成绩", "成绩", "成绩", "成绩", "名次", "备注"};
    for (int c = 1; c <= 9; ++c) {
      EXPECT_EQ(s.value(5, c).toString(), heads[c - 1]);
      EXPECT_EQ(s.style(5, c).hAlign, HAlign::General);
      EXPECT_EQ(s.style(5, c).wrap, true);
      EXPECT_NEAR(s.columnWidth(c), workbook::Sheet::kStandardColumnWidth * 0.8, 1e-9);
    }
    // Slot 17 lies in row 5 + 17 = 22. Row 23 belongs to the empty slot 18, which keeps its number
    // and its centring but has no bib at all, not even empty text.
    EXPECT_EQ(s.value(22, 3).toString(), "选手17");
    EXPECT_EQ(s.value(23, 1).toString(), " 18");
    EXPECT_TRUE(s.value(23, 2).isNull());
    EXPECT_EQ(s.style(23, 2).hAlign, HAlign::Center);
    EXPECT_EQ(s.merges().size(), 1u);
    // Head row 5 plus 24 slot rows, 6 to 29, whether filled or not.
    expectBox(s, *CellRange::parse("A5:I29"));
    const QStringList place{"名次", "号码", "姓名", "单位", "成绩", "备注", "签字:"};
    for (int c = 1; c <= 7; ++c) EXPECT_EQ(s.value(32, c).toString(), place[c - 1]);
    // The second table has its heads in row 32 and eight numbered rows, 33 to 40, left for writing
    // by hand.
    for (int n = 1; n <= 8; ++n) EXPECT_EQ(s.value(32 + n, 1).toString(), QStringLiteral(" %1").arg(n));
    EXPECT_TRUE(s.value(33, 2).isNull());
    expectBox(s, *CellRange::parse("A32:G40"));
  }
  // Kind 2: high jump.
  {
    const workbook::Workbook b = pooledHeatWorkbook(2, slotList);
    const workbook::Sheet& s = b.sheet(0);
    EXPECT_EQ(s.name(), "跳高");
    EXPECT_TRUE(hasMerge(s, "B1:AA2"));
    EXPECT_EQ(s.value(4, 8).toString(), "项目：");
    EXPECT_EQ(s.value(4, 24).toString(), "日期：");
    // Seven groups of three narrow columns fill D to X, which is columns 4 to 24; the width checks
    // further down test both ends of that run.
    for (const char* m : {"D5:F5", "G5:I5", "J5:L5", "M5:O5", "P5:R5", "S5:U5", "V5:X5"}) EXPECT_TRUE(hasMerge(s, m)) << m;
    EXPECT_EQ(s.value(5, 25).toString(), "失败次数");
    EXPECT_EQ(s.value(5, 28).toString(), "备注");
    // A slot takes two rows, 6 and 7 for the first and 52 and 53 for the last. The columns outside
    // D to X are merged over both, while D to X keep two separate cells.
    for (const char* m : {"A6:A7", "C6:C7", "Y6:Y7", "AB6:AB7", "A52:A53", "AA52:AA53"}) EXPECT_TRUE(hasMerge(s, m)) << m;
    EXPECT_FALSE(hasMerge(s, "D6:D7"));
    // Rows 54 and 55 lie inside the box but belong to no slot, so nothing is merged there.
    EXPECT_FALSE(hasMerge(s, "A54:A55"));
    EXPECT_EQ(s.value(38, 2).toString(), "0117");  // slot 17, upper row
    EXPECT_EQ(s.value(40, 1).toString(), " 18");
    EXPECT_NEAR(s.columnWidth(3), workbook::Sheet::kStandardColumnWidth * 0.6, 1e-9);
    EXPECT_NEAR(s.columnWidth(4), workbook::Sheet::kStandardColumnWidth * 0.12, 1e-9);
    EXPECT_NEAR(s.columnWidth(24), workbook::Sheet::kStandardColumnWidth * 0.12, 1e-9);
    EXPECT_NEAR(s.columnWidth(25), workbook::Sheet::kStandardColumnWidth * 0.6, 1e-9);
    expectBox(s, *CellRange::parse("A5:AB55"));
    // Nine rows, the heads in 57 and places 1 to 8 below. The heads from 单位 on therefore start
    // three columns apart, at 4, 7, 10 and 13.
    for (int row = 57; row <= 65; ++row)
      for (const QString& m : {"D%1:F%1", "G%1:I%1", "J%1:L%1", "M%1:O%1"}) EXPECT_TRUE(hasMerge(s, m.arg(row))) << row;
    const QList<QPair<int, QString>> place{{1, "名次"}, {2, "号码"}, {3, "姓名"}, {4, "单位"}, {7, "成绩"}, {10, "备注"}, {13, "签字:"}};
    for (const auto& [c, t] : place) EXPECT_EQ(s.value(57, c).toString(), t);
    EXPECT_EQ(s.value(65, 1).toString(), " 8");
    // The merged cells of the place box take the box's lines as one cell.
    EXPECT_EQ(s.style(57, 15).right, Line::Medium);
    EXPECT_EQ(s.style(65, 1).bottom, Line::Medium);
  }
  // Kind 3: long jump; kind 4: throws.
  {
    const workbook::Workbook b = pooledHeatWorkbook(3, slotList);
    const workbook::Sheet& s = b.sheet(0);
    EXPECT_EQ(s.name(), "跳远");
    EXPECT_TRUE(hasMerge(s, "B1:M2"));
    const QStringList heads{"顺序", "号码", "姓名", "第1次", "第2次", "第3次", "最好成绩",
                            "决赛成绩", "第4次", "第5次", "第6次", "比赛成绩", "名次", "备注"};
    for (int c = 1; c <= 14; ++c) EXPECT_EQ(s.value(5, c).toString(), heads[c - 1]);
    for (const char* m : {"A6:A7", "G6:G7", "H6:H7", "L6:L7", "N52:N53"}) EXPECT_TRUE(hasMerge(s, m)) << m;
    for (const char* m : {"D6:D7", "I6:I7", "K6:K7"}) EXPECT_FALSE(hasMerge(s, m)) << m;
    EXPECT_EQ(s.merges().size(), 1u + 24 * 8);
    expectBox(s, *CellRange::parse("A5:N55"));
    expectBox(s, *CellRange::parse("A57:G65"));
  }
  {
    const workbook::Workbook b = pooledHeatWorkbook(4, slotList);
    const workbook::Sheet& s = b.sheet(0);
    EXPECT_EQ(s.name(), "投掷");
    EXPECT_EQ(s.value(4, 6).toString(), "项目：");
    EXPECT_EQ(s.value(4, 10).toString(), "日期：");
    // This sheet numbers forty rows, 6 to 45, although the slot list has 24 elements; rows past
    // the list carry a number only.
    for (int n = 1; n <= 40; ++n) EXPECT_EQ(s.value(5 + n, 1).toString(), QStringLiteral(" %1").arg(n));
    EXPECT_EQ(s.value(22, 2).toString(), "0117");
    EXPECT_TRUE(s.value(23, 2).isNull());
    // Row 46 stays blank and separates the main box from the place box that starts in row 47.
    EXPECT_TRUE(s.value(46, 1).isNull());
    EXPECT_EQ(s.merges().size(), 1u);
    expectBox(s, *CellRange::parse("A5:N45"));
    EXPECT_EQ(s.value(47, 7).toString(), "签字:");
    expectBox(s, *CellRange::parse("A47:G55"));
  }
}
