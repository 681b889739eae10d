/*
 * Checks heat numbering, the shared heat number list, table clearing and bib lookup against real
 * database files. Tests get a populated table's path from fieldDb and open recordsets on it. The
 * rebuild test also changes the module state behind reravi::rv(), which outlives a single test.
 */
#include "reravi/heat_table.h"

#include <gtest/gtest.h>

#include <QDir>

#include "common/bib_lookup.h"
#include "common/heat_row.h"
#include "data/delivered_db.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "reravi/reravi_module.h"
#include "test_env.h"

namespace hr = common::heatrow;

namespace {

// A fresh vozevezo.db holding `rows`, each given as column -> value.
QString fieldDb(const QList<QMap<int, QVariant>>& rows) {
  const QString folder = testenv::freshDir(QStringLiteral("field"));
  QString error;
  // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void. After a
  // failure here the steps below still run.
  EXPECT_TRUE(data::ensureDeliveredDatabase(folder, data::DeliveredDb::Field, &error)) << error.toStdString();
  const QString conn = QDir(folder).filePath(QStringLiteral("vozevezo.db"));
  db::Recordset rs;
  EXPECT_TRUE(rs.open(conn, QStringLiteral("比赛进程")));
  for (const auto& row : rows) {
    rs.addNew();
    for (auto it = row.begin(); it != row.end(); ++it) rs.setValue(it.key(), it.value());
    EXPECT_TRUE(rs.update()) << rs.lastError().toStdString();
  }
  return conn;
}

QMap<int, QVariant> heat(const QString& no) { return {{hr::kHeat, no}}; }

}  // namespace

TEST(HeatTable, NextHeatNoAndHeatNoList) {
  db::Recordset empty;
  ASSERT_TRUE(empty.open(fieldDb({}), QStringLiteral("比赛进程")));
  EXPECT_EQ(reravi::nextHeatNo(empty), "001");
  EXPECT_TRUE(reravi::heatNoListOf(empty).isEmpty());

  db::Recordset rs;
  ASSERT_TRUE(rs.open(fieldDb({heat("011"), heat(" 012b ")}), QStringLiteral("比赛进程")));
  // The second number loses its blanks and gains another b, rather than counting on to 013. The
  // list below keeps the same entry's blanks.
  EXPECT_EQ(reravi::nextHeatNo(rs), "012bb");
  rs.moveFirst();
  EXPECT_EQ(reravi::heatNoListOf(rs), (QStringList{"", "011", " 012b ", ""}));
  // Reading the numbers never moves the current row.
  EXPECT_EQ(rs.absolutePosition(), 0);
}

TEST(HeatTable, RebuildKeepsOldListWhenTableIsEmpty) {
  reravi::rv().heatNoList = {"", "001", "002", ""};
  // Starts non-empty, so finding it empty later proves that the callback ran with an empty list
  // even though the stored list was kept.
  QStringList handed{"x"};
  reravi::rv().heatListChanged = [&](const QStringList& l) { handed = l; };
  db::Recordset empty;
  ASSERT_TRUE(empty.open(fieldDb({}), QStringLiteral("比赛进程")));
  reravi::rebuildHeatNoList(empty);
  EXPECT_EQ(reravi::rv().heatNoList, (QStringList{"", "001", "002", ""}));
  EXPECT_TRUE(handed.isEmpty());

  db::Recordset rs;
  ASSERT_TRUE(rs.open(fieldDb({heat("005")}), QStringLiteral("比赛进程")));
  reravi::rebuildHeatNoList(rs);
  EXPECT_EQ(reravi::rv().heatNoList, (QStringList{"", "005", ""}));
  EXPECT_EQ(handed, QStringList{"005"});
  // The lambda holds a reference to the local handed, which would dangle once this test returns.
  reravi::rv().heatListChanged = nullptr;
}

TEST(HeatTable, ClearDeletesEveryRowAtOnce) {
  const QString conn = fieldDb({heat("001"), heat("002"), heat("003")});
  db::Recordset rs;
  ASSERT_TRUE(rs.open(conn, QStringLiteral("比赛进程")));
  QString error;
  ASSERT_TRUE(reravi::clearHeatTable(rs, &error)) << error.toStdString();
  EXPECT_EQ(rs.recordCount(), 0);
  // A second recordset reads the table anew, showing that the deletion reached the database and
  // not just rs.
  db::Recordset again;
  ASSERT_TRUE(again.open(conn, QStringLiteral("比赛进程")));
  EXPECT_EQ(again.recordCount(), 0);
}

TEST(BibLookup, FirstLaneWhoseBibContainsTheGivenOne) {
  // Row 1: lane 2 holds 112 without a unit, lane 3 holds 123 with one.
  // Row 2: lane 1 holds exactly 12.
  const QString conn = fieldDb({
      {{hr::kHeat, "001"}, {hr::bib(2), "112"}, {hr::bib(3), "123"}, {hr::unit(3), "一中"}, {hr::name(3), "张三"}},
      {{hr::kHeat, "002"}, {hr::bib(1), "12"}, {hr::unit(1), "二中"}, {hr::name(1), "李四"}},
  });
  db::Recordset rs;
  ASSERT_TRUE(rs.open(conn, QStringLiteral("比赛进程")));
  rs.moveLast();
  // For "12", lane 2's 112 matches first but has no unit, so lane 3's 123 supplies it. The exact
  // 12 in row 2 comes too late. A blank bib matches nothing.
  struct Case {
    QString bib, unit;
  } cases[] = {{"12", "一中"}, {"123", "一中"}, {" ", ""}, {"", ""}, {"999", ""}, {"1", "一中"}};
  for (const Case& c : cases) EXPECT_EQ(common::BibToUnit(rs, c.bib), c.unit) << c.bib.toStdString();
  EXPECT_EQ(common::BibToName(rs, "12"), "张三");
  EXPECT_EQ(rs.absolutePosition(), 1);  // the lookup walks rows of its own

  // A recordset that was never opened yields empty text.
  db::Recordset closed;
  EXPECT_EQ(common::BibToUnit(closed, "12"), "");
}
