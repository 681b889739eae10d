#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <sqlite3.h>

#include <functional>
#include <new>
#include <system_error>

#include "db_fixture.h"
#include "disk_room.h"
#include "failing_disk.h"
#include "full_disk.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"

using namespace dbtest;

TEST(Database, MissingFileIsReportedNotCreated) {
  const QString path = testenv::freshDir("db") + "/none.db";
  db::Database d;
  EXPECT_FALSE(d.open(path));
  EXPECT_FALSE(d.lastError().isEmpty());
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_TRUE(d.open(path, db::Database::OpenMode::Create));
  EXPECT_TRUE(QFile::exists(path));
}

TEST(Database, BoundValuesNeverChangeTheStatement) {
  const QString path = peopleDb();
  // A value built to widen a spliced condition deletes nothing.
  EXPECT_TRUE(db::Database::execute(path, "delete from 人员 where 姓名 = ?", {"x' or '1'='1"}));
  EXPECT_EQ(dump(path, "select count(*) from 人员"), QStringList{"6"});
  EXPECT_TRUE(db::Database::execute(path, "delete from 人员 where 姓名 = ?", {"O'Brien"}));
  EXPECT_EQ(dump(path, "select count(*) from 人员"), QStringList{"5"});
  QString err;
  EXPECT_FALSE(db::Database::execute(path, "delete from 没有的表", {}, &err));
  EXPECT_FALSE(err.isEmpty());
  EXPECT_TRUE(db::Database::execute(path, "delete from 人员"));
  EXPECT_EQ(dump(path, "select count(*) from 人员"), QStringList{"0"});
}

TEST(Database, TwoConnectionsOnOneFileAndRollback) {
  const QString path = peopleDb();
  db::Database a, b;
  ASSERT_TRUE(a.open(path));
  ASSERT_TRUE(b.open(path));
  ASSERT_TRUE(a.transaction());
  ASSERT_TRUE(a.exec("update 人员 set 单位 = ?", {"X"}));
  EXPECT_EQ(a.rowsAffected(), 6);
  ASSERT_TRUE(a.rollback());
  bool ok = false;
  EXPECT_EQ(b.select("select count(*) from 人员 where 单位 = ?", {"X"}, &ok).value(0).value(0).toInt(), 0);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(a.hasTable("人员"));
  EXPECT_FALSE(a.hasTable("项目"));
}

// What a value is stored as: a null text, byte array or date as Null, an
// empty text as text, numbers as numbers; the statement run again with other
// values, as a bulk write runs it, stores each row's own.
TEST(Database, ValuesAreStoredAsTheDriverStoresThem) {
  const QString path = makeDb({"create table t (v)"});
  db::Database d;
  ASSERT_TRUE(d.open(path));
  ASSERT_TRUE(d.transaction());
  const QVariantList values{QVariant(), QString(), QString(""), QStringLiteral("甲"), 7, qint64(1) << 40, 2.5, true,
                            QByteArray("\x01\x02", 2), QByteArray(), QDate(), QDate(2026, 5, 1),
                            QDateTime(QDate(2026, 5, 1), QTime(8, 30, 15, 250))};
  for (const QVariant& v : values) ASSERT_TRUE(d.exec("insert into t values (?)", {v})) << d.lastError().toStdString();
  ASSERT_TRUE(d.commit());
  EXPECT_EQ(dump(path, "select typeof(v) || ':' || coalesce(hex(v), '') from t order by rowid"),
            (QStringList{"null:", "null:", "text:", "text:E794B2", "integer:37", "integer:31303939353131363237373736",
                         "real:322E35", "integer:31", "blob:0102", "null:", "null:", "text:323032362D30352D3031",
                         "text:323032362D30352D30315430383A33303A31352E323530"}));
}

TEST(Database, StatementsThatCannotRunAreRefused) {
  const QString path = peopleDb();
  db::Database d;
  ASSERT_TRUE(d.open(path));
  const struct {
    const char* sql;
    QVariantList binds;
  } cases[] = {
      {"update 人员 set 单位 = ? where 姓名 = ?", {"X"}},               // too few values
      {"update 人员 set 单位 = ?", {"X", "Y"}},                         // too many
      {"update 人员 set 单位 = 'X'; delete from 人员", {}},            // two statements
      {"update 没有的表 set 单位 = 'X'", {}},                           // no such table
      {"", {}},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(d.exec(c.sql, c.binds)) << c.sql;
    EXPECT_TRUE(d.lastError().startsWith("执行语句失败：")) << d.lastError().toStdString();
  }
  EXPECT_EQ(dump(path, "select count(*) from 人员 where 单位 = 'X'"), QStringList{"0"});
  EXPECT_EQ(dump(path, "select count(*) from 人员"), QStringList{"6"});
  // The refused statements leave nothing behind that keeps a transaction
  // from ending.
  ASSERT_TRUE(d.transaction());
  ASSERT_TRUE(d.exec("update 人员 set 单位 = ? where 姓名 = ?", {"X", "张三"}));
  EXPECT_EQ(d.rowsAffected(), 1);
  ASSERT_TRUE(d.exec("update 人员 set 单位 = ? where 姓名 = ?", {"X", "李四"}));
  ASSERT_TRUE(d.commit()) << d.lastError().toStdString();
  EXPECT_EQ(dump(path, "select count(*) from 人员 where 单位 = 'X'"), QStringList{"2"});
}

// A failure that is the computer's is told as what it is, naming the file,
// with no words of the library's: by a statement, by a recordset's write
// and by its read.
TEST(Database, AFailureOfTheComputerIsToldAsWhatItIsNamingTheFile) {
  const QString path = peopleDb();
  const QString full = "磁盘已满，数据库文件“" + path + "”无法写入。";
  const QString longName(20000, u'张');
  {
    testenv::FullDisk disk;
    db::Database d;
    ASSERT_TRUE(d.open(path));
    EXPECT_FALSE(d.exec("insert into 人员 (姓名) values (?)", {longName}));
    EXPECT_EQ(d.lastError(), full);
    db::Recordset rs;
    ASSERT_TRUE(rs.open(path, "人员"));
    QString reason;
    EXPECT_FALSE(rs.addRows({{QVariant(), longName}}, &reason));
    EXPECT_EQ(reason, full);
  }
  EXPECT_EQ(dump(path, "select count(*) from 人员"), QStringList{"6"});

  QFile damaged(path);
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
  damaged.write(QByteArray(4096, 'x'));
  damaged.close();
  db::Database d;
  ASSERT_TRUE(d.open(path));
  EXPECT_FALSE(d.exec("select count(*) from 人员"));
  EXPECT_EQ(d.lastError(), "数据库文件“" + path + "”已损坏。");
  db::Recordset rs;
  EXPECT_FALSE(rs.open(path, "人员"));
  EXPECT_TRUE(rs.lastError().endsWith("数据库文件“" + path + "”已损坏。")) << rs.lastError().toStdString();
}

// A write the system refuses for a reason of its own (here a file-size
// limit, as a quota or a file system's bound refuses it) is told by that
// reason, naming the database file, as any file's failure is told: by a
// statement, a commit and a recordset's write. The file keeps its rows.
TEST(Database, TheSystemsReasonForAFailedWriteIsTold) {
  const QString path = peopleDb();
  const QString tooLarge = "文件“" + path + "”超过了系统允许的大小，无法写入。";
  const QString longName(20000, u'张');
  const QVariantList row{QVariant(), longName};
  const struct {
    const char* how;
    std::function<QString(db::Database&)> write;  // the failure told
  } cases[] = {
      {"a statement",
       [&](db::Database& d) {
         EXPECT_FALSE(d.exec("insert into 人员 (行号, 姓名) values (?, ?)", row));
         return d.lastError();
       }},
      {"a commit",
       [&](db::Database& d) {
         EXPECT_TRUE(d.transaction());
         EXPECT_TRUE(d.exec("insert into 人员 (行号, 姓名) values (?, ?)", row)) << d.lastError().toStdString();
         EXPECT_FALSE(d.commit());
         const QString told = d.lastError();
         d.rollback();
         return told;
       }},
      {"a recordset",
       [&](db::Database&) {
         db::Recordset rs;
         EXPECT_TRUE(rs.open(path, "人员"));
         QString reason;
         EXPECT_FALSE(rs.addRows({row}, &reason));
         return reason;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    db::Database d;
    ASSERT_TRUE(d.open(path));
    QString told;
    {
      // Room for the journal of the pages the row changes, none for the
      // pages the row adds: the commit is refused.
      testenv::FileSizeLimit limit(rlim_t(QFileInfo(path).size() + 4096));
      told = c.write(d);
    }
    EXPECT_EQ(told, tooLarge) << told.toStdString();
  }
  EXPECT_EQ(dump(path, "select count(*) from 人员"), QStringList{"6"});
}

// A disk that fails to read the database file is told as a read naming the
// file, wherever SQLite meets it: at the first page a connection reads
// (SQLite calls that a failing file system) or at a table's page (SQLite
// calls that a damaged file and drops the error number); by a statement, a
// query and a recordset. A disk that fails to write is told as a write, and
// the file keeps its rows. Once the disk reads again, bytes that are really
// damaged are told as damaged on the same connection.
TEST(Database, ADiskThatFailsToReadIsToldAsARead) {
  const QString readFails = "读取文件“%1”时磁盘出错。";
  const QString writeFails = "写入文件“%1”时磁盘出错。";
  // Page 1 holds the list of tables; the table's rows start at page 2.
  const qint64 pageTwo = dump(peopleDb(), "PRAGMA page_size").value(0).toLongLong();
  const struct {
    const char* what;
    qint64 readsFrom;
    bool writes;
    const char* sql;
    const QString& told;
  } cases[] = {
      {"every read", 0, false, "select count(*) from 人员", readFails},
      {"a table's page", pageTwo, false, "select count(*) from 人员", readFails},
      {"a write", -1, true, "insert into 人员 (姓名) values ('钱七')", writeFails},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = peopleDb();
    const QString told = c.told.arg(path);
    db::Database d;
    ASSERT_TRUE(d.open(path));
    {
      testenv::FailingDisk disk(path, c.readsFrom, c.writes);
      ASSERT_TRUE(disk.held());
      EXPECT_FALSE(d.exec(c.sql));
      EXPECT_EQ(d.lastError(), told) << d.lastError().toStdString();
      if (!c.writes) {
        bool ok = true;
        d.select(c.sql, {}, &ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(d.lastError(), told) << d.lastError().toStdString();
        db::Recordset rs;
        EXPECT_FALSE(rs.open(path, "人员"));
        EXPECT_TRUE(rs.lastError().endsWith(told)) << rs.lastError().toStdString();
      }
      EXPECT_GT(disk.failed(), 0);
    }
    EXPECT_EQ(dump(path, "select count(*) from 人员"), QStringList{"6"});
    if (c.writes) continue;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(pageTwo));
    ASSERT_EQ(file.write(QByteArray(pageTwo, 'x')), pageTwo);
    file.close();
    EXPECT_FALSE(d.exec(c.sql));
    EXPECT_EQ(d.lastError(), "数据库文件“" + path + "”已损坏。") << d.lastError().toStdString();
  }
}

// A table the disk fails part-way through (its first leaves read, a later
// one not) is a failed read by every way a table is loaded, never the rows
// read before the failure: an open, a re-read (which keeps the rows it had),
// a query of its own, a few columns and a plain select.
TEST(Database, ATableThatFailsPartWayIsAFailureNotFewerRows) {
  const QString path = makeDb({
      "create table 人员 (行号 INTEGER PRIMARY KEY, 姓名 TEXT, 单位 TEXT)",
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000) "
      "insert into 人员 (姓名, 单位) select '选手' || i, '" + QString(40, 'u') + "' from n",
  });
  const QString told = "读取文件“" + path + "”时磁盘出错。";
  const qint64 pageSize = dump(path, "PRAGMA page_size").value(0).toLongLong();
  const qint64 pages = dump(path, "PRAGMA page_count").value(0).toLongLong();
  ASSERT_GT(pages, 10);
  const qint64 from = pageSize * (pages / 2);

  db::Recordset before;
  ASSERT_TRUE(before.open(path, "人员", db::LockMode::ReadOnly));
  ASSERT_EQ(before.recordCount(), 2000);
  testenv::FailingDisk disk(path, from, false);
  ASSERT_TRUE(disk.held());
  {
    // The fixture shows the fault: rows come before the read fails.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    const auto closeRaw = qScopeGuard([&] { sqlite3_close(raw); });
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "select * from 人员", -1, &s, nullptr), SQLITE_OK);
    int read = 0, rc = 0;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) ++read;
    sqlite3_finalize(s);
    EXPECT_NE(rc, SQLITE_DONE);
    EXPECT_GT(read, 0);
    EXPECT_LT(read, 2000);
  }
  const struct {
    const char* what;
    std::function<bool(db::Recordset&)> load;
    bool reread = false;  // of `before`, which keeps its rows
  } loads[] = {
      {"an open", [&](db::Recordset& rs) { return rs.open(path, "人员"); }},
      {"a read-only open", [&](db::Recordset& rs) { return rs.open(path, "人员", db::LockMode::ReadOnly); }},
      {"a query", [&](db::Recordset& rs) { return rs.openQuery(path, "select 姓名 from 人员 where 行号 > ?", {0}); }},
      {"some columns", [&](db::Recordset& rs) { return rs.openColumns(path, "人员", {"姓名"}); }},
      {"a re-read", [&](db::Recordset&) { return before.requery(); }, true},
      {"a resync", [&](db::Recordset&) { return before.resync(); }, true},
  };
  for (const auto& l : loads) {
    SCOPED_TRACE(l.what);
    db::Recordset rs;
    EXPECT_FALSE(l.load(rs));
    const QString error = (l.reread ? before : rs).lastError();
    EXPECT_TRUE(error.endsWith(told)) << error.toStdString();
    EXPECT_FALSE(rs.isOpen());
    EXPECT_EQ(rs.recordCount(), 0);
    EXPECT_EQ(before.recordCount(), 2000);
  }
  db::Database d;
  ASSERT_TRUE(d.open(path));
  bool ok = true;
  EXPECT_TRUE(d.select("select * from 人员", {}, &ok).isEmpty());
  EXPECT_FALSE(ok);
  EXPECT_EQ(d.lastError(), told) << d.lastError().toStdString();
}

// The codes SQLite extends a failure of the computer's with are told as the
// failure they extend.
TEST(Database, ExtendedCodesOfTheComputersFailuresAreToldAsTheirFailure) {
  const QString file = QStringLiteral("/meet/dbchair.db");
  const struct {
    int code;
    const char* told;
  } cases[] = {
      {SQLITE_IOERR_WRITE, "读写数据库文件“/meet/dbchair.db”时磁盘出错。"},
      {SQLITE_IOERR_FSYNC, "读写数据库文件“/meet/dbchair.db”时磁盘出错。"},
      {SQLITE_IOERR_READ, "读取文件“/meet/dbchair.db”时磁盘出错。"},
      {SQLITE_IOERR_SHORT_READ, "读取文件“/meet/dbchair.db”时磁盘出错。"},
      {SQLITE_IOERR_CORRUPTFS, "读取文件“/meet/dbchair.db”时磁盘出错。"},
      {SQLITE_CORRUPT_INDEX, "数据库文件“/meet/dbchair.db”已损坏。"},
      {SQLITE_READONLY_DBMOVED, "数据库文件“/meet/dbchair.db”只能读，不能写入。"},
      {SQLITE_BUSY_SNAPSHOT, "数据库文件“/meet/dbchair.db”正被占用，请稍后再试。"},
      {SQLITE_CANTOPEN_ISDIR, "无法打开数据库文件“/meet/dbchair.db”。"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(db::computerFailure(c.code, file), QString::fromUtf8(c.told))
        << c.code << " " << db::computerFailure(c.code, file).toStdString();
    EXPECT_EQ(db::failureText(c.code, "disk I/O error", file), QString::fromUtf8(c.told)) << c.code;
  }
}

// A file of another version, lacking a table or a column the program
// reads, is told so in Chinese, naming the file, the table and the column,
// by a statement, a query and a recordset's read; a failure with no such
// name, in a sentence naming the file. No word of SQLite's reaches it.
TEST(Database, ATableOrAColumnTheFileLacksIsNamed) {
  const QString path = makeDb({"create table 单位 (单位名 TEXT)", "create table 项目 (项目码 TEXT)",
                               "insert into 单位 values ('一中')"});
  const QString file = "数据库文件“" + path + "”";
  const QString lacksName = file + "中的表“单位”缺少“姓名”列，可能是其他版本的数据库。";
  db::Database d;
  ASSERT_TRUE(d.open(path));
  const struct {
    const char* sql;
    QString told;  // by exec(); select() says 查询失败 for 执行语句失败
  } cases[] = {
      {"select 姓名 from 单位", "执行语句失败：" + lacksName},
      {"select u.姓名 from \"单位\" u where u.单位名 = '一中'", "执行语句失败：" + lacksName},
      {"select 单位.姓名 from 单位, 项目", "执行语句失败：" + lacksName},
      {"insert into 单位 (单位名, 姓名) values ('二中', '张三')", "执行语句失败：" + lacksName},
      {"update 单位 set 姓名 = '张三'", "执行语句失败：" + lacksName},
      // Both tables lack it: whose column it was is not known.
      {"select 姓名 from 单位 join 项目 on 单位名 = 项目码",
       "执行语句失败：" + file + "中缺少“姓名”列，可能是其他版本的数据库。"},
      {"delete from 运动员", "执行语句失败：" + file + "中缺少表“运动员”，可能是其他版本的数据库。"},
      {"select abs(-9223372036854775807 - 1)", "执行语句失败：" + file + "无法完成这一操作（错误代码 1）。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_FALSE(d.exec(c.sql));
    EXPECT_EQ(d.lastError(), c.told);
    bool ok = true;
    d.select(c.sql, {}, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(d.lastError(), QString(c.told).replace("执行语句失败：", "查询失败："));
  }
  db::Recordset rs;
  EXPECT_FALSE(rs.openQuery(path, "select 单位名, 姓名 from 单位"));
  EXPECT_EQ(rs.lastError(), "读取查询失败：" + lacksName);
  ASSERT_TRUE(rs.open(path, "单位"));
  ASSERT_TRUE(db::Database::execute(path, "drop table 单位"));
  EXPECT_FALSE(rs.requery());
  EXPECT_EQ(rs.lastError(), "读取表 单位失败：" + file + "中缺少表“单位”，可能是其他版本的数据库。");
}

// A commit that lets its caller paint meanwhile commits as commit() does:
// the commit waits on a read another connection holds until the painting
// ends that read. Whatever the painting throws then, the commit is the one
// that ran and tells its own result. Where its thread cannot start, the
// commit runs on the caller, which then does not paint. A commit refused
// says why in Chinese and leaves the transaction open to roll back.
TEST(Database, ACommitWhileTheCallerPaintsIsTheSameCommit) {
  const QString path = makeDb({"create table p (id INTEGER PRIMARY KEY)",
                               "create table c (p INTEGER REFERENCES p(id) DEFERRABLE INITIALLY DEFERRED)"});
  const struct {
    const char* what;
    void (*starting)();            // thrown where the commit's thread starts
    std::function<void()> thrown;  // by the first painting
  } cases[] = {
      {"nothing thrown", nullptr, [] {}},
      {"the painting out of memory", nullptr, [] { throw std::bad_alloc(); }},
      {"the painting given no thread", nullptr,
       [] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); }},
      {"a thread that cannot start",
       [] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); }, [] {}},
      {"no memory for the thread", [] { throw std::bad_alloc(); }, [] {}},
  };
  int rows = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    db::Database d, reader;
    ASSERT_TRUE(d.open(path));
    ASSERT_TRUE(reader.open(path));
    // Long enough that no busy machine runs it out before the painting
    // ends the read; short enough that the test fails when it never does.
    ASSERT_TRUE(d.exec("PRAGMA busy_timeout = 60000"));
    ASSERT_TRUE(d.transaction());
    ASSERT_TRUE(d.exec("insert into p values (?)", {++rows}));
    // A read held only where a painting can end it.
    const bool threaded = !c.starting;
    if (threaded) {
      ASSERT_TRUE(reader.transaction());
      bool read = false;
      reader.select("select count(*) from p", {}, &read);
      ASSERT_TRUE(read) << reader.lastError().toStdString();
    }
    int painted = 0;
    bool threw = false;
    const auto paint = [&] {
      if (++painted > 1) return;
      if (threaded) ASSERT_TRUE(reader.rollback()) << reader.lastError().toStdString();
      try {
        c.thrown();
      } catch (...) {
        threw = true;
        throw;
      }
    };
    db::setCommitThreadFaultForTests(c.starting);
    {
      const auto unset = qScopeGuard([] { db::setCommitThreadFaultForTests(nullptr); });
      EXPECT_TRUE(d.commit(paint)) << d.lastError().toStdString();
    }
    if (threaded) {
      EXPECT_GE(painted, 1);
      if (threw) EXPECT_EQ(painted, 1);  // a painting that threw is not called again
    } else {
      EXPECT_EQ(painted, 0);  // the caller was committing
    }
    EXPECT_EQ(d.lastError(), "");
    EXPECT_EQ(dump(path, "select count(*) from p"), QStringList{QString::number(rows)});
    ASSERT_TRUE(d.transaction());  // none left open
    ASSERT_TRUE(d.commit());
  }

  db::Database d;
  ASSERT_TRUE(d.open(path));
  ASSERT_TRUE(d.exec("PRAGMA foreign_keys = ON"));
  ASSERT_TRUE(d.transaction());
  ASSERT_TRUE(d.exec("insert into c values (99)"));
  EXPECT_FALSE(d.commit([] { QCoreApplication::processEvents(); }));
  EXPECT_EQ(d.lastError(), "无法提交事务：数据库文件“" + path + "”中的表不接受这些值，违反了表的约束。");
  ASSERT_TRUE(d.rollback()) << d.lastError().toStdString();
  EXPECT_EQ(dump(path, "select count(*) from c"), QStringList{"0"});
}
