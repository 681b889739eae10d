#include "chair/heats/heat_table.h"

#include <algorithm>

namespace chair::heats {

HeatRow readHeatRow(const db::Recordset& rs, int position) {
  HeatRow row;
  const int columns = std::min(kHeatFields, rs.fieldCount());
  for (int c = 0; c < columns; ++c) row.f[c] = textOf(rs.valueAt(position, c));
  return row;
}

HeatTable readHeatTable(const db::Recordset& rs) {
  HeatTable t;
  const int n = rs.recordCount();
  t.rows.reserve(n);
  t.bookmarks.reserve(n);
  for (int p = 0; p < n; ++p) {
    t.rows.append(readHeatRow(rs, p));
    t.bookmarks.append(rs.bookmarkAt(p));
  }
  return t;
}

bool storeChangedRows(db::Recordset& rs, const HeatTable& before, const QVector<HeatRow>& after,
                      QString* error) {
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (!rs.update()) return fail(rs.lastError());
  bool changed = false;
  for (int i = 0; i < after.size() && !changed; ++i) changed = !(after[i] == before.rows[i]);
  if (!changed) return true;

  db::Recordset batch;
  if (!batch.open(rs.connString(), rs.tableName(), db::LockMode::Batch)) return fail(batch.lastError());
  for (int i = 0; i < after.size(); ++i) {
    if (after[i] == before.rows[i]) continue;
    if (!batch.setBookmark(before.bookmarks[i])) return fail(batch.lastError());
    for (int c = 0; c < kHeatFields; ++c) {
      if (after[i].f[c] == before.rows[i].f[c]) continue;
      if (!batch.setValue(c, variantOf(after[i].f[c]))) return fail(batch.lastError());
    }
    if (!batch.update()) return fail(batch.lastError());
  }
  if (!batch.updateBatch()) return fail(batch.lastError());
  if (!rs.resync()) return fail(rs.lastError());
  return true;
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

AppendOutcome appendToEmptyTable(const QString& connString, const QString& table, const QVector<HeatRow>& rows,
                                 QString* error) {
  db::Recordset batch;
  if (!batch.open(connString, table, db::LockMode::Batch)) {
    if (error) *error = batch.lastError();
    return AppendOutcome::Failed;
  }
  if (batch.recordCount() > 0) return AppendOutcome::TableNotEmpty;
  QVector<QVariantList> values;
  values.reserve(rows.size());
  for (const HeatRow& row : rows) values << valuesOf(row);
  return appendTo(batch, values, error) ? AppendOutcome::Written : AppendOutcome::Failed;
}

}  // namespace chair::heats
