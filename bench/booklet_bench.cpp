// The programme booklet and the progress view on the generated meet of 20,000
// entries with its first-round heats composed (some events in lane heats,
// some pooled, the rest field events) and a planned first-round time in every
// cell: opening the time grid (heat, sub-event and entry counts, the stored
// times), building the booklet workbook in memory, and the progress run, each
// printed against one read of the whole 运动员 table.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>

#include "bench/bench_support.h"
#include "bench/generated_meet.h"
#include "chair/booklet/booklet_workbook.h"
#include "chair/booklet/planned_times.h"
#include "chair/booklet/schedule_progress.h"
#include "chair/booklet/time_grid.h"
#include "chair/entries/entry_rows.h"
#include "chair/heats/heat_composition.h"
#include "chair/heats/heat_table.h"
#include "chair/reports/report_rows.h"
#include "data/delivered_db.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"

namespace {

using namespace bench::meet;
using namespace chair::booklet;

// Every third event runs in lanes, every seventh in pooled heats.
int capacityOf(int event) { return event % 7 == 6 ? 16 : event % 3 == 0 ? 8 : 0; }

const chair::VozerModule& module() {
  static chair::VozerModule m = [] {
    chair::VozerModule m = catalogue();
    m.HeatSizeList = QVector<int>(kEvents + 1, 0);
    for (int i = 0; i < kEvents; ++i) m.HeatSizeList[i + 1] = capacityOf(i);
    return m;
  }();
  return m;
}

// Made once per run.
const QString& meetFile() {
  static QTemporaryDir dir;
  static QString path;
  if (!path.isEmpty()) return path;
  path = makeMeet(dir.path());
  QString error;
  const chair::VozerModule& m = module();

  // The heats, composed from the entries sorted by event and group.
  const QVector<chair::entries::EntryRow> read = *chair::reports::readAllEntries(path, &error);
  QVector<chair::heats::EntryRow> rows;
  for (const auto& e : read) rows.append({e.event, e.group, e.name, e.unit, e.id});
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    return std::pair(*a.event, *a.group) < std::pair(*b.event, *b.group);
  });
  const auto composed = chair::heats::composeFirstRound(rows, [&](const QString& code) -> std::optional<int> {
    const int i = m.eventCodes.indexOf(code);
    if (i < 1) return std::nullopt;
    return m.HeatSizeList[i];
  });
  chair::heats::appendToEmptyTable(path, QStringLiteral("预备进程"), composed.heats, &error);

  // A first-round time in every cell; one final per event and group.
  GridTexts grid = catalogueGrid(m);
  setSubEventRows(grid, m.eventCount, subEventCodes(m), HeatCounts({}));
  int n = 0;
  for (int r = 1; r < grid.size(); ++r)
    for (int c = 1; c < grid[r].size(); ++c, ++n)
      grid[r][c] = withFirstRoundTime(QStringLiteral("1 人"), {QStringLiteral("05"), QStringLiteral("%1").arg(n % 28 + 1, 2, 10, QChar('0')),
                                                              QStringLiteral("%1").arg(n % 12 + 8, 2, 10, QChar('0')), QStringLiteral("30")});
  storePlannedTimes(path, plannedTimeRows(grid), &error);
  db::Database d;
  d.open(path);
  d.transaction();
  for (int e = 1; e <= m.eventCount; ++e)
    for (int g = 1; g <= m.groupCount; ++g)
      d.exec(QStringLiteral("insert into 比赛进程 (小组序号, 项目码, 组码, 属性) values ('001', ?, ?, '决赛')"),
             {m.eventCodes[e], m.groupCodes[g]});
  d.commit();
  return path;
}

// The time grid as the booklet window builds it at its opening.
GridTexts openGrid(const QString& path, QVector<chair::heats::HeatRow>* heatsOut = nullptr,
                   QVector<chair::entries::EntryRow>* entriesOut = nullptr) {
  const chair::VozerModule& m = module();
  QString error;
  const QVector<chair::entries::EntryRow> entries = *chair::reports::readAllEntries(path, &error);
  const QVector<chair::heats::HeatRow> heats = *readFirstRoundHeats(path, &error);
  const HeatCounts counts(heats);
  GridTexts grid = catalogueGrid(m);
  fillHeatCounts(grid, counts, false);
  setSubEventRows(grid, m.eventCount, subEventCodes(m), counts);
  fillEntryCounts(grid, EntryCounts(entries), m);
  restorePlannedTimes(grid, *readPlannedTimes(path, &error));
  if (heatsOut) *heatsOut = heats;
  if (entriesOut) *entriesOut = entries;
  return grid;
}

void ReadEntries(benchmark::State& state) { bench::timeReadEntries(state, meetFile(), db::LockMode::ReadOnly); }

void OpenTimeGrid(benchmark::State& state) {
  meetFile();
  bench::Timer t(state, "open the time grid");
  for (auto _ : state) {
    t.start();
    benchmark::DoNotOptimize(openGrid(meetFile()).size());
    t.stop();
  }
}

void BuildBooklet(benchmark::State& state) {
  QVector<chair::heats::HeatRow> heats;
  QVector<chair::entries::EntryRow> entries;
  const GridTexts opened = openGrid(meetFile(), &heats, &entries);
  bench::Timer t(state, "booklet workbook in memory");
  int rows = 0;
  for (auto _ : state) {
    t.start();
    GridTexts grid = opened;
    const QVector<OrderEntry> order = bookletOrder(grid);
    const workbook::Workbook book = bookletWorkbook(grid, order, {}, false, heats, entries, module());
    rows = book.sheet(3).lastRow() + book.sheet(1).lastRow();
    t.stop();
  }
  state.counters["content rows"] = rows;
}

void ProgressRun(benchmark::State& state) {
  meetFile();
  const chair::VozerModule& m = module();
  bench::Timer t(state, "progress run");
  for (auto _ : state) {
    t.start();
    QString error;
    const HeatCounts heats(*readFirstRoundHeats(meetFile(), &error));
    GridTexts grid = catalogueGrid(m);
    fillHeatCounts(grid, heats, true);
    setSubEventRows(grid, m.eventCount, subEventCodes(m), heats);
    fillEntryCounts(grid, EntryCounts(*chair::reports::readAllEntries(meetFile(), &error)), m);
    bool duplicate = false;
    benchmark::DoNotOptimize(
        applyProgress(grid, m.groupCount, FinalCounts(*readHeatResults(meetFile(), &error)), &duplicate).size());
    t.stop();
  }
}

}  // namespace

BENCHMARK(ReadEntries)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(OpenTimeGrid)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(BuildBooklet)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(ProgressRun)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, [] { bench::printAgainstRead(); });
}
