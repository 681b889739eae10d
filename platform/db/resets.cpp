// The rule: after every change each cache and index over the working copy
// answers as one built afresh from the rows would (the key index, the column
// indexes, the view's positions), or is marked to be made again before it is
// next used (the sort ranks, the column indexes), or holds only what is the
// same whatever the rows hold (the compiled statements). Shared texts live
// only while a read lasts: no change has any to reset.
#include "platform/db/recordset_impl.h"

namespace db {

namespace {

enum class Keys : quint8 {
  Kept,
  Told,     // the row's entry follows it: added, or gone with a row gone
  Moved,    // a new row's temporary key gives way to its rowid's
  Rebuilt,  // from every row read
  Cleared,
};
enum class Columns : quint8 {
  Kept,
  Told,     // the row's new value added to its column's index
  Dropped,  // built again from the rows when next looked up
};
enum class Ranks : quint8 {
  Kept,
  Stale,        // made again by the next view built (a new filter)
  StaleColumn,  // the same, where a column changed is a sort column
  Appended,     // a new row ranks after every row; stale when sorted
  Made,         // made now from the values held
  MadeIfStale,  // made now where stale and sorted
  Cleared,
};
enum class View : quint8 {
  Kept,     // the change's own path keeps or edits it
  Rebuilt,  // the rows matching the filter, in rank order
  Sorted,   // the same rows, in rank order
  Cleared,
};
enum class Positions : quint8 {
  Kept,
  Grown,  // one more row: its place, when the positions are in step
  Stale,  // counted again when next asked
};
enum class Compiled : quint8 {
  Kept,
  Limited,  // all given up once more are kept than the limit
  GivenUp,
};

struct Resets {
  Keys keys;
  Columns columns;
  Ranks ranks;
  View view;
  Positions positions;
  Compiled statements;
};

using C = Change;

// Row by row the change (in the order of Change), column by column what it
// does to each: the key index, the column indexes, the sort ranks, the
// view, its positions, the compiled statements.
constexpr Resets kResets[] = {
    /* ValueSet   */ {Keys::Kept, Columns::Told, Ranks::StaleColumn, View::Kept, Positions::Kept, Compiled::Kept},
    /* BulkWrite  */ {Keys::Kept, Columns::Dropped, Ranks::StaleColumn, View::Kept, Positions::Kept, Compiled::Limited},
    /* RowAdded   */ {Keys::Told, Columns::Kept, Ranks::Appended, View::Kept, Positions::Grown, Compiled::Kept},
    /* RowWritten */ {Keys::Moved, Columns::Kept, Ranks::Kept, View::Kept, Positions::Kept, Compiled::Kept},
    /* Wrote      */ {Keys::Kept, Columns::Kept, Ranks::Kept, View::Kept, Positions::Kept, Compiled::Limited},
    /* RowGone    */ {Keys::Told, Columns::Kept, Ranks::Kept, View::Kept, Positions::Kept, Compiled::Kept},
    /* RowDeleted */ {Keys::Told, Columns::Kept, Ranks::Kept, View::Kept, Positions::Stale, Compiled::Kept},
    /* RowsAdded  */ {Keys::Kept, Columns::Dropped, Ranks::Made, View::Rebuilt, Positions::Stale, Compiled::Kept},
    /* Requery    */ {Keys::Rebuilt, Columns::Dropped, Ranks::Made, View::Rebuilt, Positions::Stale, Compiled::Kept},
    /* Resync     */ {Keys::Kept, Columns::Dropped, Ranks::Stale, View::Kept, Positions::Stale, Compiled::Kept},
    /* Cancel     */ {Keys::Kept, Columns::Dropped, Ranks::Made, View::Rebuilt, Positions::Stale, Compiled::Kept},
    /* NewSort    */ {Keys::Kept, Columns::Kept, Ranks::Made, View::Sorted, Positions::Stale, Compiled::Kept},
    /* NewFilter  */ {Keys::Kept, Columns::Kept, Ranks::MadeIfStale, View::Rebuilt, Positions::Stale, Compiled::Kept},
    /* Close      */ {Keys::Cleared, Columns::Dropped, Ranks::Cleared, View::Cleared, Positions::Stale, Compiled::GivenUp},
};
static_assert(std::size(kResets) == size_t(C::Close) + 1);

#ifdef MEET_RECORDSET_PLANTED
// The faults a planted build leaves in (recordset_planted.h): a reset left
// out after one kind of change.
bool plantedSkip(C change, int fault) {
  switch (fault) {
    case 3: return change == C::RowWritten;  // the key index keeps a new row's temporary key
    case 4: return change == C::BulkWrite;   // the column indexes kept
    case 5: return change == C::BulkWrite;   // the sort ranks kept
    case 8: return change == C::Cancel;      // the column indexes kept
    case 10: return change == C::Resync;     // the sort ranks kept
    case 15: return change == C::Requery;    // the key index rebuilt over what it held
    case 20: return change == C::Resync;     // the column indexes kept
    default: return false;
  }
}
bool skipped(C change, int fault) { return MEET_PLANTED(fault) && plantedSkip(change, fault); }
#else
constexpr bool skipped(C, int) { return false; }
#endif

}  // namespace

void Recordset::Impl::resetAfter(Change change, const Touched& t) {
  const Resets& x = kResets[size_t(change)];

  if (x.statements == Compiled::GivenUp) finishStatements();
  else if (x.statements == Compiled::Limited) limitKeptStatements();

  switch (x.keys) {
    case Keys::Kept: break;
    case Keys::Told: {
      const Row& row = rows[size_t(t.row)];
      if (row.state == RowState::Gone) {
        rowByKey.remove(row.key);
        forgetAlias(row.key);
      } else {
        rowByKey.insert(row.key, t.row);
      }
      break;
    }
    case Keys::Moved: {
      const qint64 key = rows[size_t(t.row)].key;
      if (key == t.oldKey) break;
      if (!skipped(change, 3)) {
        rowByKey.remove(t.oldKey);
        rowByKey.insert(key, t.row);
      }
      // The temporary bookmark of a row added before under this key (gone
      // since) named that row: it must not find this one.
      const auto earlier = aliasOfKey.constFind(key);
      if (earlier != aliasOfKey.constEnd()) keyAlias.remove(*earlier);
      keyAlias.insert(t.oldKey, key);
      aliasOfKey.insert(key, t.oldKey);
      break;
    }
    case Keys::Rebuilt:
      if (!skipped(change, 15)) rowByKey.clear();
#ifdef MEET_RECORDSET_PLANTED
      else rowByKey.dropPast(int(rows.size()));
#endif
      rowByKey.reserve(rows.size());
      for (int r = 0; r < int(rows.size()); ++r) rowByKey.insert(rows[size_t(r)].key, r);
      // A row added here that the read no longer finds is gone: its
      // temporary bookmark must not follow its rowid to a row given it later.
      for (auto a = keyAlias.begin(); a != keyAlias.end();) {
        if (rowByKey.find(*a) >= 0) {
          ++a;
          continue;
        }
        aliasOfKey.remove(*a);
        a = keyAlias.erase(a);
      }
      break;
    case Keys::Cleared:
      rowByKey.clear();
      keyAlias.clear();
      aliasOfKey.clear();
      rowidOfKey.clear();
      keyOfRowid.clear();
      break;
  }

  switch (x.columns) {
    case Columns::Kept: break;
    case Columns::Told: indexValue(t.column, t.row, *t.value); break;
    case Columns::Dropped:
      if (!skipped(change, 4) && !skipped(change, 8) && !skipped(change, 20)) dropIndexes();
      break;
  }

  switch (x.ranks) {
    case Ranks::Kept: break;
    case Ranks::Stale:
      if (!skipped(change, 10)) ranksStale = true;
      break;
    case Ranks::StaleColumn:
      if (skipped(change, 5)) break;
      if (t.columns) {
        for (size_t c = 0; c < t.columns->size(); ++c)
          if ((*t.columns)[c]) noteSorted(int(c));
      } else {
        noteSorted(t.column);
      }
      break;
    case Ranks::Appended:
      rank.push_back(nextRank++);
      if (!sort.isEmpty()) ranksStale = true;
      break;
    case Ranks::Made: computeRanks(); break;
    case Ranks::MadeIfStale:
      if (!sort.isEmpty() && ranksStale) computeRanks();
      break;
    case Ranks::Cleared: rank.clear(); break;
  }

  switch (x.view) {
    case View::Kept: break;
    case View::Rebuilt: rebuildView(); break;
    case View::Sorted: sortByRank(view); break;
    case View::Cleared: view.clear(); break;
  }

  switch (x.positions) {
    case Positions::Kept: break;
    case Positions::Grown:
      if (!posDirty && posInView.size() + 1 == rows.size())
        posInView.push_back(!view.empty() && view.back() == t.row ? int(view.size()) - 1 : -1);
      else
        posDirty = true;
      break;
    case Positions::Stale: posDirty = true; break;
  }
}

}  // namespace db
