#include "chair/netentry/new_entries.h"

#include "chair/entries/entry_rows.h"
#include "chair/entries/working_copy.h"
#include "platform/db/recordset.h"

#include <new>

namespace chair::netentry {

bool appendEntries(db::Recordset& rs, const QVector<NewEntry>& rows, QString* error, QString* notShown) {
  using namespace chair::entries;
  const double largest = largestTemporaryNumber(readEntries(rs));
  const QStringList names{kColID, kColName, kColSex, kColUnit, kColGroup, kColEvent};
  QVector<db::Bookmark> added;
  added.reserve(rows.size());
  // The grids showing the copy are told once, not row by row.
  BulkChange bulk(rs);
  for (int k = 0; k < rows.size(); ++k) {
    const NewEntry& e = rows[k];
    const int before = rs.recordCount();
    const bool ok = rs.addNew(names, {nextTemporaryId(largest, k + 1), e.name, e.sex, e.unit,
                                      e.group, e.event});
    if (rs.recordCount() > before) added << rs.bookmark();
    if (!ok) {
      if (error) *error = rs.lastError();
      // A new row that is deleted again simply goes: the copy is as before.
      for (auto bm = added.crbegin(); bm != added.crend(); ++bm) {
        if (rs.setBookmark(*bm)) rs.deleteCurrent();
      }
      return false;
    }
    rs.update();
  }
  // Every row is in the copy: a grid that cannot read it again leaves them
  // there, and the import is told as done.
  if (!notShown) {
    bulk.end();
    return true;
  }
  try {
    bulk.end();
  } catch (const std::bad_alloc&) {
    *notShown = QStringLiteral("内存不足。");
  } catch (...) {
    *notShown = QStringLiteral("程序出错。");
  }
  return true;
}

}  // namespace chair::netentry
