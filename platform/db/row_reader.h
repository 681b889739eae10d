#pragma once
// The rule: each value read equals what the Qt driver gives for it (type by
// storage class, text decoded alike, Null apart from empty text, an empty
// blob a null byte array), however it is read.
#include <QSqlError>
#include <QString>
#include <QVariantList>

#include <sqlite3.h>

#include <vector>

#include "platform/db/shared_texts.h"

namespace db {
class Database;
}

namespace db::internal {

// The failure SQLite last reported on `handle`, running `sql`, as
// failureText() tells it.
QString failureOf(sqlite3* handle, const QString& sql = QString());
// The failure the Qt driver reported as `e` on `d`, running `sql`, as
// failureText() tells it.
QString failureOf(const QSqlError& e, const Database& d, const QString& sql);
// Why a step of `s` that gave `rc` found no row.
QString fetchError(sqlite3* handle, sqlite3_stmt* s, int rc);
// Whether the file keeps its texts in UTF-16 rather than SQLite's usual UTF-8.
bool storesUtf16(sqlite3* handle);

// The values of a statement's rows, straight from SQLite, each as the Qt
// driver makes it by the value's storage class: INTEGER a qlonglong, FLOAT a
// double, TEXT a QString, BLOB a QByteArray (null when empty) and NULL a
// null QVariant. Reading through the driver copied every value three times
// and had SQLite turn every text into UTF-16 first.
class RowReader {
 public:
  RowReader(sqlite3_stmt* statement, int first, int count, bool utf16)
      : s_(statement), first_(first), count_(count), available_(sqlite3_column_count(statement)),
        utf16_(utf16), shared_(std::size_t(count)) {}

  // Puts the values of the current row into `into` (`count` of them; a
  // column the statement lacks is an invalid QVariant).
  void read(QVariantList& into) {
    into = QVariantList(count_);  // room for exactly these (growing would double it)
    QVariant* v = into.data();
    for (int c = 0; c < count_; ++c) {
      const int i = first_ + c;
      if (i >= available_) {
        v[c] = QVariant();
        continue;
      }
      switch (sqlite3_column_type(s_, i)) {
        case SQLITE_INTEGER: v[c] = QVariant(qlonglong(sqlite3_column_int64(s_, i))); break;
        case SQLITE_FLOAT: v[c] = QVariant(sqlite3_column_double(s_, i)); break;
        case SQLITE_BLOB: {
          const char* b = static_cast<const char*>(sqlite3_column_blob(s_, i));
          v[c] = QVariant(QByteArray(b, sqlite3_column_bytes(s_, i)));
          break;
        }
        case SQLITE_NULL: v[c] = QVariant(); break;
        default: v[c] = QVariant(text(c)); break;
      }
    }
  }

 private:
  // Qt decodes UTF-8 as SQLite does, except that it drops a byte order mark
  // at the start, SQLite turns U+FFFE and U+FFFF into U+FFFD, and the two
  // mark malformed bytes differently (Qt always with U+FFFD). Such a text is
  // left to SQLite, so that a value reads exactly as through the driver.
  static bool decodedAlike(const char* p, int n, const QString& t) {
    if (n >= 3 && uchar(p[0]) == 0xEF && uchar(p[1]) == 0xBB && uchar(p[2]) == 0xBF) return false;
    for (const QChar ch : t)
      if (ch.unicode() >= 0xFFFD) return false;
    return true;
  }

  QString text(int c) {
    const int i = first_ + c;
    if (!utf16_) {
      // The stored bytes as they are: asked for as text, SQLite would copy
      // every value only to end it with a zero byte.
      const char* p = static_cast<const char*>(sqlite3_column_blob(s_, i));
      const int n = sqlite3_column_bytes(s_, i);
      if (n == 0) return QString::fromUtf8("", 0);  // empty, not null
      if (p) {
        SharedTexts& shared = shared_[std::size_t(c)];
        if (const QString* known = shared.find(p, n)) return *known;
        QString t = QString::fromUtf8(p, n);
        if (decodedAlike(p, n, t)) {
          shared.keep(p, n, t);
          return t;
        }
      }
    }
    const auto* u = static_cast<const QChar*>(sqlite3_column_text16(s_, i));
    return QString(u, sqlite3_column_bytes16(s_, i) / qsizetype(sizeof(QChar)));
  }

  sqlite3_stmt* s_;
  int first_, count_, available_;
  bool utf16_;
  std::vector<SharedTexts> shared_;
};

}  // namespace db::internal
