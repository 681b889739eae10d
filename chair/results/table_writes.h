#pragma once
// Bulk writes of the results windows' small tables: all statements of one
// command in one transaction, so a failure leaves the table as it was.
#include <QString>

#include <functional>

namespace db {
class Database;
}

namespace chair::results {

// Opens a connection on `connString`, runs `work` inside a transaction and
// commits. When anything fails the transaction is rolled back and `error`
// gets the database's text.
bool writeInTransaction(const QString& connString, const std::function<bool(db::Database&)>& work,
                        QString* error);

}  // namespace chair::results
