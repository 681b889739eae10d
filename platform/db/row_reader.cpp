// The rule: an error read from SQLite is told as failureText() tells it,
// as any other failure of the database's.
#include "platform/db/row_reader.h"

#include "platform/db/database.h"

namespace db::internal {

QString failureOf(sqlite3* handle, const QString& sql) {
  return failureText(sqlite3_extended_errcode(handle), QString::fromUtf8(sqlite3_errmsg(handle)),
                     QString::fromUtf8(sqlite3_db_filename(handle, "main")), handle, sql);
}

QString failureOf(const QSqlError& e, const Database& d, const QString& sql) {
  return failureText(e.nativeErrorCode().toInt(), e.databaseText().trimmed(), d.connString(), d.handle(), sql);
}

// Why a step of `s` that gave `rc` found no row. A plain error's words come
// with the statement reset, as the driver asks for them.
QString fetchError(sqlite3* handle, sqlite3_stmt* s, int rc) {
  if (rc == SQLITE_ERROR || rc == SQLITE_CONSTRAINT) sqlite3_reset(s);
  const char* sql = sqlite3_sql(s);
  return failureOf(handle, sql ? QString::fromUtf8(sql) : QString());
}

// Whether the file keeps its texts in UTF-16 rather than SQLite's usual UTF-8.
bool storesUtf16(sqlite3* handle) {
  sqlite3_stmt* s = nullptr;
  bool utf16 = false;
  if (sqlite3_prepare_v2(handle, "pragma encoding", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
    const char* e = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    utf16 = e && qstrnicmp(e, "UTF-16", 6) == 0;
  }
  sqlite3_finalize(s);
  return utf16;
}

}  // namespace db::internal
