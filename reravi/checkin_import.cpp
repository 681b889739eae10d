#include "reravi/checkin_import.h"

#include <QVariant>

#include "common/heat_row.h"
#include "platform/db/recordset.h"
#include "platform/text/basic.h"

namespace reravi {

namespace hr = common::heatrow;

int heatColumnOfValue(int k) {
  // The heat's four values and the names stand as in the record; units and
  // bibs come after the results.
  return k <= hr::name(8) ? k : k < 20 ? hr::unit(k - 11) : hr::bib(k - 19);
}

QString pooledSecondHeat(const QString& heat) {
  if (!heat.contains(QLatin1String("SP"))) return QString();
  const QString trimmed = basic::Trim(heat);
  return trimmed.left(qMax(0, int(trimmed.size()) - 2)) + QStringLiteral("SS");
}

common::CheckInListImport importCheckInList(db::Recordset& rs, const QString& path, ui::Progress* progress) {
  // Results and places are not written: a new heat has none.
  common::CheckInListRows rows;
  for (int k = 0; k < common::kCheckInListValues; ++k) rows.columns[k] = heatColumnOfValue(k);
  rows.secondHeat = pooledSecondHeat;
  return common::importCheckInList(rs, path, rows, progress);
}

QString checkInImportDoneText(int records) {
  return QStringLiteral("已完成") + basic::Str(records) + QStringLiteral("条检录记录导入！已完成") + basic::Str(0) +
         QStringLiteral("条编码记录导入！");
}

}  // namespace reravi
