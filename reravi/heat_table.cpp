/*
 * Computes heat numbers from the rows of the heat table and writes results and deletions back to
 * its database. Reads go through the recordset handed in, while the bulk delete and the result
 * update each open a connection of their own from the recordset's connection string. Both writers
 * first flush the recordset's pending edit, then write, then have the recordset read the stored
 * values again.
 */
#include "reravi/heat_table.h"

#include <QVariant>

#include "common/heat_row.h"
#include "common/window_util.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "reravi/reravi_module.h"

namespace reravi {

QString nextHeatNo(const db::Recordset& heats) {
  const int n = heats.isOpen() ? heats.recordCount() : 0;
  if (n == 0) return QStringLiteral("001");
  return heats.valueAt(n - 1, common::heatrow::kHeat).toString().trimmed() + QLatin1Char('b');
}

QStringList heatNoListOf(const db::Recordset& heats) {
  const int n = heats.isOpen() ? heats.recordCount() : 0;
  if (n == 0) return {};
  QStringList list;
  list.reserve(n + 2);
  list.append(QString());
  // Row r lands at index r + 1: three rows give five entries, with the numbers at 1 to 3.
  for (int r = 0; r < n; ++r) list.append(heats.valueAt(r, common::heatrow::kHeat).toString());
  list.append(QString());
  return list;
}

void rebuildHeatNoList(const db::Recordset& heats) {
  const QStringList list = heatNoListOf(heats);
  if (!list.isEmpty()) rv().heatNoList = list;
  // The callback also fires for an empty table, with an empty list, although the stored list is
  // kept then.
  if (rv().heatListChanged) rv().heatListChanged(list.isEmpty() ? QStringList() : list.mid(1, list.size() - 2));
}

void sortByHeatNo(db::Recordset& heats) {
  const QString field = QStringLiteral("小组序号");
  const db::Sort& now = heats.sort();
  if (now.size() == 1 && now[0].field == field && !now[0].descending && !now[0].byNumber) return;
  heats.setSort(db::Sort{{field, false}});
}

bool clearHeatTable(db::Recordset& heats, QString* error) {
  // An edit still pending in the current row goes first, so the re-read
  // below has nothing left to write.
  heats.update();
  db::Database d;
  if (!d.open(heats.connString()) || !d.transaction()) {
    *error = d.lastError();
    return false;
  }
  if (!d.exec(QStringLiteral("delete from ") + db::Database::quoteName(heats.tableName())) || !d.commit()) {
    *error = d.lastError();
    d.rollback();
    return false;
  }
  d.close();
  common::requeryOrTell(heats);
  return true;
}

SaveOutcome saveHeatResults(db::Recordset& heats, db::Bookmark row, const std::array<QString, 8>& results,
                            const std::array<QString, 8>& places, QString* error) {
  if (!heats.isOpen() || row == db::kNoBookmark) return SaveOutcome::NoRow;
  heats.update();
  // Looked up only after update(), so the name checks below read the row with its pending edit
  // applied.
  const int position = heats.positionOf(row);
  if (position < 0) return SaveOutcome::NoRow;
  QStringList sets;
  QVariantList binds;
  for (int k = 1; k <= common::heatrow::kLanes; ++k) {
    // A lane without a name adds only its place, so its stored result stays untouched. Assignments
    // and binds must grow in step, with the rowid bound last: one named lane gives nine
    // assignments and ten binds.
    if (!heats.valueAt(position, common::heatrow::name(k)).toString().trimmed().isEmpty()) {
      sets << db::Database::quoteName(heats.fieldName(common::heatrow::result(k))) + QStringLiteral(" = ?");
      binds << results[k - 1];
    }
    sets << db::Database::quoteName(heats.fieldName(common::heatrow::place(k))) + QStringLiteral(" = ?");
    binds << places[k - 1];
  }
  binds << row;
  db::Database d;
  if (!d.open(heats.connString())) {
    *error = d.lastError();
    return SaveOutcome::Failed;
  }
  const bool ok = d.exec(QStringLiteral("update ") + db::Database::quoteName(heats.tableName()) + QStringLiteral(" set ") +
                             sets.join(QStringLiteral(", ")) + QStringLiteral(" where rowid = ?"),
                         binds);
  if (!ok) {
    *error = d.lastError();
    return SaveOutcome::Failed;
  }
  if (d.rowsAffected() == 0) return SaveOutcome::NoRow;
  d.close();
  common::resyncOrTell(heats);
  return SaveOutcome::Written;
}

}  // namespace reravi
