/*
 * Completes eight lanes from the entries, using either the name or the bib as the key, and words
 * the matching confirmation questions. convertLanes narrows the entries to the group and key of
 * one lane at a time, so afterwards the recordset stays as the lane 8 lookup left it.
 */
#include "chair/mainwindow/name_conversion.h"

#include "chair/meet/catalogue.h"
#include "platform/db/recordset.h"
#include "platform/text/basic.h"

namespace chair {

void convertLanes(db::Recordset& entries, const QString& group, ConvertBy by, LaneIdentity& lanes) {
  const QString keyField = by == ConvertBy::Name ? QStringLiteral("姓名") : QStringLiteral("ID");
  const QString g = basic::Trim(group);
  for (int k = 0; k < 8; ++k) {
    // References into lanes: the key is only read, and assigning to other fills the opposite
    // field.
    QVariant& key = by == ConvertBy::Name ? lanes.name[k] : lanes.bib[k];
    QVariant& other = by == ConvertBy::Name ? lanes.bib[k] : lanes.name[k];
    const bool found = setFilter2(entries, QStringLiteral("组码"), g, keyField, basic::Trim(key.toString())) &&
                       entries.recordCount() > 0;
    if (found) {
      // When several entries share the key within the group, the first one wins.
      entries.moveFirst();
      // As stored: a Null stays Null.
      other = entries.value(by == ConvertBy::Name ? QStringLiteral("ID") : QStringLiteral("姓名"));
      lanes.unit[k] = entries.value(QStringLiteral("单位"));
    } else {
      // Empty text, written as such: a null QString would be stored as Null.
      other = QStringLiteral("");
      lanes.unit[k] = QStringLiteral("");
    }
  }
}

QString tableConversionQuestion(ConvertBy by) {
  return by == ConvertBy::Name
             ? QStringLiteral("确认要按所选的行的姓名找出对应运动员单位和编码并填写到相应栏中吗?")
             : QStringLiteral("确认要按所选的行的编码找出对应运动员单位和姓名并填写到相应栏中吗?");
}

QString panelConversionQuestion(ConvertBy by) {
  return by == ConvertBy::Name
             ? QStringLiteral("确认要按中部栏目组的8个姓名栏找出对应运动员单位和编码并填写到对应栏中吗?")
             : QStringLiteral("确认要按中部栏目组的8个编码栏找出对应运动员单位和姓名并填写到对应栏中吗?");
}

}  // namespace chair
