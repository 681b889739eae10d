/*
 * Backs the statistics grid's editing, sorting, bib pop-up and row deletion. An edit reaches
 * HeatTableModel::setData, which asks gridResultRefusal first and passes the value to the base
 * model only when no refusal comes back. Sorting and deleting work on the recordset itself, ask
 * through the shared prompter and end with a requery or resync.
 */
#include "chair/mainwindow/grid_tools.h"

#include "chair/mainwindow/heat_row.h"
#include "common/place_rule.h"
#include "common/window_util.h"
#include "platform/db/recordset.h"
#include "platform/db/recordset_model.h"
#include "platform/text/basic.h"
#include "platform/ui/prompter.h"

namespace chair {

QString gridResultRefusal(const QString& heat, int position, int column, const QString& value) {
  // Counts the lane from the first result column, so that column gives 1 and the one before it 0.
  // A column outside 1..kLanes holds no result and passes unchecked.
  const int lane = column - heatrow::result(1) + 1;
  if (lane < 1 || lane > heatrow::kLanes || common::isReadableResult(value)) return QString();
  const QString number = basic::Trim(heat);
  const QString where = number.isEmpty() ? QStringLiteral("统计表第%1行第%2道").arg(position + 1).arg(lane)
                                         : common::heatLaneWhere(number, lane);
  return common::unreadableResultsMessage({{where, value}}, QStringLiteral("未写入统计表，请改正后再输入！"));
}

bool HeatTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role == Qt::EditRole && index.isValid() && recordset()) {
    const QString refusal = gridResultRefusal(recordset()->valueAt(index.row(), heatrow::kHeat).toString(),
                                              index.row(), index.column(), value.toString());
    if (!refusal.isEmpty()) {
      ui::prompter().message(refusal);
      return false;
    }
  }
  return db::RecordsetModel::setData(index, value, role);
}

QString sortOrderFor(int answer) {
  switch (answer) {
    case 0: return QStringLiteral("小组序号");
    case 1: return QStringLiteral("属性,项目码,组码");
    default: return QStringLiteral("项目码,属性,组码");
  }
}

void sortHeatTable(db::Recordset& table) {
  if (table.recordCount() == 0) return;
  const ui::Answer a = ui::prompter().questionCancel(kSortQuestion);
  // Cancel does not abort; it picks the third order, so once the question is shown the table is
  // sorted whatever the answer.
  table.setSort(sortOrderFor(a == ui::Answer::Yes ? 0 : a == ui::Answer::No ? 1 : 2));
  common::requeryOrTell(table);
}

double narrowFactor(int column) { return column >= 4 && column <= 35 ? 0.6 : 0.8; }

std::optional<QString> bibPopupName(db::Recordset& entries, const QString& heat, int column,
                                    const QString& cell) {
  if (column < 4 || column > 11) return std::nullopt;
  if (!heat.contains(QStringLiteral("SP"), Qt::CaseSensitive)) return std::nullopt;
  const QString bib = basic::Trim(cell);
  if (bib.isEmpty() || entries.recordCount() == 0) return std::nullopt;
  if (!entries.find(QStringLiteral("ID"), bib, db::FindStart::First)) return std::nullopt;
  // An entry with a blank name still returns a value, an empty text; nullopt means that no entry
  // was looked up or found.
  return basic::Trim(entries.value(QStringLiteral("姓名")).toString());
}

QString popupChoice(const QString& caption) {
  const int colon = caption.indexOf(QLatin1Char(':'));
  // Only the first colon splits: "12:A:B" gives "A:B".
  return colon < 0 ? QString() : caption.mid(colon + 1);
}

int lockedKey(int keyAscii, bool editAllow) { return editAllow ? keyAscii : 13; }

void deleteHeatRow(db::Recordset& table, const db::RecordsetModel& grid) {
  ui::Prompter& p = ui::prompter();
  if (grid.selectedCount() != 1) {
    p.message(QStringLiteral("一次选定一行删除！"));
    return;
  }
  if (p.question(QStringLiteral("确认要删除所选的行吗?"), QStringLiteral("Edit records")) != ui::Answer::Yes) return;
  // The bookmark has to land first: when it fails, the || skips the delete, which would otherwise
  // act on whatever row is current.
  if (!table.setBookmark(grid.selectedBookmarks().first()) || !table.deleteCurrent()) {
    p.message(QStringLiteral("删除失败，统计表未作改动：") + table.lastError(), ui::MessageKind::Warning);
    table.cancelBatch();
  }
  // Runs after a failed delete too, once its batch is cancelled.
  common::resyncOrTell(table);
}

}  // namespace chair
