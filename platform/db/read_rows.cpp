// The rule: the working copy read holds every row of the table (or of the
// query) in the order SQLite gives them, each value as the Qt driver gives
// it.
#include "platform/db/recordset_impl.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <memory>

namespace db {

// ---- reading ----
bool Recordset::Impl::readFields(Database& d) {
  fields.clear();
  aff.clear();
  byName.clear();
  aliasCol = -1;
  hasDefaults = false;
  bool ok = false;
  const auto info = d.select(
      QStringLiteral("select name, type, pk, dflt_value from pragma_table_info(?) order by cid"),
      {table}, &ok);
  if (!ok) return fail(QStringLiteral("读取表 %1 失败：%2").arg(table, d.lastError()));
  if (info.isEmpty()) return fail(QStringLiteral("表 %1 不存在。").arg(table));
  int pkCount = 0, pkCol = -1;
  for (const QVariantList& f : info) {
    Field fd;
    fd.name = f[0].toString();
    fd.declaredType = f[1].toString();
    const Affinity a = affinityOf(fd.declaredType);
    fd.numeric = isNumericAffinity(a);
    fd.integer = a == Affinity::Integer;
    if (f[2].toInt() > 0) {
      ++pkCount;
      pkCol = fields.size();
    }
    if (!f[3].isNull()) hasDefaults = true;
    byName.insert(asciiLower(fd.name), fields.size());
    fields.append(fd);
    aff.append(a);
  }
  if (pkCount == 1 && fields[pkCol].declaredType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0) {
    aliasCol = pkCol;
    fields[pkCol].rowidAlias = true;
  }
  return true;
}

QString Recordset::Impl::readFailure(const QString& why) const {
  const QString what = isQuery ? QStringLiteral("查询") : QStringLiteral("表 ") + table;
  return QStringLiteral("读取%1失败：%2").arg(what, why);
}

// Reads every row of the source into `out`; the working copy is untouched.
bool Recordset::Impl::readRows(Database& d, std::vector<Row>& out, const RowsTold& told) {
  out.clear();
  // A re-read finds about as many rows as the last read.
  out.reserve(std::max<std::size_t>(1024, rows.size()));
  if (isQuery) return readQueryRows(d, out, told);
  sqlite3* h = d.handle();
  if (!h) return fail(readFailure(QStringLiteral("数据库连接不是 SQLite 连接。")));
  const QString sql = QStringLiteral("select _rowid_, * from %1").arg(Database::quoteName(table));
  sqlite3_stmt* compiled = nullptr;
  const int rc =
      sqlite3_prepare16_v2(h, sql.utf16(), int(sql.size() * qsizetype(sizeof(QChar))), &compiled, nullptr);
  // Finished however the read ends, a throw from the one told of it
  // included: a statement left unfinished keeps its connection from closing.
  const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> s(compiled, sqlite3_finalize);
  if (rc != SQLITE_OK || !s) return fail(readFailure(failureOf(h, sql)));
  const auto key = [&](Row& row) {
    const qint64 rowid = sqlite3_column_int64(s.get(), 0);
    row.key = rowid > 0 ? rowid : keyOf(rowid);
  };
  return telling(told, [&](auto tell) { return stepRows(h, s.get(), 1, out, key, tell); });
}

// Steps `s` to its end, each row into `out` (its values from column
// `first` on). Fails where the driver would have, told as failureText()
// tells it.
template <class KeyFn, class TellFn>
bool Recordset::Impl::stepRows(sqlite3* h, sqlite3_stmt* s, int first, std::vector<Row>& out, KeyFn key,
                                TellFn tell) {
  RowReader reader(s, first, n(), storesUtf16(h));
  for (;;) {
    tell(out.size());
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) {
      const QString why = fetchError(h, s, rc);
      sqlite3_reset(s);
      return fail(readFailure(why));
    }
    Row& row = out.emplace_back();
    key(row);
    reader.read(row.values);
  }
  return true;
}

// A query of the caller's own goes through the driver to run, so that its
// fields are described as the driver describes them; its rows after the
// first come straight from its statement.
bool Recordset::Impl::readQueryRows(Database& d, std::vector<Row>& out, const RowsTold& told) {
  QSqlQuery qq(d.connection());
  qq.setForwardOnly(true);
  if (!qq.prepare(querySql)) return fail(readFailure(failureOf(qq.lastError(), d, querySql)));
  for (int i = 0; i < queryBinds.size(); ++i) qq.bindValue(i, queryBinds[i]);
  // The driver reads the first row as it runs the statement, which may take
  // as long as the rest: the read is told before it, as a table's is.
  if (told) told(0);
  if (!qq.exec()) return fail(readFailure(failureOf(qq.lastError(), d, querySql)));
  if (fields.isEmpty()) {
    const QSqlRecord rec = qq.record();
    for (int i = 0; i < rec.count(); ++i) {
      Field fd;
      fd.name = rec.fieldName(i);
      const Affinity a = affinityOfMetaType(rec.field(i).metaType().id());
      fd.numeric = isNumericAffinity(a);
      fd.integer = a == Affinity::Integer;
      byName.insert(asciiLower(fd.name), fields.size());
      fields.append(fd);
      aff.append(a);
    }
  }
  const int cols = n();
  qint64 serial = 0;
  const auto viaDriver = [&] {
    Row row;
    row.key = ++serial;
    row.values.reserve(cols);
    for (int i = 0; i < cols; ++i) {
      QVariant v = qq.value(i);
      if (v.isNull()) v = QVariant();
      row.values.append(std::move(v));
    }
    out.push_back(std::move(row));
  };
  // The driver has already fetched the first row.
  if (qq.next()) {
    viaDriver();
    const QVariant handle = qq.result() ? qq.result()->handle() : QVariant();
    sqlite3* h = d.handle();
    if (h && handle.isValid() && qstrcmp(handle.typeName(), "sqlite3_stmt*") == 0) {
      sqlite3_stmt* s = *static_cast<sqlite3_stmt* const*>(handle.constData());
      const auto key = [&](Row& row) { row.key = ++serial; };
      if (s && !telling(told, [&](auto tell) { return stepRows(h, s, 0, out, key, tell); })) return false;
    } else {
      while (qq.next()) {
        if (told && out.size() % kRowsPerTell == 0) told(qint64(out.size()));
        viaDriver();
      }
    }
  }
  if (qq.lastError().isValid()) return fail(readFailure(failureOf(qq.lastError(), d, querySql)));
  return true;
}

void Recordset::Impl::adopt(std::vector<Row>&& fresh) {
  rows = std::move(fresh);
  pending.clear();
  resetAfter(Change::Requery);
}

}  // namespace db
