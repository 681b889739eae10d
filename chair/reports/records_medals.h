#pragma once
// The new-record list and the medal tally of the records and medals window,
// from one read of each table.
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

#include "chair/entries/entry_rows.h"
#include "platform/workbook/workbook.h"

namespace chair {
struct VozerModule;
}

namespace chair::reports {

inline const QString kRecordSheet = QStringLiteral("破记录统计表");
inline const QString kMedalSheet = QStringLiteral("奖牌统计表");

// A standing record of 历史记录.
struct HistoryRecordRow {
  entries::Value event, group, record;
};

// Every row of 历史记录 in table order; nullopt with `error` set when the
// table cannot be read.
std::optional<QVector<HistoryRecordRow>> readHistoryRecords(const QString& connString, QString* error);

// Header row and one row per history row: 分组, 项目, 原记录 (trimmed), then
// the 最后成绩, 姓名 and 单位 of the first entry in table order of that event
// and group whose 记录 holds "破"; three empty texts when there is none or
// it has no 最后成绩. One pass over the entries.
QVector<QStringList> newRecordGrid(const QVector<HistoryRecordRow>& history,
                                   const QVector<entries::EntryRow>& rows);
// The grid's columns of results, 原记录 and 新记录: their workbook cells keep
// the decimals written ("11.80").
inline const QList<int> kNewRecordResultCols{2, 3};

// "2金1铜" (only the parts that are not 0; empty when all are) or, with
// `full`, all three parts ("0金0银0铜").
QString medalText(int gold, int silver, int bronze, bool full);

// Header row and unitCount × groupCount rows of eventCount + 5 texts: unit,
// group, one medal text per event, 小计, 总计 (on each of the unit's rows),
// an empty column. A row counts a gold, silver and bronze for each of
// "金", "银", "铜" its 奖牌 holds. One pass over the rows.
QVector<QStringList> medalGrid(const QVector<entries::EntryRow>& rows, const VozerModule& m);

// The medal grid as a centred statistics sheet, each unit's run of rows
// merged in column A and in the total column (the grid's last column but one).
workbook::Workbook medalWorkbook(const QVector<QStringList>& grid, int rows, int cols);

}  // namespace chair::reports
