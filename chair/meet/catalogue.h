#pragma once
// Lookups in the meet's catalogue (events, groups, units, combined events,
// heat capacities) and the record filters the windows set on their tables.
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

#include "chair/vozer_module.h"
#include "common/place_rule.h"

namespace db {
class Recordset;
}

namespace chair {

// Position of `code` in eventCodes (1..eventCount), compared exactly, neither
// side trimmed; 0 when absent.
int eventIndex(const QString& code, const VozerModule& m = vz());
// Position of `code` in groupCodes (1..groupCount); 0 when absent.
int groupIndex(const QString& code, const VozerModule& m = vz());
// Heat capacity of the event whose trimmed catalogue code equals `code`
// (not trimmed); 0 for an empty code, an unknown code, or a capacity list not
// built for that position.
int heatSizeOf(const QString& code, const VozerModule& m = vz());
// As heatSizeOf, but nothing when no catalogue event has that code.
std::optional<int> listedHeatSize(const QString& code, const VozerModule& m = vz());
// Position in AllRoundDef of the combined event whose trimmed name equals
// `name` (not trimmed); 0 when none.
int allRoundIndex(const QString& name, const VozerModule& m = vz());

// The trimmed `field` of every row of a master table, walked from its first
// row, as a catalogue list: position i holds row i's code (a blank code leaves
// its position empty), position 0 is unused.
QStringList tableCodes(db::Recordset& rs, const QString& field);

// Heat capacity stored in a 小组容量 value: Null or blank text is 0, a plain
// number its value as a whole number from 0 to 32767. Anything else ("８",
// "8人", "8,0", 40000, -1) is nullopt: read as 0 it would make a track event
// a field event, placed and scored longest first.
std::optional<int> readHeatCapacity(const QVariant& value);

// How a capacity is typed, told after every refusal of one.
inline const QString kCapacityTypingHint =
    QStringLiteral("小组容量只填数字：径赛项目填赛道数，如8；其他项目填分组人数；0或留空表示不分组。");

// The refusal of a capacity typed into a grid of 项目: anything but empty
// text or a whole number from 0 to 32767 in plain digits. Empty when it may
// be written.
QString typedCapacityRefusal(const QVariant& typed);

// The stop of a step that finds a stored capacity readHeatCapacity refuses:
// "项目“<code>”的小组容量“<value>”不是数字，<consequence>" and the hint
// ("…”不在0至32767之间，…" for a plain number out of that range).
QString unreadableCapacityMessage(const QVariant& code, const QVariant& value, const QString& consequence);

// Which results of a heat of `event` place first, from the 小组容量 the
// events recordset holds now (walked by position, its current row left
// alone): bigger first for an event listed with capacity 0 (blank counts as
// 0), a field event as the results steps rank it; smaller first for any
// other capacity. A combined event's sub-event ("十项%跳高") is placed as
// its sub-event. An event the table does not list keeps the track rule, so
// results typed before the event are placed as they always were. nullopt
// when the event's capacity is no number: no order can be told, and *stop
// (when given) says so, naming the event, with `consequence`.
std::optional<common::PlaceOrder> placeOrderOf(const db::Recordset& events, const QString& event,
                                               QString* stop = nullptr, const QString& consequence = {});

// Creates ScoreTable and entryCountTable for events 0..events by groups
// 0..groups, every value 0.
void sizeModuleTables(VozerModule& m, int events, int groups);

// Rebuilds HeatSizeList (positions 0..rows, 0 unused) from the 小组容量 of
// every row of the events recordset, walked from its first row; leaves the
// recordset past its last row. When a capacity is no number, HeatSizeList
// stays as it was and the stop is returned (unreadableCapacityMessage with
// `consequence`); empty when the list was rebuilt.
QString rebuildHeatSizeList(db::Recordset& events, VozerModule& m = vz(),
                            const QString& consequence = QStringLiteral("请在项目窗口中改正后再进行！"));

// Record filters: field = value terms joined by "and", replacing any earlier
// filter; the recordset then stands on its first matching row. A value is
// compared as a value (an apostrophe matches itself). False, with the filter
// unchanged, when a field is unknown.
bool setFilter1(db::Recordset& rs, const QString& f1, const QString& v1);
bool setFilter2(db::Recordset& rs, const QString& f1, const QString& v1, const QString& f2,
                const QString& v2);
bool setFilter3(db::Recordset& rs, const QString& f1, const QString& v1, const QString& f2,
                const QString& v2, const QString& f3, const QString& v3);
bool setFilter4(db::Recordset& rs, const QString& f1, const QString& v1, const QString& f2,
                const QString& v2, const QString& f3, const QString& v3, const QString& f4,
                const QString& v4);
bool setFilter5(db::Recordset& rs, const QString& f1, const QString& v1, const QString& f2,
                const QString& v2, const QString& f3, const QString& v3, const QString& f4,
                const QString& v4, const QString& f5, const QString& v5);

// The trimmed 单位名称 of every unit row that has one, in table order, walking
// the recordset from its first row (it ends past its last row).
QStringList unitPickList(db::Recordset& units);
// unitNames := names (1-based), unitCount := their number.
void setUnitCatalogue(const QStringList& names, VozerModule& m = vz());

// Brings the unit catalogue and the entries window's pick lists up to date
// after the events, groups or units window confirmed its data.
void refreshApplyLists();

}  // namespace chair
