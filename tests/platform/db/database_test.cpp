#include <gtest/gtest.h>

#include <QFile>

#include "db_fixture.h"
#include "platform/db/database.h"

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
