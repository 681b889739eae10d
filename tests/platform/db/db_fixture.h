#pragma once
// A small SQLite file per test, built with plain statements, and a raw reader
// that looks at the table behind the recordset's back.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/db/database.h"
#include "test_env.h"

namespace dbtest {

inline QString makeDb(const QStringList& statements) {
  const QString path = testenv::freshDir("db") + "/t.db";
  db::Database d;
  EXPECT_TRUE(d.open(path, db::Database::OpenMode::Create)) << d.lastError().toStdString();
  for (const QString& s : statements) EXPECT_TRUE(d.exec(s)) << s.toStdString() << d.lastError().toStdString();
  return path;
}

// Every row of `sql` as one text line, values separated by "|", Null as "<null>".
inline QStringList dump(const QString& path, const QString& sql) {
  db::Database d;
  EXPECT_TRUE(d.open(path));
  QStringList out;
  for (const QVariantList& row : d.select(sql)) {
    QStringList cells;
    for (const QVariant& v : row) cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
    out << cells.join('|');
  }
  return out;
}

// The people table most tests use: 行号 filled by the database, text and
// number columns, every column nullable.
inline QString peopleDb() {
  return makeDb({
      "create table 人员 (行号 INTEGER PRIMARY KEY, 姓名 TEXT, 单位 TEXT, 得分 INTEGER, 成绩 REAL)",
      "insert into 人员 (姓名, 单位, 得分, 成绩) values ('张三', '上海', 3, 12.5)",
      "insert into 人员 (姓名, 单位, 得分, 成绩) values ('李四', '北京', 10, 11.0)",
      "insert into 人员 (姓名, 单位, 得分, 成绩) values ('O''Brien', 'abc', 9, NULL)",
      "insert into 人员 (姓名, 单位, 得分, 成绩) values ('王五', 'ABC', NULL, 13.25)",
      "insert into 人员 (姓名, 单位, 得分, 成绩) values ('赵六', '', 0, 0)",
      "insert into 人员 (姓名, 单位, 得分, 成绩) values (NULL, NULL, 1, 10)",
  });
}

}  // namespace dbtest
