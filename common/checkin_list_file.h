#pragma once
// The check-in list file: the chair's first-round heat table carried by hand
// to the check-in desk and the field. GBK text, no header, one record per
// row ended by CR LF, the row's values joined by "," with nothing around
// them, nothing quoted.
//
// A value with a comma, a leading double quote or a character GBK cannot
// hold would read back shifted or changed, so the writer refuses the whole
// file before touching it.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace common {

// Values in one record of a first-round heat row.
constexpr int kCheckInListValues = 28;

// A column's value as the file carries it: every CR and LF a blank, then
// the blanks at its ends removed; Null is the empty value.
QString checkInListValue(const QVariant& column);

// The refusal naming the first value of `record` (values as cleaned) that
// cannot be written, or the empty text.
QString checkInListRefusal(const QStringList& record);

struct CheckInListBytes {
  QByteArray bytes;
  QString refusal;  // set when a value cannot be written; bytes empty then
  bool ok() const { return refusal.isEmpty(); }
};
// The whole file for `records` (cleaned values), or the first refusal.
CheckInListBytes checkInListBytes(const QList<QStringList>& records);

// Replaces the file at `path` by `bytes`, whole or not at all. False with
// *reason, in Chinese naming the file, on failure; the old file then stays
// as it was.
bool writeCheckInListFile(const QString& path, const QByteArray& bytes, QString* reason);

// The bound: a meet of 200,000 entries has fewer first-round heats than
// entries, as every heat holds one at least; a list of more is no meet's.
constexpr qsizetype kCheckInListMaxRecords = 200000;
// The longest record a meet's list holds, in bytes: GBK takes two for a
// Chinese character, one for a digit or a Latin letter. A pooled heat's
// record holds 24 bibs in place of names and units, and is shorter.
constexpr qint64 kCheckInListLongestRecord =
    10                 // heat number: "QN", a serial of six digits, "SP"
    + 2 * 10 + 1 + 2 * 10  // event: a combined event's code, "%", its sub-event's, ten characters each
    + 2 * 20           // group: a name of twenty characters
    + 2 * 2            // round: "初赛"
    + 8 * 2 * 20       // the lanes' athletes: names of twenty characters
    + 8 * 2 * 20       // the lanes' units: as long as real schools' names, twenty characters
    + 8 * (2 + 7)      // the lanes' bibs: before numbering "新" and a number of seven digits
    + 27 + 2;          // the commas between the values, the line end
// Every record at its longest at the bound of records, in whole MB: no list
// of a meet is larger.
constexpr qint64 kCheckInListMaxBytes =
    ((kCheckInListMaxRecords * kCheckInListLongestRecord + (qint64(1) << 20) - 1) >> 20) << 20;

// How a reading of the list ended.
enum class CheckInListEnd {
  Read,       // every record was handed on
  Refused,    // the file cannot be read whole: error says why, naming the file
  Stopped,    // the receiver of the records said stop
  Cancelled,  // the progress said stop (取消)
};
struct CheckInListPass {
  CheckInListEnd end = CheckInListEnd::Read;
  qsizetype records = 0;  // records handed on
  QString error;          // Refused: the whole refusal, naming the file
};
// Told, after each piece of the file, the bytes read so far and the file's
// size; false stops the reading.
using CheckInListProgress = std::function<bool(qint64 done, qint64 total)>;

// Reads the file at `path` as the stations' import does: commas and line
// ends separate, blanks around a value are dropped, a value that starts with
// a double quote runs to the next double quote, a blank line carries no
// value; every 28 values make a record, handed to `take` as soon as it is
// whole (false from `take` stops the reading). The file is read, decoded and
// parsed a piece at a time: no more than a piece and one record is held.
// A file that cannot be read, is not GBK, whose values do not fill whole
// records, that holds more than `maxRecords` records or is larger than
// kCheckInListMaxBytes is refused whole: the reading stops where that shows,
// at the latest at the file's end, so a receiver that must take all or
// nothing undoes what it took when the pass ends otherwise than Read.
CheckInListPass passCheckInListFile(const QString& path, const std::function<bool(QStringList& record)>& take,
                                    const CheckInListProgress& progress = {},
                                    qsizetype maxRecords = kCheckInListMaxRecords);

struct CheckInListReading {
  QList<QStringList> records;  // 28 values each
  QString error;               // set when the file could not be read whole
  bool ok() const { return error.isEmpty(); }
};
// The records of a whole list, read as passCheckInListFile() reads it, or
// its refusal and no records.
CheckInListReading parseCheckInList(const QString& text, qsizetype maxRecords = kCheckInListMaxRecords);
CheckInListReading readCheckInListFile(const QString& path, qsizetype maxRecords = kCheckInListMaxRecords);

}  // namespace common
