/*
 * Checks the points tables for combined events both as computed and as stored. The plain tests ask
 * the data library directly for its table list and for single scores. The ScoringFile tests read
 * the rows back from a generated dbQN.db and hold them against data::combinedPoints or against
 * each other. Performances are compared as whole hundredths of a second or metre, so the tests add
 * no rounding of their own.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>

#include "data/combined_points.h"
#include "data/delivered_db.h"
#include "sqlite_file.h"
#include "test_env.h"

using data::CombinedPointsTable;
using data::PerformanceKind;

namespace {

struct StoredRow {
  QString performance;
  QString points;
};

// The scoring file is made once for all tests here; making it is the slow part.
class ScoringFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const QString dir = testenv::freshDir("qn");
    QString error;
    ASSERT_TRUE(data::ensureDeliveredDatabase(dir, data::DeliveredDb::QN, &error)) << error.toStdString();
    path_ = new QString(QDir(dir).filePath("dbQN.db"));
  }
  static void TearDownTestSuite() {
    delete path_;
    path_ = nullptr;
  }

  static QList<StoredRow> rowsOf(const CombinedPointsTable& t) {
    // Declared before the query so that it is destroyed after it; the connection must outlive the
    // query that uses it.
    SqliteFile f(*path_);
    QSqlQuery q = f.query();
    // Ordering by rowid rather than by performance shows the order the file itself holds, which
    // the range test relies on.
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT \"%1\", 评分 FROM \"%2\" ORDER BY rowid").arg(t.column, t.name)));
    QList<StoredRow> rows;
    while (q.next()) rows.append({q.value(0).toString(), q.value(1).toString()});
    return rows;
  }

  // Matches the stored text exactly, so "10.4" would not find "10.40"; gives a null string when no
  // row matches.
  static QString pointsAt(const CombinedPointsTable& t, const QString& performance) {
    for (const StoredRow& r : rowsOf(t)) {
      if (r.performance == performance) return r.points;
    }
    return QString();
  }

  // Static because gtest builds a new fixture object for each test while the file is shared by the
  // whole suite.
  static QString* path_;
};

QString* ScoringFile::path_ = nullptr;

// Needs a dot and exactly two decimals: "10.40" gives 10 * 100 + 40 = 1040, but "10.4" would give
// 1004.
int hundredthsOf(const QString& text) {
  const QStringList parts = text.split('.');
  return parts[0].toInt() * 100 + parts[1].toInt();
}

const CombinedPointsTable& table(const char* name) {
  const CombinedPointsTable* t = data::findCombinedPointsTable(QString::fromUtf8(name));
  EXPECT_NE(t, nullptr) << name;
  return *t;
}

}  // namespace

TEST(CombinedPoints, TablesAreNumberedInTheOperatorsOrder) {
  const auto& tables = data::combinedPointsTables();
  // Stops the test on a wrong count, since the loop indexes up to 23.
  ASSERT_EQ(tables.size(), 24);
  const QStringList names = data::tableNames(data::DeliveredDb::QN);
  for (int i = 0; i < 24; ++i) {
    EXPECT_EQ(tables[i].number, i + 1);
    EXPECT_EQ(tables[i].name, names[i]);
    EXPECT_EQ(tables[i].column, tables[i].kind == PerformanceKind::Run ? "秒数" : "米数") << i;
  }
  EXPECT_EQ(tables[0].name, "男子100米");
  EXPECT_EQ(tables[12].name, "男子跳远");
  EXPECT_EQ(tables[13].name, "男子1500米");
  EXPECT_EQ(tables[23].name, "男子铁饼");
  EXPECT_EQ(data::findCombinedPointsTable("女子铁饼"), nullptr);
}

// Performances that the published tables give as exactly 1000 points (or the
// stated check values); floating point must not tip any of them.
TEST(CombinedPoints, KnownPerformancesScoreTheirPublishedPoints) {
  struct Case {
    const char* table;
    // Seconds or metres times 100: 1040 is 10.40 s, 776 is 7.76 m and 23379 is 233.79 s, or
    // 3:53.79.
    int hundredths;
    int points;
  };
  // The zero cases sit on the limit of the scoring formula (18.00 s, 2.20 m) and beyond it (19.00
  // s, 1.00 m), where a fractional power of a negative number has no real value.
  const Case cases[] = {
      {"男子100米", 1040, 999},     {"男子跳远", 776, 1000},      {"男子铅球", 1840, 1000},
      {"男子400米", 4617, 1000},    {"男子110米栏", 1380, 1000},  {"男子1500米", 23379, 1000},
      {"女子200米", 2380, 1000},    {"女子800米", 12763, 1000},   {"男子100米", 1800, 0},
      {"男子跳远", 220, 0},         {"男子跳远", 100, 0},         {"男子100米", 1900, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(data::combinedPoints(table(c.table), c.hundredths), c.points) << c.table << " " << c.hundredths;
  }
}

TEST_F(ScoringFile, CheckValuesAreStored) {
  EXPECT_EQ(pointsAt(table("男子100米"), "10.40"), "999");
  EXPECT_EQ(pointsAt(table("男子跳远"), "7.76"), "1000");
}

// Each table runs from the best performance worth at most 1400 points to
// the last one worth at least 1, one row per hundredth, best first, with
// the performance in two decimals and the points as a whole number.
TEST_F(ScoringFile, EveryTableCoversItsRangeInPerformanceOrder) {
  const QRegularExpression performanceForm("^[0-9]+\\.[0-9]{2}$");
  // The first digit cannot be 0, so a row worth no points fails here.
  const QRegularExpression pointsForm("^[1-9][0-9]*$");
  for (const CombinedPointsTable& t : data::combinedPointsTables()) {
    SCOPED_TRACE(t.name.toStdString());
    const QList<StoredRow> rows = rowsOf(t);
    ASSERT_GT(rows.size(), 100);
    // After 10.40 s comes 10.41 s, after 7.76 m comes 7.75 m.
    const int step = t.kind == PerformanceKind::Run ? 1 : -1;  // towards worse
    // Starting from the ceiling makes the first row's check also the check of the upper limit.
    int previousPoints = data::kCombinedPointsCeiling;
    for (int i = 0; i < rows.size(); ++i) {
      ASSERT_TRUE(performanceForm.match(rows[i].performance).hasMatch()) << rows[i].performance.toStdString();
      ASSERT_TRUE(pointsForm.match(rows[i].points).hasMatch()) << rows[i].points.toStdString();
      const int p = hundredthsOf(rows[i].performance);
      // A difference of exactly one step rules out gaps, duplicates and reversed rows.
      if (i > 0) ASSERT_EQ(p, hundredthsOf(rows[i - 1].performance) + step) << i;
      const int pts = rows[i].points.toInt();
      ASSERT_EQ(pts, data::combinedPoints(t, p));
      // Equal points are allowed, as neighbouring hundredths can round to the same score.
      ASSERT_LE(pts, previousPoints) << i;
      previousPoints = pts;
    }
    const int first = hundredthsOf(rows.first().performance);
    const int last = hundredthsOf(rows.last().performance);
    // One hundredth better than the first row must pass the ceiling, and one worse than the last
    // must score 0; together they show that no scoring row is left off either end.
    EXPECT_GT(data::combinedPoints(t, first - step), data::kCombinedPointsCeiling);
    EXPECT_GE(data::combinedPoints(t, last), 1);
    EXPECT_EQ(data::combinedPoints(t, last + step), 0);
  }
}

// A hand time scores as the electronic time 0.24 s slower (0.14 s at 400 m).
TEST_F(ScoringFile, HandTimedTablesShiftTheElectronicOnes) {
  const struct {
    const char* hand;
    const char* electronic;
    int shift;
  } pairs[] = {{"男子100米手计时", "男子100米", 24},
               {"男子110米栏手计时", "男子110米栏", 24},
               {"男子200米手计时", "男子200米", 24},
               {"男子400米手计时", "男子400米", 14},
               {"女子100米栏手计时", "女子100米栏", 24},
               {"女子200米手计时", "女子200米", 24}};
  for (const auto& pair : pairs) {
    SCOPED_TRACE(pair.hand);
    const QList<StoredRow> electronicRows = rowsOf(table(pair.electronic));
    const QList<StoredRow> hand = rowsOf(table(pair.hand));
    ASSERT_FALSE(hand.isEmpty());
    ASSERT_EQ(hand.size(), electronicRows.size());
    // For the men's 100 m the best hand time plus 24 hundredths must be the best electronic time,
    // so both tables start at the same score.
    EXPECT_EQ(hundredthsOf(hand.first().performance) + pair.shift, hundredthsOf(electronicRows.first().performance));
    QHash<int, QString> electronic;
    for (const StoredRow& r : electronicRows) electronic.insert(hundredthsOf(r.performance), r.points);
    for (const StoredRow& r : hand) {
      const int p = hundredthsOf(r.performance);
      // A shifted time absent from the electronic table looks up as an empty string, which does
      // not match a stored score.
      ASSERT_EQ(r.points, electronic.value(p + pair.shift)) << r.performance.toStdString();
    }
  }
  // 10.16 + 0.24 = 10.40, the electronic time worth 999.
  EXPECT_EQ(pointsAt(table("男子100米手计时"), "10.16"), "999");
}
