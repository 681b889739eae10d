/*
 * Writes the lane panel into the statistics table as one row, after a chain of checks and
 * questions that can each stop the add. addHeatToTable validates the panel, converts a combined
 * event's points, then uses finalRowOf and heatRowOf to choose between refusing, overwriting and
 * appending. It makes the chosen row current before writeRow, which fills that row and commits it
 * with update. A failure in either of those steps ends in cancelBatch.
 */
#include "chair/mainwindow/heat_add.h"

#include "chair/mainwindow/heat_row.h"
#include "chair/mainwindow/points_conversion.h"
#include "platform/db/recordset.h"
#include "platform/text/basic.h"
#include "platform/ui/prompter.h"

namespace chair {

namespace {
const QString kConfirmTitle = QStringLiteral("消息确认");

QString trimmedAt(const db::Recordset& table, int position, int column) {
  return basic::Trim(table.valueAt(position, column).toString());
}

// Writes to the table's current row, so the caller must have positioned it or added a new one.
// With allResults false a blank result is skipped, which leaves the stored result in place when a
// row is written over.
bool writeRow(db::Recordset& table, const LanePanel& p, bool allResults) {
  using namespace heatrow;
  bool ok = table.setValue(kHeat, basic::Trim(p.heat)) && table.setValue(kEvent, basic::Trim(p.event)) &&
            table.setValue(kGroup, basic::Trim(p.group)) && table.setValue(kRound, basic::Trim(p.round));
  for (int k = 0; ok && k < 8; ++k) {
    const int n = k + 1;
    const QString result = basic::Trim(p.result[k]);
    ok = table.setValue(name(n), basic::Trim(p.name[k])) && table.setValue(unit(n), basic::Trim(p.unit[k])) &&
         table.setValue(bib(n), basic::Trim(p.bib[k])) &&
         table.setValue(place(n), p.place[k].isEmpty() ? QStringLiteral("0") : basic::Trim(p.place[k]));
    // The local result hides the function of that name, hence the qualified heatrow::result(n).
    if (ok && (allResults || !result.isEmpty())) ok = table.setValue(heatrow::result(n), result);
  }
  return ok && table.update();
}
}  // namespace

int finalRowOf(const db::Recordset& table, const QString& event, const QString& group) {
  const QString final = QStringLiteral("决赛");
  for (int i = 0; i < table.recordCount(); ++i) {
    // Only the stored side is trimmed here, so callers pass event and group already trimmed. Both
    // fields must match separately: "AB" with "C" is not "A" with "BC".
    if (trimmedAt(table, i, heatrow::kRound) == final && trimmedAt(table, i, heatrow::kEvent) == event &&
        trimmedAt(table, i, heatrow::kGroup) == group)
      return i;
  }
  return -1;
}

int heatRowOf(const db::Recordset& table, const QString& heat) {
  for (int i = 0; i < table.recordCount(); ++i)
    if (trimmedAt(table, i, heatrow::kHeat) == heat) return i;
  return -1;
}

bool addHeatToTable(db::Recordset& table, LanePanel& panel, const QString& qnConnString) {
  ui::Prompter& p = ui::prompter();
  const QString round = basic::Trim(panel.round);
  const QString group = basic::Trim(panel.group);
  const QString event = basic::Trim(panel.event);
  if (round.isEmpty()) {
    p.message(QStringLiteral("属性栏不能为空！"));
    return false;
  }
  if (group.isEmpty()) {
    p.message(QStringLiteral("分组不能为空！"));
    return false;
  }
  if (event.isEmpty()) {
    p.message(QStringLiteral("项目不能为空！"));
    return false;
  }
  // A result that is not a number would be stored and later placed as the
  // part of it that reads as one.
  if (const QString refusal = unreadableResultRefusal(panel); !refusal.isEmpty()) {
    p.message(refusal);
    return false;
  }
  // Only a hint: the add goes on to the question, and an empty number is refused further down,
  // before any row is touched.
  if (basic::Trim(panel.heat).isEmpty()) p.message(QStringLiteral("提示：小组序号栏不能为空！"));
  if (p.question(QStringLiteral("现在将第 ") + panel.heat + QStringLiteral(" 小组成绩记录写入上方统计表，继续吗？"),
                 kConfirmTitle) != ui::Answer::Yes)
    return false;
  // Comes after the confirmation, so answering no leaves the panel's points unconverted.
  if (panel.event.contains(QLatin1Char('%')) && !convertCombinedPoints(panel, qnConnString)) return false;

  const QString heat = basic::Trim(panel.heat);
  // Taken before addNew can change the count, because it also decides at the end whether writeRow
  // stores every result.
  const bool tableHadRows = table.recordCount() > 0;
  bool onRow = true;
  if (tableHadRows) {
    // Checked before the search for an equal heat number, so a stored final of this event and
    // group blocks the add even when the numbers match.
    if (round == QStringLiteral("决赛") && finalRowOf(table, event, group) >= 0) {
      p.message(QStringLiteral("一个项目分组只能有一组决赛记录！请检查:") + event + group);
      return false;
    }
    if (heat.isEmpty()) {
      p.message(QStringLiteral("序号为空，不能添加！"));
      return false;
    }
    const int same = heatRowOf(table, heat);
    if (same >= 0) {
      if (p.question(QStringLiteral("统计表中已有相同序号的记录，用新值覆盖它吗？"), kConfirmTitle) != ui::Answer::Yes)
        return false;
      if (!table.setAbsolutePosition(same)) {
        p.message(QStringLiteral("数据格式出错,请检查后重做!"));
        return false;
      }
    } else {
      onRow = table.addNew();
    }
  } else {
    if (heat.isEmpty()) {
      p.message(QStringLiteral("序号为空，不能添加！"));
      return false;
    }
    // Changes the caller's panel, not a copy, so the zeros stay in it even if the write then
    // fails.
    for (QString& r : panel.result)
      if (basic::Trim(r).isEmpty()) r = QStringLiteral("0");
    onRow = table.addNew();
  }
  if (!onRow || !writeRow(table, panel, !tableHadRows)) {
    // Nothing of a failed add survives: a new row goes, a row written over
    // gets its stored values back.
    table.cancelBatch();
    p.message(QStringLiteral("数据格式出错,请检查后重做!"));
    return false;
  }
  return true;
}

}  // namespace chair
