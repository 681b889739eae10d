#pragma once
// Entries that come from outside (a unit's entry sheet, the collected unit
// entry files) join the entries' working copy together: every row or none,
// with temporary IDs that go on after the largest "新" number already there.
#include <QString>
#include <QVector>

namespace db {
class Recordset;
}
namespace workbook {
class Workbook;
}

namespace chair::netentry {

struct NewEntry {
  QString name;
  QString sex;
  QString unit;
  QString group;
  QString event;
  bool operator==(const NewEntry&) const = default;
};

// Appends one row per entry to the working copy (pending until its next batch
// write) with ID "新" + n, n counting on from the largest temporary number of
// the copy. On failure every row added here is taken out again, *error says
// why and false is returned.
bool appendEntries(db::Recordset& entries, const QVector<NewEntry>& rows, QString* error);

}  // namespace chair::netentry
