#pragma once
// The recordset's working copy and the caches over it, shared by the files
// that each keep one concern: row_reader (reading), shared_texts, key_index,
// column_index, packed_sort_keys, pending_rows, statement_cache and
// batched_writes; resets names, for each kind of change, what it resets of
// them. Each of those files begins with the plain rule its fast path must
// equal.
#include <QHash>
#include <QSqlError>
#include <QString>
#include <QVariantList>

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/db/column_index.h"
#include "platform/db/database.h"
#include "platform/db/key_index.h"
#include "platform/db/pending_rows.h"
#include "platform/db/recordset.h"
#include "platform/db/recordset_planted.h"
#include "platform/db/row_reader.h"
#include "platform/db/value_rules.h"

namespace db {

namespace internal {

enum class RowState : quint8 { Stored, Changed, New, Deleted, Gone };

struct Row {
  qint64 key = 0;          // its bookmark: the rowid when above 0, see Impl::keyOf
  QVariantList values;
  // The stored value of each column changed since the row was last written
  // (a copy of the whole row would cost more than the change itself).
  std::vector<std::pair<int, QVariant>> original;
  RowState state = RowState::Stored;
};

// What a written row brings back from the database, applied to the working
// copy only after the whole write succeeded.
struct Written {
  int row = -1;
  qint64 rowid = 0;
  QVariantList reread;
};

// Every kind of change to the working copy. What each does to every cache
// and index kept over it (the key index, the column indexes, the sort
// ranks, the view and its positions, the compiled statements) is one table,
// in resets.cpp, that Recordset::Impl::resetAfter() follows.
enum class Change : quint8 {
  ValueSet,    // one value of a row (set, or read back after a write)
  BulkWrite,   // writeValues(): values of many rows, stored
  RowAdded,    // a new row, pending, placed in the view or not
  RowWritten,  // a new row written: its key is now its rowid's
  Wrote,       // pending rows written (update, updateBatch, a row left)
  RowGone,     // a row left the working copy, out of the view already
  RowDeleted,  // a row left the view (and, unless its delete is pending, the copy)
  RowsAdded,   // addRows(): rows stored and shown as a requery would
  Requery,     // every row read anew (open, requery)
  Resync,      // stored values read again; the view kept
  Cancel,      // pending changes dropped (cancelBatch)
  NewSort,
  NewFilter,
  Close,
};
// What a change touched, where a reset needs it.
struct Touched {
  int row = -1;
  int column = -1;
  const QVariant* value = nullptr;
  qint64 oldKey = 0;                          // RowWritten: the temporary key
  const std::vector<char>* columns = nullptr;  // BulkWrite: the columns changed
};

}  // namespace internal

using namespace detail;
using namespace internal;

struct Recordset::Impl {
  Recordset* q = nullptr;
  Database db;
  QString conn, table, querySql;
  QVariantList queryBinds;
  LockMode lock = LockMode::ReadOnly;
  bool isOpen = false;
  bool isQuery = false;

  QVector<Field> fields;
  QVector<Affinity> aff;
  QHash<QString, int> byName;  // ASCII-lowered name -> column
  int aliasCol = -1;           // INTEGER PRIMARY KEY column, filled by the database
  bool hasDefaults = false;

  std::vector<Row> rows;
  std::vector<qint64> rank;    // per row: place in the sort (load order without one)
  qint64 nextRank = 0;
  std::vector<char> sortedColumn;  // per column: a key of the sort
  bool ranksStale = false;     // a sorted value changed or a row came since the ranks were made
  // A row's key is its bookmark: its rowid when that is above 0, else one
  // below 0 handed out once (a new row's, a rowid of 0 or below).
  KeyIndex rowByKey;
  QHash<qint64, qint64> keyAlias;  // temporary key of a written new row -> its key now
  QHash<qint64, qint64> aliasOfKey;  // and back: the key now -> that temporary key
  QHash<qint64, qint64> rowidOfKey;  // key below 0 of a stored row -> its rowid
  QHash<qint64, qint64> keyOfRowid;  // rowid of 0 or below -> its key, while open
  qint64 nextTemp = -1;

  std::vector<int> view;       // rows in the view, in view order
  mutable std::vector<int> posInView;
  mutable bool posDirty = true;
  int pos = 0;                 // -1 bof, view.size() eof
  bool onDeleted = false;      // the current row was deleted; it sat before `pos`
  mutable int walkAt = -1;     // the view position last read or set

  Filter filter;
  Sort sort;
  mutable std::vector<std::unique_ptr<ColumnIndex>> index;
  PendingRows pending;         // rows with changes not written
  QString error;

  // ---- helpers ----
  int n() const { return fields.size(); }
  bool live(int r) const {
    return rows[r].state != RowState::Deleted && rows[r].state != RowState::Gone;
  }
  int curRow() const {
    if (onDeleted || pos < 0 || pos >= int(view.size())) return -1;
    return view[pos];
  }
  int curPosition() const { return curRow() < 0 ? -1 : pos; }
  // The rowid of a stored row, as the table knows it.
  qint64 rowidOf(int r) const {
    const qint64 key = rows[size_t(r)].key;
    return key > 0 ? key : rowidOfKey.value(key);
  }
  // The key of the stored row `rowid`.
  qint64 keyOf(qint64 rowid) {
    if (rowid > 0 || (MEET_PLANTED(17) && rowid == 0)) return rowid;
    auto it = keyOfRowid.constFind(rowid);
    if (it != keyOfRowid.constEnd()) return *it;
    const qint64 key = nextTemp--;
    keyOfRowid.insert(rowid, key);
    rowidOfKey.insert(key, rowid);
    return key;
  }
  qint64 curKey() const {
    const int r = curRow();
    return r < 0 ? 0 : rows[r].key;
  }
  bool fail(const QString& text) {
    error = text;
    return false;
  }
  QString tname() const { return table.isEmpty() ? QStringLiteral("查询") : table; }

  void rebuildPos() const {
    posInView.assign(rows.size(), -1);
    for (int i = 0; i < int(view.size()); ++i) posInView[view[i]] = i;
    posDirty = false;
  }
  int posOfRow(int r) const {
    if (posDirty || posInView.size() != rows.size()) rebuildPos();
    return r >= 0 && r < int(posInView.size()) ? posInView[r] : -1;
  }
  // The row under `key` left the working copy: a temporary bookmark that
  // followed it to its key names nothing from now on.
  void forgetAlias(qint64 key) {
    if (keyAlias.isEmpty()) return;
    const auto it = aliasOfKey.constFind(key);
    if (it == aliasOfKey.constEnd()) return;
    keyAlias.remove(*it);
    aliasOfKey.erase(it);
  }
  int rowOfKey(Bookmark bm) const {
    if (bm == kNoBookmark) return -1;
    auto a = keyAlias.constFind(bm);
    if (a != keyAlias.constEnd()) bm = *a;
    return rowByKey.find(bm);
  }

  // `shown`: the position a grid shows as current, when the view changed
  // under it before the move (a row appended or removed).
  void setPos(int p, bool ghost = false, std::optional<int> shown = std::nullopt) {
    const int before = shown ? *shown : curPosition();
    pos = p;
    onDeleted = ghost;
    // Only a position that changed is told: from a deleted row to eof()
    // both are -1, and a grid shows no row at either.
    if (before != curPosition()) emit q->currentChanged(curPosition());
  }

  // ---- what each change resets (resets.cpp) ----
  // Each path calls this once the rows hold its change; none resets a
  // cache or an index of its own accord.
  void resetAfter(Change change, const Touched& touched = {});

  // ---- index ----
  ColumnIndex& ensureIndex(int c) const;
  // The row's entry under its old value stays behind, so the index is stale
  // from here on, a new value of Null (which no bucket holds) included.
  void indexValue(int c, int r, const QVariant& v);
  // A changed value of a sort column leaves the ranks behind: the next view
  // built from them (a new filter) ranks the rows again first.
  void noteSorted(int c) {
    if (size_t(c) < sortedColumn.size() && sortedColumn[size_t(c)]) ranksStale = true;
  }
  void dropIndexes() { index.clear(); }

  // Live rows whose column c has equality key `key`, in row order.
  std::vector<int> lookup(int c, const QString& key) const;
  size_t bucketSize(int c, const QString& key) const;

  // A value read or set at `position` of the view. Only a walk from one row
  // to the next is helped; a look here and there would pay for rows it never
  // reads.
  void walkTo(int position, int column) const {
    if (position == walkAt || position == walkAt + 1) prefetchAhead(view, size_t(position), column);
    walkAt = position;
  }
  // Walks over the rows in the view's order (or in any order of rows) find
  // them scattered over a city's table, far beyond the processor's caches:
  // each value read would wait for the row, then its values, then its text.
  // Those of the rows a few places on are asked for ahead, each step from
  // what the step before brought.
  void prefetchAhead(const std::vector<int>& order, size_t p, int column) const {
    if (p + 16 < order.size()) __builtin_prefetch(&rows[size_t(order[p + 16])]);
    if (p + 8 < order.size()) {
      const QVariantList& values = rows[size_t(order[p + 8])].values;
      if (column < values.size()) __builtin_prefetch(values.constData() + column);
    }
    if (p + 4 < order.size()) {
      const QVariantList& values = rows[size_t(order[p + 4])].values;
      if (column >= values.size()) return;
      const QVariant& v = values.constData()[column];
      if (v.metaType().id() == QMetaType::QString)
        __builtin_prefetch(static_cast<const QString*>(v.constData())->constData());
    }
  }

  // A walk that reads whole rows (rowValues) down a sorted view waits on
  // each row, on its values and on every text among them: all are asked for
  // ahead, as prefetchAhead does for one column.
  void walkRowTo(int position) const {
    if (position == walkAt || position == walkAt + 1) prefetchRowAhead(view, size_t(position));
    walkAt = position;
  }
  void prefetchRowAhead(const std::vector<int>& order, size_t p) const {
    if (p + 16 < order.size()) __builtin_prefetch(&rows[size_t(order[p + 16])]);
    if (p + 8 < order.size()) prefetchValues(rows[size_t(order[p + 8])].values);
    if (p + 4 < order.size()) {
      for (const QVariant& v : rows[size_t(order[p + 4])].values)
        if (v.metaType().id() == QMetaType::QString)
          __builtin_prefetch(static_cast<const QString*>(v.constData())->constData());
    }
  }

  static void prefetchValues(const QVariantList& values) {
    const char* first = reinterpret_cast<const char*>(values.constData());
    const char* end = reinterpret_cast<const char*>(values.constData() + values.size());
    for (const char* at = first; at < end; at += 64) __builtin_prefetch(at);
  }

  // ---- view ----
  // The rows' ranks are distinct and below nextRank: where they are about as
  // many as the rows, each row goes straight to its place, without a sort
  // that looks up two scattered ranks at every comparison.
  void sortByRank(std::vector<int>& v) const;

  // A row's key in one sort column.
  struct SortKey {
    quint8 cls;  // 0 Null, 1 number, 2 text
    double num;
    int text;    // rank of the text among the column's texts
  };

  // `all` sorted by the columns' keys as the stable sort of computeRanks
  // sorts them, where each column's keys can be told apart by a dense place
  // (Null, then the numbers, then the texts) and the places of all columns fit
  // one 64-bit number: rows are then sorted as (number, row) pairs lying side
  // by side, the row breaking ties, instead of by a comparison that looks up
  // every column of two rows scattered over the copy. False, `all` untouched,
  // where they do not fit or a number is not one.
  static bool sortPacked(std::vector<int>& all, const std::vector<std::vector<SortKey>>& keys,
                         const std::vector<int>& textPlaces, const std::vector<int>& desc);

  void computeRanks();

  // The view from scratch: rows matching the filter, in rank order.
  void rebuildView();
  // Whether the row's values now match every term of the filter.
  bool matchesFilter(int r) const;

  // ---- reading ----
  bool readFields(Database& d);

  QString readFailure(const QString& why) const;

  // Told the rows read so far, before the first and after every
  // kRowsPerTell (see Recordset::requery).
  using RowsTold = std::function<void(qint64 rowsRead)>;
  static constexpr std::size_t kRowsPerTell = 4096;

  // Runs `read` with what stepRows() tells between rows: nothing, so that a
  // read nobody watches steps as fast as ever, or `told` every kRowsPerTell.
  template <class Read>
  static bool telling(const RowsTold& told, Read read) {
    if (!told) return read([](std::size_t) {});
    return read([&told](std::size_t rowsRead) {
      if (rowsRead % kRowsPerTell == 0) told(qint64(rowsRead));
    });
  }

  // Reads every row of the source into `out`; the working copy is untouched.
  bool readRows(Database& d, std::vector<Row>& out, const RowsTold& told = {});

  // Steps `s` to its end, each row into `out` (its values from column
  // `first` on), telling `tell` the rows read before each. Fails where the
  // driver would have, told as failureText() tells it.
  template <class KeyFn, class TellFn>
  bool stepRows(sqlite3* h, sqlite3_stmt* s, int first, std::vector<Row>& out, KeyFn key, TellFn tell);

  // A query of the caller's own goes through the driver to run, so that its
  // fields are described as the driver describes them; its rows after the
  // first come straight from its statement.
  bool readQueryRows(Database& d, std::vector<Row>& out, const RowsTold& told);

  // Runs `fn` on an open connection: the kept one, or a passing one for a
  // read-only copy (which holds no connection between reads).
  template <class Fn>
  bool withDb(Fn fn) {
    if (db.isOpen()) return fn(db);
    Database tmp;
    if (!tmp.open(conn)) return fail(tmp.lastError());
    return fn(tmp);
  }

  void adopt(std::vector<Row>&& fresh);

  // ---- writing ----
  // The writes' statements, each compiled once while the connection is open:
  // the UPDATE of each set of changed columns and the INSERT of each set of
  // filled columns, so that a batch changing the same columns in many rows
  // runs one statement however many different sets the batch holds.
  struct Statements {
    QHash<QByteArray, sqlite3_stmt*> updates;
    QHash<QByteArray, sqlite3_stmt*> manyRowUpdates;  // by columns; rowsPerUpdate() rows each
    QHash<QByteArray, sqlite3_stmt*> keyedUpdates;    // by columns; Database::KeyedValues
    // The same, for the union of many sets of columns: each keeps the stored
    // value of a column its row does not change.
    QHash<QByteArray, sqlite3_stmt*> keepingUpdates, keepingManyRowUpdates, keepingKeyedUpdates;
    QHash<QByteArray, sqlite3_stmt*> inserts;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* reread = nullptr;  // the stored values of a row just added
    bool utf16 = false, utf16Known = false;  // how the file keeps its texts
    QByteArray changed;   // scratch: the columns of the row at hand
    QVariantList values;  // scratch: its values to bind
  };
  Statements stmts;
  // A session changing ever new sets of columns keeps no more than this
  // many compiled between writes.
  static qsizetype keptStatementsLimit() { return MEET_KEPT_STATEMENTS; }
  // Gives up every compiled statement once more are kept than the limit.
  void limitKeptStatements() {
    if (keptStatements() <= keptStatementsLimit()) return;
    MEET_STATEMENTS_GIVEN_UP();
    finishStatements();
  }
  // Past this many different sets of changed columns, writeValues() writes
  // their union in every row.
  static constexpr int kDistinctColumnSets = 8;
  // A union UPDATE tells the columns a row changes by flags, this many to
  // one bound number.
  static constexpr int kFlagsPerMask = 62;
  // Why the last batch write failed, in the database's own words.
  QString reason;

  void finishStatements();
  // Compiles a statement that writes rows, counted (writeStatementsCompiled).
  static sqlite3_stmt* compile(Database& d, const QString& sql);

  qsizetype keptStatements() const;

  // The INSERT of a new row filling the columns listed in `cols`.
  sqlite3_stmt* insertStatement(Database& d, const QByteArray& cols);

  // An UPDATE of the columns listed in `cols` (column numbers as 16-bit
  // pairs), compiled once and kept in `kept`: `set(name, i)` gives the
  // assignment of the i-th of them, `sql(table, sets)` the statement.
  template <typename Set, typename Sql>
  sqlite3_stmt* keptUpdate(Database& d, QHash<QByteArray, sqlite3_stmt*>& kept, const QByteArray& cols, Set&& set,
                           Sql&& sql);

  // A column's new value where the row's flag for it is set (the i-th of
  // the union, its flags in `mask(m)`), else the value it holds.
  static QString keptOrNew(const QString& name, int i, const QString& mask, const QString& value);

  // The UPDATE of one row, found by its key, bound after the values (in a
  // union of `masks` flag numbers, after those and the values).
  sqlite3_stmt* updateStatement(Database& d, const QByteArray& cols, int masks = 0);

  // How many rows one UPDATE of `columns` columns takes at a time: within
  // the database's limit of bound values, each row binding its key too. One
  // where the database cannot join an UPDATE to a list of values.
  int rowsPerUpdate(int columns) const;

  // The UPDATE of `many` rows at once, each row's key and then its values
  // in the order of `cols` (in a union, its `masks` flag numbers before them).
  sqlite3_stmt* manyRowsUpdateStatement(Database& d, const QByteArray& cols, int many, int masks = 0);

  // The UPDATE of every row whose key is among the Database::KeyedValues it
  // is run with, in one read of the table; `keeping`, a value not given
  // keeps the one stored.
  sqlite3_stmt* keyedUpdateStatement(Database& d, const QByteArray& cols, bool keeping = false);

  // Whether `many` rows changing the same columns go through one UPDATE
  // that reads the whole table (keyedUpdateStatement) rather than many that
  // find each row by its key in a list of values: passing over a row it
  // does not write costs about a fifteenth of finding and writing one that
  // way, so once the rows written are an eighth of the table.
  bool writesByKeyedValues(size_t many) const;

  bool deleteStored(Database& d, qint64 key);

  // The stored values of the row `rowid`, as a read gives them (the
  // defaults the table filled in), read as the driver read them.
  bool reread(Database& d, qint64 rowid, QVariantList& into);

  bool writeRow(Database& d, int r, Written& w);

  // Values for stored rows (recordset.h, writeValues) written in one
  // transaction, each changed field once with the last value given for it,
  // rows in table order; the rows take them only once all are stored, so a
  // failure leaves the working copy as it was.
  bool writeCells(const std::vector<Recordset::CellWrite>& in, const QString& what);

  template <typename Change>
  static bool sameColumns(const std::vector<std::pair<int, int>>& changed, const Change& a, const Change& b);

  // Columns as an UPDATE's statement is kept by: their numbers as 16-bit pairs.
  static QByteArray columnSet(const std::vector<std::pair<int, int>>& changed, int first, int last);

  // A new row of these values after the last, pending and out of the view;
  // its number in `rows`. The caller places it and tells the caches (RowAdded).
  int newRow(QVariantList values);

  // The value goes into the row as a pending change; a stored row keeps the
  // value it replaces, to write only what changed and to take it back.
  void stage(int r, int c, const QVariant& v);

  void setCell(int r, int c, const QVariant& v) {
    if (sameValue(rows[r].values.at(c), v)) return;
    rows[r].values[c] = v;
    if (!MEET_PLANTED(9)) resetAfter(Change::ValueSet, {r, c, &v});
    const int p = posOfRow(r);
    if (p >= 0) emit q->valueChanged(p, c);
  }

  void applyWritten(const Written& w, bool unmark = true);

  // A row another connection deleted, whose rowid SQLite has given to the
  // row just written: gone from the table, it leaves the working copy, a
  // change of it still pending with it, and the view as deleteCurrent()
  // would take it out (the recordset stands on it as on a row deleted when
  // it was current), so that its bookmark names the new row alone.
  void dropFreedRow(int r);

  // Writes every pending row in one transaction; all or nothing.
  bool writePending(const QString& what);

  // Immediate mode: the row being left is written; a failure is told through
  // errorOccurred() and the row stays pending.
  void leaveRow() {
    if (lock != LockMode::Immediate) return;
    const int r = curRow();
    if (r < 0 || !pending.contains(r)) return;
    if (!writeOne(r)) emit q->errorOccurred(error);
  }

  bool writeOne(int r);

  // Makes the row `r` of the view current, leaving the current row first.
  // False, staying on the row left, when leaving it took `r` out of the
  // view (see dropFreedRow): whatever was meant for `r` must not reach the
  // row now at its place.
  bool moveToRow(int r) {
    leaveRow();
    const int p = live(r) ? posOfRow(r) : -1;
    if (p < 0) return fail(QStringLiteral("该记录已不在表中。"));
    setPos(p);
    return true;
  }

  bool checkWritable() {
    if (!isOpen) return fail(QStringLiteral("记录集没有打开。"));
    if (lock == LockMode::ReadOnly) return fail(QStringLiteral("记录集是只读的，不能修改。"));
    return true;
  }

  // The row goes: a new row at once, a stored one from the table at once
  // (Immediate) or at updateBatch() (Batch). The view, and the caches once
  // it leaves the view (RowDeleted), are the caller's.
  bool removeRow(int r);

  // Every pending change taken back: new rows go, changed and deleted rows
  // get their stored values. The caller resets what the values taken back
  // leave behind (Cancel, Resync).
  void dropPending();

  void moveToKeyOrFirst(qint64 key) {
    const int r = rowOfKey(key);
    const int p = r >= 0 && live(r) ? posOfRow(r) : -1;
    pos = p >= 0 ? p : 0;
    onDeleted = false;
  }
};

}  // namespace db
