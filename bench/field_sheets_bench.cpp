// The field-event recording sheets on the generated meet of 20,000 entries,
// with every third event and the combined events' sub-entries without heats:
// the count table (the read of the entries snapshot, then one grouping) and
// every recording sheet of both kinds in name order built in memory, each
// printed against one read of the whole 运动员 table.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "bench/bench_support.h"
#include "bench/generated_meet.h"
#include "chair/entries/entry_rows.h"
#include "chair/field_sheets/field_groups.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"

namespace {

using namespace bench::meet;
using namespace chair::field_sheets;

// Every third event has no heats (field events); the others run in lanes.
const chair::VozerModule& module() {
  static chair::VozerModule m = [] {
    chair::VozerModule m = catalogue();
    m.HeatSizeList = QVector<int>(kEvents + 1, 0);
    for (int i = 0; i < kEvents; ++i) m.HeatSizeList[i + 1] = i % 3 == 0 ? 0 : 8;
    return m;
  }();
  return m;
}

// Made once per run: half the combined events' entries become entries of one
// of their sub-events.
const QString& meetFile() {
  static QTemporaryDir dir;
  static QString path;
  if (!path.isEmpty()) return path;
  path = makeMeet(dir.path());
  db::Database::execute(path,
                        "update 运动员 set 项目码 = 项目码 || '%' || case rowid % 5 when 0 then '100米' "
                        "when 1 then '跳远' when 2 then '铅球' when 3 then '跳高' else '800米' end "
                        "where 项目码 like '%五项' and rowid % 2 = 0");
  return path;
}

void ReadEntries(benchmark::State& state) { bench::timeReadEntries(state, meetFile(), db::LockMode::ReadOnly); }

// The count as the window makes it: the snapshot read, grouped once, the table.
void Count(benchmark::State& state) {
  meetFile();
  bench::Timer t(state, "count table");
  for (auto _ : state) {
    t.start();
    db::Recordset snapshot;
    snapshot.open(meetFile(), QStringLiteral("运动员"), db::LockMode::ReadOnly);
    const QVector<chair::entries::EntryRow> rows = chair::entries::readEntries(snapshot);
    benchmark::DoNotOptimize(fieldGroupTable(rows, EntryGroups(rows), module()).size());
    t.stop();
  }
}

// Every sheet of both kinds by name, from the snapshot of a count.
void AllSheetsByName(benchmark::State& state) {
  meetFile();
  db::Recordset first;
  first.open(meetFile(), QStringLiteral("运动员"), db::LockMode::ReadOnly);
  const QVector<chair::entries::EntryRow> counted = chair::entries::readEntries(first);
  const CountTable table = fieldGroupTable(counted, EntryGroups(counted), module());
  bench::Timer t(state, "all recording sheets by name");
  for (auto _ : state) {
    db::Recordset snapshot;
    snapshot.open(meetFile(), QStringLiteral("运动员"), db::LockMode::ReadOnly);
    t.start();
    const QVector<chair::entries::EntryRow> rows = entriesByName(snapshot);
    const Selection selection = selectEventGroups(table, rows, EntryGroups(rows), Recording::All);
    const workbook::Workbook book = recordingWorkbook(selection, Recording::All);
    benchmark::DoNotOptimize(book.sheetCount());
    t.stop();
    state.counters["sheets"] = book.sheetCount();
  }
}

}  // namespace

BENCHMARK(ReadEntries)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(Count)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(AllSheetsByName)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, [] { bench::printAgainstRead(); });
}
