#include "common/checkin_list_import.h"

#include <QVariant>
#include <QVariantList>
#include <new>

#include "common/import_read_back.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/ui/prompter.h"

namespace common {

CheckInListImport importCheckInList(db::Recordset& table, const QString& path, const CheckInListRows& rows,
                                    ui::Progress* progress) {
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
  qint64 written = 0;  // rows
  const CheckInListPass pass = passCheckInListFile(
      path,
      [&](const QStringList& record) {
        for (int k = 0; k < kCheckInListValues; ++k)
          values[k] = record[k].isNull() ? QVariant() : QVariant(record[k]);
        bool ok = d.exec(insert, values);
        written += ok;
        const QString second = ok && rows.secondHeat ? rows.secondHeat(record[0]) : QString();
        if (!second.isEmpty()) {
          values[0] = second;
          ok = d.exec(insert, values);
          written += ok;
        }
        if (!ok) out.error = d.lastError();
        return ok;
      },
      progress ? progress->callback() : CheckInListProgress());
  d.finish(insert);
  const bool whole = pass.end == CheckInListEnd::Read && out.error.isEmpty();
  // 取消 is heard up to the commit and not offered after it: past it the
  // rows are in the table.
  out.cancelled = pass.end == CheckInListEnd::Cancelled || (whole && progress && !progress->passPointOfNoReturn());
  // The commit waits on the disk: the dialog, past its 取消 now, goes on
  // painting meanwhile.
  const std::function<void()> waiting = [progress] { progress->step(0, 0); };
  if (whole && !out.cancelled && !d.commit(progress ? waiting : std::function<void()>()))
    out.error = d.lastError();
  if (!whole || out.cancelled || !out.error.isEmpty()) {
    d.rollback();
    if (pass.end == CheckInListEnd::Refused) out.refusal = pass.error;
    return out;
  }
  out.records = int(pass.records);
  // Past the commit the rows are in the table: nothing that fails or is
  // thrown from here on, memory run out among it, may say that nothing was
  // imported.
  bool shown = false;
  try {
    // The writer's pages go before the rows are read into the working copy.
    d.close();
    const qint64 rowsToRead = written + table.recordCount();
    shown = progress ? table.requery([&](qint64 read) { progress->step(read, rowsToRead); }) : table.requery();
    if (!shown) out.error = table.lastError();
  } catch (const std::bad_alloc&) {
    out.error = QStringLiteral("内存不足。");
  }
  out.writtenNotShown = !shown;
  return out;
}

CheckInImportMessage checkInImportMessage(const CheckInListImport& outcome, const QString& path,
                                          const QString& table) {
  if (!outcome.refusal.isEmpty()) return {outcome.refusal, true};
  if (outcome.writtenNotShown)
    return {importedNotReadBack(QStringLiteral("检录文件“%1”").arg(path), table, outcome.error)};
  if (!outcome.error.isEmpty())
    return {QStringLiteral("检录文件“%1”导入失败，未导入任何记录：%2").arg(path, outcome.error)};
  return {};
}

}  // namespace common
