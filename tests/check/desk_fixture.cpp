/*
 * Builds check-in heats as sparse lists of column and value, and gives each desk test a temporary
 * database to keep them in. A heat made by heat() goes through store() into the table, and
 * heatNumbers() reads its number back; record() turns the same heat into a full row of texts
 * instead. SetUp points CHECK_FOLDER at the new folder before preparing it, and TearDown puts the
 * saved value back.
 */
#include "desk_fixture.h"

#include "check/check_module.h"
#include "data/delivered_db.h"
#include "platform/db/database.h"
#include "test_env.h"

namespace checktest {

Heat heat(const QString& number, const QStringList& names, const QStringList& units, const QStringList& bibs) {
  Heat h{{0, number}, {1, QStringLiteral("100米")}, {2, QStringLiteral("男子甲组")}, {3, QStringLiteral("初赛")}};
  // Lane k + 1 has its name in column 4 + k, its unit in 12 + k and its bib in 20 + k. Eight lanes
  // fill each block; a ninth name would land in column 12, the first unit.
  for (int k = 0; k < names.size(); ++k) h.append({4 + k, names[k]});
  for (int k = 0; k < units.size(); ++k) h.append({12 + k, units[k]});
  for (int k = 0; k < bibs.size(); ++k) h.append({20 + k, bibs[k]});
  return h;
}

QStringList record(const Heat& h) {
  // Sized for columns 0 to 27, so a heat must not hold a position beyond 27.
  QStringList values(28);
  for (const auto& [column, value] : h) values[column] = value.toString();
  return values;
}

void DeskTest::SetUp() {
  savedFolder_ = qgetenv("CHECK_FOLDER");
  folder = testenv::freshDir(QStringLiteral("check"));
  qputenv("CHECK_FOLDER", folder.toLocal8Bit());
  QString error;
  ASSERT_TRUE(check::prepareFolder(&error)) << error.toStdString();
  conn = check::cm().connString;
}

void DeskTest::TearDown() { qputenv("CHECK_FOLDER", savedFolder_); }

void DeskTest::store(const QList<Heat>& heats) {
  db::Database d;
  ASSERT_TRUE(d.open(conn));
  const QStringList columns = data::tableColumns(data::DeliveredDb::Check, check::kHeatTable);
  for (const Heat& h : heats) {
    QStringList names;
    QVariantList values;
    for (const auto& [column, value] : h) {
      // Only the columns a heat gives are named in the insert: heat("1", {"张三"}) names five, with
      // five marks.
      names << db::Database::quoteName(columns[column]);
      values << value;
    }
    ASSERT_TRUE(d.exec(QStringLiteral("insert into 预备进程 (%1) values (%2)")
                           .arg(names.join(','), QStringList(names.size(), "?").join(',')),
                       values))
        << d.lastError().toStdString();
  }
}

QStringList DeskTest::heatNumbers(const QString& order) const {
  db::Database d;
  EXPECT_TRUE(d.open(conn));
  QStringList out;
  // The order text is joined into the SQL as it stands, so it can be any order expression, such as
  // "rowid desc".
  for (const QVariantList& row : d.select(QStringLiteral("select 小组序号 from 预备进程 order by ") + order))
    out << row.value(0).toString();
  return out;
}

int DeskTest::rowCount() const { return int(heatNumbers().size()); }

}  // namespace checktest
