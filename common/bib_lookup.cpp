/*
 * Scans a heat table row by row and lane by lane for a bib; callers pick the columns through
 * functions, and the two named lookups differ only in the value column.
 */
#include "common/bib_lookup.h"

#include <QVariant>

#include "common/heat_row.h"
#include "platform/db/recordset.h"

namespace common {

QString bibLookup(const db::Recordset& heats, const QString& bib, int (*bibColumn)(int lane),
                  int (*valueColumn)(int lane), EmptyValue empty) {
  // contains() finds an empty text in every bib, hence the empty test; bib itself keeps its blanks
  // for the match.
  if (bib.trimmed().isEmpty() || !heats.isOpen()) return {};
  // A table lacking just lane 8's column gives empty, even if lane 1 would match.
  for (int lane = 1; lane <= heatrow::kLanes; ++lane) {
    if (qMax(bibColumn(lane), valueColumn(lane)) >= heats.fieldCount()) return {};
  }
  const int rows = heats.recordCount();
  for (int r = 0; r < rows; ++r) {
    for (int lane = 1; lane <= heatrow::kLanes; ++lane) {
      const QVariant laneBib = heats.valueAt(r, bibColumn(lane));
      if (laneBib.isNull() || !laneBib.toString().contains(bib)) continue;
      const QVariant value = heats.valueAt(r, valueColumn(lane));
      if (value.isNull()) continue;
      if (empty == EmptyValue::PassedOver && value.toString().isEmpty()) continue;
      return value.toString();
    }
  }
  return {};
}

QString bibLookup(const db::Recordset& heats, const QString& bib, int (*valueColumn)(int lane)) {
  return bibLookup(heats, bib, &heatrow::bib, valueColumn, EmptyValue::PassedOver);
}

QString BibToUnit(const db::Recordset& heats, const QString& bib) {
  return bibLookup(heats, bib, &heatrow::unit);
}

QString BibToName(const db::Recordset& heats, const QString& bib) {
  return bibLookup(heats, bib, &heatrow::name);
}

}  // namespace common
