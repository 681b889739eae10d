/*
 * Compares each planned cell of the grid with the finals already recorded and gives it a status
 * text and a colour. readHeatResults loads the rows, FinalCounts tallies the finals per event and
 * group, and applyProgress walks the grid, asking progressCell for each result. The grid is
 * rewritten in place, so a second pass over it would wrap the status text once more.
 */
#include "chair/booklet/schedule_progress.h"

#include "chair/reports/report_rows.h"
#include "platform/db/recordset.h"
#include "platform/text/basic.h"

namespace chair::booklet {

using reports::matchKey;

// Rows with a Null in any of the three fields are left out. Codes are stored under matchKey, and
// of() must build its key the same way to find them; a pair without finals gives 0.
FinalCounts::FinalCounts(const QVector<Row>& rows) {
  for (const Row& r : rows)
    if (r.event && r.group && r.round && matchKey(*r.round) == matchKey(QStringLiteral("决赛")))
      ++counts_[{matchKey(*r.event), matchKey(*r.group)}];
}

int FinalCounts::of(const QString& code, const QString& group) const {
  return counts_.value({matchKey(code), matchKey(group)});
}

std::optional<QVector<FinalCounts::Row>> readHeatResults(const QString& connString, QString* error) {
  db::Recordset rs;
  if (!rs.open(connString, QStringLiteral("比赛进程"), db::LockMode::ReadOnly)) {
    if (error) *error = rs.lastError();
    return std::nullopt;
  }
  const int cEvent = rs.fieldIndex(QStringLiteral("项目码"));
  const int cGroup = rs.fieldIndex(QStringLiteral("组码"));
  const int cRound = rs.fieldIndex(QStringLiteral("属性"));
  QVector<FinalCounts::Row> out;
  // A missing column yields an empty list without an error, unlike a table that cannot be opened.
  if (cEvent < 0 || cGroup < 0 || cRound < 0) return out;
  const int n = rs.recordCount();
  out.reserve(n);
  // Null stays distinct from empty text here, which is what lets FinalCounts skip it.
  auto text = [&](int pos, int col) -> std::optional<QString> {
    const QVariant v = rs.valueAt(pos, col);
    if (v.isNull()) return std::nullopt;
    return v.toString();
  };
  for (int pos = 0; pos < n; ++pos) out.append({text(pos, cEvent), text(pos, cGroup), text(pos, cRound)});
  return out;
}

// With plan "20人预时05-01-08:30" and one final the text is "预定:20人预时05-01-08:30/现在:完成决赛" on green;
// two finals give the same text on yellow, so only the colour shows the duplicate.
ProgressCell progressCell(const QString& cellText, int finals) {
  const QString plan = basic::Trim(cellText);
  if (plan.isEmpty()) return {QString(), kNoPlanColour};
  const QString head = QStringLiteral("预定:") + plan;
  if (finals == 0) return {head + QStringLiteral("/现在:未决赛"), kNoFinalColour};
  return {head + QStringLiteral("/现在:完成决赛"), finals >= 2 ? kDuplicateColour : kFinalColour};
}

QVector<QVector<QColor>> applyProgress(GridTexts& grid, int groupCount, const FinalCounts& finals, bool* duplicate) {
  // Row 0 keeps an empty colour list, and column 0 and columns past groupCount keep invalid
  // default colours.
  QVector<QVector<QColor>> colours(grid.size());
  if (duplicate) *duplicate = false;
  if (grid.isEmpty()) return colours;
  for (int r = 1; r < grid.size(); ++r) {
    const QString code = basic::Trim(grid[r][0]);
    colours[r].resize(grid[r].size());
    for (int c = 1; c <= groupCount && c < grid[r].size(); ++c) {
      const bool planned = !basic::Trim(grid[r][c]).isEmpty();
      // Finals are looked up for planned cells only, so repeated finals of an unplanned cell do
      // not set *duplicate.
      const int f = planned ? finals.of(code, basic::Trim(grid[0][c])) : 0;
      const ProgressCell cell = progressCell(grid[r][c], f);
      if (planned) grid[r][c] = cell.text;
      colours[r][c] = cell.colour;
      if (f >= 2 && duplicate) *duplicate = true;
    }
  }
  return colours;
}

}  // namespace chair::booklet
