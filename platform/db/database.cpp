#include "platform/db/database.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringEncoder>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <future>
#include <new>
#include <system_error>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/file_reads.h"
#include "platform/db/value_rules.h"
#include "platform/files/failure.h"

namespace db {

namespace {
QString nextConnectionName() {
  static std::atomic<quint64> counter{0};
  return QStringLiteral("meet_db_%1").arg(++counter);
}

// SQLite's own words in a Qt driver error, without the driver's.
QString wordsOf(const QSqlError& e) { return e.databaseText().trimmed(); }

sqlite3* handleOf(const QSqlDatabase& c) {
  const QVariant v = c.driver() ? c.driver()->handle() : QVariant();
  if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(v.constData());
}

// A write that touches more pages than the cache holds spills them into the
// file before the commit; rows written in an order of their own (deleted as
// they were selected, not as they are stored) then read and write the same
// pages again and again, and a bulk write grows faster than its rows. The
// cache is widened while a transaction is open (64 MB) and given back at its
// end (SQLite's own 2 MB), so an open table holds no more memory than before.
void setWriteCache(sqlite3* handle, bool open) {
  if (handle)
    sqlite3_exec(handle, open ? "PRAGMA cache_size = -65536" : "PRAGMA cache_size = -2000", nullptr, nullptr,
                 nullptr);
}

// SQLite counts every block it allocates under one lock of the whole
// process unless told not to before its first connection; nothing here reads
// those counts, and a bulk write allocates for every row it writes.
void leaveMemoryUncounted() {
  static const int rc = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  Q_UNUSED(rc);
}

QString sqliteText(sqlite3* handle) { return QString::fromUtf8(sqlite3_errmsg(handle)).trimmed(); }

// The UTF-8 of a statement's texts, held until it has run, in one buffer
// for them all, kept from one run to the next: SQLite's own conversion from
// UTF-16, or a buffer for each value, would cost more than the rest of a
// bulk write.
class Utf8Texts {
 public:
  Utf8Texts(const QVariantList& binds, std::string& buffer) : buffer_(buffer) {
    qsizetype room = 0;
    for (const QVariant& v : binds)
      if (v.typeId() == QMetaType::QString) room += static_cast<const QString*>(v.constData())->size() * 3;
    if (buffer_.size() < std::size_t(room)) buffer_.resize(std::size_t(room));
    end_ = std::size_t(room);
  }
  std::string_view add(const QString& text) {
    if (used_ + std::size_t(text.size()) * 3 > end_) {
      others_.push_back(text.toUtf8());
      return {others_.back().constData(), std::size_t(others_.back().size())};
    }
    char* start = buffer_.data() + used_;
    char* end = encoder_.appendToBuffer(start, text);
    used_ = std::size_t(end - buffer_.data());
    return {start, std::size_t(end - start)};
  }

 private:
  std::string& buffer_;
  std::size_t used_ = 0;
  std::size_t end_ = 0;
  QStringEncoder encoder_{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
  std::vector<QByteArray> others_;  // texts made from other values
};

// Binds a value to parameter i of a statement.
int bindValue(sqlite3_stmt* s, int i, const QVariant& v, Utf8Texts& texts) {
  struct To {
    sqlite3_stmt* s;
    int i;
    Utf8Texts& texts;
    int null() { return sqlite3_bind_null(s, i); }
    int text(const QString& t) {
      const std::string_view u = texts.add(t);
      return sqlite3_bind_text(s, i, u.data(), int(u.size()), SQLITE_STATIC);
    }
    int blob(const QByteArray& b) { return sqlite3_bind_blob(s, i, b.constData(), int(b.size()), SQLITE_STATIC); }
    int integer(qint64 n) { return sqlite3_bind_int64(s, i, n); }
    int real(double d) { return sqlite3_bind_double(s, i, d); }
  } to{s, i, texts};
  return detail::bindAs(v, to);
}

// A statement run with Database::KeyedValues: the values, and where the
// scan of the table last found a key among them.
struct KeyedRun {
  const Database::KeyedValues* rows;
  std::size_t at = 0;
  std::string text;  // the UTF-8 of the text value handed last
};
// The type the statement's first parameter carries a KeyedRun as: no value
// written in SQL can pass for it.
const char* const kKeyedRun = "meet-keyed-values";

// The place of `key` among the keys; -1 when it is not one of them. SQLite
// scans the table in key order, so the key asked for is mostly the one
// found last or the next.
std::ptrdiff_t placeOf(KeyedRun& run, qint64 key) {
  const std::vector<qint64>& keys = run.rows->keys;
  if (run.at < keys.size() && keys[run.at] == key) return std::ptrdiff_t(run.at);
  if (run.at + 1 < keys.size() && keys[run.at + 1] == key) return std::ptrdiff_t(++run.at);
  const auto it = std::lower_bound(keys.begin(), keys.end(), key);
  if (it == keys.end() || *it != key) return -1;
  run.at = std::size_t(it - keys.begin());
  return std::ptrdiff_t(run.at);
}

// meet_row(run, key): 1 for a key among the run's keys, else 0.
void keyedRowFunction(sqlite3_context* c, int, sqlite3_value** v) {
  auto* run = static_cast<KeyedRun*>(sqlite3_value_pointer(v[0], kKeyedRun));
  const bool found = run && sqlite3_value_type(v[1]) == SQLITE_INTEGER && placeOf(*run, sqlite3_value_int64(v[1])) >= 0;
  sqlite3_result_int(c, found ? 1 : 0);
}

// meet_value(run, key, k[, held]): the k-th value of the row of that key;
// `held` where that value is not given; Null for any other key.
void keyedValueFunction(sqlite3_context* c, int argc, sqlite3_value** v) {
  auto* run = static_cast<KeyedRun*>(sqlite3_value_pointer(v[0], kKeyedRun));
  const std::ptrdiff_t at =
      run && sqlite3_value_type(v[1]) == SQLITE_INTEGER ? placeOf(*run, sqlite3_value_int64(v[1])) : -1;
  const int k = sqlite3_value_int(v[2]);
  if (at < 0 || k < 0 || k >= run->rows->columns) return sqlite3_result_null(c);
  const QVariant* given = run->rows->values[std::size_t(at) * std::size_t(run->rows->columns) + std::size_t(k)];
  if (!given) return argc > 3 ? sqlite3_result_value(c, v[3]) : sqlite3_result_null(c);
  struct To {
    sqlite3_context* c;
    std::string& buffer;
    int null() { sqlite3_result_null(c); return SQLITE_OK; }
    int text(const QString& t) {
      buffer.clear();
      QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
      buffer.resize(std::size_t(t.size()) * 3);
      char* end = encoder.appendToBuffer(buffer.data(), t);
      sqlite3_result_text(c, buffer.data(), int(end - buffer.data()), SQLITE_TRANSIENT);
      return SQLITE_OK;
    }
    int blob(const QByteArray& b) { sqlite3_result_blob(c, b.constData(), int(b.size()), SQLITE_TRANSIENT); return SQLITE_OK; }
    int integer(qint64 n) { sqlite3_result_int64(c, n); return SQLITE_OK; }
    int real(double d) { sqlite3_result_double(c, d); return SQLITE_OK; }
  } to{c, run->text};
  detail::bindAs(*given, to);
}

// The two functions, for statements of this connection's own only (not in
// a trigger or a view the file holds).
bool addKeyedFunctions(sqlite3* handle) {
  if (sqlite3_libversion_number() < 3020000) return false;  // no pointers passed to functions
  int flags = SQLITE_UTF8;
#ifdef SQLITE_DIRECTONLY
  flags |= SQLITE_DIRECTONLY;
#endif
  return sqlite3_create_function_v2(handle, "meet_row", 2, flags, nullptr, keyedRowFunction, nullptr, nullptr,
                                    nullptr) == SQLITE_OK &&
         sqlite3_create_function_v2(handle, "meet_value", 3, flags, nullptr, keyedValueFunction, nullptr, nullptr,
                                    nullptr) == SQLITE_OK &&
         sqlite3_create_function_v2(handle, "meet_value", 4, flags, nullptr, keyedValueFunction, nullptr, nullptr,
                                    nullptr) == SQLITE_OK;
}
// How often a commit that runs on a thread of its own lets its caller paint.
constexpr int kWaitingMs = 50;
std::atomic<void (*)()> commitThreadFault{nullptr};

// The SQLite result code a Qt driver error carries; 0 when it carries none.
int codeOf(const QSqlError& e) { return e.nativeErrorCode().toInt(); }

// The last part of a name SQLite gives dotted ("main.单位"), and the part
// before it ("main"); a name in double quotes is read without them.
std::pair<QString, QString> lastPart(QString name) {
  name = name.trimmed();
  if (name.size() >= 2 && name.startsWith(u'"')) {
    const qsizetype end = name.indexOf(u'"', 1);
    if (end > 0) name = name.mid(1, end - 1);
  }
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot < 0) return {name, QString()};
  const QString before = name.left(dot);
  return {name.mid(dot + 1), before.mid(before.lastIndexOf(u'.') + 1)};
}

// Whether `sql` names `name` as a word of its own, quoted or not.
bool namesWord(const QString& sql, const QString& name) {
  const auto inWord = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
  for (qsizetype at = sql.indexOf(name, 0, Qt::CaseInsensitive); at >= 0 && !name.isEmpty();
       at = sql.indexOf(name, at + 1, Qt::CaseInsensitive)) {
    const qsizetype end = at + name.size();
    if ((at == 0 || !inWord(sql[at - 1])) && (end == sql.size() || !inWord(sql[end]))) return true;
  }
  return false;
}

// The tables of the file (through `handle`) that `sql` names and that lack
// the column `column`: those whose column the statement did not find.
QStringList tablesLacking(sqlite3* handle, const QString& sql, const QString& column) {
  QStringList found;
  sqlite3_stmt* s = nullptr;
  const char* query =
      "select m.name from sqlite_master m where m.type in ('table', 'view') and not exists "
      "(select 1 from pragma_table_info(m.name) p where p.name = ?1 collate nocase)";
  if (sqlite3_prepare_v2(handle, query, -1, &s, nullptr) == SQLITE_OK) {
    const QByteArray name = column.toUtf8();
    sqlite3_bind_text(s, 1, name.constData(), int(name.size()), SQLITE_STATIC);
    while (sqlite3_step(s) == SQLITE_ROW) {
      const QString table = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
      if (namesWord(sql, table)) found << table;
    }
  }
  sqlite3_finalize(s);
  return found;
}

// A table or a column the file lacks, told by SQLite's `words`; empty for
// any other failure.
QString somethingMissing(const QString& words, const QString& file, sqlite3* handle, const QString& sql) {
  static const QRegularExpression noTable(QStringLiteral("^no such table: (.+)$"));
  static const QRegularExpression noColumn(QStringLiteral("^no such column: (.+)$"));
  static const QRegularExpression noColumnNamed(QStringLiteral("^table (.+) has no column named (.+)$"));
  if (const QRegularExpressionMatch m = noTable.match(words); m.hasMatch())
    return otherVersion(OtherVersion::TableMissing, file, lastPart(m.captured(1)).first);
  if (const QRegularExpressionMatch m = noColumnNamed.match(words); m.hasMatch())
    return otherVersion(OtherVersion::ColumnMissing, file, lastPart(m.captured(1)).first,
                        lastPart(m.captured(2)).first);
  const QRegularExpressionMatch m = noColumn.match(words);
  if (!m.hasMatch()) return QString();
  // The words name the column, and its table only when the statement did:
  // otherwise the table is the one the statement names that lacks it.
  const auto [column, table] = lastPart(m.captured(1));
  QStringList tables = handle ? tablesLacking(handle, table.isEmpty() ? sql : table, column) : QStringList();
  if (tables.size() != 1 && !table.isEmpty() && handle) tables = tablesLacking(handle, sql, column);
  return otherVersion(OtherVersion::ColumnMissing, file, tables.size() == 1 ? tables[0] : QString(), column);
}

// The system's error number behind a failure of the disk SQLite reported
// with `code` on `handle`, and whether it met it reading or writing; 0 when
// none is known. SQLite keeps the number of a failed write, sync or open,
// and of a read it tells as one; a read of a table's page that failed it
// tells as a damaged file and keeps no number, so the number the file's
// last read failed with is kept for it (file_reads.h). A read that failed
// with no number known (one that found the file shorter than it should be)
// is the disk's error.
std::pair<int, files::Doing> systemFailure(int code, sqlite3* handle) {
  const int primary = code & 0xff;
  if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
    return {detail::lastReadFailure(handle), files::Doing::Read};
  if ((primary != SQLITE_IOERR && primary != SQLITE_CANTOPEN) || code == SQLITE_IOERR_NOMEM)
    return {0, files::Doing::Write};
  const bool failedRead =
      code == SQLITE_IOERR_READ || code == SQLITE_IOERR_SHORT_READ || code == SQLITE_IOERR_CORRUPTFS;
  files::Doing doing = files::Doing::Write;
  switch (code) {
    case SQLITE_IOERR_READ:
    case SQLITE_IOERR_SHORT_READ:
    case SQLITE_IOERR_CORRUPTFS:
    case SQLITE_IOERR_FSTAT:
    case SQLITE_IOERR_ACCESS:
    case SQLITE_IOERR_SEEK:
    case SQLITE_IOERR_MMAP:
    case SQLITE_IOERR_RDLOCK:
    case SQLITE_IOERR_CHECKRESERVEDLOCK: doing = files::Doing::Read; break;
    default: break;
  }
  // The connection keeps the number it met last, but a commit that failed
  // writing the file and rolled back keeps none there: the file itself then
  // keeps it.
  int err = 0;
  if (handle && code != SQLITE_IOERR_SHORT_READ) {
    err = sqlite3_system_errno(handle);
    if (err == 0 && sqlite3_file_control(handle, "main", SQLITE_FCNTL_LAST_ERRNO, &err) != SQLITE_OK) err = 0;
  }
  if (err == 0 && failedRead) err = EIO;
  return {err, doing};
}

// `code` as SQLite extends it on `handle` when it gave its primary code only
// (the Qt driver tells that one).
int extendedCode(int code, sqlite3* handle) {
  if (!handle || code <= 0 || code > 0xff) return code;
  const int extended = sqlite3_extended_errcode(handle);
  return (extended & 0xff) == code ? extended : code;
}

}  // namespace

QString otherVersion(OtherVersion what, const QString& file, const QString& table, const QString& column, int place,
                     const QString& found) {
  const QString name = QDir::toNativeSeparators(file);
  switch (what) {
    case OtherVersion::TableMissing:
      return QStringLiteral("数据库文件“%1”中缺少表“%2”，可能是其他版本的数据库。").arg(name, table);
    case OtherVersion::ColumnMissing:
      if (table.isEmpty())
        return QStringLiteral("数据库文件“%1”中缺少“%2”列，可能是其他版本的数据库。").arg(name, column);
      return QStringLiteral("数据库文件“%1”中的表“%2”缺少“%3”列，可能是其他版本的数据库。").arg(name, table, column);
    case OtherVersion::ColumnMisplaced:
      return QStringLiteral("数据库文件“%1”中的表“%2”的第%3列应为“%4”，却是“%5”，可能是其他版本的数据库。")
          .arg(name, table, QString::number(place), column, found);
    case OtherVersion::ColumnExtra:
      return QStringLiteral("数据库文件“%1”中的表“%2”多出第%3列“%4”，可能是其他版本的数据库。")
          .arg(name, table, QString::number(place), column);
  }
  return QString();
}

QString computerFailure(int code, const QString& file, sqlite3* handle) {
  code = extendedCode(code, handle);
  if (const auto [err, doing] = systemFailure(code, handle); err != 0) return files::failure(err, file, doing);
  const QString name = QDir::toNativeSeparators(file);
  switch (code & 0xff) {
    case SQLITE_FULL: return QStringLiteral("磁盘已满，数据库文件“%1”无法写入。").arg(name);
    case SQLITE_IOERR: return QStringLiteral("读写数据库文件“%1”时磁盘出错。").arg(name);
    case SQLITE_READONLY: return QStringLiteral("数据库文件“%1”只能读，不能写入。").arg(name);
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return QStringLiteral("数据库文件“%1”正被占用，请稍后再试。").arg(name);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return QStringLiteral("数据库文件“%1”已损坏。").arg(name);
    case SQLITE_CANTOPEN: return QStringLiteral("无法打开数据库文件“%1”。").arg(name);
    case SQLITE_NOMEM: return QStringLiteral("内存不足。");
    default: return QString();
  }
}

QString failureText(int code, const QString& words, const QString& file, sqlite3* handle, const QString& sql) {
  const QString computer = computerFailure(code, file, handle);
  if (!computer.isEmpty()) return computer;
  const QString name = QDir::toNativeSeparators(file);
  if ((code & 0xff) == SQLITE_ERROR || code <= 0) {
    const QString missing = somethingMissing(words, name, handle, sql);
    if (!missing.isEmpty()) return missing;
  }
  if (code == SQLITE_CONSTRAINT_TRIGGER && !words.isEmpty()) return words;
  if ((code & 0xff) == SQLITE_CONSTRAINT)
    return QStringLiteral("数据库文件“%1”中的表不接受这些值，违反了表的约束。").arg(name);
  if (code <= 0) return QStringLiteral("数据库文件“%1”无法完成这一操作。").arg(name);
  return QStringLiteral("数据库文件“%1”无法完成这一操作（错误代码 %2）。").arg(name).arg(code);
}

void Database::fail(const QString& doing, const QString& words, int code, const QString& sql) {
  if (code == 0 && handle_) code = sqlite3_extended_errcode(handle_);
  const QString told = failureText(code, words, connString_, handle_, sql);
  lastError_ = computerFailure(code, connString_, handle_).isEmpty() ? QStringLiteral("%1：%2").arg(doing, told) : told;
}

Database::Database() = default;

Database::~Database() { close(); }

Database::Database(Database&& other) noexcept
    : name_(std::move(other.name_)),
      connString_(std::move(other.connString_)),
      lastError_(std::move(other.lastError_)),
      rowsAffected_(other.rowsAffected_),
      lastInsertId_(other.lastInsertId_),
      handle_(std::exchange(other.handle_, nullptr)),
      keyed_(std::exchange(other.keyed_, false)),
      statements_(std::exchange(other.statements_, {})),
      prepared_(std::exchange(other.prepared_, {})) {
  other.name_.clear();
}

Database& Database::operator=(Database&& other) noexcept {
  if (this != &other) {
    close();
    name_ = std::move(other.name_);
    connString_ = std::move(other.connString_);
    lastError_ = std::move(other.lastError_);
    rowsAffected_ = other.rowsAffected_;
    lastInsertId_ = other.lastInsertId_;
    handle_ = std::exchange(other.handle_, nullptr);
    keyed_ = std::exchange(other.keyed_, false);
    statements_ = std::exchange(other.statements_, {});
    prepared_ = std::exchange(other.prepared_, {});
    other.name_.clear();
  }
  return *this;
}

bool Database::open(const QString& connString, OpenMode mode) {
  close();
  lastError_.clear();
  connString_ = connString;
  if (connString.trimmed().isEmpty()) {
    lastError_ = QStringLiteral("没有指定数据库文件。");
    return false;
  }
  // SQLite would quietly create an empty file; a missing database must be
  // reported instead of showing empty tables.
  if (mode == OpenMode::MustExist && !QFileInfo(connString).isFile()) {
    lastError_ = QStringLiteral("数据库文件不存在：%1").arg(connString);
    return false;
  }
  leaveMemoryUncounted();
  detail::keepReadFailures();
  const QString name = nextConnectionName();
  bool ok = false;
  {
    QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    c.setDatabaseName(connString);
    const detail::ReadFailures before = detail::readFailuresOnThisThread();
    ok = c.open();
    if (ok) handle_ = handleOf(c);
    keyed_ = handle_ && addKeyedFunctions(handle_);
    if (const detail::ReadFailures after = detail::readFailuresOnThisThread(); !ok && after.count != before.count)
      lastError_ = files::failure(after.err, connString, files::Doing::Read);
    else if (!ok)
      fail(QStringLiteral("无法打开数据库文件 %1").arg(connString), wordsOf(c.lastError()), codeOf(c.lastError()));
  }
  if (!ok) {
    QSqlDatabase::removeDatabase(name);
    return false;
  }
  name_ = name;
  return true;
}

void Database::close() {
  // Before the connection closes: it cannot close with a statement of its
  // own still compiled.
  for (const auto& [sql, statement] : statements_) sqlite3_finalize(statement);
  statements_.clear();
  for (sqlite3_stmt* statement : prepared_) sqlite3_finalize(statement);
  prepared_.clear();
  handle_ = nullptr;
  keyed_ = false;
  if (name_.isEmpty()) return;
  {
    QSqlDatabase c = QSqlDatabase::database(name_, false);
    if (c.isOpen()) c.close();
  }
  QSqlDatabase::removeDatabase(name_);
  name_.clear();
}

bool Database::isOpen() const {
  return !name_.isEmpty() && QSqlDatabase::database(name_, false).isOpen();
}

QSqlDatabase Database::connection() const {
  return name_.isEmpty() ? QSqlDatabase() : QSqlDatabase::database(name_, false);
}

sqlite3_stmt* Database::compileOrTell(const QString& sql) {
  if (!isOpen()) {
    lastError_ = QStringLiteral("数据库没有打开。");
    return nullptr;
  }
  if (!handle_) {
    lastError_ = QStringLiteral("执行语句失败：数据库连接不是 SQLite 连接。");
    return nullptr;
  }
  sqlite3_stmt* s = nullptr;
  const void* tail = nullptr;
  const int rc = sqlite3_prepare16_v2(handle_, sql.utf16(), int(sql.size() * qsizetype(sizeof(QChar))), &s, &tail);
  if (rc != SQLITE_OK) {
    fail(QStringLiteral("执行语句失败"), sqliteText(handle_), rc, sql);
  } else if (!s) {
    lastError_ = QStringLiteral("执行语句失败：语句为空");
  } else if (tail && !QString::fromUtf16(static_cast<const char16_t*>(tail)).trimmed().isEmpty()) {
    // One statement at a time, as the Qt driver runs them.
    lastError_ = QStringLiteral("执行语句失败：一次只能执行一条语句");
  } else {
    return s;
  }
  sqlite3_finalize(s);
  return nullptr;
}

bool Database::exec(const QString& sql, const QVariantList& binds) {
  rowsAffected_ = 0;
  lastError_.clear();
  // Straight to SQLite: the Qt driver's binding costs more than the write
  // itself on a bulk write of many columns.
  sqlite3_stmt* s = nullptr;
  const auto cached = std::find_if(statements_.begin(), statements_.end(), [&](const auto& e) { return e.first == sql; });
  if (cached != statements_.end()) {  // only while open: close() finishes them
    s = cached->second;
  } else {
    s = compileOrTell(sql);
    if (!s) return false;
    constexpr std::size_t kKept = 16;
    if (statements_.size() == kKept) {
      sqlite3_finalize(statements_.front().second);
      statements_.erase(statements_.begin());
    }
    statements_.emplace_back(sql, s);
  }
  return run(s, binds);
}

sqlite3_stmt* Database::prepare(const QString& sql) {
  lastError_.clear();
  sqlite3_stmt* s = compileOrTell(sql);
  if (s) prepared_.push_back(s);
  return s;
}

bool Database::exec(sqlite3_stmt* statement, const QVariantList& binds) {
  rowsAffected_ = 0;
  lastError_.clear();
  if (!handle_ || !statement) {
    lastError_ = QStringLiteral("数据库没有打开。");
    return false;
  }
  return run(statement, binds);
}

void Database::finish(sqlite3_stmt* statement) {
  const auto it = std::find(prepared_.begin(), prepared_.end(), statement);
  if (it == prepared_.end()) return;
  sqlite3_finalize(statement);
  prepared_.erase(it);
}

bool Database::run(sqlite3_stmt* s, const QVariantList& binds) {
  const auto fail = [&](const QString& why) {
    lastError_ = QStringLiteral("执行语句失败：%1").arg(why);
    return false;
  };
  if (sqlite3_bind_parameter_count(s) != binds.size()) return fail(QStringLiteral("参数个数不符"));
  Utf8Texts texts(binds, texts_);
  int bound = SQLITE_OK;
  for (int i = 0; i < binds.size() && bound == SQLITE_OK; ++i) bound = bindValue(s, i + 1, binds[i], texts);
  return step(s, bound);
}

bool Database::step(sqlite3_stmt* s, int bound) {
  int rc = bound;
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(s);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) rc = sqlite3_extended_errcode(handle_);
  }
  const bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
  if (!ok) {
    const char* sql = sqlite3_sql(s);
    fail(QStringLiteral("执行语句失败"), sqliteText(handle_), rc, sql ? QString::fromUtf8(sql) : QString());
  } else {
    rowsAffected_ = sqlite3_changes(handle_);
    lastInsertId_ = sqlite3_last_insert_rowid(handle_);
  }
  // Done with, so that it holds no lock and no transaction waits on it.
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  return ok;
}

bool Database::exec(sqlite3_stmt* statement, const KeyedValues& rows) {
  rowsAffected_ = 0;
  lastError_.clear();
  if (!handle_ || !statement || !keyed_) {
    lastError_ = QStringLiteral("数据库没有打开。");
    return false;
  }
  if (sqlite3_bind_parameter_count(statement) != 1) {
    lastError_ = QStringLiteral("执行语句失败：参数个数不符");
    return false;
  }
  KeyedRun run{&rows};
  return step(statement, sqlite3_bind_pointer(statement, 1, &run, kKeyedRun, nullptr));
}

QList<QVariantList> Database::select(const QString& sql, const QVariantList& binds, bool* ok) {
  QList<QVariantList> rows;
  lastError_.clear();
  if (ok) *ok = false;
  if (!isOpen()) {
    lastError_ = QStringLiteral("数据库没有打开。");
    return rows;
  }
  QSqlQuery q(connection());
  q.setForwardOnly(true);
  if (!q.prepare(sql)) {
    fail(QStringLiteral("查询失败"), wordsOf(q.lastError()), codeOf(q.lastError()), sql);
    return rows;
  }
  for (int i = 0; i < binds.size(); ++i) q.bindValue(i, binds[i]);
  if (!q.exec()) {
    fail(QStringLiteral("查询失败"), wordsOf(q.lastError()), codeOf(q.lastError()), sql);
    return rows;
  }
  const int n = q.record().count();
  while (q.next()) {
    QVariantList row;
    row.reserve(n);
    for (int i = 0; i < n; ++i) {
      QVariant v = q.value(i);
      row.append(v.isNull() ? QVariant() : v);
    }
    rows.append(std::move(row));
  }
  if (q.lastError().isValid()) {
    fail(QStringLiteral("查询失败"), wordsOf(q.lastError()), codeOf(q.lastError()), sql);
    rows.clear();
    return rows;
  }
  if (ok) *ok = true;
  return rows;
}

bool Database::transaction() {
  lastError_.clear();
  QSqlDatabase c = connection();
  if (!c.isOpen()) {
    lastError_ = QStringLiteral("数据库没有打开。");
    return false;
  }
  if (!c.transaction()) {
    fail(QStringLiteral("无法开始事务"), wordsOf(c.lastError()), codeOf(c.lastError()));
    return false;
  }
  setWriteCache(handle_, true);
  return true;
}

bool Database::commit() { return commit(std::function<void()>()); }

bool Database::commit(const std::function<void()>& waiting) {
  lastError_.clear();
  if (!handle_ || !isOpen()) {
    lastError_ = QStringLiteral("数据库没有打开。");
    return false;
  }
  sqlite3* handle = handle_;
  const auto run = [handle] { return sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr); };
  int rc = SQLITE_OK;
  // Only SQLite's own calls run on the other thread, and only where SQLite
  // lets a connection move between threads.
  std::future<int> done;
  if (waiting && sqlite3_threadsafe()) {
    try {
      if (const auto fault = commitThreadFault.load()) fault();
      done = std::async(std::launch::async, run);
    } catch (const std::system_error&) {  // no thread to be had: the commit runs here
    } catch (const std::bad_alloc&) {
    }
  }
  if (!done.valid()) {
    rc = run();
  } else {
    // The commit is what the caller tells; painting is not. Whatever the
    // painting throws, the commit is already under way and ends as it ends:
    // thrown on, it would tell the caller nothing of that end, and a caller
    // that then said nothing was written would be wrong when the rows are
    // in. So a throw ends the painting only, and the commit is waited out.
    bool painting = true;
    while (painting && done.wait_for(std::chrono::milliseconds(kWaitingMs)) != std::future_status::ready) {
      try {
        waiting();
      } catch (...) {
        painting = false;
      }
    }
    rc = done.get();
  }
  if (rc != SQLITE_OK) {
    fail(QStringLiteral("无法提交事务"), sqliteText(handle_), sqlite3_extended_errcode(handle_));
    return false;
  }
  setWriteCache(handle_, false);
  return true;
}

bool Database::rollback() {
  QSqlDatabase c = connection();
  if (!c.isOpen()) {
    lastError_ = QStringLiteral("数据库没有打开。");
    return false;
  }
  setWriteCache(handle_, false);
  if (!c.rollback()) {
    fail(QStringLiteral("无法回滚事务"), wordsOf(c.lastError()), codeOf(c.lastError()));
    return false;
  }
  return true;
}

bool Database::hasTable(const QString& table) const {
  return tables().contains(table, Qt::CaseInsensitive);
}

QStringList Database::tables() const {
  QSqlDatabase c = connection();
  return c.isOpen() ? c.tables(QSql::Tables) : QStringList();
}

bool Database::execute(const QString& connString, const QString& sql,
                       const QVariantList& binds, QString* error) {
  Database d;
  bool ok = d.open(connString) && d.exec(sql, binds);
  if (error) *error = ok ? QString() : d.lastError();
  return ok;
}

QString Database::quoteName(const QString& name) {
  QString s = name;
  s.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + s + QLatin1Char('"');
}

void setCommitThreadFaultForTests(void (*fault)()) { commitThreadFault.store(fault); }

}  // namespace db
