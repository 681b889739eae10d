#pragma once
// The meet's text codes and what their form means. Events, groups, units,
// athletes, heats and rounds have no numeric keys: much of the program tells
// what a row is from the shape of its codes (a combined event by its last
// character, a sub-entry by "%", a relay by "*", a pooled heat by "SP"), so
// every such test lives here once.
#include <QString>
#include <QStringList>
#include <QVector>

namespace chair {

// ---- Event codes ----------------------------------------------------------

// The numerals that give a combined event's number of sub-events.
inline constexpr char16_t kNumerals[] = u"一二三四五六七八九十";

// The trimmed code ends in "项".
bool isCombinedEvent(const QString& code);

// 1-based position of `strjx` in "一二三四五六七八九十"; 0 when it is not there.
int xiangS(const QString& strjx);

// Number of sub-events of a combined event code, read from the character
// just before its first "项" (一 = 1 ... 十 = 10). A code whose first "项" is
// its first character counts 1. 0 when that character is no numeral or the
// code holds no "项". The code is trimmed first.
int subEventCount(const QString& code);

// The two characters of `name` that start just before its first "项" (the
// numeral and "项", e.g. "十项" of "男子十项").
QString countWordOf(const QString& name);

// The note of a combined event after `name` is added to `note` (the current
// note; a null QString stands for a Null field): "%" + name + "%" for Null;
// "%" + trimmed note + name + "%" when the trimmed note does not end in "%";
// else trimmed note + name + "%".
QString noteWithSubEvent(const QString& note, const QString& name);

// Whether the trimmed note already holds `name` as a sub-event. The note is
// split at "%", so "100米" is not held by "%100米栏%".
bool noteHoldsSubEvent(const QString& note, const QString& name);

// Reading a combined-event note "%a%b%...%" for a combined event of `count`
// sub-events. W1: the note breaks the "%" framing (or a sub-event is blank);
// W2: it holds fewer or more sub-events than the count. Each warning is one
// message to the user, in the order found.
enum class NoteWarning { Format, Count };
struct NoteReading {
  QStringList subCodes;            // 1-based: [0] unused, slots 1..count (may be empty)
  QVector<NoteWarning> warnings;
};
NoteReading readCombinedNote(const QString& note, int count);

// A sub-event code kept in a slot of exactly 10 characters: longer codes are
// cut, shorter ones filled with blanks on the right.
QString subCodeSlot(const QString& code);

// ---- Sub-entries and relays -------------------------------------------------

// Only sub-entry codes contain "%".
bool isSubEntryCode(const QString& code);
// The sub-entry code: combined event, "%", sub-event, both trimmed.
QString subEntryCode(const QString& combined, const QString& subEvent);
// The combined event of a sub-entry code (text before the first "%"); the
// whole code when it holds none.
QString combinedOfSubEntry(const QString& code);
// The sub-event of a sub-entry code (text after the first "%"); empty when none.
QString subEventOfSubEntry(const QString& code);

// A relay as the entry limits see it: "*" in the code.
bool isRelayByStar(const QString& code);
// A relay as the unit statistics see it: "接力" or "*" in the code.
bool isRelayEvent(const QString& code);

// ---- Groups ------------------------------------------------------------------

// Sex of a group code for network entry: "男" when the code holds 男, else "女"
// when it holds 女, else empty.
QString groupSexForEntry(const QString& groupCode);
// Sex of a group code for the records table: "女" when the code holds 女, else
// "男" when it holds 男, else empty (the second test wins).
QString groupSexForRecord(const QString& groupCode);

// ---- Units and bibs ------------------------------------------------------------

// Exactly two characters, each an ASCII digit "0" to "9".
bool isValidUnitCode(const QString& code);

// A temporary ID: "新" followed by a whole number.
QString temporaryId(int n);
// The number of a temporary ID ("新12" gives 12); -1 when `id` is not one.
int temporaryIdNumber(const QString& id);

// ---- Heat numbers ----------------------------------------------------------------

// Serial of a heat-making run: "001", "012", "100".
QString heatSerial(int n);
// First-round heat number: serial, "QN" in front for a combined-event
// sub-event, "SP" behind for a pooled heat ("QN002SP").
QString firstRoundHeatNumber(int n, bool subEvent, bool pooled);
// A heat number holding "SP" (case-sensitive) is a pooled heat.
bool isPooledHeat(const QString& heatNumber);
// A heat number holding "QN" belongs to a combined-event sub-event.
bool isSubEventHeat(const QString& heatNumber);
// The number of a statistics row added by hand: the last row's number + "b",
// or "1" when there is no last row (null or empty `last`).
QString handAddedHeatNumber(const QString& last);
// The number of a statistics row imported from sheet row `sheetRow`: "新" + (row − 1).
QString importedHeatNumber(int sheetRow);
// The field's second copy of a pooled heat: the trimmed number less its last
// two characters, + "SS" ("003SP" gives "003SS").
QString pooledSecondCopy(const QString& heatNumber);

// Heat capacity classes (heat capacity of an event, Null/blank = 0).
enum class HeatKind { None, Lanes, Pooled };
HeatKind heatKindOf(int capacity);

// ---- Rounds ----------------------------------------------------------------------

inline const QString kRoundFirst = QStringLiteral("初赛");
inline const QString kRoundSecond = QStringLiteral("次赛");
inline const QString kRoundSemi = QStringLiteral("复赛");
inline const QString kRoundFinal = QStringLiteral("决赛");
inline const QString kRoundPrelim = QStringLiteral("预赛");
bool isFinalRound(const QString& round);

// ---- Station texts -----------------------------------------------------------------

// Whether `value` holds a character that has a role in the station texts
// ("Z" and "E" markers, "," separator, case-sensitive) or a line break.
bool hasStationMarker(const QString& value);

}  // namespace chair
