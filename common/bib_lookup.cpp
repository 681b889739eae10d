#include "common/bib_lookup.h"

#include <QVariant>

#include "common/heat_row.h"
#include "platform/db/recordset.h"

namespace common {

QString bibLookup(const db::Recordset& heats, const QString& bib, int (*valueColumn)(int lane)) {
  if (bib.trimmed().isEmpty() || !heats.isOpen()) return {};
  if (heats.fieldCount() < heatrow::kColumns) return {};
  const int rows = heats.recordCount();
  for (int r = 0; r < rows; ++r) {
    for (int lane = 1; lane <= heatrow::kLanes; ++lane) {
      const QVariant laneBib = heats.valueAt(r, heatrow::bib(lane));
      if (laneBib.isNull() || !laneBib.toString().contains(bib)) continue;
      const QVariant value = heats.valueAt(r, valueColumn(lane));
      if (value.isNull() || value.toString().isEmpty()) continue;
      return value.toString();
    }
  }
  return {};
}

QString BibToUnit(const db::Recordset& heats, const QString& bib) {
  return bibLookup(heats, bib, &heatrow::unit);
}

QString BibToName(const db::Recordset& heats, const QString& bib) {
  return bibLookup(heats, bib, &heatrow::name);
}

}  // namespace common
