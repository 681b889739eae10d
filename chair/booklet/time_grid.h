#pragma once
// The events × groups grid that the booklet window and the progress view
// share: how many first-round heats and athletes each event (and each
// combined event's sub-event) has in each group, or how many entries where no
// heats were made. The heat and entry tables are read once and counted in
// memory; each cell's count is a hash look-up.
#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include "chair/entries/entry_rows.h"
#include "chair/heats/heat_rows.h"
#include "chair/vozer_module.h"

#include <optional>

namespace db {
class Recordset;
}

namespace chair::booklet {

// A grid of cell texts, row 0 the group codes, column 0 the event codes.
using GridTexts = QVector<QStringList>;

struct HeatCount {
  int heats = 0;
  int athletes = 0;
  bool operator==(const HeatCount&) const = default;
};

// First-round heats of 预备进程 counted by event code and group code, compared
// as the record filters compare (ASCII case ignored). The first heat of an
// event and group decides its slots: 24 when its 小组序号 holds "SP" (a pooled
// heat), else 8; a slot counts one athlete when its trimmed text is longer
// than one character.
class HeatCounts {
 public:
  explicit HeatCounts(const QVector<heats::HeatRow>& rows);
  HeatCount of(const QString& code, const QString& group) const;

 private:
  QHash<QPair<QString, QString>, HeatCount> counts_;
};

// Entries of 运动员 counted by event code and group code.
class EntryCounts {
 public:
  explicit EntryCounts(const QVector<entries::EntryRow>& rows);
  // The same from 运动员 as the recordset holds it, without a row made of
  // each entry.
  static EntryCounts ofTable(const db::Recordset& rs);
  int of(const QString& code, const QString& group) const;

 private:
  QHash<QPair<QString, QString>, int> counts_;
};

// "3小组20人"; on a sub-event row " 3小组20人"; empty without heats.
QString heatCountText(const HeatCount& count, bool subEventRow);
// "12 人"; empty for none.
QString entryCountText(int entries);

// The empty grid of the catalogue: eventCount + 1 rows, groupCount + 1
// columns, the group codes in row 0 and the event codes in column 0.
GridTexts catalogueGrid(const VozerModule& m);

// Writes the heat count text into the cells of the catalogue's event rows
// (1..eventCount) whose event and group codes are both non-empty; with
// `onlyEmpty` only into cells that are empty once trimmed. Cells without
// heats are left as they are.
void fillHeatCounts(GridTexts& grid, const HeatCounts& heats, bool onlyEmpty);

// The code of every combined event's sub-event, in the order of AllRoundDef:
// trimmed combined-event name, "%", trimmed sub-event code.
QStringList subEventCodes(const VozerModule& m);

// Makes rows eventCount + 1 .. eventCount + codes.size() the sub-event rows
// (the grid is sized to end there) and writes each one's heat count text,
// with its leading blank, into every group whose event-group has heats.
void setSubEventRows(GridTexts& grid, int eventCount, const QStringList& codes, const HeatCounts& heats);

// Writes the entry count text into every empty cell of a row that takes
// entry counts: every row except a combined event's own (code ending in
// "项") and a sub-event row whose sub-event (after the first "%") has a heat
// capacity.
void fillEntryCounts(GridTexts& grid, const EntryCounts& entries, const VozerModule& m);

// The heat capacity that decides how an event code is run: that of the text
// after its first "%" (a combined event's sub-event), else of the whole code.
int capacityOfCode(const QString& code, const VozerModule& m);

// HeatSizeList rebuilt from the events data control: positions 0..eventCount,
// position k the 小组容量 of its k-th row; rows past eventCount are ignored.
// With no event rows the list is all zero and `noEvents` is returned; a
// capacity that is no number leaves the list as it was and returns the stop
// that names its event. Empty when the list was built.
QString rebuildCapacityList(db::Recordset& events, VozerModule& m, const QString& noEvents);

// Every first-round heat of 预备进程, in table order.
std::optional<QVector<heats::HeatRow>> readFirstRoundHeats(const QString& connString, QString* error);

}  // namespace chair::booklet
