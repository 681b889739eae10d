#pragma once
// The grids over the events table (the events window's and the heat rules'):
// a 小组容量 typed there is told and left unwritten unless it is a number
// every reader of the capacity takes.
#include "platform/db/recordset_model.h"

namespace chair {

class EventsGridModel : public db::RecordsetModel {
 public:
  using db::RecordsetModel::RecordsetModel;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
};

}  // namespace chair
