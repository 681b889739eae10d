#include "reravi/heat_table.h"

#include <QVariant>

#include "common/heat_row.h"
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
  for (int r = 0; r < n; ++r) list.append(heats.valueAt(r, common::heatrow::kHeat).toString());
  list.append(QString());
  return list;
}

void rebuildHeatNoList(const db::Recordset& heats) {
  const QStringList list = heatNoListOf(heats);
  if (!list.isEmpty()) rv().heatNoList = list;
  if (rv().heatListChanged) rv().heatListChanged(list.isEmpty() ? QStringList() : list.mid(1, list.size() - 2));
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
  heats.requery();
  return true;
}

}  // namespace reravi
