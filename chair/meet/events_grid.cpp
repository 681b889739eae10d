/*
 * Checks a value typed into 小组容量 before the base model gets it: a refusal is shown and false
 * returned, with nothing written, while other fields and roles go straight through.
 */
#include "chair/meet/events_grid.h"

#include "chair/meet/catalogue.h"
#include "platform/db/recordset.h"
#include "platform/ui/prompter.h"

namespace chair {

bool EventsGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role == Qt::EditRole && index.isValid() && recordset() &&
      recordset()->fieldName(index.column()) == QStringLiteral("小组容量")) {
    if (const QString refusal = typedCapacityRefusal(value); !refusal.isEmpty()) {
      ui::prompter().message(refusal);
      return false;
    }
  }
  return db::RecordsetModel::setData(index, value, role);
}

}  // namespace chair
