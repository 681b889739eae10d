// First-round heats of a meet of 20,000 entries: composing them, drawing the
// lanes with the separation pass and the same-unit check, and storing them,
// each printed against one read of the entries table 运动员.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QTemporaryDir>

#include <random>

#include "bench/bench_support.h"
#include "chair/entries/entry_rows.h"
#include "chair/heats/heat_composition.h"
#include "chair/heats/heat_table.h"
#include "chair/heats/lane_draw.h"
#include "data/delivered_db.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"

namespace {

using namespace chair::heats;

constexpr int kUnits = 60;
constexpr int kGroups = 8;

// Events with their capacities: lane events, pooled events, a combined event
// whose sub-entries take their sub-events' capacities, and field events (0).
const QList<QPair<QString, int>>& events() {
  static const QList<QPair<QString, int>> e{
      {"100米", 8},  {"200米", 8},   {"400米", 8},     {"800米", 8},   {"100米栏", 6}, {"4*100米", 8},
      {"1500米", 12}, {"3000米", 20}, {"男子五项%跳远", 0}, {"男子五项%800米", 0}, {"跳高", 0},   {"铅球", 0}};
  return e;
}
const QHash<QString, int>& capacityTable() {
  static const QHash<QString, int> t{{"100米", 8},  {"200米", 8},  {"400米", 8}, {"800米", 8}, {"100米栏", 6},
                                     {"4*100米", 8}, {"1500米", 12}, {"3000米", 20}, {"跳远", 8}};
  return t;
}

// The generated meet, made once per run.
const QString& meetFile() {
  static QTemporaryDir dir;
  static QString path;
  if (!path.isEmpty()) return path;
  QString error;
  data::ensureDeliveredDatabase(dir.path(), data::DeliveredDb::Chair, &error);
  path = QDir(dir.path()).filePath(data::deliveredFileName(data::DeliveredDb::Chair));
  db::Database d;
  d.open(path);
  bench::insertEntries(d, bench::entries(), [](int i) {
    const int athlete = i / 2;  // two events each
    const int group = (athlete * 7) % kGroups;
    return bench::Entry{bench::athleteId(athlete, kUnits), QStringLiteral("选手%1").arg(athlete),
                        bench::sexOfGroup(group), bench::unitName(athlete % kUnits),
                        bench::letteredGroupCode(group), events()[(athlete + i * 5) % events().size()].first};
  });
  return path;
}

// One read of 运动员 as the heat rules window makes it: the entries' working
// copy opened, sorted by event and group, and its rows taken.
QVector<EntryRow> readEntries() {
  db::Recordset rs;
  rs.open(meetFile(), "运动员", db::LockMode::Batch);
  rs.setSort("项目码,组码");
  QVector<EntryRow> rows;
  for (const chair::entries::EntryRow& e : chair::entries::readEntries(rs))
    rows.append({e.event, e.group, e.name, e.unit, e.id});
  return rows;
}

const QVector<EntryRow>& entries() {
  static const QVector<EntryRow> rows = readEntries();
  return rows;
}

CompositionResult compose() {
  return composeFirstRound(entries(), [](const QString& code) { return capacityTable().value(code, 0); });
}

void ReadEntries(benchmark::State& state) {
  bench::Timer t(state, bench::kReadEntries);
  for (auto _ : state) {
    t.start();
    benchmark::DoNotOptimize(readEntries());
    t.stop();
  }
}

void Compose(benchmark::State& state) {
  entries();
  bench::Timer t(state, "compose");
  for (auto _ : state) {
    t.start();
    benchmark::DoNotOptimize(compose());
    t.stop();
  }
  state.counters["heats"] = compose().heats.size();
}

void DrawSeparateCheck(benchmark::State& state) {
  const QVector<HeatRow> heats = compose().heats;
  std::mt19937_64 gen(1);
  std::uniform_real_distribution<double> dist(0.0, 1.0);
  bench::Timer t(state, "draw + separate + check");
  for (auto _ : state) {
    QVector<HeatRow> rows = heats;
    t.start();
    drawLanes(rows, [&] { return dist(gen); });
    separateUnits(rows);
    benchmark::DoNotOptimize(sameUnitRows(rows));
    t.stop();
  }
}

void ComposeAndDraw(benchmark::State& state) {
  entries();
  std::mt19937_64 gen(2);
  std::uniform_real_distribution<double> dist(0.0, 1.0);
  bench::Timer t(state, "compose + draw (all heats)");
  for (auto _ : state) {
    t.start();
    CompositionResult made = compose();
    drawLanes(made.heats, [&] { return dist(gen); });
    benchmark::DoNotOptimize(made);
    t.stop();
  }
}

void StoreHeats(benchmark::State& state) {
  const QVector<HeatRow> heats = compose().heats;
  bench::Timer t(state, "store heats (one transaction)");
  for (auto _ : state) {
    db::Database::execute(meetFile(), "delete from 预备进程");
    QString error;
    t.start();
    benchmark::DoNotOptimize(appendToEmptyTable(meetFile(), "预备进程", heats, &error));
    t.stop();
  }
}

// A lane draw as the check-in table window stores it: the heat table read
// from its recordset, drawn, and the changed rows written in one transaction.
void DrawAndStore(benchmark::State& state) {
  db::Database::execute(meetFile(), "delete from 预备进程");
  QString error;
  appendToEmptyTable(meetFile(), "预备进程", compose().heats, &error);
  db::Recordset rs;
  rs.open(meetFile(), "预备进程");
  rs.setSort("项目码,组码");
  std::mt19937_64 gen(3);
  std::uniform_real_distribution<double> dist(0.0, 1.0);
  bench::Timer t(state, "draw and store through the table");
  for (auto _ : state) {
    t.start();
    const HeatTable before = readHeatTable(rs);
    QVector<HeatRow> rows = before.rows;
    drawLanes(rows, [&] { return dist(gen); });
    benchmark::DoNotOptimize(storeChangedRows(rs, before, rows, &error));
    t.stop();
  }
}

}  // namespace

BENCHMARK(ReadEntries)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(Compose)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(DrawSeparateCheck)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(ComposeAndDraw)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(StoreHeats)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(DrawAndStore)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, [] { bench::printAgainstRead(); });
}
