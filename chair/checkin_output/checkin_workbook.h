#pragma once
// The first-round check-in table as a workbook: the table itself, twelve
// empty heat blocks to fill in by hand, and one filled block per heat.
#include <QString>
#include <QStringList>
#include <QVector>

#include "platform/workbook/workbook.h"

namespace chair::checkin {

inline const QString kHeatBlocksSheet = QStringLiteral("小组检录表");
inline const QString kBlankBlocksSheet = QStringLiteral("空白检录表");
inline const QString kCheckinTableSheet = QStringLiteral("初赛检录总表");
inline const QString kCheckinWorkbookName = QStringLiteral("检录表");

// columnNames: the first-round table's columns; rows: its rows in the
// window's current order, each value by position as stored (a null QString
// for Null). Sheets in the order 小组检录表 (none for an empty table),
// 空白检录表, 初赛检录总表; every value is a text cell.
workbook::Workbook checkinTableWorkbook(const QStringList& columnNames, const QVector<QStringList>& rows);

}  // namespace chair::checkin
