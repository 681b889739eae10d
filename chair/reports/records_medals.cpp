/*
 * Builds two reports from the entry rows. The first pairs each historical record with the first
 * entry marked as breaking it, by event and group. The second counts medals by unit, group and
 * event into a text grid, which medalWorkbook turns into a sheet with each unit's repeated cells
 * merged. Both compare texts through matchKey, so a lookup has to apply it to its side as well.
 */
#include "chair/reports/records_medals.h"

#include <QHash>

#include <array>

#include "chair/reports/grid_export.h"
#include "chair/reports/report_rows.h"
#include "chair/vozer_module.h"
#include "platform/db/recordset.h"
#include "platform/text/basic.h"

namespace chair::reports {

using entries::trimmed;
using entries::trimmedCell;

namespace {

// Keeps a Null apart from an empty text.
entries::Value valueOf(const db::Recordset& rs, int column, int row) {
  const QVariant v = rs.valueAt(row, column);
  if (v.isNull()) return std::nullopt;
  return v.toString();
}

// The control character between the parts keeps pairs apart that would join alike, such as "A"
// with "BC" and "AB" with "C".
QString key2(const QString& a, const QString& b) { return a + QChar(0x1f) + b; }

QString resultText(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return {};
  // Stored numbers go through PlainDecimal; a result kept as text, such as "2:10.00", is only
  // trimmed.
  switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
      return basic::PlainDecimal(v.toDouble());
    default:
      return basic::Trim(v.toString());
  }
}

}  // namespace

std::optional<QVector<HistoryRecordRow>> readHistoryRecords(const QString& connString, QString* error) {
  db::Recordset rs;
  // A table that cannot be opened gives nullopt and the error text; an empty one gives an empty
  // list.
  if (!rs.open(connString, QStringLiteral("历史记录"), db::LockMode::ReadOnly)) {
    if (error) *error = rs.lastError();
    return std::nullopt;
  }
  const int e = rs.fieldIndex(QStringLiteral("项目码")), g = rs.fieldIndex(QStringLiteral("组码")),
            r = rs.fieldIndex(QStringLiteral("记录"));
  QVector<HistoryRecordRow> out;
  const int n = rs.recordCount();
  out.reserve(n);
  for (int i = 0; i < n; ++i) out.append({valueOf(rs, e, i), valueOf(rs, g, i), valueOf(rs, r, i)});
  return out;
}

QVector<QStringList> newRecordGrid(const QVector<HistoryRecordRow>& history,
                                   const QVector<entries::EntryRow>& rows) {
  QHash<QString, int> firstBreaker;
  for (int i = 0; i < rows.size(); ++i) {
    const QString k = key2(matchKey(rows[i].event), matchKey(rows[i].group));
    // A key already present is not replaced, so the earliest row with 破 stands for its event and
    // group.
    if (!firstBreaker.contains(k) && trimmedCell(rows[i].record).contains(u'破')) firstBreaker.insert(k, i);
  }
  QVector<QStringList> grid{{QStringLiteral("分组"), QStringLiteral("项目"), QStringLiteral("原记录"),
                             QStringLiteral("新记录"), QStringLiteral("创立者"), QStringLiteral("单位")}};
  for (const HistoryRecordRow& h : history) {
    // Every historical record gets a line, broken or not; the last three cells are filled below.
    QStringList line{trimmed(h.group), trimmed(h.event), trimmed(h.record), QString(), QString(), QString()};
    // Row index 0 is a valid breaker, so -1 stands for none.
    const int i = firstBreaker.value(key2(matchKey(h.event), matchKey(h.group)), -1);
    if (i >= 0) {
      const QString result = resultText(rows[i].finalResult);
      // A breaker without a result leaves all three cells empty, so no name appears without a new
      // record beside it.
      if (!result.isEmpty()) {
        line[3] = result;
        line[4] = trimmed(rows[i].name);
        line[5] = trimmed(rows[i].unit);
      }
    }
    grid << line;
  }
  return grid;
}

// For 2, 0 and 1 the short form is "2金1铜" and the full form "2金0银1铜"; three zeros give an empty
// text in the short form.
QString medalText(int gold, int silver, int bronze, bool full) {
  QString out;
  if (full || gold) out += QString::number(gold) + u'金';
  if (full || silver) out += QString::number(silver) + u'银';
  if (full || bronze) out += QString::number(bronze) + u'铜';
  return out;
}

QVector<QStringList> medalGrid(const QVector<entries::EntryRow>& rows, const VozerModule& m) {
  // The counts are used as they stand, so unitNames and groupCodes must reach as far as their
  // counts.
  const int units = m.unitCount, groups = m.groupCount, events = m.eventCount;
  const Positions unitAt = cataloguePositions(m.unitNames, units);
  const Positions groupAt = cataloguePositions(m.groupCodes, groups);
  const Positions eventAt = cataloguePositions(m.eventCodes, events);
  using Count = std::array<int, 3>;
  QVector<Count> counts(qsizetype(units) * groups * events, Count{0, 0, 0});
  auto at = [&](int u, int g, int e) -> Count& {
    // Positions start at 1 and the array at 0: with 3 groups and 4 events, at(2, 1, 3) is (1 * 3 +
    // 0) * 4 + 2 = 14. There is no spare slot for position 0.
    return counts[(qsizetype(u - 1) * groups + (g - 1)) * events + (e - 1)];
  };
  for (const entries::EntryRow& row : rows) {
    const QString medal = trimmedCell(row.medal);
    if (medal.isEmpty()) continue;
    const int u = positionOf(unitAt, matchKey(row.unit)), g = positionOf(groupAt, matchKey(row.group)),
              e = positionOf(eventAt, matchKey(row.event));
    // A position of 0 must not reach `at`, where it would point into another cell or before the
    // array.
    if (!u || !g || !e) continue;
    Count& c = at(u, g, e);
    // The tests are independent: a text naming two medals counts for both.
    if (medal.contains(u'金')) ++c[0];
    if (medal.contains(u'银')) ++c[1];
    if (medal.contains(u'铜')) ++c[2];
  }
  // Rows were counted under the first of equal codes, so a repeated event column reads that same
  // count.
  const QVector<int> firstE = firstPositions(eventAt, m.eventCodes, events);
  QVector<QStringList> grid;
  grid.reserve(qsizetype(units) * groups + 1);
  QStringList heading{QStringLiteral("单位"), QStringLiteral("分组")};
  for (int e = 1; e <= events; ++e) heading << basic::Trim(m.eventCodes.value(e));
  // After the events come the row's subtotal, the unit's total and one column without a heading,
  // so the total has index events + 3.
  heading << QStringLiteral("小计") << QStringLiteral("总计") << QString();
  grid << heading;
  for (int u = 1; u <= units; ++u) {
    Count unitSum{0, 0, 0};
    // Remembers where the unit's rows begin, as its total is known only after its last group.
    const qsizetype first = grid.size();
    const int fu = positionOf(unitAt, matchKey(m.unitNames[u]));
    for (int g = 1; g <= groups; ++g) {
      const int fg = positionOf(groupAt, matchKey(m.groupCodes[g]));
      QStringList line{basic::Trim(m.unitNames[u]), basic::Trim(m.groupCodes[g])};
      Count rowSum{0, 0, 0};
      for (int e = 1; e <= events; ++e) {
        const Count& c = at(fu, fg, firstE[e]);
        line << medalText(c[0], c[1], c[2], false);
        for (int k = 0; k < 3; ++k) rowSum[k] += c[k];
      }
      line << medalText(rowSum[0], rowSum[1], rowSum[2], true) << QString() << QString();
      for (int k = 0; k < 3; ++k) unitSum[k] += rowSum[k];
      grid << line;
    }
    const QString total = medalText(unitSum[0], unitSum[1], unitSum[2], true);
    // Writes the total on each of the unit's rows; medalWorkbook merges these equal cells into
    // one.
    for (qsizetype r = first; r < grid.size(); ++r) grid[r][events + 3] = total;
  }
  return grid;
}

workbook::Workbook medalWorkbook(const QVector<QStringList>& grid, int rows, int cols) {
  workbook::Workbook book = gridWorkbook(grid, rows, cols, kMedalSheet, GridStyle::Centred);
  workbook::Sheet& sheet = book.sheet(0);
  auto unitOf = [&](int sheetRow) {
    // Sheet rows count from 1 and grid rows from 0; a row outside the grid reads as empty.
    const int r = sheetRow - 1;
    return r < rows && r < grid.size() && !grid[r].isEmpty() ? grid[r][0] : QString();
  };
  // The header row is a run of its own; empty cells are never merged.
  for (int r = 2; r <= rows;) {
    const QString text = unitOf(r);
    int end = r;
    while (end + 1 <= rows && unitOf(end + 1) == text) ++end;
    // A run of one row needs no merge. Runs are found by equal text, so neighbouring units of the
    // same name would form one.
    if (end > r && !text.isEmpty())
    {
      sheet.merge(workbook::CellRange(r, 1, end, 1));
      // Sheet column cols - 1 is the unit total: 2 events make 7 columns, and the total is the
      // sixth. The test keeps a narrow grid from merging column 1 twice.
      if (cols - 1 > 1) sheet.merge(workbook::CellRange(r, cols - 1, end, cols - 1));
    }
    // Goes on behind the run, so no row belongs to two merges.
    r = end + 1;
  }
  return book;
}

}  // namespace chair::reports
