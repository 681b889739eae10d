#include "chair/heats/heat_table.h"

#include <algorithm>
#include <vector>

#include "platform/db/database.h"

namespace chair::heats {

HeatRow readHeatRow(const db::Recordset& rs, int position) {
  HeatRow row;
  // The row's values are shared, not copied one by one.
  const QVariantList values = rs.rowValues(position);
  const int columns = std::min(kHeatFields, int(values.size()));
  for (int c = 0; c < columns; ++c) row.f[c] = textOf(values.at(c));
  return row;
}

namespace {

HeatTable readColumns(const db::Recordset& rs, int first, int last) {
  HeatTable t;
  const int n = rs.recordCount();
  t.rows.resize(n);
  t.bookmarks.reserve(n);
  last = std::min(last, rs.fieldCount() - 1);
  for (int p = 0; p < n; ++p) {
    // The row's values are shared, not copied one by one.
    const QVariantList values = rs.rowValues(p);
    HeatRow& row = t.rows[p];
    for (int c = first; c <= last; ++c) row.f[std::size_t(c)] = textOf(values.at(c));
    t.bookmarks.append(rs.bookmarkAt(p));
  }
  return t;
}

}  // namespace

HeatTable readHeatTable(const db::Recordset& rs) { return readColumns(rs, 0, kHeatFields - 1); }

HeatTable readHeatUnits(const db::Recordset& rs) { return readColumns(rs, 12, 19); }  // 单位1-8

QVector<EntryRow> readEntryRows(const db::Recordset& rs) {
  const int event = rs.fieldIndex(QStringLiteral("项目码")), group = rs.fieldIndex(QStringLiteral("组码")),
            name = rs.fieldIndex(QStringLiteral("姓名")), unit = rs.fieldIndex(QStringLiteral("单位")),
            id = rs.fieldIndex(QStringLiteral("ID"));
  QVector<EntryRow> rows;
  const int n = rs.recordCount();
  rows.reserve(n);
  for (int p = 0; p < n; ++p) {
    const QVariantList values = rs.rowValues(p);  // shared, not copied value by value
    auto at = [&values](int column) { return column < 0 ? Text() : textOf(values.at(column)); };
    rows.append({at(event), at(group), at(name), at(unit), at(id)});
  }
  return rows;
}

namespace {

// Each changed row with the columns it changes, as column numbers.
struct Change {
  int row;
  QByteArray columns;
};

// Whether a stored value reads as `text`, without copying it.
bool sameText(const QVariant& stored, const Text& text) {
  if (stored.isNull() || !stored.isValid()) return !text;
  if (!text) return false;
  if (stored.metaType() == QMetaType::fromType<QString>())
    return *static_cast<const QString*>(stored.constData()) == *text;
  return stored.toString() == *text;
}

// Writes the changes in one transaction through `rs`, which then holds them
// as stored. `bookmarkOf` gives the row's bookmark.
template <class BookmarkOf>
bool writeChanges(db::Recordset& rs, const std::vector<Change>& changes, const QVector<HeatRow>& after,
                  const BookmarkOf& bookmarkOf, QString* error) {
  if (!rs.update()) {
    if (error) *error = rs.lastError();
    return false;
  }
  if (changes.empty()) return true;
  std::vector<db::Recordset::CellWrite> cells;
  for (const Change& ch : changes) {
    const db::Bookmark bm = bookmarkOf(ch.row);
    for (const char c : ch.columns) cells.push_back({bm, int(c), variantOf(after[ch.row].f[c])});
  }
  if (rs.writeValues(cells)) return true;
  if (error) *error = rs.lastError();
  return false;
}

}  // namespace

bool storeChangedRows(db::Recordset& rs, const HeatTable& before, const QVector<HeatRow>& after,
                      QString* error) {
  const int width = std::min(kHeatFields, rs.fieldCount());
  std::vector<Change> changes;
  for (int i = 0; i < after.size(); ++i) {
    if (after[i] == before.rows[i]) continue;
    Change ch{i, {}};
    for (int c = 0; c < width; ++c)
      if (!(after[i].f[c] == before.rows[i].f[c])) ch.columns.append(char(c));
    if (!ch.columns.isEmpty()) changes.push_back(std::move(ch));
  }
  // A row added and written since it was read is found by the bookmark it
  // had then.
  auto bookmarkOf = [&](int row) { return before.bookmarks[row]; };
  return writeChanges(rs, changes, after, bookmarkOf, error);
}

bool storeChangedRows(db::Recordset& rs, const QVector<HeatRow>& after, QString* error) {
  Q_ASSERT(after.size() == rs.recordCount());
  const int width = std::min(kHeatFields, rs.fieldCount());
  std::vector<Change> changes;
  for (int i = 0; i < after.size(); ++i) {
    const QVariantList stored = rs.rowValues(i);
    Change ch{i, {}};
    for (int c = 0; c < width; ++c)
      if (!sameText(stored.at(c), after[i].f[c])) ch.columns.append(char(c));
    if (!ch.columns.isEmpty()) changes.push_back(std::move(ch));
  }
  // Positions are kept while the recordset's pending row is written.
  auto bookmarkOf = [&](int row) { return rs.bookmarkAt(row); };
  return writeChanges(rs, changes, after, bookmarkOf, error);
}

namespace {

template <class Row>
QVariantList valuesOf(const Row& row) {
  QVariantList values;
  values.reserve(int(row.f.size()));
  for (const Text& t : row.f) values << variantOf(t);
  return values;
}

// Adds the rows to an open batch recordset and writes them in one
// transaction.
bool appendTo(db::Recordset& batch, const QVector<QVariantList>& rows, QString* error) {
  auto fail = [&] {
    if (error) *error = batch.lastError();
    return false;
  };
  int width = 0;
  for (const QVariantList& row : rows) width = std::max(width, int(row.size()));
  if (width > batch.fieldCount()) {
    if (error) *error = QStringLiteral("表 %1 只有 %2 列。").arg(batch.tableName()).arg(batch.fieldCount());
    return false;
  }
  // Each value by its column's position: the table's first columns, in order.
  for (const QVariantList& row : rows) {
    if (!batch.addNew()) return fail();
    for (int c = 0; c < row.size(); ++c)
      if (!batch.setValue(c, row[c])) return fail();
    if (!batch.update()) return fail();
  }
  return batch.updateBatch() || fail();
}

}  // namespace

bool appendRows(const QString& connString, const QString& table, const QVector<QVariantList>& rows,
                QString* error) {
  db::Recordset batch;
  if (!batch.open(connString, table, db::LockMode::Batch)) {
    if (error) *error = batch.lastError();
    return false;
  }
  return appendTo(batch, rows, error);
}

bool appendNextRoundHeats(const QString& connString, const QVector<NextRoundHeatRow>& rows, QString* error) {
  QVector<QVariantList> values;
  values.reserve(rows.size());
  for (const NextRoundHeatRow& row : rows) values << valuesOf(row);
  return appendRows(connString, QStringLiteral("后续进程"), values, error);
}

namespace {

// Inserts the heat rows into the table the recordset `shape` is open on, each
// value into the column of the same position, in one transaction, and stores
// them as a batch recordset would: a Null value is left out of its row's
// INSERT, so that the column takes its default. Thousands of heats are bound
// straight to a few compiled INSERTs rather than added to a working copy
// first, one value at a time.
bool insertHeatRows(const db::Recordset& shape, const QVector<HeatRow>& rows, QString* error) {
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (rows.isEmpty()) return true;
  if (kHeatFields > shape.fieldCount())
    return fail(QStringLiteral("表 %1 只有 %2 列。").arg(shape.tableName()).arg(shape.fieldCount()));
  const QString table = db::Database::quoteName(shape.tableName());
  QStringList names;
  for (int c = 0; c < kHeatFields; ++c) names << db::Database::quoteName(shape.fieldName(c));
  static_assert(kHeatFields <= 32);
  QHash<quint32, QString> inserts;  // by the columns a row fills
  auto insertFilling = [&](quint32 columns) -> const QString& {
    auto it = inserts.constFind(columns);
    if (it != inserts.cend()) return *it;
    QStringList filled, marks;
    for (int c = 0; c < kHeatFields; ++c) {
      if (!(columns & (1u << c))) continue;
      filled << names[c];
      marks << QStringLiteral("?");
    }
    return *inserts.insert(columns, filled.isEmpty() ? QStringLiteral("insert into %1 default values").arg(table)
                                                     : QStringLiteral("insert into %1 (%2) values (%3)")
                                                           .arg(table, filled.join(u','), marks.join(u',')));
  };

  const QString what = QStringLiteral("保存表 %1 失败").arg(shape.tableName());
  db::Database d;
  if (!d.open(shape.connString())) return fail(d.lastError());
  if (!d.transaction()) return fail(QStringLiteral("%1：%2").arg(what, d.lastError()));
  auto abandon = [&](const QString& why) {
    d.rollback();
    return fail(QStringLiteral("%1，所有修改均未写入：%2").arg(what, why));
  };
  QVariantList binds;
  for (const HeatRow& row : rows) {
    quint32 columns = 0;
    binds.clear();
    for (int c = 0; c < kHeatFields; ++c) {
      if (!row.f[c]) continue;
      columns |= 1u << c;
      binds << variantOf(row.f[c]);
    }
    if (!d.exec(insertFilling(columns), binds)) return abandon(d.lastError());
  }
  if (!d.commit()) return abandon(d.lastError());
  return true;
}

}  // namespace

AppendOutcome appendToEmptyTable(const QString& connString, const QString& table, const QVector<HeatRow>& rows,
                                 QString* error) {
  db::Recordset batch;
  if (!batch.open(connString, table, db::LockMode::Batch)) {
    if (error) *error = batch.lastError();
    return AppendOutcome::Failed;
  }
  if (batch.recordCount() > 0) return AppendOutcome::TableNotEmpty;
  return insertHeatRows(batch, rows, error) ? AppendOutcome::Written : AppendOutcome::Failed;
}

}  // namespace chair::heats
