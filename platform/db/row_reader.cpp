// The rule: an error read from SQLite says what the Qt driver would have
// said for it, word for word, unless it is the computer's failure
// (computerFailure()).
#include "platform/db/row_reader.h"

#include <QCoreApplication>

#include "platform/db/database.h"

namespace db::internal {

QString sqlText(const QSqlError& e) {
  const QString t = e.text().trimmed();
  return t.isEmpty() ? QStringLiteral("未知错误") : t;
}

// The text of a driver error as QSqlError::text() gives it: SQLite's
// message, then what the driver was doing.
QString driverError(sqlite3* handle, const char* doing) {
  const QString computer =
      computerFailure(sqlite3_extended_errcode(handle), QString::fromUtf8(sqlite3_db_filename(handle, "main")));
  if (!computer.isEmpty()) return computer;
  const QString database = QString(reinterpret_cast<const QChar*>(sqlite3_errmsg16(handle)));
  const QString driver = QCoreApplication::translate("QSQLiteResult", doing);
  QString t = database;
  if (!database.isEmpty() && !driver.isEmpty() && !database.endsWith(u'\n')) t += u' ';
  t += driver;
  t = t.trimmed();
  return t.isEmpty() ? QStringLiteral("未知错误") : t;
}

// Why a step of `s` that gave `rc` found no row, as the driver tells it: it
// asks for the message after resetting the statement on a plain error,
// before that on any other.
QString fetchError(sqlite3* handle, sqlite3_stmt* s, int rc) {
  if (rc == SQLITE_ERROR || rc == SQLITE_CONSTRAINT) sqlite3_reset(s);
  return driverError(handle, "Unable to fetch row");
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
