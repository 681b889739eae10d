// The rule: a statement kept is the statement that would be compiled now
// for the same columns; how many are kept, and when they are given up,
// changes nothing written.
#include "platform/db/recordset_impl.h"
#include "platform/db/write_statements.h"

#include <algorithm>
#include <atomic>

namespace db {

namespace {
std::atomic<long long> compiled{0};
}  // namespace

long long writeStatementsCompiled() { return compiled.load(std::memory_order_relaxed); }

sqlite3_stmt* Recordset::Impl::compile(Database& d, const QString& sql) {
  compiled.fetch_add(1, std::memory_order_relaxed);
  return d.prepare(sql);
}

void Recordset::Impl::finishStatements() {
  for (sqlite3_stmt* s : std::as_const(stmts.updates)) db.finish(s);
  for (sqlite3_stmt* s : std::as_const(stmts.manyRowUpdates)) db.finish(s);
  for (sqlite3_stmt* s : std::as_const(stmts.keyedUpdates)) db.finish(s);
  for (auto* kept : {&stmts.keepingUpdates, &stmts.keepingManyRowUpdates, &stmts.keepingKeyedUpdates}) {
    for (sqlite3_stmt* s : std::as_const(*kept)) db.finish(s);
    kept->clear();
  }
  for (sqlite3_stmt* s : std::as_const(stmts.inserts)) db.finish(s);
  db.finish(stmts.remove);
  db.finish(stmts.reread);
  stmts.updates.clear();
  stmts.manyRowUpdates.clear();
  stmts.keyedUpdates.clear();
  stmts.inserts.clear();
  stmts.remove = stmts.reread = nullptr;
  stmts.utf16Known = false;
}

qsizetype Recordset::Impl::keptStatements() const {
  return stmts.updates.size() + stmts.manyRowUpdates.size() + stmts.keyedUpdates.size() + stmts.inserts.size() +
         stmts.keepingUpdates.size() + stmts.keepingManyRowUpdates.size() + stmts.keepingKeyedUpdates.size();
}

// The INSERT of a new row filling the columns listed in `cols`.
sqlite3_stmt* Recordset::Impl::insertStatement(Database& d, const QByteArray& cols) {
  auto it = stmts.inserts.constFind(MEET_PLANTED(14) ? QByteArray::number(cols.size()) : cols);
  if (it != stmts.inserts.constEnd()) return *it;
  const QString t = Database::quoteName(table);
  QStringList names, marks;
  const auto* c = reinterpret_cast<const quint16*>(cols.constData());
  for (qsizetype i = 0; i < cols.size() / 2; ++i) {
    names.append(Database::quoteName(fields[c[i]].name));
    marks.append(QStringLiteral("?"));
  }
  sqlite3_stmt* s = compile(
      d, names.isEmpty() ? QStringLiteral("insert into %1 default values").arg(t)
                         : QStringLiteral("insert into %1 (%2) values (%3)").arg(t, names.join(u','), marks.join(u',')));
  if (s) stmts.inserts.insert(MEET_PLANTED(14) ? QByteArray::number(cols.size()) : cols, s);
  return s;
}

// An UPDATE of the columns listed in `cols` (column numbers as 16-bit
// pairs), compiled once and kept in `kept`: `set(name, i)` gives the
// assignment of the i-th of them, `sql(table, sets)` the statement.
template <typename Set, typename Sql>
sqlite3_stmt* Recordset::Impl::keptUpdate(Database& d, QHash<QByteArray, sqlite3_stmt*>& kept, const QByteArray& cols, Set&& set,
                         Sql&& sql) {
  auto it = kept.constFind(cols);
  if (it != kept.constEnd()) return *it;
  QStringList sets;
  const auto* c = reinterpret_cast<const quint16*>(cols.constData());
  for (qsizetype i = 0; i < cols.size() / 2; ++i) sets.append(set(Database::quoteName(fields[c[i]].name), int(i)));
  sqlite3_stmt* s = compile(d, sql(Database::quoteName(table), sets.join(u',')));
  if (s) kept.insert(cols, s);
  return s;
}

// A column's new value where the row's flag for it is set (the i-th of
// the union, its flags in `mask(m)`), else the value it holds.
QString Recordset::Impl::keptOrNew(const QString& name, int i, const QString& mask, const QString& value) {
  return QStringLiteral("%1 = CASE WHEN %2 & %3 THEN %4 ELSE %1 END")
      .arg(name, mask, QString::number(qlonglong(1) << (i % kFlagsPerMask)), value);
}

// The UPDATE of one row, found by its key, bound after the values (in a
// union of `masks` flag numbers, after those and the values).
sqlite3_stmt* Recordset::Impl::updateStatement(Database& d, const QByteArray& cols, int masks) {
  if (masks == 0)
    return keptUpdate(
        d, stmts.updates, cols, [](const QString& name, int) { return name + QStringLiteral(" = ?"); },
        [](const QString& t, const QString& sets) { return QStringLiteral("update %1 set %2 where _rowid_ = ?").arg(t, sets); });
  const int columns = int(cols.size() / 2);
  return keptUpdate(
      d, stmts.keepingUpdates, cols,
      [masks](const QString& name, int i) {
        return keptOrNew(name, i, QStringLiteral("?%1").arg(1 + i / kFlagsPerMask), QStringLiteral("?%1").arg(1 + masks + i));
      },
      [&](const QString& t, const QString& sets) {
        return QStringLiteral("update %1 set %2 where _rowid_ = ?%3").arg(t, sets).arg(1 + masks + columns);
      });
}

// How many rows one UPDATE of `columns` columns takes at a time: within
// the database's limit of bound values, each row binding its key too. One
// where the database cannot join an UPDATE to a list of values.
int Recordset::Impl::rowsPerUpdate(int columns) const {
  if (sqlite3_libversion_number() < 3033000) return 1;  // UPDATE ... FROM
  sqlite3* h = db.handle();
  const int limit = h ? sqlite3_limit(h, SQLITE_LIMIT_VARIABLE_NUMBER, -1) : 999;
  return std::min(64, limit / (columns + 1));
}

// The UPDATE of `many` rows at once, each row's key and then its values
// in the order of `cols` (in a union, its `masks` flag numbers before them).
sqlite3_stmt* Recordset::Impl::manyRowsUpdateStatement(Database& d, const QByteArray& cols, int many, int masks) {
  const int shift = MEET_PLANTED(1) ? 1 : 2;
  return keptUpdate(
      d, masks ? stmts.keepingManyRowUpdates : stmts.manyRowUpdates, cols,
      [&](const QString& name, int i) {
        const QString value = QStringLiteral("\"新值\".column%1").arg(i + shift + masks);
        if (masks == 0) return QStringLiteral("%1 = %2").arg(name, value);
        return keptOrNew(name, i, QStringLiteral("\"新值\".column%1").arg(2 + i / kFlagsPerMask), value);
      },
      [&](const QString& t, const QString& sets) {
        const QString row = QStringLiteral("(?") + QStringLiteral(",?").repeated(cols.size() / 2 + masks) + QLatin1Char(')');
        QStringList tuples;
        for (int r = 0; r < many; ++r) tuples.append(row);
        return QStringLiteral("update %1 set %2 from (values %3) as \"新值\" where %1._rowid_ = \"新值\".column1")
            .arg(t, sets, tuples.join(u','));
      });
}

// The UPDATE of every row whose key is among the Database::KeyedValues it
// is run with, in one read of the table; `keeping`, a value not given
// keeps the one stored.
sqlite3_stmt* Recordset::Impl::keyedUpdateStatement(Database& d, const QByteArray& cols, bool keeping) {
  if (keeping && MEET_PLANTED(19)) {
    const auto plain = stmts.keyedUpdates.constFind(cols);
    if (plain != stmts.keyedUpdates.constEnd()) return *plain;
  }
  return keptUpdate(
      d, keeping ? stmts.keepingKeyedUpdates : stmts.keyedUpdates, cols,
      [keeping](const QString& name, int i) {
        return keeping ? QStringLiteral("%1 = meet_value(?1, _rowid_, %2, %1)").arg(name).arg(i)
                       : QStringLiteral("%1 = meet_value(?1, _rowid_, %2)").arg(name).arg(i);
      },
      [](const QString& t, const QString& sets) {
        return QStringLiteral("update %1 set %2 where meet_row(?1, _rowid_)").arg(t, sets);
      });
}

}  // namespace db
