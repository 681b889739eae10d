// The rule: a bulk write stores exactly what writing each row on its own
// would, in one transaction: a row's given columns take the values given,
// and no other column of it is written. Rows grouped by their set of
// columns, many to a statement, or all in one read of the table, and the
// union of many sets that keeps each row's other columns as stored, must
// each store that.
#include "platform/db/recordset_impl.h"

#include <algorithm>
#include <numeric>

namespace db {

// Whether `many` rows changing the same columns go through one UPDATE
// that reads the whole table (keyedUpdateStatement) rather than many that
// find each row by its key in a list of values: passing over a row it
// does not write costs about a fifteenth of finding and writing one that
// way, so once the rows written are an eighth of the table.
bool Recordset::Impl::writesByKeyedValues(size_t many) const {
  return db.takesKeyedValues() && many >= 256 && many * 8 >= rows.size();
}

bool Recordset::Impl::deleteStored(Database& d, qint64 key) {
  if (!stmts.remove)
    stmts.remove = compile(d, QStringLiteral("delete from %1 where _rowid_ = ?").arg(Database::quoteName(table)));
  return stmts.remove && d.exec(stmts.remove, {key});
}

// The stored values of the row `rowid`, as a read gives them (the
// defaults the table filled in), read as the driver read them.
bool Recordset::Impl::reread(Database& d, qint64 rowid, QVariantList& into) {
  sqlite3* h = d.handle();
  if (!stmts.reread) {
    stmts.reread = compile(d, QStringLiteral("select * from %1 where _rowid_ = ?").arg(Database::quoteName(table)));
    if (!stmts.reread) return fail(d.lastError());
  }
  if (!stmts.utf16Known) {
    stmts.utf16 = storesUtf16(h);
    stmts.utf16Known = true;
  }
  sqlite3_stmt* s = stmts.reread;
  sqlite3_bind_int64(s, 1, rowid);
  const int rc = sqlite3_step(s);
  const bool ok = rc == SQLITE_ROW;
  if (ok) {
    RowReader(s, 0, n(), stmts.utf16).read(into);
  } else if (rc == SQLITE_DONE) {
    fail(QStringLiteral("未知错误"));
  } else {
    fail(fetchError(h, s, rc));
  }
  sqlite3_reset(s);
  return ok;
}

bool Recordset::Impl::writeRow(Database& d, int r, Written& w) {
  Row& row = rows[r];
  w.row = r;
  QByteArray& cols = stmts.changed;
  QVariantList& vals = stmts.values;
  cols.clear();
  vals.clear();
  if (row.state == RowState::New) {
    for (int c = 0; c < n(); ++c) {
      if (row.values.at(c).isNull()) continue;
      const quint16 k = quint16(c);
      cols.append(reinterpret_cast<const char*>(&k), 2);
      vals.append(row.values.at(c));
    }
    sqlite3_stmt* s = insertStatement(d, cols);
    if (!s || !d.exec(s, vals)) return fail(d.lastError());
    w.rowid = d.lastInsertId();
    if (hasDefaults && !reread(d, w.rowid, w.reread)) return false;
    return true;
  }
  if (row.state == RowState::Changed) {
    // In the order of the table's columns, so that rows changing the same
    // columns share one statement.
    for (const auto& [c, stored] : row.original) {
      if (sameValue(stored, row.values.at(c))) continue;
      const quint16 k = quint16(c);
      cols.append(reinterpret_cast<const char*>(&k), 2);
    }
    if (cols.isEmpty()) return true;
    auto* first = reinterpret_cast<quint16*>(cols.data());
    std::sort(first, first + cols.size() / 2);
    for (qsizetype i = 0; i < cols.size() / 2; ++i) vals.append(row.values.at(first[i]));
    vals.append(rowidOf(r));
    sqlite3_stmt* s = updateStatement(d, cols);
    if (!s || !d.exec(s, vals)) return fail(d.lastError());
    if (d.rowsAffected() != 1)
      return fail(QStringLiteral("该记录已不在表中，修改无法保存"));
    return true;
  }
  if (row.state == RowState::Deleted) {
    if (!deleteStored(d, rowidOf(r))) return fail(d.lastError());
    return true;
  }
  return true;
}

// Values for stored rows (recordset.h, writeValues) written in one
// transaction, each changed field once with the last value given for it,
// rows in table order; the rows take them only once all are stored, so a
// failure leaves the working copy as it was.
bool Recordset::Impl::writeCells(const std::vector<Recordset::CellWrite>& in, const QString& what) {
  const size_t count = in.size();
  std::vector<int> rowOf(count);
  std::vector<int> start(rows.size() + 1, 0);
  Bookmark lastKey = kNoBookmark;
  int lastRow = -1;
  for (size_t i = 0; i < count; ++i) {
    const Recordset::CellWrite& w = in[i];
    // A row's cells mostly come one after another.
    const int r = w.row == lastKey ? lastRow : rowOfKey(w.row);
    lastKey = w.row;
    lastRow = r;
    if (r < 0 || !live(r) || rows[r].state == RowState::New)
      return fail(QStringLiteral("%1，所有修改均未写入：该记录已不在表中，修改无法保存").arg(what));
    if (w.column < 0 || w.column >= n() || w.column == aliasCol)
      return fail(QStringLiteral("%1，所有修改均未写入：没有第 %2 列。").arg(what).arg(w.column));
    rowOf[i] = r;
    ++start[size_t(r) + 1];
  }
  // The cells of each row together, in the order given (a count per row
  // rather than a sort, as a bulk step gives every row a few).
  for (size_t r = 0; r < rows.size(); ++r) start[r + 1] += start[r];
  std::vector<int> byRow(count);
  {
    std::vector<int> next(start.begin(), start.end() - 1);
    for (size_t i = 0; i < count; ++i) byRow[size_t(next[size_t(rowOf[i])]++)] = int(i);
  }
  // Each row's changed fields: (column, value), by column; the values as
  // the table stores them, only those of the fields that change, each
  // made once (a bulk step gives hundreds of thousands).
  std::vector<QVariant> value;
  value.reserve(count);
  struct RowChange {
    int row;
    int first, last;  // into `changed`
    int set;          // into `sets`, while there are no more than the limit
  };
  std::vector<RowChange> changes;
  std::vector<std::pair<int, int>> changed;
  changed.reserve(count);
  std::vector<QByteArray> sets;  // the distinct sets of changed columns, up to one past the limit
  for (size_t r = 0; r < rows.size(); ++r) {
    const int b = start[r], e = start[r + 1];
    // Each row's values lie apart from every other row's: those of the
    // rows a few on are asked for ahead of the comparisons.
    if (r + 8 < rows.size() && start[r + 8] != start[r + 9]) prefetchValues(rows[r + 8].values);
    if (b == e) continue;
    const int first = int(changed.size());
    for (int k = b; k < e; ++k) {
      const int i = byRow[size_t(k)];
      const int c = in[size_t(i)].column;
      auto same = std::find_if(changed.begin() + first, changed.end(), [c](const auto& x) { return x.first == c; });
      if (same != changed.end()) same->second = i;
      else changed.emplace_back(c, i);
    }
    const QVariantList& now = rows[r].values;
    size_t kept = size_t(first);
    for (size_t k = size_t(first); k < changed.size(); ++k) {
      const int c = changed[k].first;
      QVariant v = storedValue(aff[c], in[size_t(changed[k].second)].value);
      if (sameValue(now.at(c), v)) continue;
      value.push_back(std::move(v));
      changed[kept++] = {c, int(value.size() - 1)};
    }
    changed.resize(kept);
    if (int(changed.size()) == first) continue;
    std::sort(changed.begin() + first, changed.end());
    changes.push_back({int(r), first, int(changed.size()), 0});
    RowChange& ch = changes.back();
    if (sets.size() > size_t(kDistinctColumnSets)) continue;
    if (changes.size() > 1 && sameColumns(changed, changes[changes.size() - 2], ch)) {
      ch.set = changes[changes.size() - 2].set;
      continue;
    }
    const QByteArray k = columnSet(changed, first, int(changed.size()));
    ch.set = int(std::find(sets.begin(), sets.end(), k) - sets.begin());
    if (ch.set == int(sets.size())) sets.push_back(k);
  }
  if (changes.empty()) return true;
  // Rows changing ever other sets of columns (lanes drawn anew) would each
  // compile an UPDATE of their own: past a few sets, every row goes
  // through one UPDATE of the union of them, which keeps the stored value
  // of each column a row does not change (another window may have
  // written it since this copy was read).
  const bool writeUnion = sets.size() > size_t(kDistinctColumnSets);
  std::vector<std::pair<int, int>> unionCols;  // (column, unused), as `changed` holds them
  if (writeUnion) {
    std::vector<char> written(size_t(n()), 0);
    for (const auto& x : changed) written[size_t(x.first)] = 1;
    for (int c = 0; c < n(); ++c)
      if (written[size_t(c)]) unionCols.emplace_back(c, -1);
  }
  const int masks = writeUnion ? int(unionCols.size() + kFlagsPerMask - 1) / kFlagsPerMask : 0;
  if (!db.isOpen()) return fail(QStringLiteral("%1：数据库没有打开。").arg(what));
  if (!db.transaction()) return fail(QStringLiteral("%1：%2").arg(what, db.lastError()));
  const auto refuse = [&](const QString& why) {
    db.rollback();
    return fail(QStringLiteral("%1，所有修改均未写入：%2").arg(what, why));
  };
  QByteArray& cols = stmts.changed;
  QVariantList& vals = stmts.values;
  if (writeUnion) cols = columnSet(unionCols, 0, int(unionCols.size()));
  static const QVariant notGiven;
  // The values a row's UPDATE writes into the columns in `cols`, in turn;
  // in the union, nullptr for a column the row does not change.
  const auto eachValue = [&](const RowChange& ch, auto&& put) {
    if (!writeUnion) {
      for (int k = ch.first; k < ch.last; ++k) put(&value[size_t(changed[size_t(k)].second)]);
      return;
    }
    int k = ch.first;
    for (const auto& u : unionCols) {
      if (k < ch.last && changed[size_t(k)].first == u.first) put(&value[size_t(changed[size_t(k++)].second)]);
      else put(static_cast<const QVariant*>(nullptr));
    }
  };
  // A row's binds: in the union, first a flag for each column it changes,
  // kFlagsPerMask to a number, then a value for every column.
  const auto appendValues = [&](const RowChange& ch) {
    if (writeUnion) {
      const qsizetype at = vals.size();
      for (int m = 0; m < masks; ++m) vals.append(QVariant(qlonglong(0)));
      int i = 0;
      eachValue(ch, [&](const QVariant* v) {
        if (v) {
          QVariant& mask = vals[at + i / kFlagsPerMask];
          if (!MEET_PLANTED(6)) mask = QVariant(mask.toLongLong() | (qlonglong(1) << (i % kFlagsPerMask)));
        }
        vals.append(v ? *v : notGiven);
        ++i;
      });
      return;
    }
    eachValue(ch, [&](const QVariant* v) { vals.append(*v); });
  };
  const QString gone = QStringLiteral("该记录已不在表中，修改无法保存");
  // The rows changing the same columns go many at a time through one
  // UPDATE that finds each by its key: run a row at a time, starting and
  // ending each statement took about as long as writing its row. The rows
  // left over go one by one. Each row is written once, so the order of the
  // rows within the transaction changes nothing stored.
  if (!writeUnion)
    std::stable_sort(changes.begin(), changes.end(), [](const RowChange& a, const RowChange& b) { return a.set < b.set; });
  for (size_t b = 0; b < changes.size();) {
    size_t e = b + 1;
    if (writeUnion) e = changes.size();
    else {
      while (e < changes.size() && changes[e].set == changes[b].set) ++e;
      cols = sets[size_t(changes[b].set)];
    }
    if (writesByKeyedValues(e - b)) {
      sqlite3_stmt* st = keyedUpdateStatement(db, cols, writeUnion);
      if (!st) return refuse(db.lastError());
      Database::KeyedValues keyed;
      keyed.columns = int(cols.size() / 2);
      // By key, as the table is read.
      std::vector<size_t> order(e - b);
      std::iota(order.begin(), order.end(), b);
      const auto keyOf = [&](size_t j) { return rowidOf(changes[j].row); };
      if (!std::is_sorted(order.begin(), order.end(), [&](size_t x, size_t y) { return keyOf(x) < keyOf(y); }))
        std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return keyOf(x) < keyOf(y); });
      keyed.keys.reserve(order.size());
      keyed.values.reserve(order.size() * size_t(keyed.columns));
      for (size_t k = 0; k < order.size(); ++k) {
        const size_t j = order[k];
        keyed.keys.push_back(keyOf(j));
        const size_t from = MEET_PLANTED(2) && k > 0 && k + 1 == order.size() ? order[k - 1] : j;
        eachValue(changes[from], [&](const QVariant* v) { keyed.values.push_back(v); });
      }
      if (!db.exec(st, keyed)) return refuse(db.lastError());
      if (db.rowsAffected() != int(e - b)) return refuse(gone);
      b = e;
      continue;
    }
    const int many = rowsPerUpdate(int(cols.size() / 2) + masks);
    size_t i = b;
    if (many > 1 && e - i >= size_t(many)) {
      sqlite3_stmt* st = manyRowsUpdateStatement(db, cols, many, masks);
      if (!st) return refuse(db.lastError());
      for (; e - i >= size_t(many); i += size_t(many)) {
        vals.clear();
        for (size_t j = i; j < i + size_t(many); ++j) {
          vals.append(rowidOf(changes[j].row));
          appendValues(changes[j]);
        }
        if (!db.exec(st, vals)) return refuse(db.lastError());
        if (db.rowsAffected() != many) return refuse(gone);
      }
    }
    if (i < e) {
      sqlite3_stmt* st = updateStatement(db, cols, masks);
      if (!st) return refuse(db.lastError());
      for (; i < e; ++i) {
        vals.clear();
        appendValues(changes[i]);
        vals.append(rowidOf(changes[i].row));
        if (!db.exec(st, vals)) return refuse(db.lastError());
        if (db.rowsAffected() != 1) return refuse(gone);
      }
    }
    b = e;
  }
  if (!db.commit()) return refuse(db.lastError());
  std::vector<char> columns(size_t(n()), 0);
  for (size_t j = 0; j < changes.size(); ++j) {
    if (j + 8 < changes.size()) prefetchValues(rows[size_t(changes[j + 8].row)].values);
    const RowChange& ch = changes[j];
    for (int k = ch.first; k < ch.last; ++k) {
      columns[size_t(changed[size_t(k)].first)] = 1;
      rows[size_t(ch.row)].values[changed[size_t(k)].first] = std::move(value[size_t(changed[size_t(k)].second)]);
    }
  }
  resetAfter(Change::BulkWrite, {.columns = &columns});
  return true;
}

template <typename Change>
bool Recordset::Impl::sameColumns(const std::vector<std::pair<int, int>>& changed, const Change& a, const Change& b) {
  if (a.last - a.first != b.last - b.first) return false;
  for (int k = 0; k < a.last - a.first; ++k)
    if (changed[size_t(a.first + k)].first != changed[size_t(b.first + k)].first) return false;
  return true;
}

// Columns as an UPDATE's statement is kept by: their numbers as 16-bit pairs.
QByteArray Recordset::Impl::columnSet(const std::vector<std::pair<int, int>>& changed, int first, int last) {
  QByteArray k;
  k.reserve(2 * (last - first));
  for (int i = first; i < last; ++i) {
    const quint16 c = quint16(changed[size_t(i)].first);
    k.append(reinterpret_cast<const char*>(&c), 2);
  }
  return k;
}

void Recordset::Impl::applyWritten(const Written& w, bool unmark) {
  Row& row = rows[w.row];
  switch (row.state) {
    case RowState::New: {
      // A rowid of 0 or below that has no key yet takes the row's own.
      qint64 key = w.rowid > 0 ? w.rowid : keyOfRowid.value(w.rowid, kNoBookmark);
      if (key == kNoBookmark) {
        key = row.key;
        keyOfRowid.insert(w.rowid, key);
        rowidOfKey.insert(key, w.rowid);
      }
      // SQLite hands out the rowid of the last row again once it is
      // deleted: a row this copy still holds under that key is gone.
      const int freed = rowByKey.find(key);
      if (freed >= 0 && freed != w.row) dropFreedRow(freed);
      const qint64 temporary = row.key;
      row.key = key;
      row.state = RowState::Stored;
      resetAfter(Change::RowWritten, {.row = w.row, .oldKey = temporary});
      if (!w.reread.isEmpty())
        for (int c = 0; c < n(); ++c) setCell(w.row, c, w.reread[c]);
      else if (aliasCol >= 0)
        setCell(w.row, aliasCol, QVariant(w.rowid));
      break;
    }
    case RowState::Changed:
      row.original = {};
      row.state = RowState::Stored;
      break;
    case RowState::Deleted:
      row.state = RowState::Gone;
      row.original = {};
      resetAfter(Change::RowGone, {.row = w.row});
      break;
    default:
      break;
  }
  if (unmark) pending.erase(w.row);
}

void Recordset::Impl::dropFreedRow(int r) {
  Row& gone = rows[size_t(r)];
  gone.state = RowState::Gone;
  gone.original = {};
  pending.erase(r);
  const int p = posOfRow(r);
  if (p < 0) {
    resetAfter(Change::RowGone, {.row = r});
    return;
  }
  const bool current = curRow() == r;
  const int before = curPosition();
  emit q->rowAboutToBeRemoved(p);
  view.erase(view.begin() + p);
  resetAfter(Change::RowDeleted, {.row = r});
  emit q->rowRemoved(p);
  if (current) onDeleted = true;
  else if (p < pos) --pos;
  // An empty view has no place for a deleted row: it is at both ends.
  if (view.empty()) {
    onDeleted = false;
    pos = 0;
  }
  if (current || before != curPosition()) emit q->currentChanged(curPosition());
}

// Writes every pending row in one transaction; all or nothing.
bool Recordset::Impl::writePending(const QString& what) {
  if (pending.empty()) return true;
  reason.clear();
  if (!db.isOpen()) {
    reason = QStringLiteral("数据库没有打开。");
    return fail(QStringLiteral("%1：%2").arg(what, reason));
  }
  if (!db.transaction()) {
    reason = db.lastError();
    return fail(QStringLiteral("%1：%2").arg(what, reason));
  }
  // Deletions first, then changes, then new rows in the order they were added.
  std::vector<int> order[3];
  pending.forEach([&](int r) {
    switch (rows[r].state) {
      case RowState::Deleted: order[0].push_back(r); break;
      case RowState::Changed: order[1].push_back(r); break;
      case RowState::New: order[2].push_back(r); break;
      default: break;
    }
  });
  std::vector<Written> done;
  done.reserve(pending.size());
  for (const std::vector<int>& pass : order) {
    for (int r : pass) {
      done.emplace_back();
      if (!writeRow(db, r, done.back())) {
        reason = error;
        db.rollback();
        return fail(QStringLiteral("%1，所有修改均未写入：%2").arg(what, reason));
      }
    }
  }
  if (!db.commit()) {
    reason = db.lastError();
    db.rollback();
    return fail(QStringLiteral("%1，所有修改均未写入：%2").arg(what, reason));
  }
  // Every pending row was written.
  for (const Written& w : done) applyWritten(w, false);
  pending.clear();
  resetAfter(Change::Wrote);
  return true;
}

bool Recordset::Impl::writeOne(int r) {
  Written w;
  if (!writeRow(db, r, w))
    return fail(QStringLiteral("写入表 %1 失败：%2").arg(table, error));
  applyWritten(w);
  resetAfter(Change::Wrote);
  return true;
}

}  // namespace db
