#pragma once
// A connection to one of a program's SQLite files. The connection text of a
// program is simply the path of its .db file; every Database opens its own
// named connection, so windows and helpers never step on each other's
// transactions. GUI thread only.
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

// What a failure that is the computer's rather than the statement's is told
// as, in Chinese, naming the database file `file`: a full disk, a disk that
// fails to read or write, a file that is read-only, held by another
// connection or damaged, memory run out. Empty for any other SQLite result
// code (primary or extended).
// With `handle`, the connection that met the failure, a failure of the
// disk is told by the system's error number SQLite met (a file too large, a
// disk or quota full, no permission, a read-only disk, a disk error) as
// files::failure() tells a file's, a read as a read and a write as a write.
// A read the disk failed is told as a read even where SQLite calls it a
// damaged file and keeps no number (a table's page that would not read):
// the connections read their files through a thin layer over SQLite's own
// that keeps the number of each file's last read (file_reads.h), and a
// file that reads is damaged only when its last read succeeded. A read
// failed with no number known, and a read code without `handle`, is told
// as the disk's error reading the file.
QString computerFailure(int sqliteResultCode, const QString& file, sqlite3* handle = nullptr);

// What a database file `file` of another version is told as, naming the
// file as failures name it.
enum class OtherVersion {
  TableMissing,    // `table` is not in the file
  ColumnMissing,   // `table` lacks `column` (`table` empty: whose column it was is not known)
  ColumnMisplaced, // the `place`-th column (from 1) of `table` is `found`, not `column`
  ColumnExtra,     // `table` has a `place`-th column `column` beyond those it should have
};
QString otherVersion(OtherVersion what, const QString& file, const QString& table, const QString& column = QString(),
                     int place = 0, const QString& found = QString());

// What a failure SQLite reports with `sqliteResultCode` and its own words
// `words` is told as, in Chinese, naming the database file `file`, never in
// SQLite's words: the computer's failure as computerFailure() tells it; a
// table or a column the file lacks, as a file of another version lacks
// them, named (when the words do not say whose column it is, the tables
// the statement `sql` names are looked at through `handle`, an open
// connection on the file); values the file's table refuses; a trigger of
// the file's own refusing, in the words its maker gave it; anything else
// in a general sentence with the code. Every failure a Database or a
// Recordset reports goes by this rule.
QString failureText(int sqliteResultCode, const QString& words, const QString& file, sqlite3* handle = nullptr,
                    const QString& sql = QString());

class Database {
public:
  enum class OpenMode {
    MustExist,  // a missing file is an error: it is never silently created empty
    Create      // creates the file when missing (used when delivering the databases)
  };

  Database();
  ~Database();  // closes and removes the connection
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  Database(Database&& other) noexcept;
  Database& operator=(Database&& other) noexcept;

  // Opens the file named by the connection text. Returns false and sets
  // lastError() when the file is missing (MustExist) or cannot be opened;
  // SQLite reads the file's first bytes as it opens it, and a read the disk
  // failed then is told as that read.
  bool open(const QString& connString, OpenMode mode = OpenMode::MustExist);
  void close();
  bool isOpen() const;
  QString connString() const { return connString_; }
  // The underlying Qt connection, for code that needs QSqlQuery directly.
  QSqlDatabase connection() const;
  // The SQLite connection under it, for reading rows straight from SQLite;
  // nullptr when not open.
  sqlite3* handle() const { return handle_; }

  // Runs one statement; `binds` are bound positionally to its "?" marks, so
  // outside values never change what the statement does. Returns false and
  // sets lastError() on failure; rowsAffected() gives the count afterwards.
  // A statement run again, as a bulk write runs its few statements once per
  // row, is not compiled again.
  bool exec(const QString& sql, const QVariantList& binds = {});
  int rowsAffected() const { return rowsAffected_; }

  // A statement compiled once and run with exec(statement, binds) as many
  // times as wanted, as a bulk write runs the UPDATE of each set of columns
  // it changes for every row changing them. Returns nullptr and sets
  // lastError() (the same texts as exec()) when it cannot be compiled. It
  // stays compiled until finish() or close().
  sqlite3_stmt* prepare(const QString& sql);
  bool exec(sqlite3_stmt* statement, const QVariantList& binds);
  void finish(sqlite3_stmt* statement);

  // Values for many rows handed to one statement through two functions of
  // the connection, rather than bound row by row: in the statement,
  // meet_row(?1, key) is 1 for a key among `keys` and 0 for any other, and
  // meet_value(?1, key, k) is the k-th value of that key's row, stored as
  // exec() binds it. An UPDATE of every row whose key is among them then
  // reads the table once. `keys` ascend; `values` holds `columns` values
  // for each key, row after row, and must outlive the run. A null pointer
  // among them is a value not given: meet_value(?1, key, k, column) then
  // gives `column`, the value the row holds (a given Null is a null QVariant).
  struct KeyedValues {
    std::vector<qint64> keys;
    std::vector<const QVariant*> values;
    int columns = 0;
  };
  // Whether this connection runs such statements (SQLite 3.20 on).
  bool takesKeyedValues() const { return keyed_; }
  // Runs `statement`, whose only parameter is ?1, with `rows`.
  bool exec(sqlite3_stmt* statement, const KeyedValues& rows);
  // The rowid of the row the last successful insert added.
  qint64 lastInsertId() const { return lastInsertId_; }

  // Runs a query and returns every row as a list of values (Null stays a
  // null QVariant). On failure returns an empty list and sets lastError();
  // `ok` (when given) tells an empty result from a failure.
  QList<QVariantList> select(const QString& sql, const QVariantList& binds = {},
                             bool* ok = nullptr);

  bool transaction();
  bool commit();
  // commit(), the caller's windows kept painting: the commit, which may wait
  // seconds on the disk, runs on a thread of its own (on the caller when
  // none can start) while `waiting` is called on the caller's thread every
  // few tens of milliseconds. `waiting` must leave this connection alone.
  // What `waiting` throws is no part of the commit: it is not called again,
  // the commit is waited out and its own result returned, the throw
  // dropped.
  bool commit(const std::function<void()>& waiting);
  bool rollback();

  bool hasTable(const QString& table) const;
  QStringList tables() const;

  // Error of the last failed call, in Chinese (failureText()).
  QString lastError() const { return lastError_; }

  // Opens a new connection on `connString`, runs one statement with its bound
  // values and closes again ("delete from 预备进程" and the like).
  static bool execute(const QString& connString, const QString& sql,
                      const QVariantList& binds = {}, QString* error = nullptr);

  // Quotes a table or column name for SQL (double quotes, doubled inside).
  static QString quoteName(const QString& name);

private:
  // Compiles one statement on the open connection; nullptr, with lastError()
  // telling why, when it cannot be.
  sqlite3_stmt* compileOrTell(const QString& sql);
  // Sets lastError() for a failure SQLite reported with `code` (0: the
  // connection's last) and `words`, running `sql`: the computer's failure
  // alone, any other after `doing` (failureText()).
  void fail(const QString& doing, const QString& words, int code = 0, const QString& sql = QString());
  // Binds the values to a compiled statement, runs it and resets it.
  bool run(sqlite3_stmt* statement, const QVariantList& binds);
  // Runs a statement whose values were bound with `bound` (SQLITE_OK, or
  // what binding failed with) and resets it.
  bool step(sqlite3_stmt* statement, int bound);

  QString name_;        // Qt connection name, unique per instance
  QString connString_;
  QString lastError_;
  int rowsAffected_ = 0;
  qint64 lastInsertId_ = 0;
  sqlite3* handle_ = nullptr;
  bool keyed_ = false;  // the functions of KeyedValues added to the connection
  // The statements exec() ran last, compiled, the latest last.
  std::vector<std::pair<QString, sqlite3_stmt*>> statements_;
  std::vector<sqlite3_stmt*> prepared_;  // by prepare(), until finish()
  std::string texts_;  // the UTF-8 of the texts bound to a statement, reused
};

// For tests: called where commit(waiting) starts its thread, so that a test
// can make the start throw as it throws when no thread can be had. Null, the
// default, for none.
void setCommitThreadFaultForTests(void (*fault)());

}  // namespace db
