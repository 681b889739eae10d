#include "common/checkin_list_import.h"

#include <QVariant>
#include <QVariantList>
#include <new>

#include "platform/db/database.h"
#include "platform/db/recordset.h"

namespace common {

CheckInListImport importCheckInList(db::Recordset& table, const QString& path, const CheckInListRows& rows,
                                    const CheckInListProgress& progress) {
  CheckInListImport out;
  QStringList names, marks;
  for (int column : rows.columns) {
    if (column >= table.fieldCount()) {
      out.error = QStringLiteral("表 %1 只有 %2 列。").arg(table.tableName()).arg(table.fieldCount());
      return out;
    }
    names << db::Database::quoteName(table.fieldName(column));
    marks << QStringLiteral("?");
  }
  db::Database d;
  if (!d.open(table.connString()) || !d.transaction()) {
    out.error = d.lastError();
    return out;
  }
  sqlite3_stmt* insert = d.prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                                       .arg(db::Database::quoteName(table.tableName()), names.join(u','),
                                            marks.join(u',')));
  if (!insert) {
    out.error = d.lastError();
    return out;
  }
  QVariantList values(kCheckInListValues);
  const CheckInListPass pass = passCheckInListFile(
      path,
      [&](const QStringList& record) {
        for (int k = 0; k < kCheckInListValues; ++k)
          values[k] = record[k].isNull() ? QVariant() : QVariant(record[k]);
        bool written = d.exec(insert, values);
        const QString second = written && rows.secondHeat ? rows.secondHeat(record[0]) : QString();
        if (!second.isEmpty()) {
          values[0] = second;
          written = d.exec(insert, values);
        }
        if (!written) out.error = d.lastError();
        return written;
      },
      progress);
  d.finish(insert);
  if (pass.end == CheckInListEnd::Read && !d.commit()) out.error = d.lastError();
  if (pass.end != CheckInListEnd::Read || !out.error.isEmpty()) {
    d.rollback();
    if (pass.end == CheckInListEnd::Refused) out.refusal = pass.error;
    out.cancelled = pass.end == CheckInListEnd::Cancelled;
    return out;
  }
  out.records = int(pass.records);
  // The writer's pages go before the rows are read into the working copy.
  d.close();
  // Past the commit the rows are in the table: a read back that fails, for
  // memory too, must not say that nothing was imported.
  bool shown = false;
  try {
    shown = table.requery();
    if (!shown) out.error = table.lastError();
  } catch (const std::bad_alloc&) {
    out.error = QStringLiteral("内存不足。");
  }
  out.writtenNotShown = !shown;
  return out;
}

}  // namespace common
