#pragma once
// The entries' workbooks: the bib table (athletes unit by unit, six to a
// line, bib over name), the entry table (one line per entry, six fields) and
// the multi-event matrix copied from its grid.
#include <QString>
#include <QStringList>
#include <QVector>

#include "chair/entries/entry_rows.h"
#include "platform/workbook/workbook.h"

namespace chair::entries {

inline const QString kBibSheet = QStringLiteral("编码表");
inline const QString kEntrySheet = QStringLiteral("报名表");
inline const QString kMatrixSheet = QStringLiteral("运动员兼项统计表");

// Rows in 单位,姓名 order.
workbook::Workbook bibTableWorkbook(const QVector<EntryRow>& rows);

// Header = the names of the table's first six fields; rows in export order.
workbook::Workbook entryTableWorkbook(const QStringList& header, const QVector<EntryRow>& rows);

// The grid's texts, row by row, headings included (cell [0][0] the corner).
workbook::Workbook matrixWorkbook(const QVector<QStringList>& grid);

// Saves and opens the workbook; a failure is told to the user. True when
// the file was written.
bool presentExport(const workbook::Workbook& book, const QString& name);

}  // namespace chair::entries
