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

// Whether a stored value reads as `text`, without copying it.
bool sameText(const QVariant& stored, const Text& text) {
  if (stored.isNull() || !stored.isValid()) return !text;
  if (!text) return false;
  if (stored.metaType() == QMetaType::fromType<QString>())
    return *static_cast<const QString*>(stored.constData()) == *text;
  return stored.toString() == *text;
}

// Writes the changed values through `rs` in one transaction; it then holds
// them as stored. With nothing changed, only its own pending row is written.
bool writeCells(db::Recordset& rs, const std::vector<db::Recordset::CellWrite>& cells, QString* error) {
  if (cells.empty() ? rs.update() : rs.writeValues(cells)) return true;
  if (error) *error = rs.lastError();
  return false;
}

}  // namespace

bool storeChangedRows(db::Recordset& rs, const HeatTable& before, const QVector<HeatRow>& after,
                      QString* error) {
  const int width = std::min(kHeatFields, rs.fieldCount());
  std::vector<db::Recordset::CellWrite> cells;
  for (int i = 0; i < after.size(); ++i) {
    if (after[i] == before.rows[i]) continue;
    // A row added and written since it was read is found by the bookmark
    // it had then.
    for (int c = 0; c < width; ++c)
      if (!(after[i].f[c] == before.rows[i].f[c])) cells.push_back({before.bookmarks[i], c, variantOf(after[i].f[c])});
  }
  return writeCells(rs, cells, error);
}

bool storeChangedRows(db::Recordset& rs, const QVector<HeatRow>& after, QString* error) {
  Q_ASSERT(after.size() == rs.recordCount());
  const int width = std::min(kHeatFields, rs.fieldCount());
  std::vector<db::Recordset::CellWrite> cells;
  for (int i = 0; i < after.size(); ++i) {
    const QVariantList stored = rs.rowValues(i);
    for (int c = 0; c < width; ++c)
      if (!sameText(stored.at(c), after[i].f[c])) cells.push_back({rs.bookmarkAt(i), c, variantOf(after[i].f[c])});
  }
  return writeCells(rs, cells, error);
}

namespace {

template <class Row>
QVariantList valuesOf(const Row& row) {
  QVariantList values;
  values.reserve(int(row.f.size()));
  for (const Text& t : row.f) values << variantOf(t);
  return values;
}

}  // namespace

bool appendRows(const QString& connString, const QString& table, const QVector<QVariantList>& rows,
                QString* error) {
  db::Recordset batch;
  if (!batch.open(connString, table, db::LockMode::Batch)) {
    if (error) *error = batch.lastError();
    return false;
  }
  if (batch.addRows(rows)) return true;
  if (error) *error = batch.lastError();
  return false;
}

bool appendNextRoundHeats(const QString& connString, const QVector<NextRoundHeatRow>& rows, QString* error) {
  QVector<QVariantList> values;
  values.reserve(rows.size());
  for (const NextRoundHeatRow& row : rows) values << valuesOf(row);
  return appendRows(connString, QStringLiteral("后续进程"), values, error);
}

AppendOutcome appendToEmptyTable(db::Recordset& rs, const QVector<HeatRow>& rows, QString* error) {
  auto failed = [&](const QString& why) {
    if (error) *error = why;
    return AppendOutcome::Failed;
  };
  // Asked of the table itself: the recordset may not have been read since
  // the table was last written.
  db::Database d;
  if (!d.open(rs.connString())) return failed(d.lastError());
  bool ok = false;
  const bool empty =
      d.select(QStringLiteral("select 1 from %1 limit 1").arg(db::Database::quoteName(rs.tableName())), {}, &ok)
          .isEmpty();
  if (!ok) return failed(d.lastError());
  d.close();
  if (!empty) return AppendOutcome::TableNotEmpty;
  if (rows.isEmpty()) return AppendOutcome::Written;
  if (kHeatFields > rs.fieldCount())
    return failed(QStringLiteral("表 %1 只有 %2 列。").arg(rs.tableName()).arg(rs.fieldCount()));
  // Rows it may still hold were emptied out of the table by others; an empty
  // table is read at once.
  if (!rs.requery()) return failed(rs.lastError());
  QList<QVariantList> values;
  values.reserve(rows.size());
  for (const HeatRow& row : rows) values.append(valuesOf(row));
  return rs.addRows(values) ? AppendOutcome::Written : failed(rs.lastError());
}

AppendOutcome appendToEmptyTable(const QString& connString, const QString& table, const QVector<HeatRow>& rows,
                                 QString* error) {
  db::Recordset rs;
  if (!rs.open(connString, table, db::LockMode::Batch)) {
    if (error) *error = rs.lastError();
    return AppendOutcome::Failed;
  }
  return appendToEmptyTable(rs, rows, error);
}

}  // namespace chair::heats
