#pragma once
// The heat list message: the one line of text that carries a heat (number,
// event, group, round and the bibs of lanes 1 to 8) between the chair, the
// check-in desk and the field:
//
//   "Z," + heat + "," + event + "," + group + "," + round + "," + bib1 + "," ... + bib8 + "," + "E"
//
// There is no quoting, so a value holding a comma, a capital Z or E, or a
// line break cannot travel: the writers refuse it instead of sending a text
// that every reader would refuse or read shifted.
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace common {

// The twelve values of one heat. A null QString stands for a Null field and
// is written as an empty value.
struct HeatListValues {
  QString heatNumber;
  QString event;
  QString group;
  QString round;
  std::array<QString, 8> bibs;
};

// The outcome of a writer: the text, or the refusal to show (text empty).
struct HeatListWrite {
  QString text;
  QString refusal;
  bool ok() const { return refusal.isEmpty(); }
};

// The values joined into the message exactly as given.
QString heatListText(const HeatListValues& v);

// Whether the value holds a character that has a role in the message (",",
// "Z", "E", case-sensitive) or a line break (CR, LF, U+2028, U+2029).
bool cannotTravel(const QString& value);
// The refusal that names such a value.
QString cannotTravelMessage(const QString& value);

// The chair's form (copy command, send-all): the heat number is trimmed, every
// other value goes as stored.
HeatListWrite writeChairHeatList(const HeatListValues& row);

// The check-in desk's form: every value but the round is trimmed; the round
// goes as typed and must not be blank.
HeatListWrite writeDeskHeatList(const HeatListValues& boxes);

// The result sheet message of the field: the heat list's values and then the
// eight lanes' results, each followed by ",", then "E" and CR LF CR LF. Every
// value is trimmed; one that cannot travel is refused.
HeatListWrite writeResultSheet(const HeatListValues& heat, const std::array<QString, 8>& results);

// The three stations that read a message; each has its own refusal texts.
enum class HeatListReader { Chair, Desk, Field };

struct HeatListReading {
  QString refusal;        // empty when the text was taken
  QStringList elements;   // the pieces between "Z" and "E", split at ","
  QString heatNumber;
  QString event;
  QString group;
  QString round;
  std::array<QString, 8> bibs;
  // Chair only: lane n's result, present when a further element follows it
  // (a result sheet message; a heat list message carries none).
  std::array<std::optional<QString>, 8> results;
  bool ok() const { return refusal.isEmpty(); }
};

// The longest heat list or result sheet a meet sends, in characters, values
// as long as the check-in list's longest record holds them. The receive box
// keeps every message, so a selection can be far longer: such a selection is
// no message and is refused before it is split.
constexpr qsizetype kHeatListLongestText =
    2                   // "Z,"
    + 10 + 1            // heat number: "QN", a serial of six digits, "SP"
    + 10 + 1 + 10 + 1   // event: a combined event's code, "%", its sub-event's
    + 20 + 1            // group: a name of twenty characters
    + 10 + 1            // round, as typed at the desk
    + 8 * (8 + 1)       // bibs: before numbering "新" and a number of seven digits
    + 8 * (20 + 1)      // results: a mark, or a word typed in its place
    + 1;                // "E"

// Reads a selected text as `reader` does: refuses it at the first failing
// test, else takes its values unchanged. A text longer than
// kHeatListLongestText is refused, naming its length and the bound. Elements the text does not have are
// read as empty (the chair and the desk refuse fewer than five).
HeatListReading readHeatList(const QString& selected, HeatListReader reader);

}  // namespace common
