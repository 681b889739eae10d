/*
 * Each object registers a QSQLITE connection under a fresh UUID name, so several can be open at
 * once, even on one path.
 */
#pragma once
// Opens a SQLite file on its own connection for the life of the object.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QUuid>

class SqliteFile {
 public:
  explicit SqliteFile(const QString& path)
      : name_(QStringLiteral("test_") + QUuid::createUuid().toString(QUuid::Id128)) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db.setDatabaseName(path);
    db.open();
  }
  ~SqliteFile() {
    {
      // The inner scope destroys this handle before removeDatabase, since Qt expects no
      // QSqlDatabase or QSqlQuery to be using a connection being removed.
      QSqlDatabase db = QSqlDatabase::database(name_, false);
      db.close();
    }
    QSqlDatabase::removeDatabase(name_);
  }
  SqliteFile(const SqliteFile&) = delete;
  SqliteFile& operator=(const SqliteFile&) = delete;

  QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }
  QSqlQuery query() const { return QSqlQuery(db()); }

 private:
  QString name_;
};
