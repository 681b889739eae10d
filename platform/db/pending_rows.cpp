// The rule: a pending change is written, or taken back, exactly once; a
// row's stored values stay known until it is written or its change is
// dropped.
#include "platform/db/recordset_impl.h"

#include <algorithm>

namespace db {

// A new row of these values after the last, pending and out of the view;
// its number in `rows`. The caller places it and tells the caches (RowAdded).
int Recordset::Impl::newRow(QVariantList values) {
  Row row;
  row.key = nextTemp--;
  row.state = RowState::New;
  row.values = std::move(values);
  const int r = int(rows.size());
  rows.push_back(std::move(row));
  pending.insert(r);
  return r;
}

// The value goes into the row as a pending change; a stored row keeps the
// value it replaces, to write only what changed and to take it back.
void Recordset::Impl::stage(int r, int c, const QVariant& v) {
  Row& row = rows[r];
  if (row.state == RowState::Stored) {
    row.state = RowState::Changed;
    pending.insert(r);
  }
  if (row.state == RowState::Changed &&
      std::none_of(row.original.begin(), row.original.end(), [&](const auto& o) { return o.first == c; }))
    row.original.emplace_back(c, row.values.at(c));
  row.values[c] = v;
}

// The row goes: a new row at once, a stored one from the table at once
// (Immediate) or at updateBatch() (Batch). The view, and the caches once
// it leaves the view (RowDeleted), are the caller's.
bool Recordset::Impl::removeRow(int r) {
  Row& row = rows[r];
  if (row.state == RowState::New) {
    row.state = RowState::Gone;
    pending.erase(r);
  } else if (lock == LockMode::Immediate) {
    if (!deleteStored(db, rowidOf(r)))
      return fail(QStringLiteral("删除表 %1 的记录失败：%2").arg(table, db.lastError()));
    row.state = RowState::Gone;
    row.original = {};
    pending.erase(r);
  } else {
    row.state = RowState::Deleted;
    pending.insert(r);
  }
  return true;
}

void Recordset::Impl::dropPending() {
  pending.forEach([&](int r) {
    Row& row = rows[r];
    if (row.state == RowState::New) {
      row.state = RowState::Gone;
      resetAfter(Change::RowGone, {.row = r});
    } else {
      for (const auto& [c, stored] : row.original) row.values[c] = stored;
      row.original = {};
      row.state = RowState::Stored;
    }
  });
  pending.clear();
}

}  // namespace db
