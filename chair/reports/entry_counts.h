#pragma once
// The four statistics windows' tables: entries counted by unit and event, by
// unit and group, by event and group, and athletes counted by unit and group.
// Each count groups one read of 运动员 in memory; the cells hold " n" as the
// grids show numbers, and a cell is read back by the number it begins with.
// Row values are matched trimmed of blanks against the catalogue's texts as
// they stand, case and width counting; a Null value matches nothing.
#include <QString>
#include <QStringList>
#include <QVector>

#include "chair/entries/entry_rows.h"

namespace chair {
struct VozerModule;
}

namespace chair::reports {

using Grid = QVector<QStringList>;

inline const QString kUnitEventSheet = QStringLiteral("单位项目运动员统计表");
inline const QString kUnitGroupSheet = QStringLiteral("单位分组运动员统计表");
inline const QString kEventGroupSheet = QStringLiteral("项目分组运动员统计表");
inline const QString kUnitAthleteSheet = QStringLiteral("单位运动员统计表");

// The catalogue counts a grid was laid out for; a count reaches no further.
struct CrossShape {
  int units = 0, groups = 0, events = 0;
};

// A grid of `rows` × `cols` empty texts.
Grid emptyGrid(int rows, int cols);
// The number a cell holds: leading blanks skipped, empty reads as 0.
int cellCount(const QString& text);

// -- by unit and event: U × G + 2 rows of E + 3 columns --
// The heading row's event codes, each unit's name and group codes on its G rows.
Grid unitEventLayout(const VozerModule& m, CrossShape* shape);
// Counts each catalogue unit found among the rows (trimmed 单位 equal to its
// name) by group and event, leaves a unit that has no row as it is, then
// writes the totals: zero counts emptied, the row and column totals, and the
// bottom-right cell as "rows/columns". Positions past `shape` are not
// touched.
void countUnitEvents(Grid& grid, const CrossShape& shape, const QVector<entries::EntryRow>& rows,
                     const VozerModule& m);

// -- by unit and group: U + 2 rows of G + 2 columns, every cell rewritten --
// Combined-event sub-entries (an event code holding "%") count nowhere.
Grid unitGroupGrid(const QVector<entries::EntryRow>& rows, const VozerModule& m);

// -- by event and group: E + 2 rows of G + 2 columns --
// Every count, zero included, and the totals. `cells`, when given, takes the
// counts as [event 0..E][group 0..G].
Grid eventGroupGrid(const QVector<entries::EntryRow>& rows, const VozerModule& m,
                    QVector<QVector<double>>* cells = nullptr);
// The list behind one cell: e + g + " 的名单为：" then "." and the trimmed name
// of every row of that trimmed event and group, in table order.
QString eventGroupNames(const QVector<entries::EntryRow>& rows, const QString& event, const QString& group);

// -- athletes by unit and group: U × G + 2 rows of 5 columns --
Grid unitAthleteLayout(const VozerModule& m, CrossShape* shape);
// Rewrites the names and group codes, and, when there are rows, counts the
// distinct trimmed names of each unit and group (relays, events holding
// "接力" or "*", left out), lists them in name order, and writes the totals.
void countUnitAthletes(Grid& grid, const CrossShape& shape, const QVector<entries::EntryRow>& rows,
                       const VozerModule& m);
// Empties columns 1 to 4 below the heading row.
void clearUnitAthletes(Grid& grid);

}  // namespace chair::reports
