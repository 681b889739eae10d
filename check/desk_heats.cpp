/*
 * Turns heat table rows, received messages and box texts into the results the desk's windows show,
 * store or send. Most functions only read the recordset they are given; sortHeats reorders it and
 * importHeatRows adds to it. A received heat is first parsed, then checked for a duplicate number,
 * then built into a row that is handed back, not stored. Rows are addressed by column position
 * throughout.
 */
#include "check/desk_heats.h"

#include <QVariant>

#include <cmath>

#include "check/check_module.h"
#include "common/bib_lookup.h"
#include "common/heat_row.h"
#include "platform/db/recordset.h"
#include "platform/text/basic.h"

namespace check {

namespace lr = common::heatlistrow;

void sortHeats(db::Recordset& heats) {
  if (!heats.isOpen() || heats.recordCount() == 0) return;
  // A requery keeps the order set before: sorting a city's heats again
  // would cost a good part of reading them.
  const db::Sort& now = heats.sort();
  // Only a single ascending text sort on this field counts as already done; a descending, numeric
  // or multi-field order is replaced.
  if (now.size() == 1 && now[0].field == QStringLiteral("小组序号") && !now[0].descending && !now[0].byNumber) return;
  heats.setSort(db::Sort{{QStringLiteral("小组序号"), false}});
}

QString importDoneMessage(int count) {
  return QStringLiteral("已完成 ") + QString::number(count) + QStringLiteral("条记录导入！");
}

common::CheckInListImport importHeatRows(db::Recordset& heats, const QString& path, ui::Progress* progress) {
  if (heats.fieldCount() < lr::kColumns) {
    common::CheckInListImport refused;
    refused.error = QStringLiteral("数据库中的检录表") + kHeatTable + QStringLiteral("不完整。");
    return refused;
  }
  common::CheckInListRows rows;
  // Value k of a file record goes to field k, which is why a table with too few fields is refused
  // above.
  for (int k = 0; k < lr::kColumns; ++k) rows.columns[k] = k;
  return common::importCheckInList(heats, path, rows, progress);
}

QString deletionQuestion(int count) {
  return QStringLiteral("请慎重考虑，确认要删除检录表中所选的 ") + QStringLiteral(" ") + QString::number(count) +
         QStringLiteral(" 个运动员吗?");
}

QString IDtoName(const db::Recordset& heats, const QString& bib) {
  return common::bibLookup(heats, bib, &lr::bib, &lr::name, common::EmptyValue::Counts);
}

QString IDtoUnit(const db::Recordset& heats, const QString& bib) {
  return common::bibLookup(heats, bib, &lr::bib, &lr::unit, common::EmptyValue::Counts);
}

ReceivedHeat readReceivedHeat(const db::Recordset& heats, const QString& selection) {
  ReceivedHeat out;
  QString text = selection;
  // Qt marks a line break inside selected text with U+2029 instead of a newline.
  text.replace(QChar(QChar::ParagraphSeparator), QStringLiteral("\r\n"));
  const common::HeatListReading r = common::readHeatList(text, common::HeatListReader::Desk);
  if (!r.ok()) {
    out.refusal = r.refusal;
    return out;
  }
  if (heats.isOpen()) {
    const int rows = heats.recordCount();
    for (int p = 0; p < rows; ++p) {
      // Compared as text with the stored side trimmed: " 12 " matches "12", but "012" does not.
      // The first match ends the search.
      if (basic::Trim(heats.valueAt(p, 0).toString()) == r.heatNumber) {
        out.refusal = QStringLiteral("表内已有 ") + r.heatNumber + QStringLiteral(" 小组序号 请做修改处理后再添入！");
        out.duplicatePosition = p;
        return out;
      }
    }
  }
  out.round = r.round;
  // Every value is text, an empty one too: a null QString would be stored as
  // Null, which the bib lookups pass over where they take empty text.
  auto asText = [](const QString& s) { return QVariant(s.isNull() ? QStringLiteral("") : s); };
  // Four heading fields and three for each of eight lanes make the 28 values.
  QVector<QVariant> row(lr::kColumns, asText(QString()));
  row[0] = asText(r.heatNumber);
  row[1] = asText(r.event);
  row[2] = asText(r.group);
  row[3] = asText(r.round);
  for (int lane = 1; lane <= lr::kLanes; ++lane) {
    const QString& bib = r.bibs[lane - 1];
    row[lr::bib(lane)] = asText(bib);
    // The new row is not in the table yet, so names come only from earlier heats; an unmatched bib
    // gives empty text.
    row[lr::name(lane)] = asText(IDtoName(heats, bib));
    row[lr::unit(lane)] = asText(IDtoUnit(heats, bib));
  }
  out.row = QVariantList(row.begin(), row.end());
  return out;
}

QString sendQuestion(const QString& heatBox) {
  return QStringLiteral("确实要发送所选的第 ") + basic::Trim(heatBox) + QStringLiteral(" 小组名单吗？");
}

common::HeatListWrite sendText(const QString& heatBox, const QString& eventBox, const QString& groupBox,
                               const QString& roundBox, const std::array<QString, 8>& bibBoxes) {
  // The boxes are passed on untrimmed; sendQuestion trims the number only for its own wording.
  common::HeatListValues v;
  v.heatNumber = heatBox;
  v.event = eventBox;
  v.group = groupBox;
  v.round = roundBox;
  v.bibs = bibBoxes;
  return common::writeDeskHeatList(v);
}

QStringList currentHeatFields(const db::Recordset& heats) {
  QStringList fields;
  for (int k = 0; k < lr::kColumns; ++k) {
    const QVariant v = heats.value(k);
    fields << (v.isNull() ? QString() : v.toString());
  }
  return fields;
}

Show0Texts show0Texts(const QString& event, const QString& group, const QString& heat,
                      const std::array<QString, 8>& names) {
  Show0Texts t;
  t.heading = event + QStringLiteral(" ") + group + QStringLiteral(" ") + heat + QStringLiteral(" 小组");
  for (int n = 1; n <= 8; ++n) t.lanes[n - 1] = QString::number(n) + QStringLiteral("道:") + names[n - 1];
  t.caption = QStringLiteral("放大显示：") + t.heading;
  return t;
}

DeskRules deskRules(const DeskRuleInput& in) {
  DeskRules r;
  // Midway between the top of the name row and the bottom of the unit row: tops 100 and 200 with
  // height 40 give 170.
  r.y3 = in.nameTop + (in.unitTop + in.unitHeight - in.nameTop) / 2;
  r.y5 = in.unitTop + (in.numbTop + in.numbHeight - in.unitTop) / 2;
  // A half goes to the even whole number (the default rounding mode).
  r.y4 = std::nearbyint(in.numbTop + (in.zuTop + in.zuHeight - in.numbTop) / 2);
  r.y0 = in.buttonTop + in.buttonHeight + in.gap;
  // Evaluated left to right in double, so a width of 1000 gives 950; bracketing 19 / 20 would make
  // it integer zero.
  r.lineRight = in.width * 19 / 20;
  r.gridWidth = (in.width - in.adcWidth - in.adcLeft) * 29 / 30;
  return r;
}

}  // namespace check
