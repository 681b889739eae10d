/*
 * Turns the entry rows and the catalogue lists into four text grids. Each table maps the catalogue
 * texts to their first positions, collects the rows into a flat array addressed by those
 * positions, then fills its cells by looking each catalogue line up again, so a text listed twice
 * shows the same figures on both lines. Position 0 means no match, which is why slot 0 of the
 * lists and arrays stays unused. Two tables work in two steps: a layout function returns the grid
 * with its CrossShape, and the counting function needs both, as it writes only into a grid of that
 * size.
 */
#include "chair/reports/entry_counts.h"

#include <algorithm>
#include <vector>

#include "chair/reports/report_rows.h"
#include "chair/vozer_module.h"
#include "platform/text/basic.h"
#include "platform/text/chinese_order.h"

namespace chair::reports {

namespace {

using entries::EntryRow;
using entries::Value;

// Position (1-based) of the first catalogue entry with each text, as a walk
// in catalogue order finds it.
Positions textPositions(const QStringList& list, int count) {
  Positions out;
  const int last = std::min(count, int(list.size()) - 1);
  // try_emplace keeps the first position when a text is listed again.
  for (int i = 1; i <= last; ++i) out.try_emplace(list[i], i);
  return out;
}

// The names in Chinese order, equal ones kept in the order given. Each
// name's key is worked out once, not at every comparison.
QStringList collated(const QStringList& names) {
  if (names.size() < 2) return names;
  // Sorts indices by rank and not the names themselves: ranks {2, 0, 1} give the order {1, 2, 0}.
  const std::vector<int> place = text::chineseRanks(names);
  std::vector<int> order(names.size());
  for (int i = 0; i < int(order.size()); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return place[a] < place[b]; });
  QStringList out;
  out.reserve(names.size());
  for (int i : order) out << names[i];
  return out;
}

// The catalogue position a row value matches trimmed; 0 for none or Null.
int rowPosition(const Positions& at, const Value& v) {
  return v ? positionOf(at, basic::Trim(*v)) : 0;
}

// How many of a catalogue list's positions a table may use: the count, as far
// as the list reaches.
int usable(int count, const QStringList& list) { return std::clamp(count, 0, int(list.size()) - 1); }

QString countText(qint64 n) {
  // A grid holds tens of thousands of small counts: their texts are made
  // once and shared.
  static const QStringList small = [] {
    QStringList texts;
    for (int i = 0; i < 1024; ++i) texts << basic::Str(i);
    return texts;
  }();
  return n >= 0 && n < small.size() ? small[int(n)] : basic::Str(n);
}

bool isSubEntry(const Value& event) { return event && event->contains(u'%'); }
// The event must not be Null here; countUnitAthletes tests that before it calls.
bool isRelay(const Value& event) {
  return event->contains(QStringLiteral("接力")) || event->contains(u'*');
}

}  // namespace

Grid emptyGrid(int rows, int cols) { return Grid(std::max(0, rows), QStringList(std::max(0, cols))); }

int cellCount(const QString& text) { return int(basic::Val(text)); }

// ---- by unit and event ----

Grid unitEventLayout(const VozerModule& m, CrossShape* shape) {
  const int U = usable(m.unitCount, m.unitNames), G = usable(m.groupCount, m.groupCodes),
            E = usable(m.eventCount, m.eventCodes);
  *shape = {U, G, E};
  // Row 0 is the heading and the last row the totals; columns 0 and 1 hold unit and group, the
  // last column the row totals. With 3 units, 2 groups and 4 events that is 8 rows by 7 columns,
  // and unit 2, group 1 stands on row (2 - 1) * 2 + 1 = 3.
  Grid grid = emptyGrid(U * G + 2, E + 3);
  for (int j = 1; j <= E; ++j) grid[0][j + 1] = m.eventCodes[j];
  for (int i = 1; i <= U; ++i)
    for (int k = 1; k <= G; ++k) {
      grid[(i - 1) * G + k][0] = m.unitNames[i];
      grid[(i - 1) * G + k][1] = m.groupCodes[k];
    }
  return grid;
}

void countUnitEvents(Grid& grid, const CrossShape& shape, const QVector<EntryRow>& rows, const VozerModule& m) {
  const int SG = shape.groups, SE = shape.events;
  const int lastRow = shape.units * SG + 1, lastCol = SE + 2;
  // A grid laid out for another shape is left untouched. The row count is compared first, and it
  // is at least 2, so grid[0] exists when it is read.
  if (grid.size() != lastRow + 1 || grid[0].size() != lastCol + 1) return;
  // The catalogue may have changed since the layout. The smaller of both counts limits what is
  // written, while grid rows are still reached with the layout's SG, not with G.
  const int U = std::min(usable(m.unitCount, m.unitNames), shape.units);
  const int G = std::min(usable(m.groupCount, m.groupCodes), SG);
  const int E = std::min(usable(m.eventCount, m.eventCodes), SE);
  const Positions unitAt = textPositions(m.unitNames, U), groupAt = textPositions(m.groupCodes, G),
                            eventAt = textPositions(m.eventCodes, E);
  QVector<bool> found(U + 1, false);
  QVector<int> counts(qsizetype(U + 1) * (G + 1) * (E + 1), 0);
  // Flat index with the event running fastest: for G = 2 and E = 3, at(1, 2, 3) is (1 * 3 + 2) * 4
  // + 3 = 23.
  auto at = [&](int u, int g, int e) { return (qsizetype(u) * (G + 1) + g) * (E + 1) + e; };
  for (const EntryRow& row : rows) {
    const int u = rowPosition(unitAt, row.unit);
    if (!u) continue;
    // Marked before group and event are looked at: a unit whose rows all miss the catalogue there
    // is still rewritten, with zeros, and does not keep its former cells.
    found[u] = true;
    const int g = rowPosition(groupAt, row.group), e = rowPosition(eventAt, row.event);
    if (g && e) ++counts[at(u, g, e)];
  }
  // Worked out once per column here, so that the innermost loop below does no text lookup.
  QVector<int> eventFirst(E + 1, 0);
  for (int j = 1; j <= E; ++j) eventFirst[j] = positionOf(eventAt, m.eventCodes[j]);
  for (int i = 1; i <= U; ++i) {
    const int u = positionOf(unitAt, m.unitNames[i]);
    // The cells of a unit without rows keep what they held, and they still enter the totals, which
    // are summed from the grid's texts.
    if (!found[u]) continue;
    for (int k = 1; k <= G; ++k) {
      const int g = positionOf(groupAt, m.groupCodes[k]);
      for (int j = 1; j <= E; ++j) grid[(i - 1) * SG + k][j + 1] = countText(counts[at(u, g, eventFirst[j])]);
    }
  }
  grid[0][lastCol] = QStringLiteral("合计");
  grid[lastRow][0] = QStringLiteral("合计");
  for (int r = 1; r < lastRow; ++r) {
    qint64 sum = 0;
    for (int c = 2; c <= SE + 1; ++c) sum += cellCount(grid[r][c]);
    grid[r][lastCol] = countText(sum);
  }
  for (int c = 2; c <= SE + 1; ++c) {
    qint64 sum = 0;
    for (int r = 1; r < lastRow; ++r) {
      sum += cellCount(grid[r][c]);
      // Only event cells are blanked, after they were added; a zero in the total row or column
      // stays visible. A blanked cell reads as 0 at the next count.
      if (basic::Trim(grid[r][c]) == u"0") grid[r][c].clear();
    }
    grid[lastRow][c] = countText(sum);
  }
  // Adds the total column and the total row separately: 5 across and 5 down give "5/5", with the
  // leading blanks trimmed off. The total row's group column is empty after the layout and adds 0.
  qint64 byRows = 0, byCols = 0;
  for (int r = 1; r < lastRow; ++r) byRows += cellCount(grid[r][lastCol]);
  for (int c = 1; c <= SE + 1; ++c) byCols += cellCount(grid[lastRow][c]);
  grid[lastRow][lastCol] = basic::Trim(countText(byRows)) + u'/' + basic::Trim(countText(byCols));
}

// ---- by unit and group ----

Grid unitGroupGrid(const QVector<EntryRow>& rows, const VozerModule& m) {
  const int U = usable(m.unitCount, m.unitNames), G = usable(m.groupCount, m.groupCodes);
  const Positions unitAt = textPositions(m.unitNames, U), groupAt = textPositions(m.groupCodes, G);
  QVector<qint64> counts(qsizetype(U + 1) * (G + 1), 0);
  for (const EntryRow& row : rows) {
    // A row with a Null event is left out too. The event is not looked up in the catalogue, so a
    // row with an unknown code still counts for its unit and group.
    if (!row.event || isSubEntry(row.event)) continue;
    const int u = rowPosition(unitAt, row.unit), g = rowPosition(groupAt, row.group);
    if (u && g) ++counts[qsizetype(u) * (G + 1) + g];
  }
  Grid grid = emptyGrid(U + 2, G + 2);
  for (int k = 1; k <= G; ++k) grid[0][k] = m.groupCodes[k];
  grid[0][G + 1] = QStringLiteral("合计");
  grid[U + 1][0] = QStringLiteral("合计");
  // These totals are summed from the numbers themselves, not read back from the cells as in
  // countUnitEvents.
  QVector<qint64> colSums(G + 1, 0);
  qint64 grand = 0;
  for (int i = 1; i <= U; ++i) {
    grid[i][0] = m.unitNames[i];
    const int u = positionOf(unitAt, m.unitNames[i]);
    qint64 rowSum = 0;
    for (int k = 1; k <= G; ++k) {
      const qint64 n = counts[qsizetype(u) * (G + 1) + positionOf(groupAt, m.groupCodes[k])];
      grid[i][k] = countText(n);
      rowSum += n;
      colSums[k] += n;
    }
    grid[i][G + 1] = countText(rowSum);
    grand += rowSum;
  }
  for (int k = 1; k <= G; ++k) grid[U + 1][k] = countText(colSums[k]);
  grid[U + 1][G + 1] = countText(grand);
  return grid;
}

// ---- by event and group ----

Grid eventGroupGrid(const QVector<EntryRow>& rows, const VozerModule& m, QVector<QVector<double>>* cells) {
  const int E = usable(m.eventCount, m.eventCodes), G = usable(m.groupCount, m.groupCodes);
  const Positions eventAt = textPositions(m.eventCodes, E), groupAt = textPositions(m.groupCodes, G);
  QVector<qint64> counts(qsizetype(E + 1) * (G + 1), 0);
  for (const EntryRow& row : rows) {
    const int e = rowPosition(eventAt, row.event), g = rowPosition(groupAt, row.group);
    // Neither the unit nor a "%" in the event code is looked at, so sub-entries count here
    // although unitGroupGrid drops them.
    if (e && g) ++counts[qsizetype(e) * (G + 1) + g];
  }
  // Sized with the unused slot 0 in both directions, so `cells` takes the same positions as the
  // grid's rows and columns; the totals are not stored in it.
  if (cells) *cells = QVector<QVector<double>>(E + 1, QVector<double>(G + 1, 0.0));
  Grid grid = emptyGrid(E + 2, G + 2);
  for (int j = 1; j <= G; ++j) grid[0][j] = m.groupCodes[j];
  grid[0][G + 1] = QStringLiteral("合计");
  grid[E + 1][0] = QStringLiteral("合计");
  QVector<qint64> colSums(G + 1, 0);
  qint64 grand = 0;
  for (int i = 1; i <= E; ++i) {
    grid[i][0] = m.eventCodes[i];
    const int e = positionOf(eventAt, m.eventCodes[i]);
    qint64 rowSum = 0;
    for (int j = 1; j <= G; ++j) {
      const qint64 n = counts[qsizetype(e) * (G + 1) + positionOf(groupAt, m.groupCodes[j])];
      grid[i][j] = countText(n);
      if (cells) (*cells)[i][j] = double(n);
      rowSum += n;
      colSums[j] += n;
    }
    grid[i][G + 1] = countText(rowSum);
    grand += rowSum;
  }
  for (int j = 1; j <= G; ++j) grid[E + 1][j] = countText(colSums[j]);
  grid[E + 1][G + 1] = countText(grand);
  return grid;
}

// `event` and `group` must come already trimmed, since only the row's side is trimmed before
// comparing. Names are not made unique, and without a match the heading text is returned alone.
QString eventGroupNames(const QVector<EntryRow>& rows, const QString& event, const QString& group) {
  QString out = event + group + QStringLiteral(" 的名单为：");
  for (const EntryRow& row : rows) {
    if (!row.event || !row.group || basic::Trim(*row.event) != event || basic::Trim(*row.group) != group) continue;
    out += u'.' + entries::trimmed(row.name);
  }
  return out;
}

// ---- athletes by unit and group ----

Grid unitAthleteLayout(const VozerModule& m, CrossShape* shape) {
  const int U = usable(m.unitCount, m.unitNames), G = usable(m.groupCount, m.groupCodes);
  *shape = {U, G, usable(m.eventCount, m.eventCodes)};
  // Columns are unit, unit total, group, group count and names. The heading over the names stays
  // empty until countUnitAthletes writes it.
  Grid grid = emptyGrid(U * G + 2, 5);
  grid[0][0] = QStringLiteral("单位名称");
  grid[0][1] = QStringLiteral("单位人数");
  grid[0][2] = QStringLiteral("组码");
  grid[0][3] = QStringLiteral("分组人数");
  for (int i = 1; i <= U; ++i)
    for (int k = 1; k <= G; ++k) {
      grid[(i - 1) * G + k][0] = m.unitNames[i];
      grid[(i - 1) * G + k][2] = m.groupCodes[k];
    }
  return grid;
}

void countUnitAthletes(Grid& grid, const CrossShape& shape, const QVector<EntryRow>& rows, const VozerModule& m) {
  const int SG = shape.groups, lastRow = shape.units * SG + 1;
  if (grid.size() != lastRow + 1 || grid[0].size() != 5) return;
  const int U = std::min(usable(m.unitCount, m.unitNames), shape.units);
  const int G = std::min(usable(m.groupCount, m.groupCodes), SG);
  // Done before the test for rows, because clearUnitAthletes also empties the group codes and they
  // must come back even when there is nothing to count.
  for (int i = 1; i <= U; ++i)
    for (int k = 1; k <= G; ++k) {
      grid[(i - 1) * SG + k][0] = m.unitNames[i];
      grid[(i - 1) * SG + k][2] = m.groupCodes[k];
    }
  // Without rows the counts, the names and the totals stay as they are.
  if (rows.isEmpty()) return;

  const Positions unitAt = textPositions(m.unitNames, U), groupAt = textPositions(m.groupCodes, G);
  // The trimmed names of each unit and group, once each, in table order.
  QVector<bool> found(U + 1, false);
  QVector<QStringList> names(qsizetype(U + 1) * (G + 1));
  // Runs parallel to `names`: the set answers whether a name was met, the list keeps the order of
  // the rows for the stable sort.
  QVector<text::TextSet> seen(names.size());
  for (const EntryRow& row : rows) {
    const int u = rowPosition(unitAt, row.unit);
    if (!u) continue;
    found[u] = true;
    const int g = rowPosition(groupAt, row.group);
    // The Null test must stand before isRelay. The unit is already marked as found, so one with
    // relay rows only shows a count of 0 and "/".
    if (!g || !row.event || isRelay(row.event)) continue;
    const qsizetype at = qsizetype(u) * (G + 1) + g;
    const QString name = entries::trimmed(row.name);
    // An athlete entered in several events of one group is listed once; the same name in two
    // groups is listed in each.
    if (seen[at].insert(name).second) names[at] << name;
  }
  for (int i = 1; i <= U; ++i) {
    const int u = positionOf(unitAt, m.unitNames[i]);
    if (!found[u]) continue;
    for (int k = 1; k <= G; ++k) {
      const QStringList list = collated(names[qsizetype(u) * (G + 1) + positionOf(groupAt, m.groupCodes[k])]);
      QStringList& line = grid[(i - 1) * SG + k];
      line[3] = countText(list.size());
      // Every name has a slash on both sides, as in "/甲/乙/"; an empty list leaves a single "/".
      line[4] = u'/' + (list.isEmpty() ? QString() : list.join(u'/') + u'/');
    }
  }
  grid[0][4] = QStringLiteral("运动员");
  grid[lastRow][0] = QStringLiteral("合计");
  qint64 unitsSum = 0, groupsSum = 0;
  for (int i = 1; i <= U; ++i) {
    qint64 s = 0;
    // Runs over the layout's SG rows and reads the cells back, so units skipped above add the
    // counts they still show. The unit figure is a sum of group counts: groups of 3 and 2 give 5
    // even if one name is in both.
    for (int k = 1; k <= SG; ++k) s += cellCount(grid[(i - 1) * SG + k][3]);
    // Repeated on each of the unit's rows, but added to the grand totals only once.
    for (int k = 1; k <= SG; ++k) grid[(i - 1) * SG + k][1] = countText(s);
    unitsSum += s;
    groupsSum += s;
  }
  grid[lastRow][1] = countText(unitsSum);
  grid[lastRow][3] = countText(groupsSum);
}

void clearUnitAthletes(Grid& grid) {
  // Column 0 and the heading row are kept; the totals in the last row go with the rest.
  for (qsizetype r = 1; r < grid.size(); ++r)
    for (qsizetype c = 1; c < grid[r].size() && c <= 4; ++c) grid[r][c].clear();
}

}  // namespace chair::reports
