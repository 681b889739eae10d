#pragma once
// Planned first-round and final times in the cells of the booklet window's
// time grid: the time texts, the three commands that set and clear them, and
// the 赛次预时 rows that keep them from one opening of the window to the next.
#include <QString>
#include <QVector>

#include <optional>

#include "chair/booklet/time_grid.h"

namespace chair::booklet {

inline const QString kFirstRoundLabel = QStringLiteral("预时");
inline const QString kFinalLabel = QStringLiteral("决赛");
inline const QString kOrderMark = QStringLiteral("/");

inline const QString kNotInTable = QStringLiteral("所选的栏不在表内，请重选！");
inline const QString kOneCellOnly = QStringLiteral("每次只能选择一栏！");
inline const QString kNoEntriesCell = QStringLiteral("不能给无参赛栏预设时间！请检查是否已完成检录表编排。");
inline const QString kBadTimeDigits = QStringLiteral("时间输入位数不合法！");
inline const QString kClearQuestion = QStringLiteral("提示：接下来将上表内各项目分组的设定时间清除。现在开始吗？");
inline const QString kStoreFailed = QStringLiteral("预定时间保存失败：");

// Month, day, hour and minute as typed into the four boxes.
struct TimeParts {
  QString month, day, hour, minute;
};

// The current cell and the opposite corner of the selection.
struct CellSelection {
  int row = 0, col = 0, rowSel = 0, colSel = 0;
};

// `label` ("预时" or "决赛"), then the trimmed parts: 预时05-01-08:30.
QString timeText(const QString& label, const TimeParts& parts);

// Why a time cannot be set into the selected cell, or empty when it can: the
// checks of both time buttons, in their order.
QString timeRefusal(const CellSelection& sel, const QString& cellText, const TimeParts& parts);

// The cell's text with its first-round time set: before any earlier
// first-round (or else final) time, the new first-round time, then the final
// time and what follows it.
QString withFirstRoundTime(const QString& text, const TimeParts& parts);
// The cell's text with its final time set: an earlier final time and what
// follows it is replaced; without one the final time is appended.
QString withFinalTime(const QString& text, const TimeParts& parts);
// The cell's text cut after its first "人" (its count text); unchanged
// without one.
QString withoutTimes(const QString& text);
// Clears the times of every cell of the selected rectangle, whichever corner
// the selection began at.
void clearTimes(GridTexts& grid, const CellSelection& sel);

// One row of 赛次预时.
struct PlannedTimeRow {
  QString event, group, time;
  bool operator==(const PlannedTimeRow&) const = default;
};

// What 赛次预时 keeps of a cell: from its first "预时" to its end, else from
// its first "决赛" to its end, else one blank.
QString storedTime(const QString& cellText);

// Removes the order mark of every cell (a cell whose trimmed text ends in "/"
// loses it and is trimmed), then gives one row per cell below and right of
// the headings, in row-major order.
QVector<PlannedTimeRow> plannedTimeRows(GridTexts& grid);

// Appends to each cell the stored time of the first row whose trimmed event
// and group equal the cell's trimmed headings. Rows for codes no longer in
// the grid are passed over.
void restorePlannedTimes(GridTexts& grid, const QVector<PlannedTimeRow>& stored);

// Every row of 赛次预时 (fields by position; Null read as empty text).
std::optional<QVector<PlannedTimeRow>> readPlannedTimes(const QString& connString, QString* error);
// Replaces every row of 赛次预时 in one transaction: on failure the table
// keeps its rows and *error says why.
bool storePlannedTimes(const QString& connString, const QVector<PlannedTimeRow>& rows, QString* error);

}  // namespace chair::booklet
