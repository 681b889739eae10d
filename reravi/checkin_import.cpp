#include "reravi/checkin_import.h"

#include <QVariant>

#include "common/checkin_list_file.h"
#include "common/heat_row.h"
#include "platform/db/database.h"
#include "platform/text/basic.h"

namespace reravi {

namespace hr = common::heatrow;

QList<QStringList> heatRowsOfRecord(const QStringList& record) {
  QStringList row(hr::kColumns);
  auto at = [&](int k) { return k < record.size() ? record[k] : QString(); };
  for (int k = 0; k <= hr::name(8); ++k) row[k] = at(k);
  for (int n = 1; n <= hr::kLanes; ++n) {
    row[hr::unit(n)] = at(11 + n);
    row[hr::bib(n)] = at(19 + n);
  }
  QList<QStringList> rows{row};
  if (row[hr::kHeat].contains(QLatin1String("SP"))) {
    QStringList second = row;
    const QString heat = basic::Trim(row[hr::kHeat]);
    second[hr::kHeat] = heat.left(qMax(0, int(heat.size()) - 2)) + QStringLiteral("SS");
    rows << second;
  }
  return rows;
}

CheckInImport importCheckInRecords(const QString& connString, const QString& table,
                                   const QStringList& fieldNames, const QList<QStringList>& records) {
  CheckInImport out;
  // Results and places are not written: a new heat has none.
  QList<int> written;
  for (int k = 0; k < hr::kColumns && k < fieldNames.size(); ++k)
    if (k < hr::result(1) || (k >= hr::unit(1) && k <= hr::bib(8))) written << k;
  QStringList names, marks;
  for (int k : written) {
    names << db::Database::quoteName(fieldNames[k]);
    marks << QStringLiteral("?");
  }
  const QString sql = QStringLiteral("insert into ") + db::Database::quoteName(table) + QStringLiteral(" (") +
                      names.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
                      marks.join(QStringLiteral(", ")) + QLatin1Char(')');
  db::Database d;
  if (!d.open(connString) || !d.transaction()) {
    out.error = d.lastError();
    return out;
  }
  for (const QStringList& record : records) {
    for (const QStringList& row : heatRowsOfRecord(record)) {
      QVariantList binds;
      binds.reserve(written.size());
      for (int k : written) binds << row[k];
      if (!d.exec(sql, binds)) {
        out.error = d.lastError();
        d.rollback();
        return out;
      }
    }
    ++out.records;
  }
  if (!d.commit()) {
    out.error = d.lastError();
    d.rollback();
    out.records = 0;
    return out;
  }
  return out;
}

QString checkInImportDoneText(int records) {
  return QStringLiteral("已完成") + basic::Str(records) + QStringLiteral("条检录记录导入！已完成") + basic::Str(0) +
         QStringLiteral("条编码记录导入！");
}

}  // namespace reravi
