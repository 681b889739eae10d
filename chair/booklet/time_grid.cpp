/*
 * Builds the grid of event and group codes and fills it with count texts. HeatCounts and
 * EntryCounts each go through their table once and keep totals in a hash, which the fill functions
 * then query cell by cell. The steps build on each other: catalogueGrid makes the headings,
 * fillHeatCounts covers the catalogue's rows, setSubEventRows adds rows below them, and
 * fillEntryCounts comes last because it writes only into cells still blank. The capacities that
 * tell heat events from others are loaded by rebuildCapacityList.
 */
#include "chair/booklet/time_grid.h"

#include "chair/heats/heat_table.h"
#include "chair/meet/catalogue.h"
#include "chair/reports/report_rows.h"
#include "platform/db/recordset.h"
#include "platform/text/basic.h"

namespace chair::booklet {

using reports::matchKey;

namespace {

// Counting and look-up both build their keys here; a key made any other way could miss its total.
QPair<QString, QString> keyOf(const QString& code, const QString& group) {
  return {matchKey(code), matchKey(group)};
}

QString cell(const GridTexts& grid, int r, int c) {
  return r < grid.size() && c < grid[r].size() ? grid[r][c] : QString();
}

}  // namespace

HeatCounts::HeatCounts(const QVector<heats::HeatRow>& rows) {
  QHash<QPair<QString, QString>, int> slotCounts;
  for (const heats::HeatRow& row : rows) {
    if (!row.event() || !row.group()) continue;  // a Null code matches no filter
    const auto key = keyOf(*row.event(), *row.group());
    // The slot number is fixed by the first heat met for the pair and reused for its later heats,
    // so table order matters: if the first holds "SP", a later heat without it is still read over
    // 24 slots. A Null heat number means 8.
    auto s = slotCounts.find(key);
    if (s == slotCounts.end())
      s = slotCounts.insert(key, row.heatNumber() && row.heatNumber()->contains(QStringLiteral("SP")) ? 24 : 8);
    HeatCount& c = counts_[key];
    ++c.heats;
    // Slot texts start at f[4]: eight slots reach f[11], twenty-four reach f[27].
    for (int slot = 1; slot <= *s; ++slot)
      if (heats::trimmed(row.f[3 + slot]).size() > 1) ++c.athletes;
  }
}

HeatCount HeatCounts::of(const QString& code, const QString& group) const {
  return counts_.value(keyOf(code, group));
}

namespace {

// A meet has a few hundred event and group pairs among its many entries:
// they are counted as they are written, and each pair's key made once.
using RawCounts = QHash<QPair<QString, QString>, int>;

QHash<QPair<QString, QString>, int> keyedCounts(const RawCounts& raw) {
  QHash<QPair<QString, QString>, int> counts;
  // Adding is needed because several spellings can fold into one key: 5 entries under "a1" and 3
  // under "A1" make 8, where plain assignment would keep just one of the two.
  for (auto it = raw.cbegin(); it != raw.cend(); ++it) counts[keyOf(it.key().first, it.key().second)] += it.value();
  return counts;
}

}  // namespace

EntryCounts::EntryCounts(const QVector<entries::EntryRow>& rows) {
  RawCounts raw;
  for (const entries::EntryRow& row : rows)
    if (row.event && row.group) ++raw[{*row.event, *row.group}];
  counts_ = keyedCounts(raw);
}

EntryCounts EntryCounts::ofTable(const db::Recordset& rs) {
  EntryCounts counts(QVector<entries::EntryRow>{});
  const int cEvent = rs.fieldIndex(entries::kColEvent), cGroup = rs.fieldIndex(entries::kColGroup);
  // Without either column the counts stay empty, and of() then gives 0 for every pair.
  if (cEvent < 0 || cGroup < 0) return counts;
  RawCounts raw;
  for (int pos = 0, n = rs.recordCount(); pos < n; ++pos) {
    const QVariant event = rs.valueAt(pos, cEvent);
    if (event.isNull()) continue;
    const QVariant group = rs.valueAt(pos, cGroup);
    if (group.isNull()) continue;
    ++raw[{event.toString(), group.toString()}];
  }
  counts.counts_ = keyedCounts(raw);
  return counts;
}

int EntryCounts::of(const QString& code, const QString& group) const { return counts_.value(keyOf(code, group)); }

QString heatCountText(const HeatCount& count, bool subEventRow) {
  // Only the number of heats decides: a heat with no athletes still gives "1小组0人".
  if (count.heats == 0) return QString();
  return (subEventRow ? QStringLiteral(" ") : QString()) + QString::number(count.heats) + QStringLiteral("小组") +
         QString::number(count.athletes) + QStringLiteral("人");
}

QString entryCountText(int entries) {
  return entries == 0 ? QString() : QString::number(entries) + QStringLiteral(" 人");
}

GridTexts catalogueGrid(const VozerModule& m) {
  const int events = qMax(0, m.eventCount), groups = qMax(0, m.groupCount);
  GridTexts grid(events + 1, QStringList(groups + 1));
  // The code lists are read from index 1, matching the grid's own rows and columns. An index past
  // a list's end leaves an empty heading, which fillHeatCounts skips.
  for (int j = 1; j <= groups; ++j) grid[0][j] = j < m.groupCodes.size() ? m.groupCodes[j] : QString();
  for (int i = 1; i <= events; ++i) grid[i][0] = i < m.eventCodes.size() ? m.eventCodes[i] : QString();
  return grid;
}

void fillHeatCounts(GridTexts& grid, const HeatCounts& heats, const bool onlyEmpty) {
  if (grid.isEmpty()) return;
  const int groups = int(grid[0].size()) - 1;
  // The loop takes in every row below the headings, so this belongs before setSubEventRows;
  // afterwards it could replace a sub-event's text with one lacking the leading blank. Rows must
  // already be as wide as row 0, since none is widened here.
  for (int i = 1; i < grid.size(); ++i) {
    const QString event = grid[i][0];
    if (event.isEmpty()) continue;
    for (int j = 1; j <= groups; ++j) {
      const QString group = grid[0][j];
      if (group.isEmpty()) continue;
      if (onlyEmpty && !basic::Trim(grid[i][j]).isEmpty()) continue;
      const QString text = heatCountText(heats.of(event, group), false);
      if (!text.isEmpty()) grid[i][j] = text;
    }
  }
}

QStringList subEventCodes(const VozerModule& m) {
  QStringList codes;
  // Both lists are used from index 1 and bounded by their count as well as their real size, so a
  // count larger than its list does no harm. Name "X项" with sub-code "12" gives "X项%12".
  for (int a = 1; a <= m.allRoundCount && a < m.AllRoundDef.size(); ++a) {
    const AllRoundEntry& e = m.AllRoundDef[a];
    for (int k = 1; k <= e.subCount && k < e.subCodes.size(); ++k)
      codes << basic::Trim(e.name) + QLatin1Char('%') + basic::Trim(e.subCodes[k]);
  }
  return codes;
}

void setSubEventRows(GridTexts& grid, int eventCount, const QStringList& codes, const HeatCounts& heats) {
  const int cols = grid.isEmpty() ? 1 : int(grid[0].size());
  const int base = qMax(0, eventCount) + 1;
  // With eventCount 10 and 3 codes, base is 11 and the grid ends up with 14 rows, the new ones at
  // 11 to 13. Rows left from a longer earlier list are cut off.
  grid.resize(base + codes.size(), QStringList(cols));
  for (int k = 0; k < codes.size(); ++k) {
    QStringList& row = grid[base + k];
    row.resize(cols);
    row[0] = codes[k];
    for (int j = 1; j < cols; ++j) {
      const QString text = heatCountText(heats.of(codes[k], basic::Trim(grid[0][j])), true);
      if (!text.isEmpty()) row[j] = text;
    }
  }
}

int capacityOfCode(const QString& code, const VozerModule& m) {
  const int pct = code.indexOf(QLatin1Char('%'));
  return heatSizeOf(pct < 0 ? code : code.mid(pct + 1), m);
}

void fillEntryCounts(GridTexts& grid, const EntryCounts& entries, const VozerModule& m) {
  if (grid.isEmpty()) return;
  const int cols = int(grid[0].size());
  for (int i = 1; i < grid.size(); ++i) {
    // cell() gives empty text for a row without a first column, as the row is widened only further
    // down.
    const QString code = basic::Trim(cell(grid, i, 0));
    if (code.endsWith(QStringLiteral("项"))) continue;  // a combined event itself
    const int pct = code.indexOf(QLatin1Char('%'));
    if (pct >= 0 && heatSizeOf(code.mid(pct + 1), m) != 0) continue;  // a sub-event run in heats
    grid[i].resize(cols);
    for (int j = 1; j < cols; ++j) {
      // Text already present wins, so an entry count shows only where no heat count was written. A
      // sub-event's entries are looked up under its full code, "%" included, though its capacity
      // was judged by the part after it.
      if (!basic::Trim(grid[i][j]).isEmpty()) continue;
      const QString text = entryCountText(entries.of(code, basic::Trim(grid[0][j])));
      if (!text.isEmpty()) grid[i][j] = text;
    }
  }
}

QString rebuildCapacityList(db::Recordset& events, VozerModule& m, const QString& noEvents) {
  const int size = qMax(0, m.eventCount) + 1;
  if (events.recordCount() == 0) {
    m.HeatSizeList = QVector<int>(size, 0);
    return noEvents;
  }
  if (QString stop = rebuildHeatSizeList(events, m); !stop.isEmpty()) return stop;
  // Reached only after a successful rebuild, so a stop returns before the list is resized. With
  // eventCount 10 the list has 11 places, 0 to 10.
  m.HeatSizeList.resize(size);  // surplus rows dropped, missing ones 0
  return {};
}

// Only a failure to open the table gives nullopt; a table without heats gives an empty list.
std::optional<QVector<heats::HeatRow>> readFirstRoundHeats(const QString& connString, QString* error) {
  db::Recordset rs;
  if (!rs.open(connString, QStringLiteral("预备进程"), db::LockMode::ReadOnly)) {
    if (error) *error = rs.lastError();
    return std::nullopt;
  }
  return heats::readHeatTable(rs).rows;
}

}  // namespace chair::booklet
