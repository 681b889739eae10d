/*
 * Makes the rows of the records table from the catalogue, tests the values held in it, writes it
 * and turns it into an export sheet. The event and group pairs from catalogueRecordRows pass
 * through missingRecordRows, which keeps those without a row, and addRecordRows inserts pairs in
 * that same form. One number test and one refusal text serve both a value being typed, through
 * RecordsGridModel, and the stored rows, through recordsFault. The two functions that change the
 * table outside the grid each hand their statements to writeInTransaction, so a false from a
 * statement has to reach it.
 */
#include "chair/results/records.h"

#include "chair/meet/catalogue.h"
#include "chair/meet/codes.h"
#include "chair/results/table_writes.h"
#include "chair/results/workbook_cells.h"
#include "common/plain_number.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/text/basic.h"
#include "platform/ui/prompter.h"

namespace chair::results {

using workbook::CellRange;

namespace {
const QString kColEvent = QStringLiteral("项目码");
const QString kColGroup = QStringLiteral("组码");
const QString kColSex = QStringLiteral("性别");

RecordRow recordRow(const QString& event, const QString& group) {
  QString sex = groupSexForRecord(group);
  if (sex.isNull()) sex = QStringLiteral("");  // empty text, not Null
  return {event, group, sex};
}
}  // namespace

// The catalogue lists are read from index 1 up to their counts; slot 0 is not used. With 2 events
// and 3 groups this gives 6 rows, the first three all for event 1.
QVector<RecordRow> catalogueRecordRows(const VozerModule& m) {
  QVector<RecordRow> out;
  if (m.eventCount <= 0 || m.groupCount <= 0) return out;
  for (int i = 1; i <= m.eventCount; ++i)
    for (int j = 1; j <= m.groupCount; ++j) out.append(recordRow(m.eventCodes.value(i), m.groupCodes.value(j)));
  return out;
}

// Each pair replaces the snapshot's filter and the rows left are counted. A pair whose filter
// could not be set is listed as missing too.
QVector<RecordRow> missingRecordRows(const VozerModule& m, db::Recordset& snapshot) {
  QVector<RecordRow> out;
  for (const RecordRow& row : catalogueRecordRows(m))
    if (!setFilter2(snapshot, kColEvent, row.event, kColGroup, row.group) || snapshot.recordCount() == 0)
      out.append(row);
  // Without this the snapshot would keep showing just the last pair looked up. A filter the caller
  // had set before the call is not restored.
  snapshot.clearFilter();
  return out;
}

bool addRecordRows(const QString& connString, const QVector<RecordRow>& rows, QString* error) {
  // Names cannot be bound as parameters, so they are quoted into the text, while the three values
  // are bound. The record itself starts as empty text, which the number test accepts.
  const QString sql = QStringLiteral("insert into %1 (%2, %3, %4, %5) values (?, ?, ?, '')")
                          .arg(db::Database::quoteName(kRecordsTable), db::Database::quoteName(kColEvent),
                               db::Database::quoteName(kColGroup), db::Database::quoteName(kColSex),
                               db::Database::quoteName(kColRecord));
  return writeInTransaction(
      connString,
      [&](db::Database& d) {
        // The first insert that fails ends the loop, and its false is what tells
        // writeInTransaction of the failure. An empty list succeeds without inserting.
        for (const RecordRow& r : rows)
          if (!d.exec(sql, {r.event, r.group, r.sex})) return false;
        return true;
      },
      error);
}

bool deleteAllRecords(const QString& connString, QString* error) {
  return writeInTransaction(
      connString,
      [](db::Database& d) { return d.exec(QStringLiteral("delete from ") + db::Database::quoteName(kRecordsTable)); },
      error);
}

namespace {
// "100米 男甲的记录“2分10.5”不是数字，" + what follows + the typing hint.
QString recordRefusal(const QString& event, const QString& group, const QString& value, const QString& then) {
  return basic::Trim(event) + QLatin1Char(' ') + basic::Trim(group) + QStringLiteral("的记录“") + basic::Trim(value) +
         QStringLiteral("”不是数字，") + then + u'\n' + kRecordTypingHint;
}
}  // namespace

QString recordsFault(const VozerModule& m, const QVector<StoredRecord>& rows, int* offendingRow) {
  for (int i = 1; i <= m.unitCount; ++i)
    if (basic::Trim(m.unitNames.value(i)).isEmpty()) return kBlankUnitName;
  for (int i = 1; i <= m.eventCount; ++i)
    if (basic::Trim(m.eventCodes.value(i)).isEmpty()) return kBlankEventCode;
  // This pass covers all rows before the number test starts, so "12秒" in the fifth row is reported
  // ahead of "2:10.50" in the second. For the fifth row offendingRow gets 4; the blank name and
  // blank code tests leave it untouched.
  for (int r = 0; r < rows.size(); ++r) {
    const QString value = rows[r].record.toString();
    if (value.contains(QStringLiteral("秒")) || value.contains(QStringLiteral("米"))) {
      if (offendingRow) *offendingRow = r;
      return kUnitWordInRecord;
    }
  }
  for (int r = 0; r < rows.size(); ++r) {
    const StoredRecord& row = rows[r];
    if (common::isEmptyOrPlainNumber(row.record.toString())) continue;
    if (offendingRow) *offendingRow = r;
    return recordRefusal(row.event, row.group, row.record.toString(), QStringLiteral("请改正后再确定！"));
  }
  return QString();
}

QString typedRecordRefusal(const QString& event, const QString& group, const QString& value) {
  if (common::isEmptyOrPlainNumber(value)) return QString();
  return recordRefusal(event, group, value, QStringLiteral("未写入历史记录表，请改正后再输入！"));
}

bool RecordsGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  db::Recordset* rs = recordset();
  // Only an edit of the record column is tested; other columns and roles go straight to the base
  // class. Returning false before the base call is what keeps a refused value out of the
  // recordset.
  if (role == Qt::EditRole && index.isValid() && rs && index.column() == rs->fieldIndex(kColRecord)) {
    const QString refusal = typedRecordRefusal(rs->valueAt(index.row(), rs->fieldIndex(kColEvent)).toString(),
                                               rs->valueAt(index.row(), rs->fieldIndex(kColGroup)).toString(),
                                               value.toString());
    if (!refusal.isEmpty()) {
      ui::prompter().message(refusal);
      return false;
    }
  }
  return db::RecordsetModel::setData(index, value, role);
}

QString recordsCloseQuestion(int rows) {
  return QStringLiteral("系统已接受 ") + QString::number(rows) +
         QStringLiteral("个历史记录的设定，现在要关闭历史记录窗口吗？");
}

workbook::Workbook recordsWorkbook(const db::Recordset& rs) {
  workbook::Workbook book;
  workbook::Sheet& sheet = book.addSheet(kRecordsSheet);
  sheet.setDefaultVAlign(workbook::VAlign::Center);
  const int fields = rs.fieldCount();
  writeHeader(sheet, rs);
  const int recordColumn = rs.fieldIndex(kColRecord);
  // Row 1 is the header. The counter moves only when a row is written, so skipped rows leave no
  // gaps.
  int r = 2;
  for (int p = 0; p < rs.recordCount(); ++p) {
    const QVariant record = recordColumn >= 0 ? rs.valueAt(p, recordColumn) : QVariant();
    if (record.isNull() || record.toString().isEmpty()) continue;
    writeRow(sheet, r++, rs, p, recordColumn);
  }
  // The counter stands one past the last row written: two records fill rows 2 and 3, leave it at
  // 4, and the frame ends at row 3. With no records the frame holds the header alone.
  const CellRange block(1, 1, r - 1, qMax(1, fields));
  centreBlock(sheet, block);
  sheet.setBorders(block, workbook::Line::Thin, workbook::Line::Thin, workbook::Line::Thin);
  return book;
}

}  // namespace chair::results
