/*
 * Turns the rows of the check-in table into heat list messages or into plain text records.
 * heatListValuesOf reads the current row, and both message functions walk the recordset and pass
 * each row through it. checkInListRecords reads cells by position instead. All three walks start
 * at the first row and move the caller's current row to past the last one.
 */
#include "chair/messaging/checkin_messages.h"

#include "common/checkin_list_file.h"
#include "platform/db/recordset.h"
#include "platform/ui/prompter.h"

namespace chair::messaging {

common::HeatListValues heatListValuesOf(const db::Recordset& rs) {
  auto text = [&](int column) {
    const QVariant v = rs.value(column);
    return v.isNull() ? QString() : v.toString();
  };
  common::HeatListValues v;
  const QVariant number = rs.value(QStringLiteral("小组序号"));
  v.heatNumber = number.isNull() ? QString() : number.toString();
  v.event = text(1);
  v.group = text(2);
  v.round = text(3);
  // Lane 1 is read from column 20 into bibs[0], lane 8 from column 27 into bibs[7].
  for (int lane = 1; lane <= 8; ++lane) v.bibs[lane - 1] = text(19 + lane);
  return v;
}

QList<common::HeatListWrite> checkInMessages(db::Recordset& rs) {
  QList<common::HeatListWrite> out;
  out.reserve(rs.recordCount());
  for (rs.moveFirst(); !rs.eof(); rs.moveNext()) out << common::writeChairHeatList(heatListValuesOf(rs));
  return out;
}

int sendCheckInHeats(db::Recordset& rs, const std::function<void(const QString&)>& send,
                     const std::function<void(int)>& pause) {
  int counter = 0;
  int handed = 0;
  for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
    ++counter;
    const common::HeatListWrite message = common::writeChairHeatList(heatListValuesOf(rs));
    // Refused rows count too. The counter reaches 11 on row 11, which pauses and resets it to 0,
    // so the next pauses come before rows 22 and 33.
    if (counter > 10) {
      pause(200);
      counter = 0;
    }
    if (!message.ok()) {
      ui::prompter().message(message.refusal);
      continue;
    }
    send(message.text);
    ++handed;
  }
  return handed;
}

QList<QStringList> checkInListRecords(db::Recordset& rs, const std::function<void()>& afterRow) {
  QList<QStringList> out;
  const int columns = rs.fieldCount();
  // The rows are read by position: a grid showing the table would follow a
  // moving current row and be drawn again for every row. The walk's end is
  // kept: past the last row.
  rs.moveFirst();
  const int rows = rs.recordCount();
  out.reserve(rows);
  for (int r = 0; r < rows; ++r) {
    QStringList record;
    record.reserve(columns);
    for (int c = 0; c < columns; ++c) record << common::checkInListValue(rs.valueAt(r, c));
    out << record;
    if (afterRow) afterRow();
  }
  // Reading by position did not move the current row, so it is put past the end here; an empty
  // table needs no move.
  if (rows > 0 && rs.moveLast()) rs.moveNext();
  return out;
}

}  // namespace chair::messaging
