// The reports on the generated meet of 20,000 entries with results filled
// (最后成绩, 记录, 奖牌, 总分) and one standing record per event and group:
// team totals, the new-record list, the medal tally, the four entry counts
// and the team totals workbook built in memory. Each is timed from its read
// of 运动员 to its finished table, set against one read of the whole table.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "bench/bench_support.h"
#include "bench/generated_meet.h"
#include "chair/reports/entry_counts.h"
#include "chair/reports/records_medals.h"
#include "chair/reports/report_rows.h"
#include "chair/reports/team_totals.h"
#include "data/delivered_db.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"

namespace {

using namespace bench::meet;
using namespace chair::reports;

// Made once per run: a result, a record mark, a medal and points on every
// row in turn, and a record per event and group.
const QString& meetFile() {
  static QTemporaryDir dir;
  static QString path;
  if (!path.isEmpty()) return path;
  QString error;
  data::ensureDeliveredDatabase(dir.path(), data::DeliveredDb::Chair, &error);
  path = QDir(dir.path()).filePath(data::deliveredFileName(data::DeliveredDb::Chair));
  fillMeet(path);
  db::Database::execute(path,
                        "update 运动员 set 最后成绩 = 10 + (rowid % 50) / 10.0, "
                        "记录 = case when rowid % 97 = 0 then '破12' else null end, "
                        "奖牌 = case rowid % 8 when 0 then '金牌' when 1 then '银牌' when 2 then '铜牌' else null end, "
                        "总分 = rowid % 9");
  db::Database d;
  d.open(path);
  d.transaction();
  QSqlQuery q(d.connection());
  q.prepare("insert into 历史记录 (项目码, 组码, 记录) values (?, ?, ?)");
  const chair::VozerModule& m = catalogue();
  for (int e = 1; e <= m.eventCount; ++e)
    for (int g = 1; g <= m.groupCount; ++g) {
      q.bindValue(0, m.eventCodes[e]);
      q.bindValue(1, m.groupCodes[g]);
      q.bindValue(2, "12");
      q.exec();
    }
  d.commit();
  return path;
}

QVector<chair::entries::EntryRow> entries() {
  QString error;
  return *readAllEntries(meetFile(), &error);
}

void ReadEntries(benchmark::State& state) {
  meetFile();
  bench::Timer t(state, bench::kReadEntries);
  for (auto _ : state) {
    t.start();
    db::Recordset rs;
    rs.open(meetFile(), QStringLiteral("运动员"), db::LockMode::ReadOnly);
    benchmark::DoNotOptimize(rs.recordCount());
    t.stop();
  }
}

// Times `build` over a fresh read of the entries each iteration.
template <class Build>
void timed(benchmark::State& state, const char* name, Build build) {
  meetFile();
  bench::Timer t(state, name);
  for (auto _ : state) {
    t.start();
    const QVector<chair::entries::EntryRow> rows = entries();
    benchmark::DoNotOptimize(build(rows));
    t.stop();
  }
}

void TeamTotals(benchmark::State& state) {
  timed(state, "team totals", [](const auto& rows) { return teamTotalsGrid(rows, catalogue()).size(); });
}

void TeamTotalsWorkbook(benchmark::State& state) {
  timed(state, "team totals workbook", [](const auto& rows) {
    const chair::VozerModule& m = catalogue();
    const QVector<QStringList> grid = teamTotalsGrid(rows, m);
    return teamTotalsWorkbook(grid, m.eventCodes.mid(0, m.eventCount + 1), true).sheetCount();
  });
}

void NewRecords(benchmark::State& state) {
  timed(state, "new-record list", [](const auto& rows) {
    QString error;
    return newRecordGrid(*readHistoryRecords(meetFile(), &error), rows).size();
  });
}

void MedalTally(benchmark::State& state) {
  timed(state, "medal tally", [](const auto& rows) { return medalGrid(rows, catalogue()).size(); });
}

void CountByUnitAndEvent(benchmark::State& state) {
  timed(state, "count by unit and event", [](const auto& rows) {
    CrossShape shape;
    Grid grid = unitEventLayout(catalogue(), &shape);
    countUnitEvents(grid, shape, rows, catalogue());
    return grid.size();
  });
}

void CountByUnitAndGroup(benchmark::State& state) {
  timed(state, "count by unit and group", [](const auto& rows) { return unitGroupGrid(rows, catalogue()).size(); });
}

void CountByEventAndGroup(benchmark::State& state) {
  timed(state, "count by event and group", [](const auto& rows) { return eventGroupGrid(rows, catalogue()).size(); });
}

void AthletesByUnit(benchmark::State& state) {
  timed(state, "athletes by unit and group", [](const auto& rows) {
    CrossShape shape;
    Grid grid = unitAthleteLayout(catalogue(), &shape);
    countUnitAthletes(grid, shape, rows, catalogue());
    return grid.size();
  });
}

}  // namespace

BENCHMARK(ReadEntries)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(TeamTotals)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(TeamTotalsWorkbook)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(NewRecords)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(MedalTally)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(CountByUnitAndEvent)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(CountByUnitAndGroup)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(CountByEventAndGroup)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(AthletesByUnit)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, [] { bench::printAgainstRead(); });
}
