#include "reravi/checkin_import.h"

#include <QVariant>

#include "common/checkin_list_file.h"
#include "common/heat_row.h"
#include "platform/db/recordset.h"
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

CheckInImport importCheckInRecords(db::Recordset& rs, const QList<QStringList>& records) {
  CheckInImport out;
  // Results and places are not written: a new heat has none.
  const int columns = qMin(int(hr::kColumns), rs.fieldCount());
  QList<QVariantList> rows;
  rows.reserve(records.size());
  for (const QStringList& record : records) {
    for (const QStringList& values : heatRowsOfRecord(record)) {
      QVariantList row(columns);
      for (int k = 0; k < columns; ++k)
        if ((k < hr::result(1) || (k >= hr::unit(1) && k <= hr::bib(8))) && !values[k].isNull()) row[k] = values[k];
      rows << row;
    }
  }
  if (!rs.addRows(rows, &out.error)) return out;
  out.records = int(records.size());
  return out;
}

QString checkInImportDoneText(int records) {
  return QStringLiteral("已完成") + basic::Str(records) + QStringLiteral("条检录记录导入！已完成") + basic::Str(0) +
         QStringLiteral("条编码记录导入！");
}

}  // namespace reravi
