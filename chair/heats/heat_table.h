#pragma once
// Reading the heat tables into plain rows and writing the rows back, every
// write in one transaction: a lane draw, a separation pass or a swap is stored
// whole or not at all.
#include <QVector>

#include "chair/heats/heat_rows.h"
#include "platform/db/recordset.h"

namespace chair::heats {

// The rows of a recordset's view (its first 28 columns) with their bookmarks,
// in view order.
struct HeatTable {
  QVector<HeatRow> rows;
  QVector<db::Bookmark> bookmarks;
};
HeatTable readHeatTable(const db::Recordset& rs);
// The same with only the units (单位1-8) read, every other field Null: all
// that a check for a unit met twice in a heat looks at.
HeatTable readHeatUnits(const db::Recordset& rs);
HeatRow readHeatRow(const db::Recordset& rs, int position);

// The five columns of every entry of 运动员 that composing heats reads, in the
// recordset's view order; a column the table lacks reads as Null.
QVector<EntryRow> readEntryRows(const db::Recordset& rs);

// Stores the changed values of each row of `after` that differs from the same
// row of `before` into the recordset's table, in one transaction; `rs` then
// holds them as stored, keeping its order and current row.
// On failure nothing is stored, false is returned and *error tells why.
bool storeChangedRows(db::Recordset& rs, const HeatTable& before, const QVector<HeatRow>& after,
                      QString* error);
// The same, for rows of the whole view of `rs` as readHeatTable read them and
// changed since, with nothing done to the recordset between: each row is set
// against the recordset's own values, so no copy of the rows as read needs
// keeping.
bool storeChangedRows(db::Recordset& rs, const QVector<HeatRow>& after, QString* error);

// Appends rows of values, each value for the table's column of the same
// position, in one transaction: all of them or, on failure, none, with
// *error telling why.
bool appendRows(const QString& connString, const QString& table, const QVector<QVariantList>& rows,
                QString* error);

// Appends later-round heats to 后续进程 in one transaction.
bool appendNextRoundHeats(const QString& connString, const QVector<NextRoundHeatRow>& rows, QString* error);

// Appends the rows to the table in one transaction, provided the table holds
// no row at that moment.
enum class AppendOutcome { Written, TableNotEmpty, Failed };
// The same through `rs`, open on the table, which then holds the rows as
// stored without reading the table again.
AppendOutcome appendToEmptyTable(db::Recordset& rs, const QVector<HeatRow>& rows, QString* error);
AppendOutcome appendToEmptyTable(const QString& connString, const QString& table, const QVector<HeatRow>& rows,
                                 QString* error);

}  // namespace chair::heats
