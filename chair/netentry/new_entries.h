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
// why and false is returned. Once every row is in, the grids showing the
// copy read it again; when `notShown` is given, what they throw meanwhile
// is told there ("内存不足。") and the rows stay, true returned; otherwise
// it goes on to the caller.
bool appendEntries(db::Recordset& entries, const QVector<NewEntry>& rows, QString* error,
                   QString* notShown = nullptr);

}  // namespace chair::netentry
