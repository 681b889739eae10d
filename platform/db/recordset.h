#pragma once
// Recordset: the working copy of one table through which windows and logic
// reach its rows, with the behaviour of a data control's recordset: a current
// row that moves first/next/previous/last, end-of-rows flags, filter, sort,
// find, bookmarks, edit, add-new, delete, immediate or batch update.
//
// Rows are loaded whole with their rowid. Columns keep the table's order and
// are counted from 0. Values are QVariant: a Null column is a null QVariant
// and is distinct from empty text "". Columns declared INTEGER/REAL (numeric
// affinity) hold numbers (qlonglong / double), TEXT columns hold QString;
// a value set into a column is converted the way SQLite stores it, so the
// working copy always equals what a re-read would give.
//
// Several windows may share one Recordset (the entries table is one working
// copy). The signals let every model bound to it follow changes.
//
// Positions: a position is the 0-based index of a row in the current view
// (filtered and sorted). There is a current row, or the recordset is at
// bof() (before the first row), at eof() (after the last) or on a row just
// deleted (see deleteCurrent). An empty view is at both ends at once: bof()
// and eof() are true, whatever left it empty.
//
// Bookmarks identify a row and stay valid across sort, filter, requery and
// resync while the recordset stays open; no two rows share one, and no row
// has kNoBookmark. A stored row whose rowid is above 0 has its rowid as its
// bookmark (callers hand it to SQL as the row's rowid and order rows by
// it). Any other row gets a bookmark below 0 of its own: a row whose rowid
// is 0 or below, and a row added and not yet written. A new row keeps
// working by that temporary bookmark after it is written, while bookmark()
// and bookmarkAt() then give the bookmark of its rowid.
//
// A rowid given again: SQLite may give a new row the rowid of a row that
// another connection deleted while this copy still shows it (the rowid of
// the table's last row, once that row is gone). That row is gone from the
// table, and it leaves the working copy when the new row is written
// (Immediate: on update(), on leaving the new row, before requery(),
// resync() or close(); Batch: at updateBatch(); addRows() alike): it goes
// from the view as deleteCurrent() takes a row out (rowAboutToBeRemoved,
// rowRemoved; when it was current the recordset stands on it as on a row
// just deleted), and its bookmark then names the new row alone. Whatever
// was meant for it never reaches the new row:
//  - a change of it still pending goes with it (Immediate: its write had
//    failed; it could never be written);
//  - Batch: a change of it pending in the same batch makes updateBatch()
//    fail, as a change of any row gone does, before a row is added; a
//    delete of it pending goes, and the new rows are added;
//  - setBookmark() or setAbsolutePosition() to it, whose leaving of the
//    current row writes the new row, returns false and stays on the row
//    left, rather than land on the row now at its place;
//  - the temporary bookmark of a row added here and gone since never
//    names a later row given that row's rowid. A row is gone for this
//    copy once it left it: deleted here (Immediate: at once; Batch: once
//    updateBatch() wrote the delete), not found by resync() or requery(),
//    or taken out when its rowid was given to a row written here. From
//    then on its temporary bookmark names nothing. (A row another
//    connection deletes and whose rowid it gives to a row of its own before
//    this copy reads the table again is that row to this copy, under its
//    rowid's bookmark and its temporary one alike: nothing tells them apart.)
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

namespace db {

using Bookmark = qint64;
inline constexpr Bookmark kNoBookmark = 0;

// One term of a filter: the field equals the value. Text compares ignoring
// ASCII case (as the old database did); a numeric column compares as numbers;
// a Null field matches nothing. The value is never spliced into SQL, so an
// apostrophe in it matches an apostrophe.
struct FilterTerm {
  QString field;
  QVariant value;
};
using Filter = QList<FilterTerm>;  // terms joined by "and"

// One key of a sort. Text sorts in the Chinese collation (pinyin order, ASCII
// case ignored); numbers sort as numbers only in numeric columns; Null first.
struct SortKey {
  QString field;
  bool descending = false;
  // A text column ordered by the number each value begins with (blanks
  // skipped; no number reads as 0), so "9" comes before "10". Null stays first.
  bool byNumber = false;
};
using Sort = QList<SortKey>;

enum class LockMode {
  ReadOnly,   // snapshot: a static copy for lookups, counts and reports
  Immediate,  // each changed row is written on update() or when the current
              // row moves off it, is added after or the recordset re-reads
  Batch       // changes stay pending until updateBatch(); cancelBatch() drops them
};

enum class FindStart {
  Current,  // search from the current row on (inclusive)
  Next,     // search from the row after the current one
  First     // search from the first row of the view
};

struct Field {
  QString name;
  QString declaredType;   // as the table declares it ("TEXT", "INTEGER", ...)
  bool numeric = false;   // INTEGER, REAL or NUMERIC affinity
  bool integer = false;   // INTEGER affinity
  bool rowidAlias = false;  // INTEGER PRIMARY KEY (行号): filled by the database
};

class Recordset : public QObject {
  Q_OBJECT
public:
  explicit Recordset(QObject* parent = nullptr);
  // Immediate: writes a pending current row first; then destroying().
  ~Recordset() override;

  // Reading: open(), openColumns(), openQuery(), requery() and resync()
  // read every row or none. A read that fails part-way (a disk that fails a
  // page, a stick pulled out) is a failure like any other: false, with
  // lastError() naming the file as failureText() tells it; an open leaves
  // the recordset closed, a re-read leaves the working copy as it was. A
  // caller that shows rows tells that failure: a shorter or empty grid is
  // never the sign of one, so their results may not be dropped.

  // Opens on the table ("select * from <table>") of the database file named by
  // `connString`, loads every row and makes the first row current. Returns
  // false and sets lastError() when the file or table is missing.
  [[nodiscard]] bool open(const QString& connString, const QString& table,
                          LockMode lock = LockMode::Immediate);
  // A read-only recordset of these columns of `table`, in the table's order:
  // a job that needs only a few columns of a wide table reads only those. The
  // whole table, read-only, when they cannot be selected.
  [[nodiscard]] bool openColumns(const QString& connString, const QString& table, const QStringList& columns);
  // A read-only recordset over a select text of its own; `binds` are bound to
  // its "?" marks. Rows have no rowid; bookmarks are their load order (1, 2, ...).
  [[nodiscard]] bool openQuery(const QString& connString, const QString& sql,
                               const QVariantList& binds = {});
  void close();
  bool isOpen() const;
  QString connString() const;
  QString tableName() const;  // empty for openQuery
  LockMode lockMode() const;
  bool isReadOnly() const { return lockMode() == LockMode::ReadOnly; }

  // ---- fields ----
  int fieldCount() const;
  QString fieldName(int column) const;
  int fieldIndex(const QString& name) const;  // ASCII case ignored; -1 when unknown
  const Field& field(int column) const;
  QStringList fieldNames() const;

  // ---- moving ----
  // Each move returns true when it lands on a row. Every move but move(0)
  // leaves the row it starts from, also when it lands on that row again
  // (moveFirst() on the first row): in Immediate mode the row is written
  // first when it has pending changes (a failure is reported through
  // errorOccurred(), the row stays pending and the move goes on). At bof(),
  // at eof() and on a deleted row there is no row to leave, so nothing is
  // written. From a deleted row each move goes as deleteCurrent() tells. On
  // an empty view every move stays at both ends and returns false.
  // A move counts its place in the view as the write of the row it leaves
  // left the view (that write may take a row out of it: a rowid given
  // again, above): moveNext() lands on the row after the one left, move(n)
  // n places from it, moveLast() on the last row then, as find() searches
  // the view as that write left it.
  bool moveFirst();
  bool moveLast();
  // move(1): from bof() the first row, from the last row eof(); at eof(): stays.
  bool moveNext();
  // move(-1): from eof() the last row, from the first row bof(); at bof(): stays.
  bool movePrevious();
  // Relative: the row `offset` places on (from bof(), move(1) is the first
  // row; from eof(), move(-1) the last); stops at bof()/eof() when past
  // either end. move(0) stays and tells whether there is a current row.
  bool move(int offset);
  bool bof() const;
  bool eof() const;     // both true on an empty view
  int recordCount() const;  // rows of the current (filtered) view
  // 0-based position of the current row in the view; -1 at bof()/eof() and
  // on a deleted row.
  int absolutePosition() const;
  // False (position unchanged) outside 0..recordCount()-1; the row there
  // becomes current (moving off the current row as a move does, unless it
  // is that row already). False, on the row it left, when writing that row
  // took the row asked for out of the view (a rowid given again, above).
  bool setAbsolutePosition(int position);

  Bookmark bookmark() const;  // of the current row; kNoBookmark at bof()/eof() and on a deleted row
  // Makes the bookmarked row current, as setAbsolutePosition() at its
  // position does. False (position unchanged) when the row is not in the
  // current view or was deleted; false, on the row it left, when writing
  // that row took the bookmarked row out (a rowid given again).
  bool setBookmark(Bookmark bm);
  Bookmark bookmarkAt(int position) const;
  int positionOf(Bookmark bm) const;  // -1 when not in the view

  // ---- values of the current row ----
  // Reading at bof()/eof() or on a deleted row gives a null QVariant.
  QVariant value(int column) const;
  QVariant value(const QString& name) const;
  // Changes a field of the current row (entering edit). Returns false and sets
  // lastError() when read-only, not on a row, or the field is unknown.
  bool setValue(int column, const QVariant& v);
  bool setValue(const QString& name, const QVariant& v);
  // Any row of the view, without moving (for grids and reports).
  QVariant valueAt(int position, int column) const;
  QVariantList rowValues(int position) const;

  // ---- changing rows ----
  // Appends a new row to the end of the view and makes it current; it is
  // pending until update() (Immediate) or updateBatch() (Batch).
  bool addNew();
  // Optionally fills fields of the new row at once (name -> value).
  bool addNew(const QStringList& names, const QVariantList& values);
  // Deletes the current row (a new row not yet written simply goes).
  // Immediate: deleted from the table at once; Batch: at updateBatch(). The
  // row leaves the view, and the recordset stays on the deleted row until
  // the next move: no current row (absolutePosition() -1, no values, no
  // bookmark), bof() and eof() false. From there moveNext() lands on the
  // row that followed it (eof() when it was last), movePrevious() on the row
  // before it (bof() when it was first), move(n) counts from its place
  // (move(1) is the row that followed, move(-1) the row before), and
  // moveFirst(), moveLast(), setAbsolutePosition() and setBookmark() go as
  // ever; a deleted row is not written on leaving it. When the view is left
  // empty there is no deleted row to stay on: bof() and eof() are true.
  bool deleteCurrent();
  // Deletes the rows of `bookmarks` in that order, each as deleteCurrent()
  // would, with one rebuild of the view (a reset) instead of one removal per
  // row, so that thousands of rows go in one pass. Bookmarks of rows not in
  // the view are passed over. Returns the error of each row that could not
  // be deleted; those rows stay. The recordset then stands on the last row
  // deleted as deleteCurrent() leaves it: moveNext() lands on the first row
  // after it in the view that stays. No row deleted: the position is
  // unchanged; the view left empty: bof() and eof().
  QStringList deleteRows(const QList<Bookmark>& bookmarks);
  // Immediate: writes every row with pending changes, one at a time in the
  // order the rows were read or added (the current row, and any row whose
  // write failed when it was left), each as its own statement outside any
  // transaction but the caller's; at the first failure it stops and returns
  // false, that row and those after it staying pending. Batch: ends the
  // edit of the current row, which stays pending, and returns true.
  // Read-only: false. The position never changes.
  bool update();
  // Writes all pending changes in ONE transaction: first the rows deleted,
  // then the rows changed, then the new rows, each kind in the order the rows
  // were read or added. So a new row may take the rowid of a row deleted in
  // the same batch, and no change meant for a row reaches a row added with
  // it: a change to a row the table no longer holds fails the batch (in
  // Immediate mode, that row's write). A deleted row the table no longer
  // holds is no failure. On failure nothing is written, lastError() tells
  // why and every pending change stays in the working copy.
  bool updateBatch();
  // One value for a stored row: its bookmark, the column, the value.
  struct CellWrite {
    Bookmark row;
    int column;
    QVariant value;
  };
  // Writes the values into their stored rows in ONE transaction, in either
  // lock mode, and the working copy then holds them as stored, keeping the
  // view's order and position (a reset; a deleted row, bof() and eof()
  // included). A cell given twice takes the last value. Only the columns
  // given are written: every other column of the row keeps the value the
  // table holds, also where another connection changed it since this copy
  // was read. A value given that equals the one the working copy holds (in
  // the column's stored form) is not written either, and the table keeps
  // what it holds there. Immediate: pending rows are written first, as
  // update() does; Batch: refused while changes are pending, which
  // updateBatch() would write with them. A bookmark of no stored row (gone,
  // deleted, new), or a column out of range or filled by the database, is
  // refused. On failure nothing is written, lastError() tells why and the
  // working copy is as it was.
  bool writeValues(const std::vector<CellWrite>& cells);
  // Adds the rows to the table, each value into the column of its position (a
  // Null value is left out of the row's INSERT, so the column takes its
  // default), in ONE transaction, in either lock mode; the working copy then
  // holds them as stored, in the view's filter and sort, as a requery would
  // read them (the other rows keep the values this copy holds). The current
  // row stays current; without one (bof(), eof(), a deleted row) the first
  // row becomes current. Pending changes as for writeValues(). A row longer
  // than the table, or one giving the column the database fills, is
  // refused. On failure nothing is written, lastError() tells why and the
  // working copy is as it was, the current position included;
  // `reason`, when given, gets the why without the recordset's own words.
  bool addRows(const QList<QVariantList>& rows, QString* reason = nullptr);
  // Drops all pending changes: changed rows get their stored values back,
  // new rows go, deleted rows come back (the view is rebuilt in its filter
  // and sort). The current row stays current; when it goes or there is none
  // (bof(), eof(), a deleted row) the first row becomes current. Nothing
  // pending: nothing changes.
  void cancelBatch();
  bool hasPendingChanges() const;
  int pendingCount() const;  // rows with pending changes (new, changed, deleted)

  // ---- filter, sort, find ----
  // Replaces the filter, rebuilds the view in the current sort and moves to
  // its first row. False (filter unchanged) when a field is unknown.
  bool setFilter(const Filter& terms);
  void clearFilter();  // all rows again; moves to the first row
  const Filter& filter() const;
  bool isFiltered() const;

  // Orders the view (it changes no row); the current row stays current, at
  // bof() it stays at bof(), at eof() at eof(), and from a deleted row it
  // goes to the first row. Pending edits are kept. Equal rows keep the
  // order they were read or added in.
  // The view's order is the sort applied to the values held when the view
  // was last sorted (open, setSort(), setFilter(), requery(), cancelBatch(),
  // addRows()); a row added since comes after them all, and a value changed
  // since moves no row. A text sort is "单位,组码,项目码" or with
  // "ASC"/"DESC" after a field ("成绩 DESC"). False when a field is unknown.
  bool setSort(const Sort& keys);
  bool setSort(const QString& text);
  void clearSort();  // back to the stored order
  const Sort& sort() const;

  // Moves to the first row, from `start` on in view order, whose field equals
  // `value` (compared as in a filter). Current: from the current row on, the
  // first row at bof(), nothing at eof(); Next: from the row after the
  // current one (the first row at bof(), nothing at eof()); on a deleted row
  // both start at the row that followed it. First: from the first row. Not
  // found: eof(), false. A find leaves the current row as a move does, found
  // or not and wherever it lands (Immediate: written first), and searches
  // the view as that write left it.
  bool find(const QString& field, const QVariant& value,
            FindStart start = FindStart::Current);

  // ---- re-reading ----
  // Reads the table again (Immediate: writes every pending row first, in one
  // transaction and in the order updateBatch() follows, and on a failure
  // reads nothing and returns false; Batch: pending changes are dropped).
  // Filter and sort are applied again and the current row is kept by its
  // rowid (the first row when it is gone or there was none: bof(), eof(), a
  // deleted row).
  [[nodiscard]] bool requery();
  // requery(), telling `reading` the rows read so far before the first and
  // after every few thousand while it reads the table, so that a long read
  // (a table an import has just filled) keeps the windows painted. The
  // working copy is as it was until the read ends; `reading` must leave
  // this recordset alone.
  [[nodiscard]] bool requery(const std::function<void(qint64 rowsRead)>& reading);
  // Reads the stored values of the rows already in the working copy again
  // (pending rows first as requery() does), keeping the view's order: rows
  // gone from the table leave it, rows added since do not come.
  // Batch: every pending change is dropped, as cancelBatch() drops it, and
  // a delete not yet written too: the row is no longer pending, and it comes
  // back into the view at its place in the view's order (see setSort(): where
  // it stood, unless the view was sorted again since), unless the table no
  // longer holds it or its stored values do not match the filter; a later
  // updateBatch() leaves it in the table.
  // At bof() it stays at bof(), at eof() at eof() (an empty view that rows
  // come back to is at eof()); the current row stays current; when it went,
  // or on a deleted row, the first row after it in the view that stays
  // becomes current (after a deleted row: the row that followed it, a row
  // deleted in Batch mode coming back before it), else the last row.
  [[nodiscard]] bool resync();

  QString lastError() const;

  // ---- transactions (Immediate mode) ----
  // Groups the writes that follow (deletes of many rows, rows written as the
  // recordset moves) into one transaction on the recordset's own
  // connection; other connections see them at commit() and never after
  // rollback() (the working copy is not taken back: requery() after it).
  // False when one cannot be started; the writes then go one by one.
  bool transaction();
  bool commit();
  bool rollback();

signals:
  // The view is about to be rebuilt / was rebuilt (open, filter, sort,
  // requery, resync, cancelBatch, close, deleteRows). Positions change
  // wholesale.
  // A grid follows the view by these alone: after reset() it reads the
  // rows and absolutePosition() afresh; otherwise every row that comes or
  // goes is announced before the view changes (recordCount() still the
  // count before) and told after, and every value that changes in a row it
  // keeps is told by valueChanged().
  void aboutToReset();
  void reset();
  void rowAboutToBeAppended(int position);
  void rowAppended(int position);
  void rowAboutToBeRemoved(int position);
  void rowRemoved(int position);
  void valueChanged(int position, int column);
  // The current position changed (-1 at bof()/eof() and on a deleted row):
  // another row became current, or rows appended or removed before it
  // moved it. A grid keeps the position it was last told. It is sent only
  // then, and once after every reset() (the position then, changed or not,
  // for a form that shows the current row's values afresh).
  // Signals come in the order the changes are made: each after its change,
  // a row's valueChanged() once the row holds the new value.
  void currentChanged(int position);
  // The recordset is being destroyed and still answers as it did: a grid
  // lets go of its rows and columns now, inside a reset of its own.
  // Nothing else is told while it goes.
  void destroying();
  // A write that no caller could be told about (moving off a row in
  // Immediate mode) failed; `text` is the Chinese description.
  void errorOccurred(const QString& text);

private:
  // Ready for writeValues() and addRows(): writable, nothing left pending.
  bool readyToWriteAtOnce();
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace db
