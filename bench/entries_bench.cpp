// The entry tools on a meet of 20,000 entries (200 units, 40 events, 10
// groups): bib numbering, the same-name correction, the sub-entry split and
// merge, the consistency checks and the limit checks, each on the entries'
// working copy shown in the entries grid, printed against one read of the
// whole 运动员 table.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>

#include <memory>

#include "bench/bench_support.h"
#include "bench/generated_meet.h"
#include "chair/entries/bib_numbering.h"
#include "chair/entries/entry_checks.h"
#include "chair/entries/entry_rows.h"
#include "chair/entries/sub_entries.h"
#include "chair/entries/working_copy.h"
#include "chair/meet/codes.h"
#include "chair/vozer_module.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/db/recordset_model.h"

namespace {

using namespace chair::entries;

using namespace bench::meet;

const chair::VozerModule& meet() { return catalogue(); }

// The generated meet, made once per run: 10,000 athletes of two events each.
const QString& meetFile() {
  static QTemporaryDir dir;
  static QString path;
  if (!path.isEmpty()) return path;
  path = makeMeet(dir.path());
  return path;
}

// The entries' working copy as the entries window holds it: batch mode, shown
// in a grid.
struct WorkingCopy {
  db::Recordset rs;
  std::unique_ptr<db::RecordsetModel> model;
  QTableView view;
  WorkingCopy() {
    rs.open(meetFile(), QStringLiteral("运动员"), db::LockMode::Batch);
    model = std::make_unique<db::RecordsetModel>(&rs);
    model->attach(&view);
  }
};

const db::Recordset& unitTable() {
  static db::Recordset units;
  if (!units.isOpen()) units.open(meetFile(), QStringLiteral("单位"));
  return units;
}

void ReadEntries(benchmark::State& state) { bench::timeReadEntries(state, meetFile()); }

void Numbering(benchmark::State& state) {
  bench::Timer t(state, "numbering (rule 1)");
  for (auto _ : state) {
    WorkingCopy w;
    t.start();
    benchmark::DoNotOptimize(numberEntries(w.rs, unitTable(), NumberingRule::OddEven));
    t.stop();
  }
}

void SameNameCorrection(benchmark::State& state) {
  bench::Timer t(state, "same-name correction");
  for (auto _ : state) {
    WorkingCopy w;
    t.start();
    benchmark::DoNotOptimize(correctEntries(w.rs));
    t.stop();
  }
}

void Split(benchmark::State& state) {
  bench::Timer t(state, "sub-entries: split");
  int added = 0;
  for (auto _ : state) {
    WorkingCopy w;
    t.start();
    added = splitEntries(w.rs, meet());
    t.stop();
  }
  state.counters["rows added"] = added;
}

void Merge(benchmark::State& state) {
  bench::Timer t(state, "sub-entries: merge");
  for (auto _ : state) {
    WorkingCopy w;
    splitEntries(w.rs, meet());
    t.start();
    const MergePlan plan = planMerge(readEntries(w.rs));
    QList<db::Bookmark> marks;
    for (int i : plan.subRows) marks.append(w.rs.bookmarkAt(i));
    deleteEntryRows(w.rs, marks);
    t.stop();
  }
}

void ConsistencyChecks(benchmark::State& state) {
  bench::Timer t(state, "consistency checks (all six)");
  for (auto _ : state) {
    WorkingCopy w;
    t.start();
    w.rs.setSort(QStringLiteral("姓名"));
    benchmark::DoNotOptimize(sameNameCheck(readEntries(w.rs)));
    w.rs.setSort(QStringLiteral("ID,姓名"));
    benchmark::DoNotOptimize(idCheck(readEntries(w.rs)));
    const QVector<EntryRow> rows = readEntries(w.rs);
    benchmark::DoNotOptimize(blankNameCheck(rows));
    benchmark::DoNotOptimize(catalogueCheck(rows, CatalogueField::Unit, meet()));
    benchmark::DoNotOptimize(catalogueCheck(rows, CatalogueField::Event, meet()));
    benchmark::DoNotOptimize(catalogueCheck(rows, CatalogueField::Group, meet()));
    t.stop();
  }
}

void LimitChecks(benchmark::State& state) {
  bench::Timer t(state, "limit checks (all three)");
  for (auto _ : state) {
    WorkingCopy w;
    t.start();
    w.rs.setSort(QStringLiteral("姓名"));
    const QVector<EntryRow> byName = readEntries(w.rs);
    benchmark::DoNotOptimize(eventCountCheck(byName, 2));
    benchmark::DoNotOptimize(combinedEventCheck(byName));
    w.rs.setSort(QStringLiteral("项目码,组码,单位"));
    benchmark::DoNotOptimize(entrantCountCheck(readEntries(w.rs), 6));
    t.stop();
  }
}

}  // namespace

BENCHMARK(ReadEntries)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(Numbering)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(SameNameCorrection)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(Split)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(Merge)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(ConsistencyChecks)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(LimitChecks)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, [] { bench::printAgainstRead(); });
}
