#pragma once
// The recording sheets of the events without heats, worked out without a
// window: the count table of entered athletes by event and group, the walk
// over that table that picks the event groups to write and fills their
// athletes' slots, and the workbook of their sheets.
//
// The entries are grouped once, in memory, by 项目码 and 组码, comparing as
// the entries' filters compare: the stored value as it stands, ASCII case
// ignored, Null matching nothing. So a code holding an apostrophe is counted
// like any other.
#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include "chair/entries/entry_rows.h"
#include "chair/field_sheets/score_sheet.h"
#include "platform/workbook/workbook.h"

namespace db {
class Recordset;
}

namespace chair {
struct VozerModule;
}

namespace chair::field_sheets {

inline const QString kNotCounted =
    QStringLiteral("表内项目组统计内容为空，请先点击“显示田赛项目组”按钮。");
inline const QString kCloseOpenWorkbooks = QStringLiteral(
    "提示：如果已有输出的EXCEL表处于激活状态，必须先关闭后，才能继续输出新的EXCEL表，否则，有可能输出错误！");
inline const QString kAllAtOnceQuestion = QStringLiteral(
    "   提醒：如果你的电脑配置较低，一次性导出全部田赛运动员表可能会有困难。"
    "则可以按跳高类和非跳高类分两次导出运动员记录表；现在继续一次性导出全表吗吗？");
inline const QString kNoEntries = QStringLiteral("报名表为空！");
inline const QString kNoEvents = QStringLiteral("项目表为空！");
inline const QString kZeroEvents = QStringLiteral("项目数不能为0，请到项目表检查确认。");
inline const QString kZeroGroups = QStringLiteral("分组数不能为0，请到分组表检查确认。");

// "提示：报名表内无 " event " " group " 项目分组的运动员。"
QString noAthletesMessage(const QString& event, const QString& group);

// The window's table as texts: row 0 the group codes from column 1, column 0
// the event codes from row 1, the cell [0][0] empty.
using CountTable = QVector<QStringList>;

// The entries' row numbers (positions in the rows given) by event and group.
class EntryGroups {
 public:
  explicit EntryGroups(const QVector<entries::EntryRow>& rows);
  // The rows whose 项目码 and 组码 equal `event` and `group`, in the order of
  // the rows given.
  const QVector<int>& rowsOf(const QString& event, const QString& group) const;
  int count(const QString& event, const QString& group) const { return int(rowsOf(event, group).size()); }

 private:
  QHash<QPair<QString, QString>, QVector<int>> groups_;
};

// The distinct trimmed 项目码 holding "%" (combined-event sub-entries), in the
// order each first occurs.
QStringList subEntryCodes(const QVector<entries::EntryRow>& rows);

// A count cell: "3 人"; empty for 0.
QString countText(int athletes);

// The count table for a catalogue whose HeatSizeList is up to date:
// eventCount + S + 1 rows (S the number of sub-entry codes) by groupCount + 1
// columns. Listed from row 1 down: the catalogue's events of capacity 0 that
// are not combined events (their code ends with "项"), in catalogue order,
// then the sub-entry codes whose sub-event (after the first "%") has capacity
// 0, an unknown sub-event included. Every other cell is empty.
CountTable fieldGroupTable(const QVector<entries::EntryRow>& rows, const EntryGroups& groups,
                           const VozerModule& m);

// High jump and pole vault: the code holds "跳高" or "撑竿".
bool isHighJumpKind(const QString& event);

// Which recording sheets an export writes: the high-jump kind with the unit
// column, the other kind with it, or both without it.
enum class Recording { HighJump, Other, All };

// How the unit goes into a slot.
enum class UnitText { Trimmed, AsStored, None };
UnitText unitTextOf(Recording which);

// An athlete's slot: the name cut or padded to 4 characters, the bib (ID) to
// 5, the unit as `unit` says; a Null bib or unit leaves its text empty.
AthleteSlot athleteSlot(const entries::EntryRow& row, UnitText unit);

// One event group to write, with its athletes' slots in `lineup` (n slots for
// its n entries; entries without a name are passed over, so the last slots may
// stay empty).
struct EventGroupSheet {
  QString event, group;
  bool highJump = false;
  QVector<AthleteSlot> lineup;
};
struct Selection {
  QVector<EventGroupSheet> sheets;  // in the walk's order
  QStringList messages;             // in the walk's order
};

// The walk over the table: every row with an event code, every group column
// of the table itself, every cell that is not empty; an event group the
// entries do not hold gets noAthletesMessage() (whatever its kind), the
// others of the kinds `which` writes get a sheet.
Selection selectEventGroups(const CountTable& table, const QVector<entries::EntryRow>& rows,
                            const EntryGroups& groups, Recording which);

// The workbook of the selection: each sheet named event + group and put in
// front of those before it, so the last written comes first; the unit
// column unless `which` is All. With no sheet to write, one empty sheet.
workbook::Workbook recordingWorkbook(const Selection& selection, Recording which);

// Sorts the snapshot by 姓名 as the recordset sorts (ascending, Chinese
// collation, equal names kept in their order) and gives its rows in that order,
// their six entry fields only (the sheets show no result).
QVector<entries::EntryRow> entriesByName(db::Recordset& snapshot);

}  // namespace chair::field_sheets
