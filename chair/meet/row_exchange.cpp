/*
 * Swaps the chosen columns' values between the current row and a neighbour, working through a
 * second, batch-locked recordset on the same table. The caller's recordset supplies the position
 * and the two bookmarks. It is re-read only after the batch is written, and then moved to the
 * neighbour.
 */
#include "chair/meet/row_exchange.h"

#include <QVariantList>

#include "common/window_util.h"
#include "platform/db/recordset.h"

namespace chair {

bool exchangeWithNeighbour(db::Recordset& rs, int direction, const QList<int>& columns,
                           QString* error) {
  if (rs.bof() || rs.eof()) return false;
  const int pos = rs.absolutePosition();
  const int target = pos + direction;
  // With 5 rows, position 4 and direction 1 give target 5, which is refused; so is -1 from
  // position 0.
  if (target < 0 || target >= rs.recordCount()) return false;
  // An edit in progress is stored first, so the re-read below loses nothing.
  if (!rs.update()) {
    if (error) *error = rs.lastError();
    return false;
  }
  const db::Bookmark mine = rs.bookmarkAt(pos);
  const db::Bookmark theirs = rs.bookmarkAt(target);

  db::Recordset batch;
  if (!batch.open(rs.connString(), rs.tableName(), db::LockMode::Batch)) {
    if (error) *error = batch.lastError();
    return false;
  }
  if (!batch.setBookmark(mine)) {
    if (error) *error = QStringLiteral("要移动的行已不在表中！");
    return false;
  }
  QVariantList a;
  for (int c : columns) a << batch.value(c);
  if (!batch.setBookmark(theirs)) {
    if (error) *error = QStringLiteral("要移动的行已不在表中！");
    return false;
  }
  QVariantList b;
  for (int c : columns) b << batch.value(c);
  // The batch still stands on the neighbour, the row read last, so the current row's values go in
  // there first.
  for (int i = 0; i < columns.size(); ++i) batch.setValue(columns[i], a[i]);
  batch.setBookmark(mine);
  for (int i = 0; i < columns.size(); ++i) batch.setValue(columns[i], b[i]);
  if (!batch.updateBatch()) {
    if (error) *error = batch.lastError();
    return false;
  }
  common::resyncOrTell(rs);
  rs.setBookmark(theirs);
  return true;
}

}  // namespace chair
