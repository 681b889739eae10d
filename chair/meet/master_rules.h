#pragma once
// What the events, groups and units windows decide, as plain functions over
// row values, so that the rules can be checked without a window.
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "chair/vozer_module.h"

namespace chair {

// The messages a confirmation shows, in order, each its own message box.
// `stopped`: it ended at a fault, without the closing question.
struct Confirmation {
  QStringList messages;
  bool stopped = false;
};

// ---- events ----

struct EventRowValues {
  QVariant code;      // 项目码
  QVariant capacity;  // 小组容量
  QVariant note;      // 备注
};

// The code of a new events row: "项目" followed by one more than the largest
// number that any code holds from its third character on.
QString newEventCode(const QList<QVariant>& codes);

// Checks the event rows and rebuilds eventCount, eventCodes and, when the
// codes pass, HeatSizeList, allRoundCount and AllRoundDef. A capacity that is
// no number stops it after the codes, naming its event, with HeatSizeList and
// the combined events left as they were.
Confirmation confirmEventRows(const QList<EventRowValues>& rows, VozerModule& m);
// allRoundCount and AllRoundDef as a confirmation of these rows leaves them,
// taken without its messages; nothing else of the catalogue changes.
void takeCombinedEvents(const QList<EventRowValues>& rows, VozerModule& m);
QString eventsCloseQuestion(int count);

// ---- groups ----

// Checks the group codes (stored values, Null allowed) and rebuilds
// groupCount and groupCodes.
Confirmation confirmGroupRows(const QList<QVariant>& codes, VozerModule& m);
QString groupsCloseQuestion(int count);

// ---- units ----

// A unit's name as the confirmation cleans it: line feeds and carriage
// returns become blanks, then leading and trailing blanks go. Null stays Null.
QVariant cleanUnitName(const QVariant& name);

// The entry password of a unit that has none: its trimmed code followed by
// six digits drawn from `rng`. Null when the unit has no code.
QVariant newEntryPassword(const QVariant& code, QRandomGenerator& rng);
// Whether the unit needs a password (Null or blank).
bool needsEntryPassword(const QVariant& password);

struct UnitRowValues {
  QVariant name;  // 单位名称, cleaned
  QVariant code;  // 代号
};
// Checks the cleaned unit rows; the catalogue becomes the units that have a
// name (unitCount is always the number of names in unitNames).
Confirmation confirmUnitRows(const QList<UnitRowValues>& rows, VozerModule& m);
QString unitsCloseQuestion(int count);

}  // namespace chair
