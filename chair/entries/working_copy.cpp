/*
 * Carries the results of the entry tools into the recordset. Numbering, correction and split each
 * sort first, read the sorted view through an EntryView, and then write the edits or new rows that
 * were planned from it. Planned indexes are positions in that view, so nothing may re-sort it
 * between planning and writing. Bulk edits, additions and deletions run under a BulkChange, which
 * silences the recordset and announces a single reset at its end.
 */
#include "chair/entries/working_copy.h"

#include <algorithm>
#include <array>
#include <functional>

#include "chair/entries/entry_lookups.h"
#include "chair/entries/sub_entries.h"

namespace chair::entries {

BulkChange::BulkChange(db::Recordset& rs) : rs_(rs) {
  // Emitted before the signals are blocked, or the grids would never hear it. The earlier blocked
  // state is kept so that end() restores it: inside another BulkChange the signals stay blocked
  // until the outer one ends.
  emit rs_.aboutToReset();
  wasBlocked_ = rs_.blockSignals(true);
}

void BulkChange::end() {
  if (ended_) return;
  // Set before the signals go out: if a grid throws during the reset, the destructor then returns
  // at once instead of emitting again.
  ended_ = true;
  rs_.blockSignals(wasBlocked_);
  emit rs_.reset();
  emit rs_.currentChanged(rs_.absolutePosition());
}

BulkChange::~BulkChange() { end(); }

QString writeFailureMessage(const db::Recordset& rs) {
  return QStringLiteral("报名表未能写入数据库，修改仍保留在报名表中。") + QLatin1Char('\n') + rs.lastError();
}

QVector<db::Bookmark> bookmarksOf(const db::Recordset& rs) {
  QVector<db::Bookmark> marks;
  const int n = rs.recordCount();
  marks.reserve(n);
  for (int pos = 0; pos < n; ++pos) marks.append(rs.bookmarkAt(pos));
  return marks;
}

QHash<int, db::Bookmark> stopBookmarks(const db::Recordset& rs, const CheckPlan& plan) {
  QHash<int, db::Bookmark> marks;
  marks.reserve(plan.steps.size() + 1);
  // A negative index names no row and gets no bookmark. A stop row that is also a step's row just
  // overwrites its entry with the same bookmark.
  for (const CheckStep& s : plan.steps)
    if (s.index >= 0) marks.insert(s.index, rs.bookmarkAt(s.index));
  if (plan.stopIndex >= 0) marks.insert(plan.stopIndex, rs.bookmarkAt(plan.stopIndex));
  return marks;
}

void applyEdits(db::Recordset& rs, const QVector<RowEdit>& edits) {
  const int cId = rs.fieldIndex(kColID), cName = rs.fieldIndex(kColName),
            cUnit = rs.fieldIndex(kColUnit), cSex = rs.fieldIndex(kColSex);
  if (!edits.isEmpty()) {
    // The grids follow the cursor from row to row otherwise, which costs
    // more than the edits themselves; they are told once at the end.
    BulkChange bulk(rs);
    for (const RowEdit& e : edits) {
      // When the row cannot be reached its edit is dropped, since the values would otherwise land
      // in whatever row is current.
      if (!rs.setAbsolutePosition(e.index)) continue;
      // A field without a value in the edit is left as it stands in the row.
      if (e.name) rs.setValue(cName, *e.name);
      if (e.unit) rs.setValue(cUnit, *e.unit);
      if (e.sex) rs.setValue(cSex, *e.sex);
      if (e.id) rs.setValue(cId, *e.id);
    }
  }
  rs.update();
}

namespace {
// The working copy's column of each result column (-1 when it has none).
std::array<int, 9> resultColumnsOf(const db::Recordset& rs) {
  std::array<int, 9> column;
  for (int k = 0; k < 9; ++k) column[k] = rs.fieldIndex(kResultColumns.value(k));
  return column;
}
}  // namespace

void applyEdits(db::Recordset& rs, const QVector<db::Bookmark>& marks,
                const QVector<ResultEdit>& edits) {
  const std::array<int, 9> column = resultColumnsOf(rs);
  if (!edits.isEmpty()) {
    BulkChange bulk(rs);
    int current = -1;
    bool onRow = false;
    for (const ResultEdit& e : edits) {
      // The cursor moves only when the index changes, so edits grouped by row cost one move per
      // row: indexes 4, 4, 7 move it twice.
      if (e.index != current) {
        current = e.index;
        // Mostly the view is still the one the marks were taken from: the
        // row is then reached by its position, without a lookup of its key.
        onRow = rs.bookmarkAt(e.index) == marks[e.index] ? rs.setAbsolutePosition(e.index)
                                                         : rs.setBookmark(marks[e.index]);
      }
      const int c = column[int(e.column)];
      if (onRow && c >= 0) rs.setValue(c, e.value);
    }
  }
  rs.update();
}

std::vector<db::Recordset::CellWrite> cellWritesOf(const db::Recordset& rs, const QVector<db::Bookmark>& marks,
                                                   const QVector<ResultEdit>& edits) {
  const std::array<int, 9> column = resultColumnsOf(rs);
  std::vector<db::Recordset::CellWrite> cells;
  cells.reserve(size_t(edits.size()));
  for (const ResultEdit& e : edits) {
    const int c = column[int(e.column)];
    // Edits of a column the recordset lacks are left out, so the result can be shorter than the
    // edits. Each index must lie within the marks.
    if (c >= 0) cells.push_back({marks[e.index], c, e.value});
  }
  return cells;
}

void deleteEntryRows(db::Recordset& rs, const QList<db::Bookmark>& marks) {
  QVector<int> positions;
  positions.reserve(marks.size());
  for (db::Bookmark bm : marks) {
    // A bookmark with no position in the current view is passed over.
    const int p = rs.positionOf(bm);
    if (p >= 0) positions.append(p);
  }
  deleteEntryRowsAt(rs, std::move(positions));
}

void deleteEntryRowsAt(db::Recordset& rs, QVector<int> positions) {
  // From the last position to the first, each row once; the view is rebuilt
  // once for all of them, since taking rows out of it one at a time costs a
  // pass over the rows after each.
  std::sort(positions.begin(), positions.end(), std::greater<int>());
  // unique() only joins neighbours, so it relies on the sort above: 5, 2, 5 becomes 5, 5, 2 and
  // then 5, 2.
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  QList<db::Bookmark> ordered;
  ordered.reserve(positions.size());
  // All bookmarks are taken before anything is deleted, because the positions are only valid in
  // the view as it is now.
  for (int p : positions) ordered.append(rs.bookmarkAt(p));
  {
    // The inner block ends the bulk change before moveFirst(), so the signals are restored by the
    // time the cursor moves.
    BulkChange bulk(rs);
    rs.deleteRows(ordered);
  }
  rs.moveFirst();
}

void appendEntries(db::Recordset& rs, const QVector<EntryRow>& rows) {
  const QStringList names{kColID, kColName, kColSex, kColUnit, kColGroup, kColEvent};
  // A Null value becomes an invalid QVariant, which keeps it distinct from an empty string.
  auto v = [](const Value& x) { return x ? QVariant(*x) : QVariant(); };
  BulkChange bulk(rs);
  for (const EntryRow& r : rows)
    rs.addNew(names, {v(r.id), v(r.name), v(r.sex), v(r.unit), v(r.group), v(r.event)});
  rs.update();
}

NumberingOutcome numberEntries(db::Recordset& entries, const db::Recordset& units,
                               NumberingRule rule) {
  entries.setSort(QStringLiteral("单位,姓名"));
  const UnitCodeTable codes(units);
  NumberingOutcome out = numberBibs(EntryView(entries), rule,
                                    [&codes](const QString& unit) { return codes.code(unit); });
  applyEdits(entries, out.edits);
  return out;
}

CorrectionOutcome correctEntries(db::Recordset& entries) {
  entries.setSort(QStringLiteral("姓名,项目码"));
  CorrectionOutcome out = correctSameNameIds(EntryView(entries));
  applyEdits(entries, out.edits);
  // Has to follow applyEdits, which moves the cursor through the edited rows.
  if (out.stopIndex >= 0) entries.setAbsolutePosition(out.stopIndex);
  return out;
}

int splitEntries(db::Recordset& entries, const VozerModule& m) {
  entries.setSort(QStringLiteral("姓名,项目码"));
  if (entries.recordCount() == 0) return 0;
  const QVector<EntryRow> added = planSplit(EntryView(entries), m);
  appendEntries(entries, added);
  return added.size();
}

}  // namespace chair::entries
