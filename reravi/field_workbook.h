#pragma once
// The field result workbook: the heat table as sheets the chair's statistics
// table imports one at a time.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "platform/workbook/workbook.h"

namespace reravi {

// The sheet a row goes to: 项目码, 组码 and 属性 joined, "*" (relay codes)
// written "X". A missing value counts as empty text.
QString runSheetKey(const QVariantList& row);

// The whole table: one sheet per run of rows sharing a key, the last run's
// sheet first (and active), then "赛场全部小组表" holding every row in a
// framed block, then the hidden "sheet1" to "sheet3". A key that comes back
// after other rows starts a sheet of its own. A lane's result that is a plain
// decimal is a number shown with its stored decimals, a plain place a number;
// every other value is a text cell.
workbook::Workbook wholeTableWorkbook(const QStringList& fieldNames, const QList<QVariantList>& rows);

// "指定小组表": the rows whose trimmed 小组序号 occurs in `typed` (a row
// without a heat number never does), bibs formatted as text, results and
// places written as in the whole table.
workbook::Workbook typedHeatsWorkbook(const QStringList& fieldNames, const QList<QVariantList>& rows,
                                      const QString& typed);

}  // namespace reravi
