#pragma once
// The databases every program brings along, with their tables in place. A
// program creates any of its files that is missing when it starts; it never
// creates, alters or drops a table afterwards.
#include <QList>
#include <QString>
#include <QStringList>

namespace data {

enum class DeliveredDb {
  Chair,  // the meet database of the chair
  QN,     // the combined-event scoring tables
  Field,  // the field station's heat table
  Check,  // the check-in desk's heat table
};

struct ColumnDef {
  QString name;
  QString type;  // SQLite declared type: "TEXT", "INTEGER", "REAL" or "INTEGER PRIMARY KEY"
};

// "dbchair.db", "dbQN.db", "vozevezo.db", "dbCheck.db".
QString deliveredFileName(DeliveredDb which);

// Table names in creation order.
QStringList tableNames(DeliveredDb which);

// Columns in table order; empty for a table the file does not hold.
QList<ColumnDef> tableSchema(DeliveredDb which, const QString& table);
QStringList tableColumns(DeliveredDb which, const QString& table);

// Creates the file in folder (and the folder) with its tables, and for the
// scoring file with all its rows, when the file is missing; an existing file
// is left as it is. The file appears whole or not at all. On failure returns
// false and puts a message for the user into *error.
bool ensureDeliveredDatabase(const QString& folder, DeliveredDb which, QString* error);

// Whether the file at `path` is the delivered database `which`: each of its
// tables is there with its columns by name and in order. A table the file
// holds besides is let be (no program reads it); a column beyond a table's
// own is not (the programs hand on and show every column of a row). Only
// read, before any write: the file is left as it is. False with the user's
// message in *error naming the file, the table and the column, or why the
// file could not be read; a file of no bytes is told as empty, and one that
// is no database as damaged, not as another version.
bool checkDeliveredDatabase(const QString& path, DeliveredDb which, QString* error);

}  // namespace data
