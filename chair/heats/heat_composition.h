#pragma once
// First-round heats made from the entries: every event and group is split
// into heats of nearly equal size that never exceed the event's capacity.
// Capacity 1 to 8 gives lane heats (athletes centred in the lanes), 9 to 24
// pooled heats (bibs only); 0, below 0 and above 24 give none.
#include <QVector>

#include <functional>
#include <optional>

#include "chair/heats/heat_rows.h"

namespace chair::heats {

// Heat capacity of an event code; nothing when the events table has no such
// event.
using CapacityOf = std::function<std::optional<int>(const QString& eventCode)>;

// An event code that the events table lacks, and how many entries were left
// out of the heats for it.
struct MissingEvent {
  QString code;
  int entries = 0;
  bool operator==(const MissingEvent&) const = default;
};

struct CompositionResult {
  QVector<HeatRow> heats;   // in the order they are made, numbered from 001
  int blankEventCodes = 0;  // entries whose 项目码 is Null (they get no heat)
  // Codes (the sub-event for a sub-entry) not in the events table, in the
  // order their first entry comes.
  QVector<MissingEvent> missingEvents;
};

// The one message telling which entries were left out because their event is
// not in the events table: the heading, then one "<code>：<n> 人次" line per
// code. Empty when none was left out for that reason.
QString missingEventsMessage(const QVector<MissingEvent>& missing);

// `entries` in the order of the entries sorted by "项目码,组码". The capacity
// of an entry is that of the text after the first "%" of its code (the
// sub-event of a combined-event sub-entry), else of the whole code. Entries
// of one event and group are taken in their order, however many there are.
// Entries whose code the events table lacks are counted in missingEvents.
// Lane heats then get missing bibs and units from the first entry of the
// same name, and empty lanes empty text as unit and bib.
CompositionResult composeFirstRound(const QVector<EntryRow>& entries, const CapacityOf& capacityOf);

// Sizes of the heats of n entries at capacity c (c >= 1): as few heats as the
// capacity allows, the first ones one larger when n does not divide evenly.
QVector<int> heatSizes(int n, int c);

// The lane before the first athlete of a heat of `size` at capacity c: the
// spare lanes split evenly, an odd one on the higher side.
int laneOffset(int capacity, int size);

}  // namespace chair::heats
