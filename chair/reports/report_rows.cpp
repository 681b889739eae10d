#include "chair/reports/report_rows.h"

#include "platform/db/recordset.h"
#include "platform/text/basic.h"

namespace chair::reports {

std::optional<QVector<entries::EntryRow>> readAllEntries(const QString& connString, QString* error) {
  db::Recordset rs;
  if (!rs.open(connString, QStringLiteral("运动员"), db::LockMode::ReadOnly)) {
    if (error) *error = rs.lastError();
    return std::nullopt;
  }
  return entries::readEntries(rs);
}

QString matchKey(const QString& value) {
  QString k = basic::Trim(value);
  for (QChar& c : k)
    if (c.unicode() >= u'A' && c.unicode() <= u'Z') c = QChar(c.unicode() + 32);
  return k;
}

QString matchKey(const entries::Value& value) { return value ? matchKey(*value) : QString(); }

std::optional<double> pointsOf(const QVariant& value) {
  if (value.isNull() || !value.isValid()) return std::nullopt;
  switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      return value.toDouble();
    default:
      return basic::Val(value.toString());
  }
}

}  // namespace chair::reports
