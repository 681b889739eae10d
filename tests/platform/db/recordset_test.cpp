#include <gtest/gtest.h>

#include <algorithm>

#include <QCollator>
#include <QFile>
#include <QLocale>
#include <QSet>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "db_fixture.h"
#include "platform/db/recordset.h"
#include "platform/db/write_statements.h"

using namespace dbtest;
using db::FindStart;
using db::LockMode;
using db::Recordset;

namespace {

// Names of the view in order, Null as "<null>".
QStringList names(const Recordset& rs, const QString& field = "姓名") {
  QStringList out;
  const int c = rs.fieldIndex(field);
  for (int p = 0; p < rs.recordCount(); ++p) {
    const QVariant v = rs.valueAt(p, c);
    out << (v.isNull() ? QStringLiteral("<null>") : v.toString());
  }
  return out;
}

// Makes the people table refuse, with an error, each row change that
// `when` matches (`event`: "insert", "update" or "delete").
bool refuseWhen(const QString& path, const char* event, const char* when) {
  return db::Database::execute(path, QStringLiteral("create trigger refuse before %1 on 人员 when %2 "
                                                    "begin select raise(abort, 'refused'); end")
                                         .arg(QLatin1String(event), QString::fromUtf8(when)));
}

// A table t of `columns` integer columns c0, c1, ... and `rows` rows, row k
// (from 1) filling `filled` with `values` (expressions of k).
QString integerTable(int columns, int rows, const char* filled, const char* values) {
  QStringList names;
  for (int c = 0; c < columns; ++c) names << QStringLiteral("c%1 INTEGER").arg(c);
  return makeDb({QStringLiteral("create table t (%1)").arg(names.join(", ")),
                 QStringLiteral("with recursive n(k) as (select 1 union all select k + 1 from n where k < %1)"
                                " insert into t (%2) select %3 from n")
                     .arg(rows)
                     .arg(QLatin1String(filled), QLatin1String(values))});
}

// Every value of `sql` as the Qt driver gives it, Null as a null QVariant.
QList<QVariantList> driverRows(const QString& path, const QString& sql) {
  db::Database d;
  EXPECT_TRUE(d.open(path));
  QSqlQuery q(d.connection());
  q.setForwardOnly(true);
  QList<QVariantList> rows;
  if (!q.exec(sql)) return rows;
  while (q.next()) {
    QVariantList row;
    for (int i = 0; i < q.record().count(); ++i) row << (q.value(i).isNull() ? QVariant() : q.value(i));
    rows << row;
  }
  return rows;
}

::testing::AssertionResult sameCell(const QVariant& a, const QVariant& b) {
  const auto nullText = [](const QVariant& v) {
    if (v.typeId() == QMetaType::QString) return v.toString().isNull();
    if (v.typeId() == QMetaType::QByteArray) return v.toByteArray().isNull();
    return false;
  };
  if (a.isNull() == b.isNull() && a.isValid() == b.isValid() && a.metaType() == b.metaType() && a == b &&
      nullText(a) == nullText(b))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a.metaType().name() << " " << a.toString().toStdString() << " / "
                                       << b.metaType().name() << " " << b.toString().toStdString();
}

}  // namespace

TEST(Recordset, LoadsColumnsInTableOrderWithTypedValues) {
  Recordset rs;
  ASSERT_TRUE(rs.open(peopleDb(), "人员", LockMode::ReadOnly)) << rs.lastError().toStdString();
  EXPECT_EQ(rs.fieldNames(), (QStringList{"行号", "姓名", "单位", "得分", "成绩"}));
  EXPECT_TRUE(rs.field(0).rowidAlias);
  EXPECT_TRUE(rs.field(3).numeric);
  EXPECT_FALSE(rs.field(2).numeric);
  EXPECT_EQ(rs.fieldIndex("不存在"), -1);
  EXPECT_EQ(rs.recordCount(), 6);
  ASSERT_FALSE(rs.eof());
  EXPECT_EQ(rs.value("行号").metaType().id(), QMetaType::LongLong);
  EXPECT_EQ(rs.value(3).metaType().id(), QMetaType::LongLong);
  EXPECT_EQ(rs.value("成绩").metaType().id(), QMetaType::Double);
  EXPECT_EQ(rs.value("姓名").metaType().id(), QMetaType::QString);
  // Null and empty text stay apart.
  ASSERT_TRUE(rs.find("姓名", "赵六"));
  EXPECT_FALSE(rs.value("单位").isNull());
  EXPECT_EQ(rs.value("单位").toString(), "");
  rs.moveNext();
  EXPECT_TRUE(rs.value("单位").isNull());
  EXPECT_TRUE(rs.value("姓名").isNull());
}

TEST(Recordset, MovingAndEndFlags) {
  Recordset rs;
  ASSERT_TRUE(rs.open(peopleDb(), "人员", LockMode::ReadOnly));
  EXPECT_FALSE(rs.bof());
  EXPECT_EQ(rs.absolutePosition(), 0);
  EXPECT_FALSE(rs.movePrevious());
  EXPECT_TRUE(rs.bof());
  EXPECT_TRUE(rs.value(1).isNull());
  EXPECT_TRUE(rs.moveNext());
  EXPECT_EQ(rs.value(1).toString(), "张三");
  EXPECT_TRUE(rs.moveLast());
  EXPECT_FALSE(rs.moveNext());
  EXPECT_TRUE(rs.eof());
  EXPECT_FALSE(rs.moveNext());
  EXPECT_TRUE(rs.eof());
  EXPECT_TRUE(rs.move(-2));
  EXPECT_EQ(rs.absolutePosition(), 4);
  EXPECT_FALSE(rs.move(-10));
  EXPECT_TRUE(rs.bof());
  int walked = 0;
  for (rs.moveFirst(); !rs.eof(); rs.moveNext()) ++walked;
  EXPECT_EQ(walked, 6);
  ASSERT_TRUE(rs.setFilter({{"姓名", "没有这人"}}));
  EXPECT_TRUE(rs.bof());
  EXPECT_TRUE(rs.eof());
  EXPECT_EQ(rs.recordCount(), 0);
  EXPECT_EQ(rs.bookmark(), db::kNoBookmark);
}

TEST(Recordset, FilterTerms) {
  Recordset rs;
  ASSERT_TRUE(rs.open(peopleDb(), "人员", LockMode::ReadOnly));
  struct Case {
    db::Filter filter;
    QStringList expected;
  };
  const Case cases[] = {
      {{{"姓名", "O'Brien"}}, {"O'Brien"}},                     // apostrophe matches itself
      {{{"姓名", "o'brien"}}, {"O'Brien"}},                     // ASCII case ignored
      {{{"姓名", "x' or '1'='1"}}, {}},                         // never widens the filter
      {{{"单位", "abc"}}, {"O'Brien", "王五"}},
      {{{"单位", "ABC"}, {"得分", 9}}, {"O'Brien"}},            // terms joined by and
      {{{"单位", ""}}, {"赵六"}},                               // empty text is not Null
      {{{"单位", QVariant()}}, {}},                             // Null matches nothing
      {{{"得分", "10"}}, {"李四"}},                             // numeric column compares numbers
      {{{"得分", "10.0"}}, {"李四"}},
      {{{"成绩", 11}}, {"李四"}},
      {{{"得分", "0"}}, {"赵六"}},
      {{{"姓名", " 张三"}}, {}},                                // no trimming
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(rs.setFilter(c.filter));
    EXPECT_EQ(names(rs), c.expected) << c.filter.first().value.toString().toStdString();
    EXPECT_EQ(rs.recordCount(), c.expected.size());
    EXPECT_EQ(rs.eof(), c.expected.isEmpty());
  }
  EXPECT_FALSE(rs.setFilter({{"不存在", "x"}}));
  EXPECT_EQ(rs.recordCount(), 0);  // the previous filter stays
  rs.clearFilter();
  EXPECT_EQ(rs.recordCount(), 6);
}

TEST(Recordset, SortsInPinyinOrderAndNumbersAsNumbers) {
  const QString path = makeDb({
      "create table t (城市 TEXT, 号 INTEGER, 码 TEXT)",
      "insert into t values ('上海', 10, '10')",
      "insert into t values ('北京', 9, '9')",
      "insert into t values ('天津', NULL, NULL)",
      "insert into t values ('广州', 100, '100')",
      "insert into t values ('北京', 2, '2')",
      "insert into t values ('Beijing', 1, 'b')",
      "insert into t values ('beijing', 3, 'B')",
  });
  Recordset rs;
  ASSERT_TRUE(rs.open(path, "t", LockMode::ReadOnly));
  struct Case {
    QString sort;
    QString field;
    QStringList expected;
  };
  const Case cases[] = {
      {"号", "号", {"<null>", "1", "2", "3", "9", "10", "100"}},
      {"码", "码", {"<null>", "10", "100", "2", "9", "b", "B"}},  // text: "10" before "9"; ties keep stored order
      {"号 DESC", "号", {"100", "10", "9", "3", "2", "1", "<null>"}},
      // 北京 北京 广州 上海 天津, then Latin (ASCII case ignored, so 号 breaks the tie)
      {"城市, 号 desc", "号", {"9", "2", "100", "10", "<null>", "3", "1"}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(rs.setSort(c.sort)) << rs.lastError().toStdString();
    EXPECT_EQ(names(rs, c.field), c.expected) << c.sort.toStdString();
  }
  ASSERT_TRUE(rs.setSort("城市"));
  EXPECT_EQ(names(rs, "城市"), (QStringList{"北京", "北京", "广州", "上海", "天津", "Beijing", "beijing"}));
  rs.clearSort();
  EXPECT_EQ(names(rs, "城市").first(), "上海");
  EXPECT_FALSE(rs.setSort("不存在"));
}

// Sorts by one to eight columns of a table whose columns mix Null, whole and
// fractional numbers (0 and -0 among them) and texts, ascending and
// descending: each neighbour in the view is in order by the rule (Null, then
// numbers by value, then texts in pinyin order with case ignored; descending
// turns a column round) and equal neighbours keep the table's order. The last
// sort's columns have more distinct values together than one number holds.
TEST(Recordset, SortsOfManyColumnsOfMixedValuesKeepTheRule) {
  constexpr int kRows = 1500;
  QStringList statements = {"create table t (k INTEGER, a NUMERIC, b NUMERIC, c NUMERIC, d NUMERIC, e NUMERIC, f NUMERIC)"};
  const QStringList words = {"'张三'", "'李四'", "'Beijing'", "'beijing'", "'王五'", "'x1'", "'X1'"};
  for (int k = 0; k < kRows; ++k) {
    QStringList v{QString::number(k)};
    for (int c = 0; c < 6; ++c) {
      const int h = (k * (7 + 2 * c) + c * 13) % 11;
      const int spread = c < 3 ? 3 : kRows;  // the first three columns repeat their values
      const int n = (k * (31 + c)) % spread;
      v << (h == 0   ? QStringLiteral("NULL")
            : h == 1 ? QStringLiteral("0.0")
            : h == 2 ? QStringLiteral("-0.0")
            : h < 6  ? QString::number(n - spread / 2)
            : h < 8  ? QString::number(n + 0.5)
            : h < 10 ? words[(k + c) % words.size()].chopped(1) + QString::number(n % 4) + "'"
                     : words[(k * c) % words.size()]);
    }
    statements << QStringLiteral("insert into t values (%1)").arg(v.join(", "));
  }
  const QString path = makeDb(statements);
  Recordset rs;
  ASSERT_TRUE(rs.open(path, "t", LockMode::ReadOnly));
  QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  // <0, 0, >0 for two values of one column, ascending.
  auto compare = [&](const QVariant& x, const QVariant& y) {
    auto cls = [](const QVariant& v) {
      if (v.isNull()) return 0;
      const int id = v.metaType().id();
      return id == QMetaType::LongLong || id == QMetaType::Double || id == QMetaType::Int ? 1 : 2;
    };
    const int cx = cls(x), cy = cls(y);
    if (cx != cy) return cx < cy ? -1 : 1;
    if (cx == 1) return x.toDouble() < y.toDouble() ? -1 : (y.toDouble() < x.toDouble() ? 1 : 0);
    if (cx == 2) return collator.sortKey(x.toString()).compare(collator.sortKey(y.toString()));
    return 0;
  };
  const QStringList sorts = {"a", "b desc", "a, b", "c desc, a", "a, b desc, c", "d", "b, d desc",
                             "a, b, c, d, e, f", "f desc, e, d desc, c, b, a", "d, e, f, e desc, d desc, f desc, d, e"};
  for (const QString& sort : sorts) {
    ASSERT_TRUE(rs.setSort(sort)) << rs.lastError().toStdString();
    ASSERT_EQ(rs.recordCount(), kRows);
    QList<QPair<int, bool>> columns;  // field number, descending
    for (const QString& term : sort.split(',')) {
      const QStringList words = term.simplified().split(' ');
      columns.append({rs.fieldIndex(words[0]), words.size() > 1});
    }
    int wrong = 0;
    for (int p = 1; p < kRows && wrong < 3; ++p) {
      const QVariantList x = rs.rowValues(p - 1), y = rs.rowValues(p);
      int cmp = 0;
      for (const auto& [c, descending] : columns) {
        cmp = compare(x.at(c), y.at(c));
        if (descending) cmp = -cmp;
        if (cmp != 0) break;
      }
      if (cmp > 0 || (cmp == 0 && x.at(0).toInt() > y.at(0).toInt())) {
        ++wrong;
        ADD_FAILURE() << sort.toStdString() << ": rows " << x.at(0).toInt() << " and " << y.at(0).toInt();
      }
    }
  }
}

TEST(Recordset, FindAndBookmarksAcrossSortAndFilter) {
  Recordset rs;
  ASSERT_TRUE(rs.open(peopleDb(), "人员", LockMode::Batch));
  ASSERT_TRUE(rs.find("单位", "ABC", FindStart::First));
  EXPECT_EQ(rs.value("姓名").toString(), "O'Brien");
  EXPECT_TRUE(rs.find("单位", "ABC"));  // from the current row: stays
  EXPECT_EQ(rs.value("姓名").toString(), "O'Brien");
  ASSERT_TRUE(rs.find("单位", "abc", FindStart::Next));
  EXPECT_EQ(rs.value("姓名").toString(), "王五");
  EXPECT_FALSE(rs.find("单位", "abc", FindStart::Next));
  EXPECT_TRUE(rs.eof());
  EXPECT_FALSE(rs.find("姓名", "x' or '1'='1", FindStart::First));

  ASSERT_TRUE(rs.find("姓名", "李四", FindStart::First));
  const db::Bookmark li = rs.bookmark();
  ASSERT_TRUE(rs.addNew({"姓名", "单位"}, {"新人", "北京"}));
  const db::Bookmark fresh = rs.bookmark();
  ASSERT_TRUE(rs.setSort("单位 DESC, 姓名"));
  ASSERT_TRUE(rs.setBookmark(li));
  EXPECT_EQ(rs.value("姓名").toString(), "李四");
  ASSERT_TRUE(rs.setBookmark(fresh));
  EXPECT_EQ(rs.value("姓名").toString(), "新人");
  // The new row's bookmark keeps working once it is written and re-read.
  ASSERT_TRUE(rs.updateBatch()) << rs.lastError().toStdString();
  ASSERT_TRUE(rs.requery());
  ASSERT_TRUE(rs.setBookmark(fresh));
  EXPECT_EQ(rs.value("姓名").toString(), "新人");
  EXPECT_EQ(rs.value("行号").toLongLong(), 7);
  ASSERT_TRUE(rs.setFilter({{"单位", "上海"}}));
  EXPECT_FALSE(rs.setBookmark(li));  // filtered out
  EXPECT_EQ(rs.value("姓名").toString(), "张三");
  // A find sees only the filtered view.
  EXPECT_FALSE(rs.find("姓名", "李四", FindStart::First));
}

TEST(Recordset, IndexFollowsChangedValues) {
  Recordset rs;
  ASSERT_TRUE(rs.open(peopleDb(), "人员", LockMode::Batch));
  ASSERT_TRUE(rs.find("姓名", "张三", FindStart::First));  // builds the index
  // Rename every row in turn and look each one up again.
  int i = 0;
  for (rs.moveFirst(); !rs.eof(); rs.moveNext()) ASSERT_TRUE(rs.setValue("姓名", QString("N%1").arg(i++)));
  for (int k = 0; k < i; ++k) {
    ASSERT_TRUE(rs.find("姓名", QString("n%1").arg(k), FindStart::First));
    EXPECT_EQ(rs.absolutePosition(), k);
  }
  EXPECT_FALSE(rs.find("姓名", "张三", FindStart::First));
  ASSERT_TRUE(rs.setFilter({{"姓名", "N3"}}));
  EXPECT_EQ(rs.recordCount(), 1);
}

TEST(Recordset, SortKeepsPendingEditsAndBatchWritesThem) {
  const QString path = peopleDb();
  Recordset rs;
  ASSERT_TRUE(rs.open(path, "人员", LockMode::Batch));
  ASSERT_TRUE(rs.find("姓名", "张三", FindStart::First));
  ASSERT_TRUE(rs.setValue("单位", "广州"));
  ASSERT_TRUE(rs.addNew({"姓名", "得分"}, {"新人", "5"}));
  rs.moveFirst();
  ASSERT_TRUE(rs.deleteCurrent());  // 张三 goes
  ASSERT_TRUE(rs.setSort("得分 DESC"));
  ASSERT_TRUE(rs.setSort("单位"));
  EXPECT_EQ(rs.pendingCount(), 2);  // changed-then-deleted row counts once
  EXPECT_EQ(rs.recordCount(), 6);
  ASSERT_TRUE(rs.find("姓名", "新人", FindStart::First));
  EXPECT_EQ(rs.value("得分"), QVariant(qlonglong(5)));
  EXPECT_EQ(dump(path, "select count(*) from 人员"), QStringList{"6"});  // nothing written yet
  ASSERT_TRUE(rs.updateBatch()) << rs.lastError().toStdString();
  EXPECT_FALSE(rs.hasPendingChanges());
  EXPECT_EQ(dump(path, "select 行号, 姓名, 得分 from 人员 where 姓名 in ('张三', '新人')"),
            QStringList{"7|新人|5"});
}

TEST(Recordset, BatchUpdateIsAllOrNothing) {
  const QString path = peopleDb();
  ASSERT_TRUE(refuseWhen(path, "update", "new.单位 = 'BAD'"));
  const QStringList before = dump(path, "select * from 人员 order by 行号");

  Recordset rs;
  ASSERT_TRUE(rs.open(path, "人员", LockMode::Batch));
  rs.moveFirst();
  ASSERT_TRUE(rs.deleteCurrent());                 // a delete
  rs.moveNext();
  ASSERT_TRUE(rs.setValue("单位", "改1"));          // a change before the failing one
  rs.moveNext();
  ASSERT_TRUE(rs.setValue("单位", "BAD"));          // refused by the trigger
  rs.moveNext();
  ASSERT_TRUE(rs.setValue("得分", 99));             // a change after it
  ASSERT_TRUE(rs.addNew({"姓名"}, {"新人"}));       // an insert
  const int pending = rs.pendingCount();

  EXPECT_FALSE(rs.updateBatch());
  EXPECT_TRUE(rs.lastError().contains("refused")) << rs.lastError().toStdString();
  EXPECT_EQ(dump(path, "select * from 人员 order by 行号"), before);
  EXPECT_EQ(rs.pendingCount(), pending);
  EXPECT_EQ(rs.recordCount(), 6);
  ASSERT_TRUE(rs.find("单位", "bad", FindStart::First));
  EXPECT_TRUE(rs.value("行号").isValid());

  // Put the value right: the same pending changes now go through at once.
  ASSERT_TRUE(rs.setValue("单位", "好"));
  ASSERT_TRUE(rs.updateBatch()) << rs.lastError().toStdString();
  EXPECT_EQ(dump(path, "select 姓名, 单位, 得分 from 人员 order by 行号"),
            (QStringList{"李四|改1|10", "O'Brien|好|9", "王五|ABC|99", "赵六||0", "<null>|<null>|1",
                         "新人|<null>|<null>"}));
}

// Values written straight into stored rows: all in one transaction or none,
// the working copy holding exactly what a fresh read gives, in its own order.
TEST(Recordset, WriteValuesIsAllOrNothingAndLeavesTheRowsAsStored) {
  const QString path = peopleDb();
  ASSERT_TRUE(refuseWhen(path, "update", "new.单位 = 'BAD'"));
  const QStringList before = dump(path, "select * from 人员 order by 行号");
  Recordset rs;
  ASSERT_TRUE(rs.open(path, "人员"));
  ASSERT_TRUE(rs.setSort("姓名"));
  const QStringList shown = names(rs);
  const int unit = rs.fieldIndex("单位"), score = rs.fieldIndex("得分");
  auto cellsFor = [&](const QString& lastUnit) {
    return std::vector<Recordset::CellWrite>{{rs.bookmarkAt(0), unit, QStringLiteral("甲")},
                                             {rs.bookmarkAt(0), score, QStringLiteral("7")},
                                             {rs.bookmarkAt(5), unit, lastUnit}};
  };

  EXPECT_FALSE(rs.writeValues(cellsFor(QStringLiteral("BAD"))));
  EXPECT_TRUE(rs.lastError().contains("refused")) << rs.lastError().toStdString();
  EXPECT_EQ(dump(path, "select * from 人员 order by 行号"), before);
  EXPECT_FALSE(rs.hasPendingChanges());
  EXPECT_NE(rs.valueAt(0, unit), QVariant(QStringLiteral("甲")));

  ASSERT_TRUE(rs.writeValues(cellsFor(QStringLiteral("乙")))) << rs.lastError().toStdString();
  EXPECT_FALSE(rs.hasPendingChanges());
  EXPECT_EQ(names(rs), shown);
  Recordset fresh;
  ASSERT_TRUE(fresh.open(path, "人员", LockMode::ReadOnly));
  ASSERT_TRUE(fresh.setSort("姓名"));
  for (int p = 0; p < rs.recordCount(); ++p) {
    EXPECT_EQ(rs.rowValues(p), fresh.rowValues(p)) << p;
    for (int c = 0; c < rs.fieldCount(); ++c)
      EXPECT_EQ(rs.valueAt(p, c).metaType(), fresh.valueAt(p, c).metaType()) << p << "," << c;
  }
  ASSERT_TRUE(rs.find("单位", "乙", FindStart::First));  // found by the new value
  EXPECT_EQ(rs.absolutePosition(), 5);

  // A batch with changes of its own pending would write them too: refused.
  Recordset batch;
  ASSERT_TRUE(batch.open(path, "人员", LockMode::Batch));
  ASSERT_TRUE(batch.setValue("姓名", "改"));
  EXPECT_FALSE(batch.writeValues({{batch.bookmarkAt(1), unit, QStringLiteral("丙")}}));
  EXPECT_EQ(batch.pendingCount(), 1);
}

// Rows changing many different sets of columns are written through one
// statement of the union of those columns: each row as given.
TEST(Recordset, WriteValuesOfManySetsOfColumnsStoresEachRowAsGiven) {
  constexpr int kColumns = 12;
  const QString path = integerTable(kColumns, kColumns, "c0, c1", "k, -k");
  Recordset rs;
  ASSERT_TRUE(rs.open(path, "t", LockMode::Batch));
  std::vector<Recordset::CellWrite> cells;
  for (int p = 0; p < kColumns; ++p) cells.push_back({rs.bookmarkAt(p), p, 100 + p});  // row p, column p
  ASSERT_TRUE(rs.writeValues(cells)) << rs.lastError().toStdString();
  Recordset fresh;
  ASSERT_TRUE(fresh.open(path, "t", LockMode::ReadOnly));
  for (int p = 0; p < kColumns; ++p) {
    EXPECT_EQ(rs.rowValues(p), fresh.rowValues(p)) << p;
    EXPECT_EQ(fresh.valueAt(p, p).toInt(), 100 + p) << p;
    EXPECT_EQ(fresh.valueAt(p, 0).toInt(), p == 0 ? 100 : p + 1) << p;
    EXPECT_EQ(fresh.valueAt(p, 1).toInt(), p == 1 ? 101 : -(p + 1)) << p;
  }
}

// Hundreds of rows changing the same columns go in many to a statement, the
// rows left over one by one: every row as given, whether the rows' sets of
// columns come one after the other, in turn, or are so many that their union
// is written; and a row gone from
// the table or refused by it, in the middle of a statement's rows, leaves
// the table and the working copy as they were.
TEST(Recordset, WriteValuesOfHundredsOfRowsStoresEachAsGivenOrNone) {
  constexpr int kRows = 300;
  struct Case {
    const char* what;
    int (*set)(int row);  // rows of one set change the same columns
  };
  const Case cases[] = {{"one set, every row", [](int) { return 0; }},
                        {"two sets, one after the other", [](int p) { return p / 150; }},
                        {"three sets in turn", [](int p) { return p % 3; }},
                        {"ten sets in turn, their union", [](int p) { return p % 10; }}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const QString path = integerTable(12, kRows, "c0, c1", "k, -k");
    Recordset rs;
    ASSERT_TRUE(rs.open(path, "t", LockMode::Batch));
    auto cellsWith = [&](int offset) {
      std::vector<Recordset::CellWrite> cells;
      for (int p = 0; p < kRows; ++p) {
        cells.push_back({rs.bookmarkAt(p), 1, offset + p});
        cells.push_back({rs.bookmarkAt(p), 2 + k.set(p), QString::number(-offset - p)});  // stored as a number
      }
      return cells;
    };
    ASSERT_TRUE(rs.writeValues(cellsWith(1000))) << rs.lastError().toStdString();
    Recordset fresh;
    ASSERT_TRUE(fresh.open(path, "t", LockMode::ReadOnly));
    ASSERT_EQ(fresh.recordCount(), kRows);
    for (int p = 0; p < kRows; ++p) {
      EXPECT_EQ(rs.rowValues(p), fresh.rowValues(p)) << p;
      EXPECT_EQ(fresh.valueAt(p, 0), QVariant(qlonglong(p + 1))) << p;
      EXPECT_EQ(fresh.valueAt(p, 1), QVariant(qlonglong(1000 + p))) << p;
      EXPECT_EQ(fresh.valueAt(p, 2 + k.set(p)), QVariant(qlonglong(-1000 - p))) << p;
      for (int c = 2; c < 12; ++c)
        if (c != 2 + k.set(p)) EXPECT_FALSE(fresh.valueAt(p, c).isValid()) << p << "," << c;
    }

    const QStringList stored = dump(path, "select * from t order by _rowid_");
    const QVariantList shown = rs.rowValues(100);
    // Row 100 goes in a statement of many rows in every case.
    ASSERT_TRUE(db::Database::execute(path, "create trigger refuse before update on t when new.c1 = 2100 "
                                            "begin select raise(abort, 'refused'); end"));
    EXPECT_FALSE(rs.writeValues(cellsWith(2000)));
    EXPECT_TRUE(rs.lastError().contains("refused")) << rs.lastError().toStdString();
    EXPECT_EQ(dump(path, "select * from t order by _rowid_"), stored);
    EXPECT_EQ(rs.rowValues(100), shown);

    ASSERT_TRUE(db::Database::execute(path, "drop trigger refuse"));
    ASSERT_TRUE(db::Database::execute(path, "delete from t where c0 = 101"));
    EXPECT_FALSE(rs.writeValues(cellsWith(3000)));
    EXPECT_TRUE(rs.lastError().contains("该记录已不在表中")) << rs.lastError().toStdString();
    EXPECT_EQ(dump(path, "select * from t order by _rowid_"), stored.mid(0, 100) + stored.mid(101));
    EXPECT_EQ(rs.rowValues(100), shown);
    EXPECT_EQ(rs.valueAt(0, 1), QVariant(qlonglong(1000)));
  }
}

// A column its caller did not give keeps the value stored, though another
// connection changed it after the read: on tables of a few, of hundreds and
// of most rows written (one statement a row, many rows a statement, one
// statement for all), with one, eight and more sets of columns (their
// union). A Null given is written as Null.
TEST(Recordset, WriteValuesLeavesColumnsNotGivenAsStored) {
  constexpr int kTexts = 12;  // columns 1..12; column 6 is the one changed outside
  constexpr int kOutside = 6;
  for (const int rows : {20, 150, 400}) {
    for (const int sets : {1, 8, 12}) {
      SCOPED_TRACE(QStringLiteral("%1 rows, %2 sets of columns").arg(rows).arg(sets).toStdString());
      QStringList columns;
      QStringList filled;
      for (int c = 1; c <= kTexts; ++c) {
        columns << QStringLiteral("c%1 TEXT").arg(c);
        filled << QStringLiteral("'r' || k || 'c%1'").arg(c);
      }
      const QString path = makeDb(
          {QStringLiteral("create table t (行号 INTEGER PRIMARY KEY, %1)").arg(columns.join(", ")),
           QStringLiteral("with recursive n(k) as (select 1 union all select k + 1 from n where k < %1)"
                          " insert into t select k, %2 from n")
               .arg(rows)
               .arg(filled.join(", "))});
      Recordset rs;
      ASSERT_TRUE(rs.open(path, "t", LockMode::Immediate));
      ASSERT_TRUE(db::Database::execute(path, QStringLiteral("update t set c%1 = '外改' || 行号").arg(kOutside)));
      // Row 1 gives only the column changed outside (one set of its own
      // where there are more), every other row two columns of one of the
      // other sets, never that one.
      const auto given = [&](int k) {
        if (k == 1 && sets > 1) return std::vector<int>{kOutside};
        const int s = sets > 1 ? k % (sets - 1) : 0;
        std::vector<int> cols{1 + s, 1 + (s + 1) % kTexts};
        std::erase(cols, kOutside);
        return cols;
      };
      // Every third row given a Null in its last column; the rest a new text.
      const auto valueFor = [](int k, int c, bool last) {
        return last && k % 3 == 0 ? QVariant() : QVariant(QStringLiteral("新%1-%2").arg(k).arg(c));
      };
      std::vector<Recordset::CellWrite> cells;
      for (int p = 0; p < rows; ++p) {
        const std::vector<int> cols = given(p + 1);
        for (size_t i = 0; i < cols.size(); ++i)
          cells.push_back({rs.bookmarkAt(p), cols[i], valueFor(p + 1, cols[i], i + 1 == cols.size())});
      }
      ASSERT_TRUE(rs.writeValues(cells)) << rs.lastError().toStdString();
      const QList<QVariantList> stored = driverRows(path, "select * from t order by _rowid_");
      ASSERT_EQ(stored.size(), rows);
      for (int k = 1; k <= rows; ++k) {
        const std::vector<int> cols = given(k);
        for (int c = 1; c <= kTexts; ++c) {
          const auto at = std::find(cols.begin(), cols.end(), c);
          QVariant want = c == kOutside ? QVariant(QStringLiteral("外改%1").arg(k))
                                        : QVariant(QStringLiteral("r%1c%2").arg(k).arg(c));
          if (at != cols.end()) want = valueFor(k, c, at + 1 == cols.end());
          ASSERT_TRUE(sameCell(stored[k - 1][c], want)) << "row " << k << ", column " << c;
          if (at != cols.end()) EXPECT_TRUE(sameCell(rs.valueAt(k - 1, c), want)) << "row " << k << ", column " << c;
        }
      }
    }
  }
}

// A field given several values takes the last; a field given the value it
// holds (in the table's own form) is not written, nor is a row all of whose
// fields are given what they hold.
TEST(Recordset, WriteValuesTakesTheLastValueAndWritesOnlyWhatChanges) {
  const QString path = integerTable(3, 3, "c0, c1", "k, -k");
  ASSERT_TRUE(db::Database::execute(path, "create trigger refuse before update on t when old.c0 = 2 "
                                          "begin select raise(abort, 'refused'); end"));
  Recordset rs;
  ASSERT_TRUE(rs.open(path, "t"));
  const std::vector<Recordset::CellWrite> cells{{rs.bookmarkAt(0), 2, QStringLiteral("5")},
                                                {rs.bookmarkAt(1), 1, QStringLiteral("-2")},
                                                {rs.bookmarkAt(0), 1, -1},
                                                {rs.bookmarkAt(2), 2, 9},
                                                {rs.bookmarkAt(0), 2, 7},
                                                {rs.bookmarkAt(2), 2, QVariant()}};
  ASSERT_TRUE(rs.writeValues(cells)) << rs.lastError().toStdString();
  EXPECT_EQ(dump(path, "select * from t order by _rowid_"), (QStringList{"1|-1|7", "2|-2|<null>", "3|-3|<null>"}));
  Recordset fresh;
  ASSERT_TRUE(fresh.open(path, "t", LockMode::ReadOnly));
  for (int p = 0; p < 3; ++p) EXPECT_EQ(rs.rowValues(p), fresh.rowValues(p)) << p;
}

// Rows added in one go: all written or none, and the working copy as a
// requery would read it, sorted and filtered as before.
TEST(Recordset, AddRowsIsAllOrNothingAndReadsAsARequery) {
  const QString path = peopleDb();
  ASSERT_TRUE(refuseWhen(path, "insert", "new.单位 = 'BAD'"));
  const QStringList before = dump(path, "select * from 人员 order by 行号");
  Recordset rs;
  ASSERT_TRUE(rs.open(path, "人员"));
  ASSERT_TRUE(rs.setSort("姓名"));
  ASSERT_TRUE(rs.setFilter({{"得分", 3}}));
  const QStringList shown = names(rs);
  auto rowsWith = [](const QString& unit) {
    return QList<QVariantList>{{QVariant(), QStringLiteral("甲"), QStringLiteral("北京"), QStringLiteral("3")},
                               {QVariant(), QStringLiteral("乙"), unit, 3, 9.5},
                               {QVariant(), QStringLiteral("丙")}};
  };

  EXPECT_FALSE(rs.addRows(rowsWith(QStringLiteral("BAD"))));
  EXPECT_TRUE(rs.lastError().contains("refused")) << rs.lastError().toStdString();
  EXPECT_EQ(dump(path, "select * from 人员 order by 行号"), before);
  EXPECT_FALSE(rs.hasPendingChanges());
  EXPECT_EQ(names(rs), shown);

  ASSERT_TRUE(rs.addRows(rowsWith(QStringLiteral("上海")))) << rs.lastError().toStdString();
  EXPECT_FALSE(rs.hasPendingChanges());
  Recordset fresh;
  ASSERT_TRUE(fresh.open(path, "人员", LockMode::ReadOnly));
  ASSERT_TRUE(fresh.setSort("姓名"));
  ASSERT_TRUE(fresh.setFilter({{"得分", 3}}));
  ASSERT_EQ(rs.recordCount(), 3);
  ASSERT_EQ(fresh.recordCount(), 3);
  for (int p = 0; p < rs.recordCount(); ++p) {
    EXPECT_EQ(rs.rowValues(p), fresh.rowValues(p)) << p;
    EXPECT_EQ(rs.bookmarkAt(p), fresh.bookmarkAt(p)) << p;
  }
  rs.clearFilter();
  EXPECT_EQ(rs.recordCount(), 9);

  EXPECT_FALSE(rs.addRows({{1, QStringLiteral("行号由数据库填写")}}));
  EXPECT_FALSE(rs.addRows({QVariantList(6)}));  // one value more than the table has columns
  EXPECT_EQ(dump(path, "select count(*) from 人员"), QStringList{"9"});
}

TEST(Recordset, CancelBatchRestoresEverything) {
  Recordset rs;
  ASSERT_TRUE(rs.open(peopleDb(), "人员", LockMode::Batch));
  const QStringList before = names(rs);
  rs.moveFirst();
  rs.setValue("姓名", "改");
  rs.deleteCurrent();
  rs.moveNext();
  rs.deleteCurrent();
  rs.addNew({"姓名"}, {"新"});
  ASSERT_TRUE(rs.setFilter({{"姓名", "李四"}}));
  EXPECT_EQ(rs.recordCount(), 0);  // deleted rows are out of a filter too
  rs.clearFilter();
  rs.cancelBatch();
  EXPECT_EQ(names(rs), before);
  EXPECT_FALSE(rs.hasPendingChanges());

  // Every value of a row changed more than once comes back; a value put
  // back by hand is no change, and nothing is written for it.
  const QString path = peopleDb();
  ASSERT_TRUE(refuseWhen(path, "update", "1"));
  ASSERT_TRUE(rs.open(path, "人员", LockMode::Batch));
  QList<QVariantList> all;
  for (int p = 0; p < rs.recordCount(); ++p) all << rs.rowValues(p);
  rs.setAbsolutePosition(2);
  rs.setValue("单位", "甲");
  rs.setValue("得分", 99);
  rs.setValue("单位", "乙");
  rs.setAbsolutePosition(3);
  rs.setValue("姓名", "改");
  rs.setValue("姓名", "王五");
  rs.cancelBatch();
  for (int p = 0; p < rs.recordCount(); ++p) EXPECT_EQ(rs.rowValues(p), all[p]) << p;
  rs.setAbsolutePosition(3);
  rs.setValue("成绩", 1);
  rs.setValue("成绩", 13.25);
  EXPECT_TRUE(rs.updateBatch()) << rs.lastError().toStdString();
}

TEST(Recordset, ImmediateModeWritesWhenLeavingTheRow) {
  const QString path = peopleDb();
  Recordset rs;
  ASSERT_TRUE(rs.open(path, "人员", LockMode::Immediate));
  ASSERT_TRUE(rs.setValue("单位", "广州"));
  EXPECT_EQ(dump(path, "select 单位 from 人员 where 行号 = 1"), QStringList{"上海"});
  rs.moveNext();
  EXPECT_EQ(dump(path, "select 单位 from 人员 where 行号 = 1"), QStringList{"广州"});

  ASSERT_TRUE(rs.addNew());
  ASSERT_TRUE(rs.setValue("姓名", "新"));
  EXPECT_FALSE(rs.setValue("行号", 50));  // the database fills it
  ASSERT_TRUE(rs.addNew());             // writes the previous new row
  EXPECT_EQ(dump(path, "select 行号 from 人员 where 姓名 = '新'"), QStringList{"7"});
  ASSERT_TRUE(rs.update());             // an untouched new row is stored as an empty row
  EXPECT_EQ(rs.value("行号").toLongLong(), 8);
  EXPECT_EQ(dump(path, "select count(*) from 人员 where 姓名 is null"), QStringList{"2"});

  ASSERT_TRUE(rs.find("姓名", "李四", FindStart::First));
  ASSERT_TRUE(rs.deleteCurrent());
  EXPECT_EQ(dump(path, "select count(*) from 人员 where 姓名 = '李四'"), QStringList{"0"});
  EXPECT_FALSE(rs.hasPendingChanges());
}

TEST(Recordset, ImmediateWriteFailureKeepsTheRowAndTellsWhy) {
  const QString path = peopleDb();
  ASSERT_TRUE(refuseWhen(path, "update", "new.单位 = 'BAD'"));
  Recordset rs;
  ASSERT_TRUE(rs.open(path, "人员", LockMode::Immediate));
  QSignalSpy errors(&rs, &Recordset::errorOccurred);
  ASSERT_TRUE(rs.setValue("单位", "BAD"));
  rs.moveNext();
  EXPECT_EQ(errors.count(), 1);
  EXPECT_TRUE(rs.hasPendingChanges());
  rs.movePrevious();
  EXPECT_EQ(rs.value("单位").toString(), "BAD");
  EXPECT_FALSE(rs.update());
  EXPECT_FALSE(rs.requery());  // re-reading would lose the change
  ASSERT_TRUE(rs.setValue("单位", "OK"));
  EXPECT_TRUE(rs.update());
  EXPECT_EQ(dump(path, "select 单位 from 人员 where 行号 = 1"), QStringList{"OK"});
}

TEST(Recordset, DeleteThenMoveNextWalksEveryRow) {
  for (LockMode mode : {LockMode::Immediate, LockMode::Batch}) {
    SCOPED_TRACE(mode == LockMode::Batch ? "batch" : "immediate");
    const QString path = peopleDb();
    Recordset rs;
    ASSERT_TRUE(rs.open(path, "人员", mode));
    rs.moveNext();
    ASSERT_TRUE(rs.deleteCurrent());
    EXPECT_FALSE(rs.eof());
    EXPECT_TRUE(rs.value("姓名").isNull());  // the deleted row reads nothing
    rs.moveNext();
    EXPECT_EQ(rs.value("姓名").toString(), "O'Brien");
    rs.movePrevious();
    ASSERT_TRUE(rs.deleteCurrent());
    rs.movePrevious();
    EXPECT_TRUE(rs.bof());
    int n = 0;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
      ASSERT_TRUE(rs.deleteCurrent());
      ++n;
    }
    EXPECT_EQ(n, 4);
    EXPECT_EQ(rs.recordCount(), 0);
    EXPECT_EQ(dump(path, "select count(*) from 人员"), QStringList{mode == LockMode::Batch ? "6" : "0"});
    ASSERT_TRUE(rs.updateBatch());
    EXPECT_EQ(dump(path, "select count(*) from 人员"), QStringList{"0"});
  }
}

TEST(Recordset, RequeryKeepsCurrentRowAndSeesOtherWrites) {
  const QString path = peopleDb();
  Recordset rs;
  ASSERT_TRUE(rs.open(path, "人员", LockMode::Batch));
  ASSERT_TRUE(rs.setSort("姓名 DESC"));
  ASSERT_TRUE(rs.find("姓名", "王五", FindStart::First));
  rs.setValue("单位", "未写");
  ASSERT_TRUE(db::Database::execute(path, "delete from 人员 where 姓名 = ?", {"张三"}));
  ASSERT_TRUE(db::Database::execute(path, "insert into 人员 (姓名) values ('后加')"));
  ASSERT_TRUE(rs.requery());
  EXPECT_EQ(rs.value("姓名").toString(), "王五");
  EXPECT_EQ(rs.value("单位").toString(), "ABC");  // batch re-read drops pending changes
  EXPECT_EQ(rs.recordCount(), 6);
  EXPECT_EQ(rs.sort().size(), 1);
  ASSERT_TRUE(rs.find("姓名", "后加", FindStart::First));

  // Resync reads the values again but takes in no new rows.
  ASSERT_TRUE(db::Database::execute(path, "update 人员 set 得分 = 77 where 姓名 = '王五'"));
  ASSERT_TRUE(db::Database::execute(path, "insert into 人员 (姓名) values ('再加')"));
  ASSERT_TRUE(db::Database::execute(path, "delete from 人员 where 姓名 = '李四'"));
  ASSERT_TRUE(rs.find("姓名", "王五", FindStart::First));
  ASSERT_TRUE(rs.resync());
  EXPECT_EQ(rs.value("得分").toInt(), 77);
  EXPECT_EQ(rs.recordCount(), 5);
  EXPECT_FALSE(rs.find("姓名", "再加", FindStart::First));
}

// Each kind of value a caller hands in, in a column of each affinity (任
// has no type): as the driver binds it, then as the column keeps that.
TEST(Recordset, WorkingCopyEqualsWhatARereadGives) {
  const QString path = makeDb({"create table t (文 TEXT, 整 INTEGER, 实 REAL, 数 NUMERIC, 任)"});
  const QVariant inputs[] = {QString("12"), QString(" 12.5 "), QString("abc"), QString(""), 3.0, 7,
                             2.5, QString("1e3"), QString("0x10"), QVariant(), qlonglong(1) << 40,
                             true, 7u, 0.1f, QVariant::fromValue(short(3)), QDate(2024, 5, 6),
                             QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))};
  Recordset rs;
  ASSERT_TRUE(rs.open(path, "t", LockMode::Batch));
  for (const QVariant& v : inputs) {
    ASSERT_TRUE(rs.addNew());
    for (int c = 0; c < 5; ++c) ASSERT_TRUE(rs.setValue(c, v));
  }
  QList<QVariantList> mine;
  for (int p = 0; p < rs.recordCount(); ++p) mine << rs.rowValues(p);
  ASSERT_TRUE(rs.updateBatch()) << rs.lastError().toStdString();
  ASSERT_TRUE(rs.requery());
  for (int p = 0; p < rs.recordCount(); ++p) {
    for (int c = 0; c < 5; ++c) {
      const QVariant a = mine[p][c], b = rs.valueAt(p, c);
      EXPECT_TRUE(a.isNull() == b.isNull() && a.metaType() == b.metaType() && a == b)
          << "input " << inputs[p].toString().toStdString() << " column " << c << ": "
          << a.toString().toStdString() << " / " << b.toString().toStdString() << " "
          << a.metaType().name() << " / " << b.metaType().name();
    }
  }
}

// A new row of a table with defaults takes the values the table filled in,
// as a re-read gives them.
TEST(Recordset, NewRowsTakeTheTablesDefaults) {
  const QString path = makeDb({"create table t (文 TEXT DEFAULT '', 数 REAL DEFAULT 0, 整 INTEGER DEFAULT 5, "
                               "名 TEXT DEFAULT '无名', 空 TEXT)"});
  Recordset rs;
  ASSERT_TRUE(rs.open(path, "t", LockMode::Batch));
  ASSERT_TRUE(rs.addNew({"名"}, {"张三"}));
  ASSERT_TRUE(rs.addNew({"数"}, {"2.5"}));
  ASSERT_TRUE(rs.updateBatch()) << rs.lastError().toStdString();
  QList<QVariantList> mine;
  for (int p = 0; p < rs.recordCount(); ++p) mine << rs.rowValues(p);
  const QList<QVariantList> stored = driverRows(path, "select * from t");
  ASSERT_EQ(mine.size(), 2);
  ASSERT_EQ(stored.size(), 2);
  for (int p = 0; p < 2; ++p)
    for (int c = 0; c < 5; ++c) EXPECT_TRUE(sameCell(mine[p][c], stored[p][c])) << "row " << p << " column " << c;
  EXPECT_EQ(mine[0][3].toString(), "张三");
  EXPECT_EQ(mine[1][3].toString(), "无名");
  EXPECT_EQ(mine[1][2].toLongLong(), 5);
}

TEST(Recordset, SnapshotAndQueryAreReadOnly) {
  const QString path = peopleDb();
  Recordset snap;
  ASSERT_TRUE(snap.open(path, "人员", LockMode::ReadOnly));
  EXPECT_FALSE(snap.setValue("姓名", "x"));
  EXPECT_FALSE(snap.addNew());
  EXPECT_FALSE(snap.deleteCurrent());
  EXPECT_FALSE(snap.lastError().isEmpty());
  ASSERT_TRUE(db::Database::execute(path, "delete from 人员"));
  EXPECT_EQ(snap.recordCount(), 6);  // a static copy
  ASSERT_TRUE(snap.requery());
  EXPECT_EQ(snap.recordCount(), 0);

  Recordset q;
  const QString p2 = peopleDb();
  ASSERT_TRUE(q.openQuery(p2, "select 姓名, 得分 from 人员 where 得分 <> ? order by 得分", {0}));
  EXPECT_EQ(names(q), (QStringList{"<null>", "张三", "O'Brien", "李四"}));
  EXPECT_TRUE(q.isReadOnly());
  ASSERT_TRUE(q.setFilter({{"得分", "9"}}));
  EXPECT_EQ(names(q), QStringList{"O'Brien"});

  Recordset missing;
  EXPECT_FALSE(missing.open(p2, "没有的表"));
  EXPECT_FALSE(missing.lastError().isEmpty());
  EXPECT_FALSE(missing.open(p2 + ".none", "人员"));
}

TEST(Recordset, SomeColumnsReadAsTheWholeTableHoldsThem) {
  const QString path = peopleDb();
  Recordset whole, some;
  ASSERT_TRUE(whole.open(path, "人员", LockMode::ReadOnly));
  ASSERT_TRUE(some.openColumns(path, "人员", {"得分", "姓名"}));
  EXPECT_TRUE(some.isReadOnly());
  EXPECT_EQ(some.fieldNames(), (QStringList{"得分", "姓名"}));
  ASSERT_EQ(some.recordCount(), whole.recordCount());
  for (int p = 0; p < whole.recordCount(); ++p)
    EXPECT_EQ(some.rowValues(p), (QVariantList{whole.valueAt(p, whole.fieldIndex("得分")), whole.valueAt(p, whole.fieldIndex("姓名"))})) << p;
  // A column the table lacks: the whole table.
  ASSERT_TRUE(some.openColumns(path, "人员", {"姓名", "没有的列"}));
  EXPECT_EQ(some.fieldNames(), whole.fieldNames());
  EXPECT_EQ(names(some), names(whole));
}

TEST(Recordset, SignalsFollowChanges) {
  Recordset rs;
  ASSERT_TRUE(rs.open(peopleDb(), "人员", LockMode::Batch));
  QSignalSpy current(&rs, &Recordset::currentChanged);
  QSignalSpy values(&rs, &Recordset::valueChanged);
  QSignalSpy appended(&rs, &Recordset::rowAppended);
  QSignalSpy removed(&rs, &Recordset::rowRemoved);
  QSignalSpy resets(&rs, &Recordset::reset);
  rs.moveNext();
  rs.setValue(2, "x");
  rs.addNew();
  rs.deleteCurrent();
  rs.setSort("姓名");
  EXPECT_EQ(current.count(), 4);
  ASSERT_EQ(values.count(), 1);
  EXPECT_EQ(values[0], (QVariantList{1, 2}));
  EXPECT_EQ(appended.count(), 1);
  EXPECT_EQ(removed.count(), 1);
  EXPECT_EQ(resets.count(), 1);
}

// Many rows at once, in both write modes: the rows listed go as one by one,
// a refused row stays and is told, a row not in the view is passed over,
// and the view is rebuilt once.
TEST(Recordset, DeletingManyRowsAtOnce) {
  for (const LockMode lock : {LockMode::Immediate, LockMode::Batch}) {
    SCOPED_TRACE(lock == LockMode::Immediate ? "Immediate" : "Batch");
    const QString path = peopleDb();
    ASSERT_TRUE(refuseWhen(path, "delete", "old.姓名 = '李四'"));
    const QStringList before = dump(path, "select 姓名 from 人员 order by 行号");
    Recordset rs;
    ASSERT_TRUE(rs.open(path, "人员", lock));
    const auto mark = [&](const char* name) {
      rs.find("姓名", QString::fromUtf8(name), FindStart::First);
      return rs.bookmark();
    };
    const QList<db::Bookmark> marks{mark("O'Brien"), mark("张三"), mark("李四"), mark("王五"), mark("张三"), 999};
    QSignalSpy removed(&rs, &Recordset::rowRemoved);
    QSignalSpy resets(&rs, &Recordset::reset);

    const QStringList refusals = rs.deleteRows(marks);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(resets.count(), 1);
    // The last row deleted stays current: the next row is the one after it.
    ASSERT_TRUE(rs.moveNext());
    EXPECT_EQ(rs.value("姓名").toString(), "赵六");
    if (lock == LockMode::Immediate) {
      ASSERT_EQ(refusals.size(), 1);
      EXPECT_TRUE(refusals[0].contains("refused")) << refusals[0].toStdString();
      EXPECT_EQ(names(rs), (QStringList{"李四", "赵六", "<null>"}));
      EXPECT_EQ(dump(path, "select 姓名 from 人员 order by 行号"), (QStringList{"李四", "赵六", "<null>"}));
    } else {
      // The deletions wait for the batch, whose refused one holds back all.
      EXPECT_TRUE(refusals.isEmpty());
      EXPECT_EQ(names(rs), (QStringList{"赵六", "<null>"}));
      EXPECT_FALSE(rs.updateBatch());
      EXPECT_EQ(dump(path, "select 姓名 from 人员 order by 行号"), before);
    }
  }
}


// Each row is found again by its bookmark whatever its rowid: many close
// together and then spread wide, rows added (their keys stand in for the
// rowids they are given) past them and rows deleted, before and after the
// table is read again.
TEST(Recordset, BookmarksFindEveryRowWhateverItsRowid) {
  const QString path =
      makeDb({"create table t (c0 INTEGER)",
              "with recursive n(k) as (select 1 union all select k + 1 from n where k < 5000)"
              " insert into t (rowid, c0) select 3 * k, k from n"});
  Recordset rs;
  ASSERT_TRUE(rs.open(path, "t", LockMode::Batch));
  QHash<qint64, db::Bookmark> markOf;  // by c0
  for (rs.moveFirst(); !rs.eof(); rs.moveNext()) markOf.insert(rs.value(0).toLongLong(), rs.bookmark());
  for (qint64 k = 100001; k <= 104000; ++k) {
    ASSERT_TRUE(rs.addNew({"c0"}, {k}));
    markOf.insert(k, rs.bookmark());
  }
  QList<db::Bookmark> gone;
  for (qint64 k = 7; k <= 5000; k += 7) gone << markOf.take(k);
  gone << markOf.take(104000);
  EXPECT_TRUE(rs.deleteRows(gone).isEmpty());
  ASSERT_TRUE(rs.updateBatch()) << rs.lastError().toStdString();
  const auto allFound = [&] {
    for (auto it = markOf.cbegin(); it != markOf.cend(); ++it)
      if (!rs.setBookmark(it.value()) || rs.value(0).toLongLong() != it.key()) return false;
    for (const db::Bookmark b : gone)
      if (rs.setBookmark(b)) return false;
    return true;
  };
  EXPECT_TRUE(allFound());
  ASSERT_TRUE(rs.requery());
  EXPECT_TRUE(allFound());
  EXPECT_EQ(rs.recordCount(), markOf.size());
}

// The rows are read straight from SQLite; every stored value must come out
// as the Qt driver gives it: its type by the value's storage class, text
// decoded alike even where the bytes are not proper UTF-8, Null apart from
// empty text, an empty blob a null byte array. In a file keeping its texts
// in UTF-8 and in one keeping them in UTF-16, through open and openQuery,
// and over enough rows of repeating and of different texts.
TEST(Recordset, ReadsEveryValueAsTheDriverGivesIt) {
  for (const char* encoding : {"UTF-8", "UTF-16le"}) {
    SCOPED_TRACE(encoding);
    const QString path = makeDb({
        QStringLiteral("pragma encoding = '%1'").arg(QLatin1String(encoding)),
        "create table t (文 TEXT, 整 INTEGER, 实 REAL, 块 BLOB, 任 )",
        "insert into t values ('abc', 12, 12.5, X'00FF10', 7)",
        "insert into t values ('张三', 'abc', '1e3', 'text', 2.5)",
        "insert into t values ('', '', '', zeroblob(0), '')",
        "insert into t values (NULL, NULL, NULL, NULL, NULL)",
        "insert into t values (12, '12', ' 12 ', 12, '12')",
        "insert into t values (3.0, 3.0, 3, 3.0, X'')",
        "insert into t values ('a' || char(0) || 'b', 9223372036854775807, -0.0, -9223372036854775808, 1e308)",
        "insert into t values (cast(X'C3' as text), cast(X'80' as text), cast(X'EFBFBF' as text),"
        " cast(X'EFBBBF41' as text), cast(X'E08280' as text))",
        "insert into t values ('😀𠀀', cast(X'F4908080' as text), cast(X'EFBFBD' as text), '男',"
        " cast(X'41FF42' as text))",
        "with recursive n(k) as (select 1 union all select k + 1 from n where k < 9000)"
        " insert into t select '第' || (k % 7) || '中学', k, k / 8.0, '选手' || k, case k % 3 when 0 then NULL"
        " when 1 then '' else '女' end from n",
    });
    const QList<QVariantList> expected = driverRows(path, "select * from t");
    ASSERT_EQ(expected.size(), 9009);
    for (const bool query : {false, true}) {
      SCOPED_TRACE(query ? "openQuery" : "open");
      Recordset rs;
      ASSERT_TRUE(query ? rs.openQuery(path, "select * from t") : rs.open(path, "t", LockMode::ReadOnly))
          << rs.lastError().toStdString();
      ASSERT_EQ(rs.recordCount(), expected.size());
      for (int p = 0; p < rs.recordCount(); ++p)
        for (int c = 0; c < 5; ++c)
          ASSERT_TRUE(sameCell(rs.valueAt(p, c), expected[p][c])) << "row " << p << " column " << c;
    }
  }
}

// A read that fails is told in Chinese naming the file, never in SQLite's
// words: a table damaged past the pages that describe it, read through
// open(); a query failing on its second row, past the row the driver
// fetched.
TEST(Recordset, AFailedReadIsToldInChineseNamingTheFile) {
  const QString path = integerTable(4, 3000, "c0, c1, c2, c3", "k, k * 2, k * 3, k * 4");
  {
    db::Database d;
    ASSERT_TRUE(d.open(path));
    // Page 1 describes the table, page 2 is its root: its rows lie from
    // page 3 on.
    const QVariantList pages = d.select("pragma page_count").value(0), root =
        d.select("select rootpage from sqlite_master where name = 't'").value(0);
    ASSERT_EQ(root.value(0).toInt(), 2);
    ASSERT_GT(pages.value(0).toInt(), 4);
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  const QByteArray head = file.read(2 * 4096);
  ASSERT_EQ(head.mid(16, 2), QByteArray("\x10\x00", 2));  // pages of 4096 bytes
  file.write(QByteArray(file.size() - file.pos(), '\x5a'));
  file.close();
  Recordset rs;
  EXPECT_FALSE(rs.open(path, "t", LockMode::ReadOnly));
  EXPECT_EQ(rs.lastError(), "读取表 t失败：数据库文件“" + path + "”已损坏。");

  const QString p2 = makeDb({"create table t (i INTEGER)", "insert into t values (1)",
                             "insert into t values (-9223372036854775807 - 1)"});
  Recordset q;
  EXPECT_FALSE(q.openQuery(p2, "select abs(i) from t"));
  EXPECT_EQ(q.lastError(), "读取查询失败：数据库文件“" + p2 + "”无法完成这一操作（错误代码 1）。");
}

// A read told as it goes is told the rows read so far: from none, rising,
// up to the rows of the table less than a step, for a table and a query.
TEST(Recordset, ARequeryTellsTheRowsReadSoFar) {
  constexpr int kRows = 10000;
  const QString path = integerTable(2, kRows, "c0", "k");
  for (const bool query : {false, true}) {
    SCOPED_TRACE(query ? "openQuery" : "open");
    Recordset rs;
    ASSERT_TRUE(query ? rs.openQuery(path, "select * from t") : rs.open(path, "t", LockMode::ReadOnly))
        << rs.lastError().toStdString();
    std::vector<qint64> told;
    ASSERT_TRUE(rs.requery([&](qint64 read) { told.push_back(read); })) << rs.lastError().toStdString();
    ASSERT_GE(told.size(), 2u);
    EXPECT_EQ(told.front(), 0);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()) &&
                std::adjacent_find(told.begin(), told.end()) == told.end());
    // A step is a few thousand rows: several to the table.
    for (std::size_t k = 1; k < told.size(); ++k) EXPECT_LE(told[k] - told[k - 1], kRows / 2) << k;
    EXPECT_LE(told.back(), kRows);
    EXPECT_GT(told.back(), kRows - (told[1] - told[0]));
    EXPECT_EQ(rs.recordCount(), kRows);
  }
}

// A batch whose rows change many different sets of columns compiles each
// set's UPDATE once, not once per row, and a batch of sets already written
// compiles none: counted, as a time on a busy machine cannot tell.
TEST(Recordset, ABatchOfManySetsOfColumnsCompilesEachOnce) {
  constexpr int kColumns = 24, kRows = 2000;
  const QString path = integerTable(kColumns, kRows, "c0", "k");
  Recordset rs;
  ASSERT_TRUE(rs.open(path, "t", LockMode::Batch));
  // Row k changes column k % kColumns, every set in turn; how many
  // statements the write compiled.
  const auto compiledBy = [&](int round) {
    int k = 0;
    for (bool on = rs.moveFirst(); on; on = rs.moveNext(), ++k) rs.setValue(k % kColumns, round * kRows + k);
    const long long before = db::writeStatementsCompiled();
    EXPECT_TRUE(rs.updateBatch()) << rs.lastError().toStdString();
    return db::writeStatementsCompiled() - before;
  };
  EXPECT_EQ(compiledBy(1), kColumns);
  EXPECT_EQ(compiledBy(2), 0);
  int k = 0;
  for (bool on = rs.moveFirst(); on; on = rs.moveNext(), ++k)
    ASSERT_EQ(rs.value(k % kColumns).toInt(), 2 * kRows + k);
  ASSERT_TRUE(rs.requery());
  k = 0;
  for (bool on = rs.moveFirst(); on; on = rs.moveNext(), ++k)
    ASSERT_EQ(rs.value(k % kColumns).toInt(), 2 * kRows + k);
}

namespace {

// t(行号, 名称, 值) with one row per value, every 名称 "甲".
QString valueTable(const QList<int>& values, const QString& check = {}) {
  QStringList statements{QStringLiteral("create table t (行号 INTEGER PRIMARY KEY, 名称 TEXT, 值 NUMERIC%1)")
                             .arg(check.isEmpty() ? QString() : ", check (" + check + ")")};
  for (int v : values) statements << QStringLiteral("insert into t (名称, 值) values ('甲', %1)").arg(v);
  return makeDb(statements);
}

QList<int> intValues(const Recordset& rs, const QString& field = "值") {
  QList<int> out;
  for (int p = 0; p < rs.recordCount(); ++p) out << rs.valueAt(p, rs.fieldIndex(field)).toInt();
  return out;
}

const char* modeName(LockMode mode) { return mode == LockMode::Batch ? "Batch" : "Immediate"; }

}  // namespace

// A field emptied after a filter on it was used leaves that filter: a Null
// field matches nothing, however the value got there.
TEST(Recordset, AFieldSetToNullLeavesTheFilterItMatched) {
  struct Case {
    LockMode mode;
    bool viaWriteValues;
  };
  for (const Case& k : {Case{LockMode::Immediate, false}, Case{LockMode::Batch, false},
                        Case{LockMode::Immediate, true}, Case{LockMode::Batch, true}}) {
    SCOPED_TRACE(std::string(modeName(k.mode)) + (k.viaWriteValues ? ", writeValues" : ", setValue"));
    Recordset rs;
    ASSERT_TRUE(rs.open(valueTable({9, 3, 9, 3, 9}), "t", k.mode));
    const db::Filter nine{{"值", 9}};
    ASSERT_TRUE(rs.setFilter(nine));
    ASSERT_EQ(rs.recordCount(), 3);
    rs.clearFilter();
    if (k.viaWriteValues) {
      ASSERT_TRUE(rs.writeValues({{rs.bookmarkAt(0), rs.fieldIndex("值"), QVariant()}}));
    } else {
      ASSERT_TRUE(rs.setAbsolutePosition(0));
      ASSERT_TRUE(rs.setValue("值", QVariant()));
      ASSERT_TRUE(rs.update());
    }
    ASSERT_TRUE(rs.setFilter(nine));
    EXPECT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(intValues(rs), (QList<int>{9, 9}));
  }
}

// A filter set after values changed shows the view in the sort of the
// values held now, by every way a value changes.
TEST(Recordset, ANewFilterSortsByTheValuesHeldNow) {
  enum class Path { SetValueUpdate, UpdateBatch, WriteValues };
  struct Case {
    LockMode mode;
    Path path;
    const char* what;
  };
  const Case cases[] = {{LockMode::Immediate, Path::SetValueUpdate, "setValue + update"},
                        {LockMode::Batch, Path::SetValueUpdate, "setValue + update"},
                        {LockMode::Immediate, Path::UpdateBatch, "setValue + updateBatch"},
                        {LockMode::Batch, Path::UpdateBatch, "setValue + updateBatch"},
                        {LockMode::Immediate, Path::WriteValues, "writeValues"},
                        {LockMode::Batch, Path::WriteValues, "writeValues"}};
  for (const Case& k : cases) {
    for (const bool clear : {false, true}) {
      SCOPED_TRACE(std::string(modeName(k.mode)) + ", " + k.what + (clear ? ", clearFilter" : ", setFilter"));
      Recordset rs;
      ASSERT_TRUE(rs.open(valueTable({1, 2, 3, 4, 5}), "t", k.mode));
      ASSERT_TRUE(rs.setSort("值"));
      if (k.path == Path::WriteValues) {
        ASSERT_TRUE(rs.writeValues({{rs.bookmarkAt(0), rs.fieldIndex("值"), 10}}));
      } else {
        ASSERT_TRUE(rs.setValue("值", 10));
        ASSERT_TRUE(k.path == Path::UpdateBatch ? rs.updateBatch() : rs.update());
      }
      EXPECT_EQ(intValues(rs), (QList<int>{10, 2, 3, 4, 5}));  // an edit does not move its row
      if (clear) rs.clearFilter();
      else ASSERT_TRUE(rs.setFilter({{"名称", "甲"}}));
      EXPECT_EQ(intValues(rs), (QList<int>{2, 3, 4, 5, 10}));
    }
  }
}

// A null text or byte array is stored as Null; the working copy holds Null
// too, by every way a value is written.
TEST(Recordset, ANullTextIsHeldAsTheNullItIsStoredAs) {
  enum class Path { WriteValues, UpdateBatch, Update, AddRows, AddNew };
  const struct {
    Path path;
    const char* what;
  } paths[] = {{Path::WriteValues, "writeValues"}, {Path::UpdateBatch, "setValue + updateBatch"},
               {Path::Update, "setValue + update"}, {Path::AddRows, "addRows"},
               {Path::AddNew, "addNew + update"}};
  for (const QVariant& nullValue : {QVariant(QString()), QVariant(QByteArray())}) {
    for (const auto& k : paths) {
      SCOPED_TRACE(std::string(k.what) + ", " + nullValue.metaType().name());
      const QString path = makeDb({"create table t (文 TEXT, 数 NUMERIC, 任)", "insert into t values ('x', 1, 'y')"});
      Recordset rs;
      ASSERT_TRUE(rs.open(path, "t"));
      switch (k.path) {
        case Path::WriteValues:
          ASSERT_TRUE(rs.writeValues({{rs.bookmarkAt(0), 0, nullValue}, {rs.bookmarkAt(0), 1, nullValue},
                                      {rs.bookmarkAt(0), 2, nullValue}}));
          break;
        case Path::UpdateBatch:
        case Path::Update:
          for (int c = 0; c < 3; ++c) ASSERT_TRUE(rs.setValue(c, nullValue));
          ASSERT_TRUE(k.path == Path::Update ? rs.update() : rs.updateBatch()) << rs.lastError().toStdString();
          break;
        case Path::AddRows:
          ASSERT_TRUE(db::Database::execute(path, "delete from t"));
          ASSERT_TRUE(rs.requery());
          ASSERT_TRUE(rs.addRows({{nullValue, nullValue, nullValue}}));
          break;
        case Path::AddNew:
          ASSERT_TRUE(db::Database::execute(path, "delete from t"));
          ASSERT_TRUE(rs.requery());
          ASSERT_TRUE(rs.addNew({"文", "数", "任"}, {nullValue, nullValue, nullValue}));
          ASSERT_TRUE(rs.update());
          break;
      }
      const QList<QVariantList> stored = driverRows(path, "select * from t");
      ASSERT_EQ(stored.size(), 1);
      ASSERT_EQ(rs.recordCount(), 1);
      for (int c = 0; c < 3; ++c) {
        EXPECT_TRUE(stored[0][c].isNull()) << c;
        EXPECT_TRUE(sameCell(rs.valueAt(0, c), stored[0][c])) << c;
      }
      ASSERT_TRUE(rs.setFilter({{"文", ""}}));
      EXPECT_EQ(rs.recordCount(), 0);  // Null is not empty text
    }
  }
}

// Resync at either end of the view stays there, whether or not a row went.
TEST(Recordset, ResyncKeepsBofAndEof) {
  for (const LockMode mode : {LockMode::Immediate, LockMode::Batch}) {
    for (const bool atEof : {false, true}) {
      for (const bool rowGone : {false, true}) {
        SCOPED_TRACE(std::string(modeName(mode)) + (atEof ? ", eof" : ", bof") + (rowGone ? ", a row gone" : ""));
        const QString path = valueTable({1, 2, 3, 4, 5});
        Recordset rs;
        ASSERT_TRUE(rs.open(path, "t", mode));
        if (atEof) {
          rs.moveLast();
          rs.moveNext();
        } else {
          rs.movePrevious();
        }
        if (rowGone) ASSERT_TRUE(db::Database::execute(path, "delete from t where 值 = 3"));
        ASSERT_TRUE(rs.resync());
        EXPECT_EQ(rs.eof(), atEof);
        EXPECT_EQ(rs.bof(), !atEof);
        EXPECT_EQ(rs.absolutePosition(), -1);
        EXPECT_EQ(rs.recordCount(), rowGone ? 4 : 5);
        EXPECT_EQ(rs.movePrevious(), atEof);  // from eof to the last row
        if (atEof) EXPECT_EQ(rs.value("值").toInt(), 5);
      }
    }
  }
}

// Rows the table refuses leave the working copy as it was, the current
// position included, wherever it was.
TEST(Recordset, AFailedAddRowsKeepsThePosition) {
  enum class At { Bof, Eof, Row, Deleted };
  const struct {
    At at;
    const char* what;
    int position;  // absolutePosition() before and after
    int next;      // the value of the row a move away from there lands on
  } places[] = {{At::Bof, "bof", -1, 5}, {At::Eof, "eof", -1, 1}, {At::Row, "row 3", 3, 1},
                {At::Deleted, "deleted row", -1, 2}};
  for (const LockMode mode : {LockMode::Immediate, LockMode::Batch}) {
    for (const auto& k : places) {
      if (k.at == At::Deleted && mode == LockMode::Batch) continue;  // a pending delete refuses addRows
      SCOPED_TRACE(std::string(modeName(mode)) + ", " + k.what);
      const QString path = valueTable({1, 2, 3, 4, 5}, "值 < 100");
      const QStringList before = dump(path, "select * from t");
      Recordset rs;
      ASSERT_TRUE(rs.open(path, "t", mode));
      ASSERT_TRUE(rs.setSort("值 desc"));  // 5 4 3 2 1
      rs.moveFirst();
      switch (k.at) {
        case At::Bof: rs.movePrevious(); break;
        case At::Eof: rs.moveLast(), rs.moveNext(); break;
        case At::Row: rs.setAbsolutePosition(3); break;
        case At::Deleted: rs.setAbsolutePosition(2), rs.deleteCurrent(); break;
      }
      const bool bof = rs.bof(), eof = rs.eof();
      const QList<int> shown = intValues(rs);
      EXPECT_FALSE(rs.addRows({{QVariant(), "乙", 6}, {QVariant(), "丙", 100}}));
      EXPECT_FALSE(rs.lastError().isEmpty());
      EXPECT_EQ(dump(path, "select * from t"), k.at == At::Deleted ? before.mid(0, 2) + before.mid(3) : before);
      EXPECT_EQ(rs.absolutePosition(), k.position);
      EXPECT_EQ(rs.bof(), bof);
      EXPECT_EQ(rs.eof(), eof);
      EXPECT_EQ(intValues(rs), shown);
      ASSERT_TRUE(k.at == At::Eof ? rs.movePrevious() : rs.moveNext());
      EXPECT_EQ(rs.value("值").toInt(), k.next);
    }
  }
}

// Deleting every row of the view leaves it at both ends, by one row or many
// at a time, in both write modes.
TEST(Recordset, AViewEmptiedByDeletingIsAtBothEnds) {
  for (const LockMode mode : {LockMode::Immediate, LockMode::Batch}) {
    for (const bool many : {false, true}) {
      SCOPED_TRACE(std::string(mode == LockMode::Immediate ? "Immediate" : "Batch") + (many ? ", deleteRows" : ", deleteCurrent"));
      Recordset rs;
      ASSERT_TRUE(rs.open(peopleDb(), "人员", mode));
      ASSERT_TRUE(rs.setFilter({{"单位", "abc"}}));  // two rows
      ASSERT_EQ(rs.recordCount(), 2);
      if (many) {
        EXPECT_TRUE(rs.deleteRows({rs.bookmarkAt(0), rs.bookmarkAt(1)}).isEmpty());
      } else {
        ASSERT_TRUE(rs.deleteCurrent());
        EXPECT_FALSE(rs.bof() || rs.eof());  // on the deleted row, one row left
        ASSERT_TRUE(rs.moveFirst());
        ASSERT_TRUE(rs.deleteCurrent());
      }
      EXPECT_EQ(rs.recordCount(), 0);
      EXPECT_TRUE(rs.bof());
      EXPECT_TRUE(rs.eof());
      EXPECT_EQ(rs.absolutePosition(), -1);
      EXPECT_FALSE(rs.moveNext());
      EXPECT_TRUE(rs.bof() && rs.eof());
    }
  }
}

// Rows whose rowid is 0 or below each have a bookmark of their own, none of
// them kNoBookmark nor a new row's; a stored row above 0 has its rowid. Each
// is found, written and deleted by it, before and after a new row is
// written and the table read again.
TEST(Recordset, EveryRowidHasABookmarkOfItsOwn) {
  const QString path = makeDb({"create table t (行号 INTEGER PRIMARY KEY, 名 TEXT)",
                               "insert into t values (-1, '负一'), (0, '零'), (1, '一')"});
  Recordset rs;
  ASSERT_TRUE(rs.open(path, "t", LockMode::Batch));
  ASSERT_TRUE(rs.addNew({"名"}, {"新"}));
  const db::Bookmark temp = rs.bookmark();
  QList<db::Bookmark> marks;
  for (int p = 0; p < rs.recordCount(); ++p) marks << rs.bookmarkAt(p);
  EXPECT_EQ(marks[2], 1);
  for (int i = 0; i < marks.size(); ++i) {
    EXPECT_NE(marks[i], db::kNoBookmark) << i;
    for (int j = 0; j < i; ++j) EXPECT_NE(marks[i], marks[j]) << i << "," << j;
  }
  ASSERT_TRUE(rs.updateBatch()) << rs.lastError().toStdString();
  ASSERT_TRUE(rs.requery());
  ASSERT_EQ(rs.recordCount(), 4);
  for (int p = 0; p < 3; ++p) EXPECT_EQ(rs.bookmarkAt(p), marks[p]) << p;
  EXPECT_EQ(rs.bookmarkAt(3), 2);
  EXPECT_EQ(rs.positionOf(temp), 3);
  ASSERT_TRUE(rs.writeValues({{marks[0], 1, "负一改"}, {marks[1], 1, "零改"}})) << rs.lastError().toStdString();
  ASSERT_TRUE(rs.setBookmark(marks[1]));
  ASSERT_TRUE(rs.deleteCurrent());
  ASSERT_TRUE(rs.updateBatch()) << rs.lastError().toStdString();
  EXPECT_EQ(dump(path, "select * from t order by _rowid_"), (QStringList{"-1|负一改", "1|一", "2|新"}));
}

namespace {

// t(名, 分, 组): 一 1 A, 二 2 A, 三 3 A (rowids 1, 2, 3), and more.
QString scoreTable(int rows = 3) {
  const QStringList names{"一", "二", "三", "四"};
  QStringList statements{"create table t (名 TEXT, 分 INTEGER, 组 TEXT)"};
  for (int k = 1; k <= rows; ++k)
    statements << QStringLiteral("insert into t values ('%1', %2, 'A')").arg(names[k - 1]).arg(k);
  return makeDb(statements);
}

bool writeAll(Recordset& rs) { return rs.lockMode() == LockMode::Batch ? rs.updateBatch() : rs.update(); }

// Every row of the view as "rowid|名|分", by its bookmark.
QStringList shown(const Recordset& rs) {
  QStringList out;
  for (int p = 0; p < rs.recordCount(); ++p)
    out << QStringLiteral("%1|%2|%3").arg(rs.bookmarkAt(p)).arg(rs.valueAt(p, 0).toString()).arg(rs.valueAt(p, 1).toString());
  return out;
}

QStringList stored(const QString& path) { return dump(path, "select _rowid_, 名, 分 from t order by _rowid_"); }

// The view's bookmarks are those of distinct rows, and the view read
// again is exactly the table.
void expectViewIsTheTable(Recordset& rs, const QString& path) {
  QSet<db::Bookmark> marks;
  for (int p = 0; p < rs.recordCount(); ++p) {
    EXPECT_FALSE(marks.contains(rs.bookmarkAt(p))) << p;
    marks.insert(rs.bookmarkAt(p));
  }
  ASSERT_TRUE(rs.requery()) << rs.lastError().toStdString();
  EXPECT_EQ(shown(rs), stored(path));
}

}  // namespace

// Another connection deletes the last row this copy shows; a row added
// here takes its freed rowid. The row deleted leaves the view, the new row
// alone answers to the bookmark, and a write through it lands in it.
TEST(Recordset, ANewRowGivenAFreedRowidAloneHasItsBookmark) {
  for (const LockMode mode : {LockMode::Immediate, LockMode::Batch}) {
    SCOPED_TRACE(modeName(mode));
    const QString path = scoreTable();
    Recordset rs;
    ASSERT_TRUE(rs.open(path, "t", mode));
    QSignalSpy removed(&rs, &Recordset::rowRemoved);
    ASSERT_TRUE(db::Database::execute(path, "delete from t where 名 = '三'"));
    ASSERT_TRUE(rs.addNew({"名", "分"}, {"新", 4}));
    const db::Bookmark temp = rs.bookmark();
    ASSERT_TRUE(writeAll(rs)) << rs.lastError().toStdString();
    EXPECT_EQ(stored(path), (QStringList{"1|一|1", "2|二|2", "3|新|4"}));
    EXPECT_EQ(shown(rs), stored(path));
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][0].toInt(), 2);
    EXPECT_EQ(rs.absolutePosition(), 2);
    EXPECT_EQ(rs.positionOf(3), 2);
    EXPECT_EQ(rs.positionOf(temp), 2);
    ASSERT_TRUE(rs.setBookmark(1));
    ASSERT_TRUE(rs.setBookmark(3));
    ASSERT_TRUE(rs.setValue("分", 40));
    ASSERT_TRUE(writeAll(rs)) << rs.lastError().toStdString();
    EXPECT_EQ(stored(path), (QStringList{"1|一|1", "2|二|2", "3|新|40"}));
    // Gone in its turn, its rowid given to the next row added: its
    // temporary bookmark finds nothing.
    ASSERT_TRUE(rs.deleteCurrent());
    ASSERT_TRUE(writeAll(rs)) << rs.lastError().toStdString();
    ASSERT_TRUE(rs.addNew({"名", "分"}, {"又", 5}));
    ASSERT_TRUE(writeAll(rs)) << rs.lastError().toStdString();
    EXPECT_EQ(stored(path), (QStringList{"1|一|1", "2|二|2", "3|又|5"}));
    EXPECT_EQ(rs.positionOf(3), 2);
    EXPECT_EQ(rs.positionOf(temp), -1);
    EXPECT_FALSE(rs.setBookmark(temp));
    expectViewIsTheTable(rs, path);
  }
}

// A row added here keeps working by its temporary bookmark once written;
// when it goes, however it goes, that bookmark names nothing, and the row
// another connection adds under the same rowid is never reached by it.
TEST(Recordset, AGoneRowsTemporaryBookmarkNamesNoLaterRowOfItsRowid) {
  enum class Goes { DeletedHere, DeletedAmongRows, DeletedElsewhereResync, DeletedElsewhereRequery, DroppedUnwritten };
  const struct {
    Goes goes;
    const char* name;
  } cases[] = {{Goes::DeletedHere, "deleteCurrent"},
               {Goes::DeletedAmongRows, "deleteRows"},
               {Goes::DeletedElsewhereResync, "deleted elsewhere, resync"},
               {Goes::DeletedElsewhereRequery, "deleted elsewhere, requery"},
               {Goes::DroppedUnwritten, "cancelBatch before it is written"}};
  for (const LockMode mode : {LockMode::Immediate, LockMode::Batch}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(modeName(mode)) + ", " + c.name);
      const QString path = makeDb({"create table t (k INTEGER PRIMARY KEY, a TEXT)", "insert into t (a) values ('一')",
                                   "insert into t (a) values ('二')"});
      Recordset rs;
      ASSERT_TRUE(rs.open(path, "t", mode));
      ASSERT_TRUE(rs.addNew());
      ASSERT_TRUE(rs.setValue(1, "ours"));
      const db::Bookmark temp = rs.bookmark();
      ASSERT_LT(temp, 0);
      if (c.goes != Goes::DroppedUnwritten) {
        ASSERT_TRUE(writeAll(rs)) << rs.lastError().toStdString();
        ASSERT_EQ(rs.positionOf(temp), 2);
        ASSERT_EQ(rs.bookmarkAt(2), 3);
      }
      switch (c.goes) {
        case Goes::DeletedHere:
          ASSERT_TRUE(rs.setBookmark(temp));
          ASSERT_TRUE(rs.deleteCurrent());
          ASSERT_TRUE(writeAll(rs)) << rs.lastError().toStdString();
          break;
        case Goes::DeletedAmongRows:
          ASSERT_TRUE(rs.deleteRows({temp}).isEmpty());
          ASSERT_TRUE(writeAll(rs)) << rs.lastError().toStdString();
          break;
        case Goes::DeletedElsewhereResync:
        case Goes::DeletedElsewhereRequery:
          ASSERT_TRUE(db::Database::execute(path, "delete from t where k = 3"));
          ASSERT_TRUE(c.goes == Goes::DeletedElsewhereResync ? rs.resync() : rs.requery()) << rs.lastError().toStdString();
          break;
        case Goes::DroppedUnwritten:
          rs.cancelBatch();
          break;
      }
      EXPECT_EQ(rs.positionOf(temp), -1);
      ASSERT_TRUE(db::Database::execute(path, "insert into t (a) values ('theirs')"));
      ASSERT_EQ(dump(path, "select k, a from t order by k").join(' ').toStdString(), "1|一 2|二 3|theirs");
      ASSERT_TRUE(rs.requery()) << rs.lastError().toStdString();
      ASSERT_EQ(rs.positionOf(3), 2);
      EXPECT_EQ(rs.positionOf(temp), -1);
      ASSERT_TRUE(rs.moveFirst());
      EXPECT_FALSE(rs.setBookmark(temp));
      EXPECT_EQ(rs.absolutePosition(), 0);
      EXPECT_FALSE(rs.writeValues({{temp, 1, QStringLiteral("overwritten")}}));
      EXPECT_EQ(dump(path, "select k, a from t order by k").join(' ').toStdString(), "1|一 2|二 3|theirs");
      EXPECT_EQ(rs.valueAt(2, 1).toString().toStdString(), "theirs");
    }
  }
}

// What was meant for the row whose rowid the new row took never reaches
// the new row: its change pending (Immediate: a write that failed on
// leaving it; Batch: the batch fails as for any row gone), its delete
// pending, a move to it by its bookmark that writes the new row on the way,
// a value set on it after it went while it was the current row.
TEST(Recordset, NothingMeantForARowWhoseRowidWasGivenAgainReachesTheNewRow) {
  enum class Then { Change, Delete, MoveToIt, StandOnIt };
  const struct {
    LockMode mode;
    Then then;
    const char* what;
    bool written;          // the new row is in the table
  } cases[] = {{LockMode::Immediate, Then::Change, "a change whose write failed", true},
               {LockMode::Batch, Then::Change, "a change pending", false},
               {LockMode::Batch, Then::Delete, "a delete pending", true},
               {LockMode::Immediate, Then::MoveToIt, "moved to while the new row is pending", true},
               {LockMode::Immediate, Then::StandOnIt, "current when the new row is written", true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(modeName(k.mode)) + ", " + k.what);
    const QString path = scoreTable();
    Recordset rs;
    ASSERT_TRUE(rs.open(path, "t", k.mode));
    ASSERT_TRUE(db::Database::execute(path, "delete from t where 名 = '三'"));
    ASSERT_TRUE(rs.setBookmark(3));
    if (k.then == Then::Change) ASSERT_TRUE(rs.setValue("分", 30));
    if (k.then == Then::Delete) ASSERT_TRUE(rs.deleteCurrent());
    ASSERT_TRUE(rs.addNew({"名", "分"}, {"新", 4}));  // Immediate: leaving row 3 fails to write it
    if (k.then == Then::MoveToIt) {
      EXPECT_FALSE(rs.setBookmark(3));  // the new row was written on leaving it and took rowid 3
      EXPECT_EQ(rs.value("名").toString(), "新");
    } else if (k.then == Then::StandOnIt) {
      ASSERT_TRUE(db::Database::execute(path, "create trigger refuse before insert on t "
                                              "begin select raise(abort, 'refused'); end"));
      ASSERT_TRUE(rs.setBookmark(3));  // leaving the new row fails to write it
      ASSERT_TRUE(db::Database::execute(path, "drop trigger refuse"));
      ASSERT_TRUE(rs.update()) << rs.lastError().toStdString();
      EXPECT_EQ(rs.absolutePosition(), -1);  // on row 3 as on a row deleted
      EXPECT_FALSE(rs.bof() || rs.eof());
      EXPECT_FALSE(rs.setValue("分", 30));
      ASSERT_TRUE(rs.moveNext());
      EXPECT_EQ(rs.value("名").toString(), "新");
    } else if (k.mode == LockMode::Immediate) {
      ASSERT_TRUE(rs.moveFirst());  // writes the new row
    }
    EXPECT_EQ(writeAll(rs), k.written) << rs.lastError().toStdString();
    if (!k.written) {
      EXPECT_TRUE(rs.lastError().contains("该记录已不在表中")) << rs.lastError().toStdString();
      EXPECT_EQ(stored(path), (QStringList{"1|一|1", "2|二|2"}));
      rs.cancelBatch();
    } else {
      EXPECT_EQ(stored(path), (QStringList{"1|一|1", "2|二|2", "3|新|4"}));
      EXPECT_EQ(rs.pendingCount(), 0);
      EXPECT_EQ(shown(rs), stored(path));
    }
    expectViewIsTheTable(rs, path);
  }
}

// Batch: resync drops a pending delete with the other pending changes, and
// the row comes back to its place in the view, unless the table no longer
// holds it or its stored values leave the filter; the row that followed it
// is current. The view is then what a requery shows.
TEST(Recordset, ResyncInBatchModeBringsBackARowDeletedAndNotWritten) {
  const struct {
    const char* what;
    const char* sort;
    const char* elsewhere;  // done by another connection before the resync
    QStringList view;       // 名 of the view after the resync
    QString current;
  } cases[] = {{"stored order", "", "", {"一", "二", "三", "四"}, "三"},
               {"sorted", "分 desc", "", {"四", "三", "二", "一"}, "一"},
               {"gone from the table", "", "delete from t where 名 = '二'", {"一", "三", "四"}, "三"},
               {"out of the filter", "", "update t set 组 = 'B' where 名 = '二'", {"一", "三", "四"}, "三"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const QString path = scoreTable(4);
    Recordset rs;
    ASSERT_TRUE(rs.open(path, "t", LockMode::Batch));
    ASSERT_TRUE(rs.setFilter({{"组", "A"}}));
    ASSERT_TRUE(rs.setSort(QString::fromUtf8(k.sort)));
    ASSERT_TRUE(rs.find("名", "二", FindStart::First));
    ASSERT_TRUE(rs.deleteCurrent());
    if (*k.elsewhere) ASSERT_TRUE(db::Database::execute(path, QString::fromUtf8(k.elsewhere)));
    ASSERT_TRUE(rs.resync());
    EXPECT_EQ(rs.pendingCount(), 0);
    EXPECT_EQ(names(rs, "名"), k.view);
    EXPECT_EQ(rs.value("名").toString(), k.current);
    EXPECT_EQ(rs.positionOf(2) >= 0, k.view.contains("二"));
    const QStringList inView = shown(rs);
    ASSERT_TRUE(rs.updateBatch());
    ASSERT_TRUE(rs.requery());
    EXPECT_EQ(shown(rs), inView);
  }
}

// A second bulk write giving each row one of the fifteen sets of four
// columns written before keeps every column a row does not give: the
// statement that writes their union must keep what is stored.
TEST(Recordset, ABulkWriteOfEverySubsetOfColumnsKeepsTheOthers) {
  constexpr int kRows = 400;
  const QString path = integerTable(5, kRows, "c0", "k");
  Recordset rs;
  ASSERT_TRUE(rs.open(path, "t", LockMode::Immediate));
  std::vector<Recordset::CellWrite> first, second;
  for (int p = 0; p < kRows; ++p) {
    const int subset = 1 + p % 15;
    for (int c = 1; c <= 4; ++c) {
      first.push_back({rs.bookmarkAt(p), c, 100 * p + c});
      if (subset & (1 << (c - 1))) second.push_back({rs.bookmarkAt(p), c, -(100 * p + c)});
    }
  }
  ASSERT_TRUE(rs.writeValues(first)) << rs.lastError().toStdString();
  ASSERT_TRUE(rs.writeValues(second)) << rs.lastError().toStdString();
  const QList<QVariantList> rows = driverRows(path, "select * from t order by _rowid_");
  ASSERT_EQ(rows.size(), kRows);
  for (int p = 0; p < kRows; ++p) {
    const int subset = 1 + p % 15;
    for (int c = 1; c <= 4; ++c) {
      const int want = (subset & (1 << (c - 1)) ? -1 : 1) * (100 * p + c);
      ASSERT_TRUE(sameCell(rows[p][c], QVariant(qlonglong(want)))) << "row " << p + 1 << ", column " << c;
      ASSERT_TRUE(sameCell(rs.valueAt(p, c), QVariant(qlonglong(want)))) << "row " << p + 1 << ", column " << c;
    }
  }
}
