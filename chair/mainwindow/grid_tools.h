#pragma once
// The statistics grid's tools: the sort orders, the narrowed column widths,
// the bib pop-up of pooled heats, the edit lock and deleting one row.
#include <QString>
#include <optional>

#include "platform/db/recordset_model.h"

namespace db {
class Recordset;
}

namespace chair {

// The sort text for the answer to the sort question (Yes, No, Cancel).
QString sortOrderFor(int answer);  // 0 Yes, 1 No, 2 Cancel
inline const QString kSortQuestion =
    QStringLiteral("请选择按什么排序:点'是'按小组序号,点'否'按属性,点'取消'按项目码.");

// Asks for the order and sorts the statistics table; nothing on an empty table.
void sortHeatTable(db::Recordset& table);

// The factor a column's width is multiplied by when the grid is narrowed.
double narrowFactor(int column);

// The name the bib pop-up offers for a double-click on `column` of a row
// numbered `heat` whose cell holds `cell`: only name columns (4..11) of
// pooled heats ("SP" in the number, case-sensitive) holding a known bib.
std::optional<QString> bibPopupName(db::Recordset& entries, const QString& heat, int column,
                                    const QString& cell);

// The text the chosen pop-up item puts into the cell: its caption after the
// first ":".
QString popupChoice(const QString& caption);

// The character the grid receives for a typed one: a carriage return while
// the table is locked.
int lockedKey(int keyAscii, bool editAllow);

// The refusal of `value` typed into `column` of the statistics table's row at
// `position` numbered `heat`: a lane's result the place rule cannot read.
// Empty when it may be written.
QString gridResultRefusal(const QString& heat, int position, int column, const QString& value);

// The statistics grid's model: a typed result is told and left unwritten
// unless the place rule can read it, as at every other way into the table.
class HeatTableModel : public db::RecordsetModel {
 public:
  using db::RecordsetModel::RecordsetModel;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
};

// Deletes the one selected row once the user agrees; reports a row the
// database refuses to delete.
void deleteHeatRow(db::Recordset& table, const db::RecordsetModel& grid);

}  // namespace chair
