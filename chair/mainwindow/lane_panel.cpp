/*
 * Holds the lane panel's logic apart from any widget: loading it from a table row, clearing it,
 * checking its results and looking up athletes by bib. The panel is a plain value, while the
 * lookups move the cursor of the entries recordset they are given.
 */
#include "chair/mainwindow/lane_panel.h"

#include "chair/entries/entry_lookups.h"
#include "chair/mainwindow/heat_row.h"
#include "common/place_rule.h"
#include "platform/db/recordset.h"
#include "platform/text/basic.h"

namespace chair {

namespace {
QString text(const QVariantList& row, int column) {
  return column < row.size() ? row[column].toString() : QString();
}

QString entryField(db::Recordset& entries, const QString& id, const QString& field) {
  if (entries.recordCount() == 0) return QString();
  if (!entries.find(QStringLiteral("ID"), id, db::FindStart::First)) return QString();
  return basic::Trim(entries.value(field).toString());
}
}  // namespace

void clearLanePanel(LanePanel& panel) {
  // Saved first because assigning a fresh LanePanel wipes every field.
  const QString round = panel.round;
  panel = LanePanel{};
  panel.round = round;
}

LanePanel lanePanelFromRow(const QVariantList& row) {
  LanePanel p;
  p.heat = text(row, heatrow::kHeat);
  p.event = text(row, heatrow::kEvent);
  p.group = text(row, heatrow::kGroup);
  p.round = text(row, heatrow::kRound);
  // The arrays count from 0 and the heatrow columns from 1, hence k + 1.
  for (int k = 0; k < 8; ++k) {
    p.name[k] = text(row, heatrow::name(k + 1));
    p.result[k] = text(row, heatrow::result(k + 1));
    p.unit[k] = text(row, heatrow::unit(k + 1));
    p.bib[k] = text(row, heatrow::bib(k + 1));
    p.place[k] = text(row, heatrow::place(k + 1));
  }
  return p;
}

QString unreadableResultRefusal(const LanePanel& panel) {
  for (int k = 0; k < 8; ++k) {
    // Stops at the first bad lane, so several bad results are reported one per attempt.
    if (common::isReadableResult(panel.result[k])) continue;
    return common::unreadableResultsMessage({{QStringLiteral("第%1道").arg(k + 1), panel.result[k]}},
                                            QStringLiteral("请改正后再添加！"));
  }
  return {};
}

QString previewQuestion(const QString& heat) {
  return QStringLiteral("现在将第 ") + heat +
         QStringLiteral(" 小组放入下方栏目组内浏览 请确认栏目组内容为空或者其内容可以被覆盖，继续吗？");
}

// Before ::, entries names the namespace; the argument is the recordset parameter.
QString spIDtoUnit(db::Recordset& entries, const QString& id) { return entries::idToUnit(entries, id); }

QString spIDtoName(db::Recordset& entries, const QString& id) {
  return entryField(entries, id, QStringLiteral("姓名"));
}

}  // namespace chair
