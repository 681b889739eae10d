#pragma once
// The team totals: every unit's points summed by group and event into the
// grid the totals window shows, and that grid as a workbook and a web page.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include "chair/entries/entry_rows.h"
#include "platform/workbook/workbook.h"

namespace db {
class Recordset;
}

namespace chair {
struct VozerModule;
}

namespace chair::reports {

inline const QString kTeamTotalsSheet = QStringLiteral("团体总分");

// The whole grid, heading row first: groupCount × unitCount + 1 rows of
// eventCount + 5 texts (单位, 分组, one per event, 小计, 总计, an empty
// column). Rows run unit by unit, group by group, in catalogue order. An event
// cell holds the plain decimal sum of 总分 over the unit's rows in that group
// and event, empty when 0; 小计 and 总计 show "0" when zero. Rows are matched
// by trimmed value, ASCII case ignored; rows outside the catalogue count
// nowhere. One pass over the rows.
QVector<QStringList> teamTotalsGrid(const QVector<entries::EntryRow>& rows, const VozerModule& m);
// The same from 运动员 as the recordset holds it, without a row made of each
// entry.
QVector<QStringList> teamTotalsGridOfTable(const db::Recordset& rs, const VozerModule& m);

// The sheet 团体总分 from a grid read as the totals window holds it: headings
// from the catalogue's event codes, grid rows 1.. as sheet rows 2.., a text
// that is a plain decimal once trimmed as a number. With `mergeUnits`, each
// run of two or more rows of one unit is merged in the unit, 总分 and 名次
// columns (the walk stops at the first empty unit cell).
workbook::Workbook teamTotalsWorkbook(const QVector<QStringList>& grid, const QStringList& eventCodes,
                                      bool mergeUnits);

// Text safe inside the page: & < > " ' as entities.
QString htmlEscaped(const QString& text);

// The page's lines (without line ends), every inserted text escaped.
QStringList teamTotalsPageLines(const QVector<QStringList>& grid, const VozerModule& m,
                                const QString& title);

// The lines joined with CR LF after each, in GBK; a character GBK cannot hold
// becomes a numeric character reference.
QByteArray pageBytes(const QStringList& lines);

// A page file name may hold no "/", "\\" or control character: it must not
// reach outside the program folder.
bool pageNameAllowed(const QString& name);

}  // namespace chair::reports
