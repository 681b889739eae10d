#pragma once
// The programme booklet: the order of the event-groups by their planned
// first-round times, and the seven sheets of the booklet workbook; beside it
// the planned-time sheet, a copy of the time grid.
#include <QString>
#include <QVector>

#include "chair/booklet/time_grid.h"
#include "platform/workbook/workbook.h"

namespace chair::booklet {

inline const QString kBookletName = QStringLiteral("秩序册");
inline const QString kPlannedTimeSheet = QStringLiteral("初赛预定时间表");

// The booklet's cover texts, as typed.
struct BookletCover {
  QString title, organiser, dates, venue;
};

// One event-group of the booklet: a cell of the time grid.
struct OrderEntry {
  int row = 0, col = 0;
  bool operator==(const OrderEntry&) const = default;
};

// The first-round key of a cell: its trimmed text after the first "预时".
QString firstRoundKey(const QString& cellText);

// Every cell with a first-round time whose key lies below "99-99-99:99" and
// that carries no order mark yet, ascending by key (equal keys in row-major
// order); each one taken gets the order mark "/" appended.
QVector<OrderEntry> bookletOrder(GridTexts& grid);

// A track event-group runs in heats: the capacity of its code (of the part
// after the first "%") is not 0.
bool isTrackEventGroup(const QString& eventCode, const VozerModule& m);

// " <n>.<event>/<group>/<trimmed cell text>".
QString contentsLine(int n, const QString& event, const QString& group, const QString& cellText);

enum class ContentsKind { All, Track, Field, Schedule };

// One line per event-group of the order that the kind keeps, in B3, B5, ...
void fillContentsSheet(workbook::Sheet& sheet, const GridTexts& grid, const QVector<OrderEntry>& order,
                       ContentsKind kind, const VozerModule& m);
void fillCoverSheet(workbook::Sheet& sheet, const BookletCover& cover);
// The first-round heats of every track event-group, lane by lane or slot by
// slot; `noBibs` leaves the bib row out of lane heats.
void fillTrackContent(workbook::Sheet& sheet, const GridTexts& grid, const QVector<OrderEntry>& order,
                      const QVector<heats::HeatRow>& heatRows, const QVector<entries::EntryRow>& entryRows,
                      bool noBibs, const VozerModule& m);
// The entries of every field event-group in lines of eight.
void fillFieldContent(workbook::Sheet& sheet, const GridTexts& grid, const QVector<OrderEntry>& order,
                      const QVector<entries::EntryRow>& entryRows, const VozerModule& m);

// The whole booklet, its sheets inserted in front one after the other, so
// that 比赛日程 comes first and 封面 last.
workbook::Workbook bookletWorkbook(const GridTexts& grid, const QVector<OrderEntry>& order, const BookletCover& cover,
                                   bool noBibs, const QVector<heats::HeatRow>& heatRows,
                                   const QVector<entries::EntryRow>& entryRows, const VozerModule& m);

// The time grid copied cell for cell (rows 0.. last, columns 0..groupCount),
// framed as a table, columns A to J 1.6 times the standard width.
workbook::Workbook plannedTimeWorkbook(const GridTexts& grid, int groupCount);

}  // namespace chair::booklet
