/*
 * Checks that heat rows reach the database whole or not at all. The first fixture edits rows read
 * from an open, sorted recordset, stores the differences and compares the result with both a fresh
 * read and the recordset itself; the second writes new heats to an empty table. In both, a trigger
 * that refuses one row brings about the failure.
 */
#include "chair/heats/heat_table.h"

#include <gtest/gtest.h>

#include "chair/vozer_module.h"
#include "heats_fixture.h"
#include "platform/db/database.h"

using namespace chair::heats;

namespace {

// The trigger and create statements below spell this name out, so a change here has to be made
// there too.
const QString kTable = QStringLiteral("预备进程");

// Stored against the rows as read (false) or against the recordset's own
// values (true).
class HeatTableTest : public HeatsTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    HeatsTest::SetUp();
    for (int h = 1; h <= 24; ++h)
      insertHeat(kTable, QStringLiteral("%1").arg(h, 3, 10, QChar('0')), "100米", "男",
                 "a/U1/1|b/U2/2|c/U3/3|d/U4/4|e/U5/5|f/U6/6|g/U7/7|h/U8/8");
    ASSERT_TRUE(rs.open(chair::vz().connString, kTable));
    rs.setSort(QStringLiteral("小组序号 DESC"));  // the view's order is not the table's
    // The position is set after sorting and its bookmark kept, so that a test can see whether
    // storing moves the current row.
    rs.setAbsolutePosition(5);
    current = rs.bookmark();
    before = readHeatTable(rs);
    // The edits go into a copy, while before keeps the values as read. Row 0 (mask 1) gets new
    // names in lanes 1 and 6, row 2 (mask 3) in lanes 1, 2, 6 and 7.
    after = before.rows;
    // Each heat changes its own set of lanes, so the writes of one set of
    // columns are spread between others.
    for (int i = 0; i < after.size(); ++i)
      for (int lane = 1; lane <= 8; ++lane)
        if ((i + 1) & (1 << ((lane - 1) % 5))) after[i].name(lane) = QStringLiteral("n%1-%2").arg(i).arg(lane);
    after[3].name(2) = std::nullopt;
    after[3].unit(2) = QStringLiteral("");
    after[4].bib(8) = QStringLiteral("99");
  }

  // A second recordset shows what the database holds, not what rs keeps in memory. It needs the
  // same sort, because rows are compared by position.
  QVector<HeatRow> stored() {
    db::Recordset fresh;
    EXPECT_TRUE(fresh.open(chair::vz().connString, kTable, db::LockMode::ReadOnly));
    fresh.setSort(QStringLiteral("小组序号 DESC"));
    return readHeatTable(fresh).rows;
  }

  bool store(QString* error) {
    return GetParam() ? storeChangedRows(rs, after, error) : storeChangedRows(rs, before, after, error);
  }

  db::Recordset rs;
  db::Bookmark current = db::kNoBookmark;
  HeatTable before;
  QVector<HeatRow> after;
};

TEST_P(HeatTableTest, StoresEveryChangedValueAndTheGridShowsThem) {
  QString error;
  ASSERT_TRUE(store(&error)) << error.toStdString();
  EXPECT_TRUE(stored() == after);
  EXPECT_TRUE(readHeatTable(rs).rows == after);
  EXPECT_EQ(rs.bookmark(), current);
  EXPECT_EQ(column(kTable, "姓名2").value(20), "<null>");  // heat 021: Null and empty text kept apart
  EXPECT_EQ(column(kTable, "单位2").value(20), "");
}

TEST_P(HeatTableTest, AFailureStoresNothing) {
  // Heat 001 is row 23 here, and its mask 24 changes lanes 4 and 5, so the trigger is sure to fire
  // while other heats have changes too.
  ASSERT_TRUE(db::Database::execute(chair::vz().connString,
                                    "create trigger refuse before update on 预备进程 when old.小组序号 = '001' "
                                    "begin select raise(abort, 'refused'); end"));
  QString error;
  EXPECT_FALSE(store(&error));
  EXPECT_TRUE(error.startsWith("保存表 预备进程 失败，所有修改均未写入：")) << error.toStdString();
  EXPECT_TRUE(error.contains("refused")) << error.toStdString();
  EXPECT_TRUE(stored() == before.rows);
  // The recordset must also be back at the old values, or the grid would show changes that were
  // not stored.
  EXPECT_TRUE(readHeatTable(rs).rows == before.rows);
}

INSTANTIATE_TEST_SUITE_P(AsReadOrAsHeld, HeatTableTest, ::testing::Bool());

class AppendHeatsTest : public HeatsTest {
 protected:
  // filled counts cells from f[4] on, so 24 reaches f[27]; the cells after them stay Null.
  static HeatRow heat(const QString& number, int filled) {
    HeatRow row;
    row.heatNumber() = number;
    row.event() = QStringLiteral("100米");
    row.group() = QStringLiteral("男");
    row.round() = kFirstRound;
    for (int c = 4; c < 4 + filled; ++c) row.f[c] = QStringLiteral("v%1").arg(c);
    return row;
  }
  QVector<HeatRow> stored() {
    db::Recordset fresh;
    EXPECT_TRUE(fresh.open(chair::vz().connString, kTable, db::LockMode::ReadOnly));
    return readHeatTable(fresh).rows;
  }
};

TEST_F(AppendHeatsTest, NewHeatsAreStoredInOrderWithNullLeftToTheTableDefault) {
  // The last lane column takes a default, which only a Null value leaves to it.
  QStringList columns;
  for (const char* kind : {"姓名", "单位", "编码"})
    for (int lane = 1; lane <= 8; ++lane) columns << QStringLiteral("%1%2 TEXT").arg(kind).arg(lane);
  columns.last() += QStringLiteral(" default '-'");
  const QString conn = chair::vz().connString;
  ASSERT_TRUE(db::Database::execute(conn, "drop table 预备进程"));
  ASSERT_TRUE(db::Database::execute(
      conn, "create table 预备进程 (小组序号 TEXT, 项目码 TEXT, 组码 TEXT, 属性 TEXT, " + columns.join(", ") + ")"));

  QVector<HeatRow> rows{heat("001", 24), heat("002SP", 3), heat("003", 24), heat("004", 0)};
  // An empty text is a value and must not be replaced by the default; the row after it is Null
  // throughout, heat number included.
  rows[2].f[27] = QStringLiteral("");
  rows[3].f = {};
  QString error;
  ASSERT_EQ(appendToEmptyTable(conn, kTable, rows, &error), AppendOutcome::Written) << error.toStdString();

  QVector<HeatRow> expected = rows;
  expected[1].f[27] = QStringLiteral("-");
  expected[3].f[27] = QStringLiteral("-");
  EXPECT_TRUE(stored() == expected);
  EXPECT_EQ(column(kTable, "姓名8").value(1), "<null>");
  EXPECT_EQ(column(kTable, "小组序号").value(3), "<null>");
}

TEST_F(AppendHeatsTest, AFailureStoresNoHeat) {
  const QString conn = chair::vz().connString;
  // The refused heat is the third of four, so heats inserted before it have to be undone.
  ASSERT_TRUE(db::Database::execute(conn, "create trigger refuse before insert on 预备进程 when new.小组序号 = '003' "
                                          "begin select raise(abort, 'refused'); end"));
  QString error;
  EXPECT_EQ(appendToEmptyTable(conn, kTable, {heat("001", 24), heat("002", 8), heat("003", 2), heat("004", 2)}, &error),
            AppendOutcome::Failed);
  EXPECT_TRUE(error.startsWith("保存表 预备进程 失败，所有修改均未写入：")) << error.toStdString();
  EXPECT_TRUE(error.contains("refused")) << error.toStdString();
  EXPECT_TRUE(stored().isEmpty());
}

}  // namespace
