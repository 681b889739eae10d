/*
 * Runs a unit of work on a fresh connection, commits it if the work returns true, and rolls it
 * back otherwise.
 */
#include "chair/results/table_writes.h"

#include "platform/db/database.h"

namespace chair::results {

bool writeInTransaction(const QString& connString, const std::function<bool(db::Database&)>& work,
                        QString* error) {
  db::Database d;
  bool ok = d.open(connString) && d.transaction();
  if (ok) {
    ok = work(d) && d.commit();
    if (!ok) {
      // Read before the rollback, which might replace the text.
      const QString why = d.lastError();
      d.rollback();
      if (error) *error = why;
      return false;
    }
  }
  if (!ok && error) *error = d.lastError();
  return ok;
}

}  // namespace chair::results
