/*
 * Adds rows to the statistics table, either one by hand or a whole sheet of results.
 * sheetRefusal() tests a sheet without writing and returns the reason against it;
 * importSheetRows() does not test event, group or results itself, so the refusal has to be asked
 * for first. Both walk the sheet from row 2 until column A is blank, and that rule must stay the
 * same in the two. A failed write is shown to the operator.
 */
#include "chair/mainwindow/sheet_rows.h"

#include "chair/mainwindow/heat_row.h"
#include "common/place_rule.h"
#include "common/window_util.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/text/basic.h"
#include "platform/ui/prompter.h"

namespace chair {

QString handRowHeatNumber(const db::Recordset& table) {
  const int rows = table.recordCount();
  if (rows == 0) return QStringLiteral("1");
  // A last row "12" gives "12b", and a last row "12b" gives "12bb".
  return basic::Trim(table.valueAt(rows - 1, heatrow::kHeat).toString()) + QStringLiteral("b");
}

bool addHandRow(db::Recordset& table) {
  ui::Prompter& p = ui::prompter();
  if (p.question(QStringLiteral(
          "添加新行后，必须自行负责输入小组序号、项目码、组码等，统计表汇聚了所有小组赛结果，该表是成绩汇总的唯一依据，"
          "你确定要进行添加操作吗？编辑时请注意：表内的第一列“小组序号”栏目内容不能为空，也不能与已有的序号相同！")) !=
      ui::Answer::Yes)
    return false;
  const QString heat = handRowHeatNumber(table);
  const QString pending = QStringLiteral("待定");
  if (!table.addNew() || !table.setValue(heatrow::kHeat, heat) || !table.setValue(heatrow::kEvent, pending) ||
      !table.setValue(heatrow::kGroup, pending) || !table.update()) {
    // The chain above stops at its first failure. The reason is read before cancelBatch() drops
    // the unfinished row, since a further call could replace it.
    const QString why = table.lastError();
    table.cancelBatch();
    p.message(QStringLiteral("添加失败，统计表未作改动：") + why, ui::MessageKind::Warning);
    return false;
  }
  common::resyncOrTell(table);
  return true;
}

namespace {
// Every result of the rows the import takes (row 2, then each row while its
// column A holds a heat number) that the place rule cannot read: a time
// typed as 2:05.10, a unit after the number. The whole sheet is looked at,
// so the official corrects it in one go.
QString unreadableSheetResults(const SheetCell& cell, const QString& sheetName) {
  QList<common::UnreadableResult> found;
  // Row 2 is looked at even when its column A is blank, because importSheetRows() takes it without
  // that test.
  for (int r = 2; r == 2 || !basic::Trim(cell(r, 1)).isEmpty(); ++r) {
    for (int n = 1; n <= heatrow::kLanes; ++n) {
      // Field indexes start at 0 and sheet columns at 1, hence the + 1.
      const QString text = cell(r, heatrow::result(n) + 1);
      if (common::isReadableResult(text)) continue;
      found << common::UnreadableResult{
          QStringLiteral("工作表“%1”第%2行第%3道").arg(sheetName).arg(r).arg(n), text};
    }
  }
  if (found.isEmpty()) return QString();
  return common::unreadableResultsMessage(found, QStringLiteral("整张表未导入，请改正后再导入！"));
}
}  // namespace

QString sheetRefusal(const SheetCell& cell, const QStringList& events, const QStringList& groups,
                     const QString& connString, const QString& sheetName) {
  // Event, group and round are read from row 2 alone and stand for the whole sheet.
  const QString event = basic::Trim(cell(2, 2));
  if (!events.contains(event)) return cell(2, 2) + QStringLiteral("不属于规定的项目码，不能导入。");
  const QString group = basic::Trim(cell(2, 3));
  if (!groups.contains(group)) return cell(2, 3) + QStringLiteral("不属于规定的组码，不能导入。");
  if (const QString results = unreadableSheetResults(cell, sheetName); !results.isEmpty()) return results;
  const QString round = basic::Trim(cell(2, 4));
  db::Recordset stored;
  if (!stored.open(connString, QStringLiteral("比赛进程"), db::LockMode::ReadOnly))
    return QStringLiteral("导入失败，统计表未作改动：") + stored.lastError();
  // The import stores an empty cell as Null, which no filter term matches:
  // an empty value is looked for among the rows the other values find.
  db::Filter filter;
  QList<int> emptyFields;
  const std::pair<QString, QString> keys[] = {
      {QStringLiteral("项目码"), event}, {QStringLiteral("组码"), group}, {QStringLiteral("属性"), round}};
  for (const auto& [field, value] : keys) {
    if (value.isEmpty())
      emptyFields << stored.fieldIndex(field);
    else
      filter << db::FilterTerm{field, value};
  }
  stored.setFilter(filter);
  bool found = false;
  for (int p = 0; p < stored.recordCount() && !found; ++p) {
    found = true;
    // With an empty round, say, the filter holds event and group, and a row counts only if its own
    // round is blank. With no empty value, the first row the filter leaves is enough.
    for (int c : emptyFields) found = found && basic::Trim(stored.valueAt(p, c).toString()).isEmpty();
  }
  if (found)
    return QStringLiteral("统计表中已有 ") + event + group + round + QStringLiteral(" 的比赛结果，不能继续添加！");
  return QString();
}

int importSheetRows(db::Recordset& table, const SheetCell& cell, bool* stoppedByUser) {
  *stoppedByUser = false;
  const int fields = table.fieldCount();
  QList<QVariantList> rows;
  int r = 2;
  for (;;) {
    QVariantList values(fields);
    // The heat number is made here, "新1" for row 2 and "新2" for row 3; column A of the sheet only
    // tells where the rows end.
    values[heatrow::kHeat] = QStringLiteral("新") + QString::number(r - 1);
    for (int p = 1; p < fields; ++p) {
      const QString text = cell(r, p + 1);
      // A blank cell leaves its value unset, which is stored as Null; other text goes in
      // untrimmed.
      if (!basic::Trim(text).isEmpty()) values[p] = text;
    }
    rows << values;
    ++r;
    // r is already the next row: once row 100 is taken it is 101, and the question comes before
    // column A of row 101 is looked at.
    if (r > 100 && ui::prompter().question(QStringLiteral("行数太多，要继续吗？")) != ui::Answer::Yes) {
      *stoppedByUser = true;
      break;
    }
    if (basic::Trim(cell(r, 1)).isEmpty()) break;
  }
  // One transaction: every row or none.
  db::Database d;
  QString why;
  // The rows are complete and the questions answered before the transaction opens, so it does not
  // stay open waiting for the operator.
  if (d.open(table.connString()) && d.transaction()) {
    QStringList names, marks;
    for (int c = 0; c < fields; ++c) {
      names << db::Database::quoteName(table.fieldName(c));
      marks << QStringLiteral("?");
    }
    const QString sql = QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(db::Database::quoteName(table.tableName()), names.join(','), marks.join(','));
    bool ok = true;
    for (const QVariantList& v : rows)
      if (!(ok = d.exec(sql, v))) break;
    if (ok && d.commit()) {
      common::requeryOrTell(table);
      return int(rows.size());
    }
    why = d.lastError();
    d.rollback();
  } else {
    why = d.lastError();
  }
  ui::prompter().message(QStringLiteral("导入失败，统计表未作改动：") + why, ui::MessageKind::Warning);
  return -1;
}

QString importedMessage(int rows) {
  return QStringLiteral("已添加 ") + basic::Str(rows) + QStringLiteral("个记录，注意新加的记录小组号是否需要自己另行编号!");
}

}  // namespace chair
