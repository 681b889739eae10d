#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <functional>
#include <optional>

#include "data/delivered_db.h"
#include "disk_room.h"
#include "failing_disk.h"
#include "other_version.h"
#include "sqlite_file.h"
#include "test_env.h"

using data::DeliveredDb;

namespace {

const DeliveredDb kAll[] = {DeliveredDb::Chair, DeliveredDb::QN, DeliveredDb::Field, DeliveredDb::Check};

QString created(DeliveredDb which, const QString& hint) {
  const QString dir = testenv::freshDir(hint);
  QString error;
  EXPECT_TRUE(data::ensureDeliveredDatabase(dir, which, &error)) << error.toStdString();
  return QDir(dir).filePath(data::deliveredFileName(which));
}

QStringList storedTables(const SqliteFile& f) {
  QSqlQuery q = f.query();
  q.exec("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid");
  QStringList names;
  while (q.next()) names << q.value(0).toString();
  return names;
}

QList<data::ColumnDef> storedColumns(const SqliteFile& f, const QString& table) {
  QSqlQuery q = f.query();
  q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
  QList<data::ColumnDef> cols;
  while (q.next()) {
    QString type = q.value("type").toString();
    if (q.value("pk").toInt() == 1) type += " PRIMARY KEY";
    EXPECT_EQ(q.value("notnull").toInt(), 0) << table.toStdString();
    cols.append({q.value("name").toString(), type});
  }
  return cols;
}

}  // namespace

TEST(DeliveredDb, FileNames) {
  EXPECT_EQ(data::deliveredFileName(DeliveredDb::Chair), "dbchair.db");
  EXPECT_EQ(data::deliveredFileName(DeliveredDb::QN), "dbQN.db");
  EXPECT_EQ(data::deliveredFileName(DeliveredDb::Field), "vozevezo.db");
  EXPECT_EQ(data::deliveredFileName(DeliveredDb::Check), "dbCheck.db");
}

// Every created file holds exactly the declared tables and columns, in
// order, with their types, all nullable, no unique index, and nothing else
// is left in the folder (no temporary file, no journal, no open connection).
TEST(DeliveredDb, CreatedFilesMatchTheirSchemas) {
  const QStringList connectionsBefore = QSqlDatabase::connectionNames();
  for (DeliveredDb which : kAll) {
    const QString path = created(which, "schema");
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{data::deliveredFileName(which)});
    SqliteFile f(path);
    ASSERT_TRUE(f.db().isOpen());
    const QStringList tables = storedTables(f);
    EXPECT_EQ(tables, data::tableNames(which));
    for (const QString& t : tables) {
      const auto want = data::tableSchema(which, t);
      const auto got = storedColumns(f, t);
      ASSERT_EQ(got.size(), want.size()) << t.toStdString();
      for (int i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].name, want[i].name) << t.toStdString() << " " << i;
        EXPECT_EQ(got[i].type, want[i].type) << t.toStdString() << " " << i;
      }
      QSqlQuery q = f.query();
      q.exec(QStringLiteral("PRAGMA index_list(\"%1\")").arg(t));
      EXPECT_FALSE(q.next()) << t.toStdString() << " has an index";
    }
  }
  EXPECT_EQ(QSqlDatabase::connectionNames(), connectionsBefore);
}

TEST(DeliveredDb, KeyColumnsSitWhereTheRowsAreReadByPosition) {
  struct Case {
    DeliveredDb db;
    const char* table;
    int count;
    QList<QPair<int, QString>> at;
  };
  const Case cases[] = {
      {DeliveredDb::Chair, "项目", 6, {{0, "项目码"}, {4, "小组容量"}, {5, "备注"}}},
      {DeliveredDb::Chair, "分组", 4, {{0, "组码"}, {3, "备用3"}}},
      {DeliveredDb::Chair, "单位", 6, {{0, "单位名称"}, {1, "代号"}, {3, "总分"}, {5, "报名密码"}}},
      {DeliveredDb::Chair, "运动员", 15, {{0, "ID"}, {5, "项目码"}, {6, "全能成绩"}, {10, "得分"}, {14, "总分"}}},
      {DeliveredDb::Chair, "名单", 3, {{0, "行号"}, {1, "单位"}, {2, "姓名"}}},
      {DeliveredDb::Chair, "预备进程", 28, {{3, "属性"}, {4, "姓名1"}, {12, "单位1"}, {20, "编码1"}, {27, "编码8"}}},
      {DeliveredDb::Chair, "后续进程", 44, {{20, "编码1"}, {28, "成绩1"}, {36, "名次1"}, {43, "名次8"}}},
      {DeliveredDb::Chair, "比赛进程", 44,
       {{0, "小组序号"}, {4, "姓名1"}, {12, "成绩1"}, {20, "单位1"}, {28, "编码1"}, {36, "名次1"}, {43, "名次8"}}},
      {DeliveredDb::Chair, "赛次汇总", 7, {{0, "小组序号"}, {3, "成绩"}, {6, "录取"}}},
      {DeliveredDb::Chair, "赛次预时", 3, {{0, "项目"}, {1, "分组"}, {2, "时间"}}},
      {DeliveredDb::Chair, "历史记录", 5, {{0, "行号"}, {1, "性别"}}},
      {DeliveredDb::Chair, "计分值表", 4, {{0, "行号"}, {1, "项目码"}, {2, "组码"}, {3, "pointsString"}}},
      {DeliveredDb::QN, "男子100米", 2, {{0, "秒数"}, {1, "评分"}}},
      {DeliveredDb::QN, "男子铁饼", 2, {{0, "米数"}, {1, "评分"}}},
  };
  for (const Case& c : cases) {
    const QStringList cols = data::tableColumns(c.db, c.table);
    ASSERT_EQ(cols.size(), c.count) << c.table;
    for (const auto& [pos, name] : c.at) EXPECT_EQ(cols[pos], name) << c.table << " " << pos;
  }
  EXPECT_EQ(data::tableNames(DeliveredDb::Chair).size(), 12);
  EXPECT_EQ(data::tableNames(DeliveredDb::Field), QStringList{"比赛进程"});
  EXPECT_EQ(data::tableNames(DeliveredDb::Check), QStringList{"预备进程"});
  // The stations keep the very row types of the chair's tables.
  EXPECT_EQ(data::tableColumns(DeliveredDb::Field, "比赛进程"), data::tableColumns(DeliveredDb::Chair, "比赛进程"));
  EXPECT_EQ(data::tableColumns(DeliveredDb::Check, "预备进程"), data::tableColumns(DeliveredDb::Chair, "预备进程"));
  EXPECT_TRUE(data::tableColumns(DeliveredDb::Field, "运动员").isEmpty());
}

// Null and empty text stay apart, duplicates are allowed everywhere, and the
// row number is filled by the database in insertion order.
TEST(DeliveredDb, RowsAcceptNullsDuplicatesAndGetRowNumbers) {
  SqliteFile f(created(DeliveredDb::Chair, "rows"));
  for (const QString& t : data::tableNames(DeliveredDb::Chair)) {
    QStringList cols = data::tableColumns(DeliveredDb::Chair, t);
    cols.removeAll("行号");
    const QString first = cols.first();
    for (const QVariant& v : {QVariant(), QVariant(QString("")), QVariant()}) {
      QSqlQuery q = f.query();
      q.prepare(QStringLiteral("INSERT INTO \"%1\" (\"%2\") VALUES (?)").arg(t, first));
      q.addBindValue(v);
      ASSERT_TRUE(q.exec()) << t.toStdString() << ": " << q.lastError().text().toStdString();
    }
    QSqlQuery q = f.query();
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(t)));
    QList<bool> nulls;
    while (q.next()) {
      nulls << q.value(first).isNull();
      const int key = q.record().indexOf("行号");
      if (key >= 0) EXPECT_EQ(q.value(key).toInt(), nulls.size()) << t.toStdString();
      for (int i = 0; i < q.record().count(); ++i) {
        if (i != key && q.record().fieldName(i) != first) EXPECT_TRUE(q.value(i).isNull());
      }
    }
    EXPECT_EQ(nulls, (QList<bool>{true, false, true})) << t.toStdString();
  }
}

TEST(DeliveredDb, AnExistingFileIsLeftAsItIs) {
  const QString dir = testenv::freshDir("existing");
  const QString path = QDir(dir).filePath("dbchair.db");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a database");
  }
  QString error;
  EXPECT_TRUE(data::ensureDeliveredDatabase(dir, DeliveredDb::Chair, &error));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("not a database"));

  // A file made earlier keeps its rows.
  const QString made = created(DeliveredDb::Check, "kept");
  {
    SqliteFile db(made);
    db.query().exec("INSERT INTO 预备进程 (小组序号) VALUES ('001')");
  }
  EXPECT_TRUE(data::ensureDeliveredDatabase(QFileInfo(made).path(), DeliveredDb::Check, &error));
  SqliteFile db(made);
  QSqlQuery q = db.query();
  q.exec("SELECT 小组序号 FROM 预备进程");
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), "001");
}

TEST(DeliveredDb, AnUnwritableFolderFailsWithAMessageAndLeavesNothing) {
  const QString dir = testenv::freshDir("blocked");
  const QString plainFile = QDir(dir).filePath("plain");
  {
    QFile f(plainFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const QStringList connectionsBefore = QSqlDatabase::connectionNames();
  for (DeliveredDb which : kAll) {
    QString error;
    EXPECT_FALSE(data::ensureDeliveredDatabase(plainFile + "/sub", which, &error));
    EXPECT_TRUE(error.contains(data::deliveredFileName(which))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("无法创建"))) << error.toStdString();
  }
  EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"plain"});
  EXPECT_EQ(QSqlDatabase::connectionNames(), connectionsBefore);
}

// A disk that takes no more while a database is built: nothing is left, and
// the failure names the database as the official knows it, not the name it
// was built under.
TEST(DeliveredDb, ADiskThatTakesNoMoreNamesTheDatabaseAndLeavesNothing) {
  const QString dir = testenv::freshDir("nomore");
  QString error;
  bool ok;
  {
    testenv::FileSizeLimit limit(8192);
    ok = data::ensureDeliveredDatabase(dir, DeliveredDb::Chair, &error);
  }
  EXPECT_FALSE(ok);
  const QString target = QDir::toNativeSeparators(QDir(dir).filePath(data::deliveredFileName(DeliveredDb::Chair)));
  EXPECT_TRUE(error.startsWith(QStringLiteral("无法创建数据库文件 %1：").arg(target))) << error.toStdString();
  EXPECT_TRUE(error.contains(QStringLiteral("“%1”").arg(target))) << error.toStdString();
  EXPECT_FALSE(error.contains(QStringLiteral(".tmp"))) << error.toStdString();
  EXPECT_TRUE(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

// The files as they are delivered pass the check, the scoring file's tables
// with their rows too. A file of another version is refused naming the file,
// the table and the column; the file stays byte for byte and nothing is left
// beside it. A table the file holds besides is let be; a column beyond a
// table's own is not, as every column of a row is handed on and shown.
TEST(DeliveredDb, AFileOfAnotherVersionIsRefusedAndLeftAsItIs) {
  QString error;
  for (DeliveredDb which : kAll) {
    const QString path = created(which, "pass");
    EXPECT_TRUE(data::checkDeliveredDatabase(path, which, &error)) << error.toStdString();
  }
  using Columns = QStringList;
  const auto without = [](const char* column) { return [column](Columns c) { c.removeAll(column); return c; }; };
  const QString scoring = data::tableNames(DeliveredDb::QN).last();
  const struct {
    DeliveredDb which;
    QString table;
    std::function<Columns(Columns)> edit;  // of the delivered columns; empty: the table is dropped
    QString told;                          // %1 the file
  } cases[] = {
      {DeliveredDb::Check, "预备进程", without("小组序号"),
       "数据库文件“%1”中的表“预备进程”缺少“小组序号”列，可能是其他版本的数据库。"},
      {DeliveredDb::Chair, "单位", without("代号"), "数据库文件“%1”中的表“单位”缺少“代号”列，可能是其他版本的数据库。"},
      {DeliveredDb::Chair, "项目", without("小组容量"),
       "数据库文件“%1”中的表“项目”缺少“小组容量”列，可能是其他版本的数据库。"},
      {DeliveredDb::Chair, "预备进程", without("属性"),
       "数据库文件“%1”中的表“预备进程”缺少“属性”列，可能是其他版本的数据库。"},
      {DeliveredDb::Chair, "单位", [](Columns c) { c.swapItemsAt(1, 2); return c; },
       "数据库文件“%1”中的表“单位”的第2列应为“代号”，却是“部门”，可能是其他版本的数据库。"},
      {DeliveredDb::Chair, "分组", nullptr, "数据库文件“%1”中缺少表“分组”，可能是其他版本的数据库。"},
      {DeliveredDb::QN, scoring, without("评分"),
       "数据库文件“%1”中的表“" + scoring + "”缺少“评分”列，可能是其他版本的数据库。"},
      {DeliveredDb::Field, "比赛进程", [](Columns c) { return c << "备注"; },
       "数据库文件“%1”中的表“比赛进程”多出第45列“备注”，可能是其他版本的数据库。"},
      {DeliveredDb::Field, "旧表", [](Columns) { return Columns{"甲", "乙"}; }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.told.toStdString());
    const QString path = created(c.which, "other");
    const QString folder = QFileInfo(path).path();
    ASSERT_TRUE(testenv::replaceTable(path, c.table,
                                      c.edit ? c.edit(data::tableColumns(c.which, c.table)) : Columns{}));
    const QByteArray before = testenv::bytesOf(path);
    error.clear();
    EXPECT_EQ(data::checkDeliveredDatabase(path, c.which, &error), c.told.isEmpty());
    EXPECT_EQ(error, c.told.isEmpty() ? QString() : c.told.arg(path));
    EXPECT_TRUE(testenv::bytesOf(path) == before) << "the file was written";
    EXPECT_EQ(testenv::entriesOf(folder), QStringList{data::deliveredFileName(c.which)});
  }
}

// What is no database at all is told as what it is, not as another version:
// a file of no bytes as empty, other bytes as damaged, a file the disk
// fails to read as that read; each naming the file, which is left as it is.
TEST(DeliveredDb, WhatIsNoDatabaseIsToldAsWhatItIs) {
  const struct {
    const char* what;
    std::optional<QByteArray> bytes;  // the file's; none: as delivered
    bool readFails;
    QString told;  // %1 the file
  } cases[] = {
      {"no bytes", QByteArray(), false, "数据库文件“%1”是空文件，可能已损坏。"},
      {"one byte", QByteArray("S"), false, "数据库文件“%1”已损坏。"},
      {"no database", QByteArray(4096, 'x'), false, "数据库文件“%1”已损坏。"},
      {"a disk that fails to read", std::nullopt, true, "读取文件“%1”时磁盘出错。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = created(DeliveredDb::Check, "notadb");
    if (c.bytes) ASSERT_TRUE(testenv::replaceBytes(path, *c.bytes));
    const QByteArray before = testenv::bytesOf(path);
    QString error;
    {
      std::optional<testenv::FailingDisk> disk;
      if (c.readFails) ASSERT_TRUE(disk.emplace(path, 0, false).held());
      EXPECT_FALSE(data::checkDeliveredDatabase(path, DeliveredDb::Check, &error));
    }
    EXPECT_EQ(error, c.told.arg(path)) << error.toStdString();
    EXPECT_TRUE(testenv::bytesOf(path) == before) << "the file was written";
    EXPECT_EQ(testenv::entriesOf(QFileInfo(path).path()), QStringList{"dbCheck.db"});
  }
}
