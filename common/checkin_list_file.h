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

// Replaces the file at `path` by `bytes`. False with *reason on failure; the
// old file then stays as it was.
bool writeCheckInListFile(const QString& path, const QByteArray& bytes, QString* reason);

struct CheckInListReading {
  QList<QStringList> records;  // 28 values each
  QString error;               // set when the file could not be read whole
  bool ok() const { return error.isEmpty(); }
};
// Reads values as the stations' import does: commas and line ends separate,
// blanks around a value are dropped, a value that starts with a double quote
// runs to the next double quote, a blank line carries no value; every 28
// values make a record. A file that cannot be read, is not GBK, whose
// values do not fill whole records, that holds more than `maxRecords`
// records or is larger than kCheckInListMaxBytes is refused whole: error set, no records. The file is read a piece
// at a time and the reading stops at the bound, so a file of any size costs
// no more than one at the bound.
//
// The bound: a meet of 200,000 entries has fewer first-round heats than
// entries, as every heat holds one at least; a list of more is no meet's.
constexpr qsizetype kCheckInListMaxRecords = 200000;
// Nor does any list of a meet come near this many bytes: a record of real
// names, units and numbers takes some 300, 60 MB at the bound of records.
constexpr qint64 kCheckInListMaxBytes = qint64(64) << 20;
CheckInListReading parseCheckInList(const QString& text, qsizetype maxRecords = kCheckInListMaxRecords);
CheckInListReading readCheckInListFile(const QString& path, qsizetype maxRecords = kCheckInListMaxRecords);

}  // namespace common
