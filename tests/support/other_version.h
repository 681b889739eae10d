#pragma once
// A delivered database made into one of another version, as a copy from
// another version or a file edited by hand holds it, or into no database at
// all, for the tests of what a program's start refuses.
#include <QByteArray>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace testenv {

// Puts a table `table` of `columns` in the file at `path` in place of the
// one there; with no columns the file holds no such table. False when the
// file would not take it.
inline bool replaceTable(const QString& path, const QString& table, const QStringList& columns) {
  const QString name = QStringLiteral("other_version_") + QUuid::createUuid().toString(QUuid::Id128);
  bool ok = false;
  {
    QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    c.setDatabaseName(path);
    const auto quoted = [](QString n) {
      return QLatin1Char('"') + n.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    };
    QStringList made;
    for (const QString& column : columns) made << quoted(column) + QStringLiteral(" TEXT");
    ok = c.open() && QSqlQuery(c).exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoted(table))) &&
         (columns.isEmpty() ||
          QSqlQuery(c).exec(
              QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(table), made.join(QStringLiteral(", ")))));
    c.close();
  }
  QSqlDatabase::removeDatabase(name);
  return ok;
}

// Makes the file at `path` hold `bytes` alone, as a file emptied or written
// over outside the program holds them. False when it would not.
inline bool replaceBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

}  // namespace testenv
