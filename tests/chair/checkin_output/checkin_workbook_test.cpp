// The first-round check-in table as a workbook: read back from the file the
// window writes, and its formats from the workbook the export builds.
#include <QFile>

#include <tuple>

#include "chair/checkin_output/checkin_workbook.h"
#include "chair/forms.h"
#include "chair/heats/FrmJLB.h"
#include "heats_fixture.h"
#include "platform/workbook/workbook.h"

using chair::FrmJLB;
using workbook::HAlign;
using workbook::Line;
using workbook::VAlign;
using workbook::WorkbookReader;

namespace {

const QString kFirst = QStringLiteral("预备进程");

// An empty cell becomes a null QString, which compares equal to "". Where the difference matters,
// the tests ask the cell itself with isNull().
QString text(const WorkbookReader& r, int sheet, int row, int col) {
  const QVariant v = r.cell(sheet, row, col);
  return v.isNull() ? QString() : v.toString();
}

// Rows and columns count from 1 and lastCol is included; the sheet index counts from 0.
QStringList cellRow(const WorkbookReader& r, int sheet, int row, int firstCol, int lastCol) {
  QStringList out;
  for (int c = firstCol; c <= lastCol; ++c) out << text(r, sheet, row, c);
  return out;
}

// The lane numbers carry a leading space in the sheets, so they are compared with it.
QStringList lanes() { return {" 1", " 2", " 3", " 4", " 5", " 6", " 7", " 8"}; }

// Asks for centring both ways as well as thin lines on four sides. The read-back test compares
// borders alone.
bool boxed(const workbook::Style& s) {
  return s.left == Line::Thin && s.right == Line::Thin && s.top == Line::Thin && s.bottom == Line::Thin &&
         s.hAlign == HAlign::Center && s.vAlign == VAlign::Center;
}

}  // namespace

class CheckinWorkbookTest : public HeatsTest {
 protected:
  void SetUp() override {
    HeatsTest::SetUp();
    // Clears exports of earlier runs, so newestExport() cannot pick up an old file, and frees the
    // path that the failed-write test occupies.
    exportsDir().removeRecursively();
  }
  // Exports through the window and opens what it wrote.
  void exportFromWindow(WorkbookReader& reader) {
    FrmJLB& w = chair::loadForm<FrmJLB>();
    // Fixes the row order the tests count on. " 003 " sorts before "001" because of its leading
    // space, and "002SP" comes last.
    w.AdcM.setSort("小组序号");
    w.CmdEXCEL_Click();
    EXPECT_TRUE(prompts().prompts().isEmpty()) << prompts().texts().join('|').toStdString();
    const QString file = newestExport();
    // A failing ASSERT leaves this helper but not the calling test, which then goes on with a
    // reader that was not opened.
    ASSERT_FALSE(file.isEmpty());
    QString error;
    ASSERT_TRUE(reader.open(file, &error)) << error.toStdString();
  }
};

TEST_F(CheckinWorkbookTest, ThreeSheetsReadBack) {
  insertHeat(kFirst, " 003 ", " 100米 ", "男甲", "张三/一中/0101|| 李四 / 二中 / 0102 ");
  insertHeat(kFirst, "001", "跳远", "女甲", "王五/三中/0201");
  // A pooled heat of 20 bibs: slotList 1-8 in the name fields, 9-16 in the units, 17-20 in the bibs.
  QStringList cols{"小组序号", "项目码", "组码", "属性"};
  QVariantList values{"002SP", "3000米", "男甲", "初赛"};
  for (int slot = 1; slot <= 20; ++slot) {
    // Slot 17 falls in the bib fields, and (17 - 1) % 8 + 1 = 1 makes it lane 1. Its value is
    // "317": a 3 followed by the slot in two digits.
    const char* field = slot <= 8 ? "姓名%1" : slot <= 16 ? "单位%1" : "编码%1";
    cols << QString::fromUtf8(field).arg((slot - 1) % 8 + 1);
    values << QStringLiteral("3%1").arg(slot, 2, 10, QChar('0'));
  }
  insert(kFirst, cols, values);

  WorkbookReader r;
  exportFromWindow(r);
  EXPECT_EQ(r.sheetNames(), (QStringList{"小组检录表", "空白检录表", "初赛检录总表"}));
  for (int s = 0; s < 3; ++s) {
    EXPECT_FALSE(r.sheetHidden(s));
    EXPECT_TRUE(r.merges(s).empty());
  }
  EXPECT_EQ(r.activeSheet(), 0);
  // Every cell of the table and of a block's rows below its heading is
  // boxed; the heading row and the cells around are not.
  const WorkbookReader::Borders thin{Line::Thin, Line::Thin, Line::Thin, Line::Thin};
  for (const auto& [sheet, row, col, isBoxed] : std::vector<std::tuple<int, int, int, bool>>{
           {2, 1, 1, true}, {2, 4, 28, true}, {2, 2, 7, true}, {2, 5, 1, false}, {2, 1, 29, false},
           {1, 2, 1, false}, {1, 3, 1, true}, {1, 9, 9, true}, {1, 10, 1, false}, {1, 101, 1, false},
           {1, 108, 9, true}, {1, 3, 10, false}, {0, 22, 2, false}, {0, 23, 1, true}, {0, 29, 9, true},
           {0, 30, 1, false}})
    EXPECT_EQ(r.cellBorders(sheet, row, col) == thin, isBoxed) << sheet << ":" << row << "," << col;

  // 初赛检录总表: column names, then the rows in the window's order as stored.
  const int table = 2;
  // Four heading fields plus name, unit and bib for eight lanes make 28. Names take columns 5 to
  // 12, units 13 to 20 and bibs 21 to 28.
  EXPECT_EQ(r.colCount(table), 28);
  EXPECT_EQ(r.rowCount(table), 4);
  EXPECT_EQ(cellRow(r, table, 1, 1, 5), (QStringList{"小组序号", "项目码", "组码", "属性", "姓名1"}));
  EXPECT_EQ(text(r, table, 1, 28), "编码8");
  // This sheet keeps the spaces as stored; the heat blocks on the first sheet are trimmed.
  EXPECT_EQ(cellRow(r, table, 2, 1, 4), (QStringList{" 003 ", " 100米 ", "男甲", "初赛"}));
  EXPECT_EQ(text(r, table, 2, 7), " 李四 ");
  EXPECT_EQ(text(r, table, 3, 1), "001");
  EXPECT_EQ(r.cell(table, 3, 21).typeId(), QMetaType::QString);  // bib 0201 stays text
  EXPECT_EQ(text(r, table, 3, 21), "0201");
  EXPECT_EQ(text(r, table, 2, 5), "张三");
  EXPECT_TRUE(r.cell(table, 2, 6).isNull());  // an empty lane, empty cells
  EXPECT_TRUE(r.cell(table, 2, 14).isNull());

  // 空白检录表: twelve blocks, headings on rows 2, 11, ..., 101.
  const int blank = 1;
  EXPECT_EQ(r.rowCount(blank), 108);
  for (int k = 0; k < 12; ++k) {
    // A block is a heading and seven rows, with one free row before the next. The last heading is
    // at 2 + 9 * 11 = 101 and its block ends at row 108, the row count above.
    const int h = 2 + 9 * k;
    EXPECT_EQ(cellRow(r, blank, h, 1, 9), (QStringList{"序号：", "", "项目：", "", "分组：", "", "属性：", "", ""}));
    EXPECT_EQ(cellRow(r, blank, h + 1, 2, 9), lanes());
    QStringList labels;
    for (int i = 1; i <= 7; ++i) labels << text(r, blank, h + i, 1);
    EXPECT_EQ(labels, (QStringList{"道次", "姓名", "单位", "编码", "成绩", "名次", "分数"}));
    for (int i = 2; i <= 7; ++i) EXPECT_EQ(cellRow(r, blank, h + i, 2, 9), QStringList(8, "")) << h + i;
  }

  // 小组检录表: one block per heat in the window's order, trimmed.
  const int heats = 0;
  // Heat blocks are ten rows apart, with headings on 2, 12 and 22, so the third ends at row 29.
  EXPECT_EQ(r.rowCount(heats), 29);
  EXPECT_EQ(cellRow(r, heats, 2, 1, 8), (QStringList{"序号：", "003", "项目：", "100米", "分组：", "男甲", "属性：", "初赛"}));
  EXPECT_EQ(cellRow(r, heats, 3, 2, 9), lanes());
  // Lane n stands in column n + 1, and the empty lane 2 keeps its column instead of closing up.
  EXPECT_EQ(cellRow(r, heats, 4, 2, 4), (QStringList{"张三", "", "李四"}));
  EXPECT_EQ(cellRow(r, heats, 5, 2, 4), (QStringList{"一中", "", "二中"}));
  EXPECT_EQ(cellRow(r, heats, 6, 2, 4), (QStringList{"0101", "", "0102"}));
  EXPECT_EQ(text(r, heats, 12, 2), "001");
  EXPECT_EQ(text(r, heats, 22, 2), "002SP");
  QStringList slotList;
  // Rows 24 to 26 are the name, unit and bib rows of the third block. Joined, they give 24 slots
  // in order, of which the last four stay empty.
  for (int row = 24; row <= 26; ++row) slotList << cellRow(r, heats, row, 2, 9);
  for (int slot = 1; slot <= 24; ++slot)
    EXPECT_EQ(slotList[slot - 1], slot <= 20 ? QStringLiteral("3%1").arg(slot, 2, 10, QChar('0')) : QString()) << slot;
}

TEST_F(CheckinWorkbookTest, EmptyTableGivesTwoSheets) {
  WorkbookReader r;
  exportFromWindow(r);
  // Without heats the sheet of heat blocks is left out, so the indexes shift: 0 is the blank
  // sheet, here with no rows, and 1 is the table with just its column names.
  EXPECT_EQ(r.sheetNames(), (QStringList{"空白检录表", "初赛检录总表"}));
  EXPECT_EQ(r.rowCount(0), 0);
  EXPECT_EQ(r.rowCount(1), 1);
  EXPECT_EQ(r.colCount(1), 28);
}

TEST_F(CheckinWorkbookTest, BoxedRangesAndNothingElseFormatted) {
  const QStringList names{"小组序号", "项目码", "组码", "属性"};
  QStringList names28 = names;
  for (int i = 4; i < 28; ++i) names28 << QStringLiteral("c%1").arg(i);
  // The rows fill two of the 28 columns; the boxes must still run across the full width of the
  // table.
  const QVector<QStringList> rows{{"001", "100米"}, {"002", "200米"}};
  const workbook::Workbook book = chair::checkin::checkinTableWorkbook(names28, rows);
  ASSERT_EQ(book.sheetCount(), 3);
  for (int s = 0; s < 3; ++s) {
    const workbook::Sheet& sheet = book.sheet(s);
    EXPECT_EQ(sheet.defaultVAlign(), VAlign::Center);
    EXPECT_TRUE(sheet.merges().empty());
    EXPECT_TRUE(sheet.columnWidths().empty());
    EXPECT_TRUE(sheet.rowHeights().empty());
  }
  const workbook::Sheet& table = book.sheet(2);
  // Row 1 holds the column names and rows 2 and 3 the two heats; row 4 and column 29 are the first
  // cells outside.
  for (int row = 1; row <= 3; ++row)
    for (int col = 1; col <= 28; ++col) EXPECT_TRUE(boxed(table.style(row, col))) << row << "," << col;
  EXPECT_FALSE(boxed(table.style(4, 1)));
  EXPECT_FALSE(boxed(table.style(1, 29)));

  // Blocks: the heading row is not boxed, the seven rows below it are, A to I.
  for (int s : {0, 1}) {
    const workbook::Sheet& sheet = book.sheet(s);
    // Both kinds of block take eight rows, but heat blocks start ten rows apart and blank ones
    // nine.
    const int step = s == 0 ? 10 : 9;
    for (int h : {2, 2 + step}) {
      for (int col = 1; col <= 9; ++col) {
        EXPECT_FALSE(boxed(sheet.style(h, col))) << s << ":" << h;
        for (int i = 1; i <= 7; ++i) EXPECT_TRUE(boxed(sheet.style(h + i, col))) << s << ":" << h + i;
        EXPECT_FALSE(boxed(sheet.style(h + 8, col)));
      }
      EXPECT_FALSE(boxed(sheet.style(h + 1, 10)));
    }
  }
}

TEST_F(CheckinWorkbookTest, AFailedWriteIsReported) {
  insertHeat(kFirst, "001", "100米", "男", "a/A/1");
  // A file where the exports folder should be.
  QFile blocker(exportsDir().absolutePath());
  // Opening for writing creates a plain file under the folder's name, so the export cannot create
  // its folder there.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  chair::loadForm<FrmJLB>().CmdEXCEL_Click();
  ASSERT_EQ(prompts().prompts().size(), 1);
  EXPECT_TRUE(prompts().last().text.startsWith("检录表导出失败！")) << prompts().last().text.toStdString();
  // The removal in SetUp works on a folder and would leave this file standing, so it is deleted
  // here.
  QFile::remove(exportsDir().absolutePath());
}
