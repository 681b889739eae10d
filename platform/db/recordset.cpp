/*
 * Keeps a current position over a working copy of rows. `rows` holds what was read or added,
 * `view` holds the indices of the rows that show, in order, and `pos` is an index into `view`, not
 * into `rows`. Reads fill a local vector that is adopted once the whole read has succeeded, so a
 * failed read leaves the copy alone. Moves leave the current row first, which may write it and
 * change the view, and count their target afterwards. Wholesale changes of the view run between
 * aboutToReset() and reset(), followed by currentChanged().
 */
#include "platform/db/recordset.h"

#include <QSignalBlocker>

#include <algorithm>

#include "platform/db/recordset_impl.h"

namespace db {

#ifdef MEET_RECORDSET_PLANTED
namespace planted {
int fault = 0;
long long keptStatements = 256;
long long statementsGivenUp = 0;
}
#endif

namespace {
// field() returns a reference, so a column out of range needs an object that outlives the call.
const Field kNoField;
}  // namespace

// ---------------------------------------------------------------------------

Recordset::Recordset(QObject* parent) : QObject(parent), d(std::make_unique<Impl>()) { d->q = this; }

// Unwritten Immediate rows go out here; pending Batch changes are dropped. The blocker lives just
// for the write, so the write emits nothing, while destroying() comes after it and is heard. `d`
// is still whole at that point, so a listener can go on reading the recordset.
Recordset::~Recordset() {
  if (d->isOpen && d->lock == LockMode::Immediate && !d->pending.empty()) {
    const QSignalBlocker block(this);
    d->writePending(QStringLiteral("写入表 %1 失败").arg(d->table));
  }
  emit destroying();
}

// The old source is closed first, so a failure further down leaves the recordset closed, with
// `conn`, `table` and `lock` already those of the new one.
bool Recordset::open(const QString& connString, const QString& table, LockMode lock) {
  close();
  d->error.clear();
  d->conn = connString;
  d->table = table;
  d->lock = lock;
  d->isQuery = false;
  Database db;
  if (!db.open(connString)) return d->fail(db.lastError());
  if (!d->readFields(db)) return false;
  std::vector<Row> fresh;
  if (!d->readRows(db, fresh)) return false;
  // Announced after both reads succeeded: a failed open gives no reset of its own.
  emit aboutToReset();
  // A read-only recordset does not keep the connection: the local one goes at return and the rows
  // stay as a snapshot. The writable modes keep it for their writes.
  if (lock != LockMode::ReadOnly) d->db = std::move(db);
  d->isOpen = true;
  d->adopt(std::move(fresh));
  d->pos = 0;
  d->onDeleted = false;
  emit reset();
  emit currentChanged(d->curPosition());
  return true;
}

bool Recordset::openColumns(const QString& connString, const QString& table, const QStringList& columns) {
  // In backquotes: a double-quoted name the table lacks would be read as a
  // text of its own.
  QStringList names;
  // The loop takes a copy because replace() edits in place. A backquote inside a name is doubled:
  // a`b becomes `a``b`.
  for (QString c : columns) names << QLatin1Char('`') + c.replace(QLatin1Char('`'), QLatin1String("``")) + QLatin1Char('`');
  const QString sql = QStringLiteral("select %1 from %2 order by _rowid_")
                          .arg(names.join(QStringLiteral(", ")), Database::quoteName(table));
  // A missing column makes the query fail, and the whole table is opened instead. The two outcomes
  // differ for the caller: the query numbers its bookmarks 1, 2, ... and has an empty tableName(),
  // while the fallback has the table's own keys, name and column order. Look columns up by name,
  // not by their place in `columns`.
  return openQuery(connString, sql) || open(connString, table, LockMode::ReadOnly);
}

bool Recordset::openQuery(const QString& connString, const QString& sql, const QVariantList& binds) {
  close();
  d->error.clear();
  d->conn = connString;
  d->table.clear();
  d->lock = LockMode::ReadOnly;
  d->isQuery = true;
  d->querySql = sql;
  d->queryBinds = binds;
  // The query read describes the fields only when the list is empty. Left uncleared, the fields of
  // an earlier source would be taken for those of this query. requery() relies on the same test to
  // keep the fields it has.
  d->fields.clear();
  d->aff.clear();
  d->byName.clear();
  Database db;
  if (!db.open(connString)) return d->fail(db.lastError());
  std::vector<Row> fresh;
  if (!d->readRows(db, fresh)) return false;
  emit aboutToReset();
  d->isOpen = true;
  d->adopt(std::move(fresh));
  d->pos = 0;
  emit reset();
  emit currentChanged(d->curPosition());
  return true;
}

// The write comes first, while the connection is still open. If it fails, the error is signalled
// and the close goes on, so those changes are lost; pending Batch changes are dropped without a
// signal. Filter and sort are forgotten too, so the next open starts with neither.
void Recordset::close() {
  if (!d->isOpen) return;
  if (d->lock == LockMode::Immediate && !d->pending.empty() &&
      !d->writePending(QStringLiteral("写入表 %1 失败").arg(d->table)))
    emit errorOccurred(d->error);
  emit aboutToReset();
  d->isOpen = false;
  d->resetAfter(Change::Close);
  d->db.close();
  d->rows.clear();
  d->pending.clear();
  d->filter.clear();
  d->sort.clear();
  d->pos = 0;
  d->onDeleted = false;
  emit reset();
  emit currentChanged(-1);
}

bool Recordset::isOpen() const { return d->isOpen; }
QString Recordset::connString() const { return d->conn; }
QString Recordset::tableName() const { return d->table; }
LockMode Recordset::lockMode() const { return d->lock; }
QString Recordset::lastError() const { return d->error; }

int Recordset::fieldCount() const { return d->n(); }
QString Recordset::fieldName(int column) const {
  return column >= 0 && column < d->n() ? d->fields[column].name : QString();
}
// Names are stored in lower case when the fields are read, so the lookup lowers its argument the
// same way. When a query gives two columns the same name, the later one is found.
int Recordset::fieldIndex(const QString& name) const { return d->byName.value(asciiLower(name), -1); }
const Field& Recordset::field(int column) const {
  return column >= 0 && column < d->n() ? d->fields[column] : kNoField;
}
QStringList Recordset::fieldNames() const {
  QStringList l;
  for (const Field& f : d->fields) l.append(f.name);
  return l;
}

// ---- moving ----

bool Recordset::moveFirst() {
  d->leaveRow();
  d->setPos(0);
  return d->curRow() >= 0;
}

bool Recordset::moveLast() {
  d->leaveRow();
  // Position 0 stands for an empty view; bof() and eof() test the view itself, so both are true
  // there.
  d->setPos(d->view.empty() ? 0 : int(d->view.size()) - 1);
  return d->curRow() >= 0;
}

bool Recordset::moveNext() {
  // Deleting shifted the following rows down by one, so `pos` already names the next row. With
  // five rows, deleting position 2 puts the old row 3 at position 2, and moving on stays at 2.
  if (d->onDeleted) {
    d->setPos(d->pos);
    return d->curRow() >= 0;
  }
  if (eof()) return false;
  d->leaveRow();
  d->setPos(d->pos + 1);
  return d->curRow() >= 0;
}

bool Recordset::movePrevious() {
  if (d->onDeleted) {
    // The row before the deleted one is at pos - 1. When the first row was deleted, this gives -1,
    // which is bof().
    d->setPos(std::max(-1, d->pos - 1));
    return d->curRow() >= 0;
  }
  if (bof()) return false;
  d->leaveRow();
  d->setPos(d->pos - 1);
  return d->curRow() >= 0;
}

bool Recordset::move(int offset) {
  if (offset == 0) return d->curRow() >= 0;
  // Counted after the row is left: writing it may take a row out of the view.
  if (!d->onDeleted) d->leaveRow();
  const int size = int(d->view.size());
  // On a deleted row `pos` is the following row, so a step forward counts one less. Deleted at 2:
  // move(1) gives 2 - 1 + 1 = 2, the row that followed, and move(-1) gives 1, the row before.
  int target = d->onDeleted && offset > 0 ? d->pos - 1 + offset : d->pos + offset;
  if (!d->onDeleted && d->pos < 0) target = offset > 0 ? offset - 1 : -1;
  // The range has one place beyond each end: -1 is bof() and `size` is eof(). In a view of five,
  // move(4) from position 3 gives 7, cut to 5.
  target = std::clamp(target, -1, size);
  if (size == 0) target = 0;
  d->setPos(target);
  return d->curRow() >= 0;
}

// A deleted row is at neither end, even when it was the first or the last.
bool Recordset::bof() const {
  if (d->onDeleted) return false;
  return d->view.empty() || d->pos < 0;
}

bool Recordset::eof() const {
  if (d->onDeleted) return false;
  return d->view.empty() || d->pos >= int(d->view.size());
}

int Recordset::recordCount() const { return int(d->view.size()); }
int Recordset::absolutePosition() const { return d->curPosition(); }

bool Recordset::setAbsolutePosition(int position) {
  if (position < 0 || position >= int(d->view.size())) return false;
  // The row already current is not left, so nothing is written. Otherwise the row index is passed
  // on, not the position, because leaving the current row may shift positions.
  if (position != d->curPosition()) return d->moveToRow(d->view[size_t(position)]);
  return true;
}

Bookmark Recordset::bookmark() const { return d->curKey(); }

bool Recordset::setBookmark(Bookmark bm) {
  const int r = d->rowOfKey(bm);
  // A row can be known by its key and still have no position, when the filter hides it; that
  // counts as not found.
  const int p = r >= 0 && d->live(r) ? d->posOfRow(r) : -1;
  if (p < 0) return d->fail(QStringLiteral("书签所指的记录不在记录集中。"));
  return p == d->curPosition() || d->moveToRow(r);
}

Bookmark Recordset::bookmarkAt(int position) const {
  if (position < 0 || position >= int(d->view.size())) return kNoBookmark;
  return d->rows[d->view[position]].key;
}

int Recordset::positionOf(Bookmark bm) const {
  const int r = d->rowOfKey(bm);
  return r >= 0 && d->live(r) ? d->posOfRow(r) : -1;
}

// ---- values ----

QVariant Recordset::value(int column) const {
  const int r = d->curRow();
  if (r < 0 || column < 0 || column >= d->n()) return QVariant();
  return d->rows[r].values.at(column);
}

QVariant Recordset::value(const QString& name) const { return value(fieldIndex(name)); }

QVariant Recordset::valueAt(int position, int column) const {
  if (position < 0 || position >= int(d->view.size()) || column < 0 || column >= d->n()) return QVariant();
  d->walkTo(position, column);
  // at(): a row list shared with a caller's copy must not be detached by a read.
  return d->rows[d->view[position]].values.at(column);
}

QVariantList Recordset::rowValues(int position) const {
  if (position < 0 || position >= int(d->view.size())) return {};
  d->walkRowTo(position);
  return d->rows[d->view[position]].values;
}

bool Recordset::setValue(int column, const QVariant& v) {
  if (!d->checkWritable()) return false;
  const int r = d->curRow();
  if (r < 0) return d->fail(QStringLiteral("没有当前记录。"));
  if (column < 0 || column >= d->n()) return d->fail(QStringLiteral("没有第 %1 列。").arg(column));
  if (column == d->aliasCol)
    return d->fail(QStringLiteral("字段 %1 由数据库填写，不能修改。").arg(d->fields[column].name));
  // Values set row after row down the view (a bulk edit) walk it as reads do.
  d->walkTo(d->pos, column);
  // Compared in the column's stored form, so text "5" set into an INTEGER column that holds 5
  // changes nothing: no pending change and no signal, but true is returned.
  const QVariant cv = storedValue(d->aff[column], v);
  if (sameValue(d->rows[r].values.at(column), cv)) return true;
  d->stage(r, column, cv);
  // The new value is passed by the address of a local, so it must not be kept past this call.
  d->resetAfter(Change::ValueSet, {r, column, &cv});
  emit valueChanged(d->pos, column);
  return true;
}

bool Recordset::setValue(const QString& name, const QVariant& v) {
  const int c = fieldIndex(name);
  if (c < 0) return d->fail(QStringLiteral("没有字段 %1。").arg(name));
  return setValue(c, v);
}

// ---- changing rows ----

bool Recordset::addNew() {
  if (!d->checkWritable()) return false;
  d->leaveRow();
  // Taken after the row is left, since that may shift positions, and before the view grows.
  // setPos() is given it as the position held until now.
  const int shown = d->curPosition();
  const int r = d->newRow(QVariantList(d->n()));
  // The new row goes to the end whatever the filter and sort say. In a view of five, its position
  // is 5.
  const int p = int(d->view.size());
  emit rowAboutToBeAppended(p);
  d->view.push_back(r);
  d->resetAfter(Change::RowAdded, {.row = r});
  emit rowAppended(p);
  d->setPos(p, false, shown);
  return true;
}

bool Recordset::addNew(const QStringList& names, const QVariantList& values) {
  if (names.size() != values.size()) return d->fail(QStringLiteral("字段与值的个数不一致。"));
  // All names are checked before the row is added, so an unknown one adds nothing. A value refused
  // later returns false with the new row in place and current, holding the values set before it.
  for (const QString& nm : names)
    if (fieldIndex(nm) < 0) return d->fail(QStringLiteral("没有字段 %1。").arg(nm));
  if (!addNew()) return false;
  for (int i = 0; i < names.size(); ++i)
    if (!setValue(names[i], values[i])) return false;
  return true;
}

bool Recordset::deleteCurrent() {
  if (!d->checkWritable()) return false;
  const int r = d->curRow();
  if (r < 0) return d->fail(QStringLiteral("没有当前记录。"));
  // Done before the view changes, so a row that cannot be deleted stays shown and current.
  if (!d->removeRow(r)) return false;
  const int p = d->pos;
  emit rowAboutToBeRemoved(p);
  // After the erase, `p` is the place of the row that followed, or the view's size when the last
  // row went. The moves from a deleted row count from this.
  d->view.erase(d->view.begin() + p);
  d->resetAfter(Change::RowDeleted, {.row = r});
  emit rowRemoved(p);
  // An empty view has no place for a deleted row: it is at both ends.
  d->setPos(d->view.empty() ? 0 : p, !d->view.empty(), p);
  return true;
}

QStringList Recordset::deleteRows(const QList<Bookmark>& bookmarks) {
  QStringList refusals;
  // One flag per row index, sized at the first deletion, so a call that deletes nothing allocates
  // nothing.
  std::vector<bool> removed;
  int last = -1;  // the row deleted last
  for (const Bookmark bm : bookmarks) {
    const int r = d->rowOfKey(bm);
    // Rows that are unknown, no longer live or hidden by the filter are passed over without a
    // refusal.
    if (r < 0 || !d->live(r) || d->posOfRow(r) < 0) continue;
    if (!d->checkWritable() || !d->removeRow(r)) {
      refusals << d->error;
      continue;
    }
    if (removed.empty()) removed.assign(d->rows.size(), false);
    removed[std::size_t(r)] = true;
    last = r;
  }
  if (last < 0) return refusals;
  emit aboutToReset();
  int lastPos = 0;
  std::size_t kept = 0;
  // Closes the gaps in one pass, in place: `kept` never runs ahead of `i`, so no unread entry is
  // overwritten. For view 4, 7, 9, 2 with 7 and then 9 deleted, row 9 is met when one row has been
  // kept, so the place is 1, where row 2 ends up.
  for (std::size_t i = 0; i < d->view.size(); ++i) {
    const int r = d->view[i];
    if (r == last) lastPos = MEET_PLANTED(11) ? int(i) : int(kept);
    if (!removed[std::size_t(r)]) d->view[kept++] = r;
  }
  d->view.resize(kept);
  for (std::size_t r = 0; r < removed.size(); ++r)
    if (removed[r]) d->resetAfter(Change::RowDeleted, {.row = int(r)});
  d->pos = d->view.empty() ? 0 : lastPos;
  d->onDeleted = !d->view.empty();
  emit reset();
  emit currentChanged(d->curPosition());
  return refusals;
}

bool Recordset::transaction() {
  if (!d->checkWritable()) return false;
  if (!d->db.transaction()) return d->fail(d->db.lastError());
  return true;
}

bool Recordset::commit() {
  if (!d->db.commit()) return d->fail(d->db.lastError());
  return true;
}

bool Recordset::rollback() {
  if (!d->db.rollback()) return d->fail(d->db.lastError());
  return true;
}

bool Recordset::update() {
  if (!d->checkWritable()) return false;
  // Batch changes wait for updateBatch(), so true here does not mean that anything was written.
  if (d->lock == LockMode::Batch) return true;
  // The loop ends because a row written leaves `pending`; writeOne() must keep to that when it
  // succeeds.
  while (!d->pending.empty()) {
    if (!d->writeOne(d->pending.first())) return false;
  }
  return true;
}

bool Recordset::updateBatch() {
  if (!d->checkWritable()) return false;
  d->error.clear();
  return d->writePending(QStringLiteral("保存表 %1 失败").arg(d->table));
}

// Immediate: the pending row is written first; Batch: pending changes would
// be written with the new ones, so they are refused.
bool Recordset::readyToWriteAtOnce() {
  // On true, nothing is pending. addRows() depends on this: when its write fails it drops
  // everything pending, which must be its own rows alone.
  if (!d->checkWritable()) return false;
  d->error.clear();
  if (d->lock == LockMode::Immediate && !update()) return false;
  if (!d->pending.empty())
    return d->fail(QStringLiteral("表 %1 还有未保存的修改，请先保存或取消。").arg(d->table));
  return true;
}

bool Recordset::writeValues(const std::vector<CellWrite>& cells) {
  if (!readyToWriteAtOnce()) return false;
  // The reset is completed on failure as well, so listeners that began one are not left waiting.
  emit aboutToReset();
  const bool ok = d->writeCells(cells, QStringLiteral("保存表 %1 失败").arg(d->table));
  emit reset();
  emit currentChanged(d->curPosition());
  return ok;
}

bool Recordset::addRows(const QList<QVariantList>& values, QString* reason) {
  const auto refuse = [&] {
    if (reason) *reason = d->error;
    return false;
  };
  if (!readyToWriteAtOnce()) return refuse();
  // The whole list is checked before the first row is staged, so a refusal has nothing to undo. A
  // null in the column the database fills is accepted as a placeholder: with that column first,
  // {null, "a"} passes and {7, "a"} is refused.
  for (const QVariantList& v : values) {
    if (v.size() > d->n()) {
      d->fail(QStringLiteral("表 %1 只有 %2 列。").arg(d->table).arg(d->n()));
      return refuse();
    }
    if (d->aliasCol >= 0 && d->aliasCol < v.size() && !v[d->aliasCol].isNull()) {
      d->fail(QStringLiteral("字段 %1 由数据库填写，不能修改。").arg(d->fields[d->aliasCol].name));
      return refuse();
    }
  }
  if (values.isEmpty()) return true;
  // The new rows stay out of the view until they are written, so that no
  // grid is told of a row that may yet go.
  for (const QVariantList& v : values) {
    QVariantList row;
    row.reserve(d->n());
    // Short rows are filled up with nulls: three values for a table of five columns leave the last
    // two null.
    for (int c = 0; c < d->n(); ++c) row.append(c < v.size() ? storedValue(d->aff[c], v[c]) : QVariant());
    d->resetAfter(Change::RowAdded, {.row = d->newRow(std::move(row))});
  }
  if (!d->writePending(QStringLiteral("保存表 %1 失败").arg(d->table))) {
    // Only the new rows were pending, and they never entered the view.
    d->dropPending();
    // `reason` gets the bare cause here, while lastError() keeps the sentence naming the table.
    if (reason) *reason = d->reason;
    return false;
  }
  // Remembered by key, not position: the view is about to be rebuilt with the new rows, and the
  // current row may land elsewhere.
  const qint64 key = d->curKey();
  emit aboutToReset();
  d->resetAfter(Change::RowsAdded);
  d->moveToKeyOrFirst(key);
  emit reset();
  emit currentChanged(d->curPosition());
  return true;
}

void Recordset::cancelBatch() {
  // Nothing pending means no reset either, so the position and the grids stay as they are.
  if (!d->isOpen || d->pending.empty()) return;
  const qint64 key = d->curKey();
  emit aboutToReset();
  d->dropPending();
  d->resetAfter(Change::Cancel);
  d->moveToKeyOrFirst(key);
  emit reset();
  emit currentChanged(d->curPosition());
}

bool Recordset::hasPendingChanges() const { return !d->pending.empty(); }
int Recordset::pendingCount() const { return int(d->pending.size()); }

// ---- filter, sort, find ----

bool Recordset::setFilter(const Filter& terms) {
  if (!d->isOpen) return d->fail(QStringLiteral("记录集没有打开。"));
  for (const FilterTerm& t : terms)
    if (fieldIndex(t.field) < 0) return d->fail(QStringLiteral("没有字段 %1。").arg(t.field));
  // Left after the names are checked, so an unknown field causes no write, and before the rebuild,
  // while the position still belongs to the old view.
  d->leaveRow();
  emit aboutToReset();
  d->filter = terms;
  d->resetAfter(Change::NewFilter);
  d->pos = 0;
  d->onDeleted = false;
  emit reset();
  emit currentChanged(d->curPosition());
  return true;
}

// Goes the whole way of setFilter(), so the row is left and the first row becomes current even
// when no filter was set.
void Recordset::clearFilter() { setFilter({}); }
const Filter& Recordset::filter() const { return d->filter; }
bool Recordset::isFiltered() const { return !d->filter.isEmpty(); }

bool Recordset::setSort(const Sort& keys) {
  if (!d->isOpen) return d->fail(QStringLiteral("记录集没有打开。"));
  for (const SortKey& k : keys)
    if (fieldIndex(k.field) < 0) return d->fail(QStringLiteral("没有字段 %1。").arg(k.field));
  // A sort does not leave the row: pending edits stay pending. The row is held by its index in
  // `rows`, which a new order of the view does not change, and its position is looked up again
  // afterwards.
  const int r = d->curRow();
  // An empty view is not counted as eof(), so it falls to position 0 below.
  const bool atEof = !d->onDeleted && !d->view.empty() && d->pos >= int(d->view.size());
  const bool atBof = !d->onDeleted && d->pos < 0;
  emit aboutToReset();
  d->sort = keys;
  d->resetAfter(Change::NewSort);
  d->onDeleted = false;
  if (r >= 0) d->pos = d->posOfRow(r);
  else if (atEof) d->pos = int(d->view.size());
  else if (atBof) d->pos = -1;
  else d->pos = 0;
  emit reset();
  emit currentChanged(d->curPosition());
  return true;
}

bool Recordset::setSort(const QString& text) {
  Sort keys;
  for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
    QStringList words = part.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty()) continue;
    SortKey k;
    const QString last = words.last().toUpper();
    // A direction word counts only after a field, so "desc" alone is taken as a field name. "a b
    // DESC" gives field "a b", descending; several blanks inside a name shrink to one.
    if (words.size() > 1 && (last == QLatin1String("ASC") || last == QLatin1String("DESC"))) {
      k.descending = last == QLatin1String("DESC");
      words.removeLast();
    }
    k.field = words.join(u' ');
    keys.append(k);
  }
  return setSort(keys);
}

void Recordset::clearSort() { setSort(Sort{}); }
const Sort& Recordset::sort() const { return d->sort; }

bool Recordset::find(const QString& field, const QVariant& value, FindStart start) {
  const int c = fieldIndex(field);
  if (c < 0) return d->fail(QStringLiteral("没有字段 %1。").arg(field));
  // Counted after the row is left: writing it may take a row out of the view.
  if (!d->onDeleted) d->leaveRow();
  const int size = int(d->view.size());
  int from = 0;
  // At bof() both starts come to 0: max(0, -1) and -1 + 1. On a deleted row `pos` already names
  // the following row, so neither adds one. At eof() the start is not below `size`, and nothing is
  // searched.
  if (start == FindStart::Current) from = d->onDeleted ? d->pos : std::max(0, d->pos);
  else if (start == FindStart::Next) from = d->onDeleted ? d->pos : d->pos + 1;
  int best = -1;
  if (from < size) {
    const QString key = equalityKey(coerce(d->aff[c], value));
    // The smallest position is picked because the matches are not taken to come in view order. A
    // row outside the view has position -1 and fails p >= from. Starting from 3, matches at 7, -1,
    // 1 and 4 give 4.
    for (int r : d->lookup(c, key)) {
      const int p = d->posOfRow(r);
      if (p >= from && (best < 0 || p < best)) best = p;
    }
  }
  d->setPos(best >= 0 ? best : size);
  return best >= 0;
}

// ---- re-reading ----

bool Recordset::requery() { return requery({}); }

bool Recordset::requery(const std::function<void(qint64 rowsRead)>& reading) {
  if (!d->isOpen) return d->fail(QStringLiteral("记录集没有打开。"));
  // Written before the read, so that the rows read include these changes. If the write fails,
  // nothing is read and the copy stays.
  if (d->lock == LockMode::Immediate && !d->writePending(QStringLiteral("写入表 %1 失败").arg(d->table)))
    return false;
  std::vector<Row> fresh;
  if (!d->withDb([&](Database& db) { return d->readRows(db, fresh, reading); })) return false;
  // Read before adopt() replaces the rows. For a query the key is the load number, so the third
  // row loaded stays current as the third, even if the query now gives another row there.
  const qint64 key = d->curKey();
  emit aboutToReset();
  d->adopt(std::move(fresh));
  d->moveToKeyOrFirst(key);
  emit reset();
  emit currentChanged(d->curPosition());
  return true;
}

bool Recordset::resync() {
  if (!d->isOpen) return d->fail(QStringLiteral("记录集没有打开。"));
  // A query's keys are load numbers and cannot match old rows to new ones, so it is read afresh.
  if (d->isQuery) return requery();
  if (d->lock == LockMode::Immediate && !d->writePending(QStringLiteral("写入表 %1 失败").arg(d->table)))
    return false;
  std::vector<Row> fresh;
  if (!d->withDb([&](Database& db) { return d->readRows(db, fresh); })) return false;
  const int oldPos = d->pos;  // on a deleted row: the row that followed it
  const bool atBof = !d->onDeleted && d->pos < 0;
  const bool atEof = !d->onDeleted && !atBof && d->pos >= int(d->view.size());
  emit aboutToReset();
  // Batch: the deletes dropped with the other pending changes bring their
  // rows back to the view.
  std::vector<int> undeleted;
  // Collected before dropPending(), which ends the Deleted state this looks for.
  d->pending.forEach([&](int r) {
    if (d->rows[size_t(r)].state == RowState::Deleted) undeleted.push_back(r);
  });
  d->dropPending();
  // Finds a row read now by its key. Rows read that match no row held are simply not looked up, so
  // rows added to the table since do not come in.
  QHash<qint64, int> stored;
  stored.reserve(int(fresh.size()));
  for (int i = 0; i < int(fresh.size()); ++i) stored.insert(fresh[i].key, i);
  for (int r = 0; r < int(d->rows.size()); ++r) {
    Row& row = d->rows[r];
    if (row.state == RowState::Gone) continue;
    auto it = stored.constFind(row.key);
    if (it == stored.constEnd()) {
      row.state = RowState::Gone;
      d->resetAfter(Change::RowGone, {.row = r});
    } else {
      // Just the values are replaced; the row keeps its index, so the indices held in `view` stay
      // good.
      row.values = std::move(fresh[*it].values);
    }
  }
  // The current row, or the first after it that stays: its place among the
  // rows kept.
  std::vector<int> kept;
  kept.reserve(d->view.size());
  int at = -1;
  for (int i = 0; i < int(d->view.size()); ++i) {
    const int r = d->view[size_t(i)];
    if (!d->live(r)) continue;
    // Finds the current row, or the first after it that stays, as a place among the rows kept.
    // View a, b, c, d at position 1 with b and c gone: a is kept, then d at i = 3 sets `at` to 1.
    if (at < 0 && i >= oldPos) at = int(kept.size());
    kept.push_back(r);
  }
  // Kept as a row, because rows merged in ahead of it would shift its place.
  const int anchor = at >= 0 ? kept[size_t(at)] : -1;
  std::erase_if(undeleted, [&](int r) { return !d->live(r) || !d->matchesFilter(r); });
  if (!undeleted.empty()) {
    // The view is in the order of the ranks: each comes back to its place.
    const auto byRank = [&](int a, int b) { return d->rank[size_t(a)] < d->rank[size_t(b)]; };
    // The merge needs both lists in the same order; `kept` follows the ranks already, while these
    // rows come in the order of `pending`.
    std::sort(undeleted.begin(), undeleted.end(), byRank);
    std::vector<int> merged(kept.size() + undeleted.size());
    std::merge(kept.begin(), kept.end(), undeleted.begin(), undeleted.end(), merged.begin(), byRank);
    kept = std::move(merged);
    if (anchor >= 0 && !MEET_PLANTED(21)) at = int(std::find(kept.begin(), kept.end(), anchor) - kept.begin());
  }
  d->view = std::move(kept);
  d->resetAfter(Change::Resync);
  // With no row left at or after the old position, the last row becomes current; an empty view
  // gives max(0, -1) = 0.
  if (atBof) d->pos = -1;
  else if (atEof) d->pos = int(d->view.size());
  else d->pos = at >= 0 ? at : std::max(0, int(d->view.size()) - 1);
  d->onDeleted = false;
  emit reset();
  emit currentChanged(d->curPosition());
  return true;
}

}  // namespace db
