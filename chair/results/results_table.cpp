/*
 * Supplies the results table with its texts, column widths and sort orders, clears its result
 * columns and exports its rows to a workbook. The texts, widths and sorts are plain values that
 * depend on no state. Both ways of clearing share one list of columns and cleared values, but one
 * walks the recordset with its cursor and the other hands over all cells in a single write. Both
 * exports run through one builder, which takes either every row or those whose field equals a
 * given text.
 */
#include "chair/results/results_table.h"

#include "chair/entries/working_copy.h"
#include "chair/results/workbook_cells.h"

namespace chair::results {

using workbook::CellRange;
using workbook::Line;

QString rowCountText(int rows) { return QStringLiteral("合计人次:") + QString::number(rows); }

QString resultsHelpText() {
  const QStringList paragraphs{
      QStringLiteral("    要获得各运动员最后总分,必须在完成所有项目决赛(即主席台软件主屏内的统计表内包含了所有项目决赛成绩,"
                     "并且对全能项目已有转换全能分之后,按照下列顺序依次进行5项操作(对应5个按钮的自动化功能如下):"),
      QStringLiteral("1 填写全能成绩和分值 -- 点击该按钮则搜索统计表内各全能子项目的决赛行记录,将成绩填写到运动员表内相应运动员的"
                     "[全能成绩]栏,同时将相应的转换分值填写到[全能分]栏。正确完成此项操作的前提是在主屏统计表中每一%子项决赛的"
                     "名次栏已有全能转换分值（在接受赛场比赛结果提交到统计表时进行）"),
      QStringLiteral("2 填写全能得分--根据第1项操作结果，将每一运动员的各全能子项分求和，填写到相应的全能总项的[最后成绩]栏。"
                     "并且按项目分组以此全能得分排出各运动员的名次，将名次写入[名次]栏，将各名次依照既定的计分规定求出得分，"
                     "写入[得分栏]。"),
      QStringLiteral("3 填写最后成绩和名次--根据统计表决赛结果，将所有非全能项目的成绩和名次写入相应运动员的[最后成绩]和[名次]栏，"
                     "同时计算得分并写入[得分]栏。"),
      QStringLiteral("4 破记录加分和奖牌--按照最后成绩和历史记录表给破记录运动员加分，写在[加分]栏，并标示各项目组前三名运动员到"
                     "[奖牌]栏。"),
      QStringLiteral("5 计算总分--将各运动员的得分和加分相加，写入[总分]栏。")};
  return paragraphs.join(QStringLiteral("\r\n\r\n"));
}

// The order is that of the steps, and it matters: step 5 adds the bonus from step 4 to the points
// that steps 2 and 3 have written.
QList<StepButton> stepButtons() {
  return {
      {"CmdQN", QStringLiteral("1.填写全能成绩并累计全能分"),
       QStringLiteral("只对有%的全能子项操作--从主席台汇总表内找出其决赛成绩，写在全能成绩栏，将汇总表名次栏的评分，"
                      "写在全能分栏目。并累加计算出各运动员的全能总项的全能分，写入该一栏。")},
      {"CmdWriteScode", QStringLiteral("2.按全能分计算得分"),
       QStringLiteral("将运动员的汇总全能分写为最后成绩,并依此排名,写出得分.")},
      {"CmdWrite", QStringLiteral("3.填写非全能项最后成绩名次得分"),
       QStringLiteral("对非全能项(以及子项)的运动员,以主席台汇总表内决赛记录名次为准,计算得分(同时填写成绩)。")},
      {"Command1", QStringLiteral("4.破记录加分和奖牌"),
       QStringLiteral("按历史记录表和加分规则，给最后成绩破记录的运动员加分，统计前三名运动员并标定奖牌。")},
      {"CmdZF", QStringLiteral("5.计算总分"), QString()},
  };
}

std::array<float, 11> setColumnWidths(float gridWidth) {
  // Each width is the grid width divided by its number, so a smaller divisor makes a wider column:
  // at 800, a 16 gives 50 and the 5 gives 160. Together the columns fill about 91 percent of the
  // grid.
  static constexpr float kDivisors[11] = {16, 12, 20, 5, 12, 10, 14, 14, 14, 18, 16};
  std::array<float, 11> w{};
  for (int c = 0; c < 11; ++c) w[c] = gridWidth / kDivisors[c];
  return w;
}

// Changes the widths in place, so a second call narrows them again. Column 3 is scaled twice, by
// 0.6 and 0.7: a width of 100 ends at 42, while columns 1, 2 and 4 end at 70.
void narrowColumns(QList<float>& widths, float factor6) {
  auto scale = [&widths](int c, float f) {
    // Lets a list with fewer columns pass; the missing ones are skipped.
    if (c < widths.size()) widths[c] = widths[c] * f;
  };
  scale(3, 0.6f);
  scale(6, factor6);
  for (int c = 1; c <= 4; ++c) scale(c, 0.7f);
}

StepLayout stepLayout(float windowWidth) {
  StepLayout l;
  l.gridWidth = windowWidth * 0.95f;
  const float g = l.gridWidth;
  // The shares add up to 4.9 fifths, so the buttons take 98 percent of the grid. A window of 1000
  // gives a grid of 950, two buttons of 237.5 and three of 152, 931 in all.
  l.buttonWidths = {g * 1.25f / 5, g * 0.8f / 5, g * 1.25f / 5, g * 0.8f / 5, g * 0.8f / 5};
  return l;
}

QList<ResultsSort> resultsSorts() {
  // Sets only the field name of each key, first key first, and leaves the rest at its defaults.
  // The sort by points needs more than that and is written out.
  auto keys = [](std::initializer_list<const char*> fields) {
    db::Sort s;
    for (const char* f : fields) s.append({QString::fromUtf8(f)});
    return s;
  };
  return {
      {"mnuAXiang", QStringLiteral("按项目"), keys({"项目码", "组码"})},
      {"mnuXZU", QStringLiteral("按项目分组单位"), keys({"项目码", "组码", "单位"})},
      {"mnuAZu", QStringLiteral("按分组"), keys({"组码", "项目码"})},
      {"mnuZXU", QStringLiteral("按分组项目单位"), keys({"组码", "项目码", "单位"})},
      {"mnuAUnit", QStringLiteral("按单位"), keys({"单位"})},
      {"mnuUZX", QStringLiteral("按单位项目分组"), keys({"单位", "项目码", "组码"})},
      {"mnuAName", QStringLiteral("按姓名"), keys({"姓名"})},
      {"mnuXmX", QStringLiteral("按姓名项目"), keys({"姓名", "项目码"})},
      {"mnuASex", QStringLiteral("按性别"), keys({"性别"})},
      {"mnuAID", QStringLiteral("按编号ID"), keys({"ID"})},
      // Points rank by their value: 10 before 9.
      {"mnuAScode", QStringLiteral("按得分"), db::Sort{{QStringLiteral("得分"), true, true}}},
  };
}

namespace {
// The result columns the working copy has, with their cleared values.
QList<QPair<int, QVariant>> clearedColumns(const db::Recordset& rs) {
  // The types follow what the steps write: place, points, record and medal are text, the others
  // numbers. Points are therefore cleared to the text "0", not to a number.
  static const QList<QPair<QString, QVariant>> kCleared{
      {QStringLiteral("全能成绩"), 0}, {QStringLiteral("全能分"), 0}, {QStringLiteral("最后成绩"), 0},
      {QStringLiteral("名次"), QStringLiteral("")}, {QStringLiteral("得分"), QStringLiteral("0")},
      {QStringLiteral("加分"), 0},     {QStringLiteral("记录"), QStringLiteral("")}, {QStringLiteral("奖牌"), QStringLiteral("")},
      {QStringLiteral("总分"), 0}};
  QList<QPair<int, QVariant>> cols;
  // A column the recordset lacks is left out, so both clearing functions also work on a table with
  // fewer columns.
  for (const auto& [name, value] : kCleared)
    if (const int c = rs.fieldIndex(name); c >= 0) cols.append({c, value});
  return cols;
}
}  // namespace

// Returns the number of rows, not of cells. The walk moves the cursor and leaves it behind the
// last record; an empty table returns before the bulk change begins.
int clearResults(db::Recordset& rs) {
  const QList<QPair<int, QVariant>> cols = clearedColumns(rs);
  const int n = rs.recordCount();
  if (n == 0) return 0;
  // Has to stay in scope for the whole walk, since it covers the changes until the function
  // returns.
  entries::BulkChange bulk(rs);
  for (bool on = rs.moveFirst(); on; on = rs.moveNext())
    for (const auto& [c, value] : cols) rs.setValue(c, value);
  return n;
}

bool clearStoredResults(db::Recordset& rs) {
  const QList<QPair<int, QVariant>> cols = clearedColumns(rs);
  const int n = rs.recordCount();
  // Rows are addressed by bookmark, so collecting the cells does not move the cursor. 200 rows
  // with all nine columns make 1800 writes, for which room is reserved at once.
  std::vector<db::Recordset::CellWrite> cells;
  cells.reserve(size_t(n) * size_t(cols.size()));
  for (int p = 0; p < n; ++p) {
    const db::Bookmark row = rs.bookmarkAt(p);
    for (const auto& [c, value] : cols) cells.push_back({row, c, value});
  }
  if (!rs.writeValues(cells)) return false;
  // Puts the cursor behind the last record, where the walk in clearResults also ends. After a
  // failed write it is not moved.
  if (rs.moveLast()) rs.moveNext();
  return true;
}

namespace {
workbook::Workbook resultsWorkbook(const db::Recordset& rs, const QString& field,
                                   const std::optional<QString>& value) {
  workbook::Workbook book;
  workbook::Sheet& sheet = book.addSheet(kResultsSheet);
  sheet.setDefaultVAlign(workbook::VAlign::Center);
  writeHeader(sheet, rs);
  // -1 marks a field the recordset does not have; in a subset every row then reads as null and is
  // skipped, leaving only the header.
  const int fc = value ? rs.fieldIndex(field) : -1;
  int r = 2;
  for (int p = 0; p < rs.recordCount(); ++p) {
    if (value) {
      const QVariant v = fc >= 0 ? rs.valueAt(p, fc) : QVariant();
      // The text must match exactly, blanks and case included, and a null cell does not match even
      // an empty value.
      if (v.isNull() || v.toString() != *value) continue;
    }
    writeRow(sheet, r++, rs, p);
  }
  // The one-subset sheets frame two empty rows below their last row.
  const int last = value ? r + 1 : r - 1;
  // Row 1 is the header and r is the next free row. Three rows leave r at 5, so the full sheet
  // ends at row 4 and a subset at row 6. qMax keeps the range valid for a recordset without
  // fields.
  const CellRange block(1, 1, last, qMax(1, rs.fieldCount()));
  centreBlock(sheet, block);
  sheet.setBorders(block, Line::Medium, Line::Thin, Line::Thin);
  sheet.setSelection(block);
  return book;
}
}  // namespace

workbook::Workbook allResultsWorkbook(const db::Recordset& rs) { return resultsWorkbook(rs, QString(), std::nullopt); }

workbook::Workbook subsetResultsWorkbook(const db::Recordset& rs, const QString& field, const QString& value) {
  return resultsWorkbook(rs, field, value);
}

// The middle text is a column name and must be spelled as in the recordset; the same holds for the
// two exports below.
SubsetExport groupExport() {
  return {QStringLiteral("输入分组的组码："), QStringLiteral("组码"), QStringLiteral("系统没有你输入的分组！")};
}
SubsetExport eventExport() {
  return {QStringLiteral("输入项目码："), QStringLiteral("项目码"), QStringLiteral("系统没有你输入的项目！")};
}
SubsetExport unitExport() {
  return {QStringLiteral("输入单位："), QStringLiteral("单位"), QStringLiteral("系统没有你输入的单位！")};
}

}  // namespace chair::results
