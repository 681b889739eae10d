#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

#include "db_fixture.h"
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

// A commit that lets its caller paint meanwhile commits as commit() does, and
// a commit refused leaves the transaction open to roll back.
TEST(Database, ACommitWhileTheCallerPaintsIsTheSameCommit) {
  const QString path = makeDb({"create table p (id INTEGER PRIMARY KEY)",
                               "create table c (p INTEGER REFERENCES p(id) DEFERRABLE INITIALLY DEFERRED)"});
  db::Database d;
  ASSERT_TRUE(d.open(path));
  ASSERT_TRUE(d.exec("PRAGMA foreign_keys = ON"));
  const auto paint = [] { QCoreApplication::processEvents(); };
  ASSERT_TRUE(d.transaction());
  ASSERT_TRUE(d.exec("insert into c values (7)"));
  EXPECT_FALSE(d.commit(paint));
  EXPECT_EQ(d.lastError(), "无法提交事务：FOREIGN KEY constraint failed");
  ASSERT_TRUE(d.rollback()) << d.lastError().toStdString();
  EXPECT_EQ(dump(path, "select count(*) from c"), QStringList{"0"});
  ASSERT_TRUE(d.transaction());
  ASSERT_TRUE(d.exec("insert into p values (7)"));
  ASSERT_TRUE(d.exec("insert into c values (7)"));
  EXPECT_TRUE(d.commit(paint)) << d.lastError().toStdString();
  EXPECT_EQ(dump(path, "select count(*) from c"), QStringList{"1"});
  ASSERT_TRUE(d.transaction());  // none left open
  ASSERT_TRUE(d.commit());
}
