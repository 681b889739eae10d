#include "platform/db/database.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>

namespace db {

namespace {
QString nextConnectionName() {
  static std::atomic<quint64> counter{0};
  return QStringLiteral("meet_db_%1").arg(++counter);
}

QString driverText(const QSqlError& e) {
  QString t = e.text().trimmed();
  return t.isEmpty() ? QStringLiteral("未知错误") : t;
}
}  // namespace

Database::Database() = default;

Database::~Database() { close(); }

Database::Database(Database&& other) noexcept
    : name_(std::move(other.name_)),
      connString_(std::move(other.connString_)),
      lastError_(std::move(other.lastError_)),
      rowsAffected_(other.rowsAffected_) {
  other.name_.clear();
}

Database& Database::operator=(Database&& other) noexcept {
  if (this != &other) {
    close();
    name_ = std::move(other.name_);
    connString_ = std::move(other.connString_);
    lastError_ = std::move(other.lastError_);
    rowsAffected_ = other.rowsAffected_;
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
  const QString name = nextConnectionName();
  bool ok = false;
  {
    QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    c.setDatabaseName(connString);
    ok = c.open();
    if (!ok) lastError_ = QStringLiteral("无法打开数据库文件 %1：%2").arg(connString, driverText(c.lastError()));
  }
  if (!ok) {
    QSqlDatabase::removeDatabase(name);
    return false;
  }
  name_ = name;
  return true;
}

void Database::close() {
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

bool Database::exec(const QString& sql, const QVariantList& binds) {
  rowsAffected_ = 0;
  lastError_.clear();
  if (!isOpen()) {
    lastError_ = QStringLiteral("数据库没有打开。");
    return false;
  }
  QSqlQuery q(connection());
  if (!q.prepare(sql)) {
    lastError_ = QStringLiteral("执行语句失败：%1").arg(driverText(q.lastError()));
    return false;
  }
  for (int i = 0; i < binds.size(); ++i) q.bindValue(i, binds[i]);
  if (!q.exec()) {
    lastError_ = QStringLiteral("执行语句失败：%1").arg(driverText(q.lastError()));
    return false;
  }
  rowsAffected_ = q.numRowsAffected();
  return true;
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
    lastError_ = QStringLiteral("查询失败：%1").arg(driverText(q.lastError()));
    return rows;
  }
  for (int i = 0; i < binds.size(); ++i) q.bindValue(i, binds[i]);
  if (!q.exec()) {
    lastError_ = QStringLiteral("查询失败：%1").arg(driverText(q.lastError()));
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
    lastError_ = QStringLiteral("查询失败：%1").arg(driverText(q.lastError()));
    rows.clear();
    return rows;
  }
  if (ok) *ok = true;
  return rows;
}

bool Database::transaction() {
  lastError_.clear();
  QSqlDatabase c = connection();
  if (!c.isOpen() || !c.transaction()) {
    lastError_ = QStringLiteral("无法开始事务：%1").arg(driverText(c.lastError()));
    return false;
  }
  return true;
}

bool Database::commit() {
  lastError_.clear();
  QSqlDatabase c = connection();
  if (!c.isOpen() || !c.commit()) {
    lastError_ = QStringLiteral("无法提交事务：%1").arg(driverText(c.lastError()));
    return false;
  }
  return true;
}

bool Database::rollback() {
  QSqlDatabase c = connection();
  if (!c.isOpen() || !c.rollback()) {
    lastError_ = QStringLiteral("无法回滚事务：%1").arg(driverText(c.lastError()));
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

}  // namespace db
