// The athletes' results window on a meet of 20,000 entries (200 units, 40
// events, 10 groups): its eleven sorts, finding a name, clearing every result
// (the edits, then their batch write), and the export sheets (the whole table
// and one unit, the .xlsx write of the whole table apart), each on the
// entries' working copy shown in a grid, printed against one read of the
// whole 运动员 table.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTableView>
#include <QTemporaryDir>

#include <memory>

#include "bench/bench_support.h"
#include "chair/results/results_table.h"
#include "data/delivered_db.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/db/recordset_model.h"

namespace {

constexpr int kUnits = 200;
constexpr int kEvents = 40;
constexpr int kGroups = 10;

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

// Every entry's points and result, as the meet has them before "清除成绩".
void giveResults(db::Database& d) {
  d.exec(QStringLiteral("update 运动员 set 得分 = cast(rowid % 13 as text), 最后成绩 = rowid % 97"));
}

// The generated meet, made once per run: 10,000 athletes of two events each,
// every entry with its points.
const QString& meetFile() {
  static QString path;
  if (!path.isEmpty()) return path;
  QString error;
  data::ensureDeliveredDatabase(folder().path(), data::DeliveredDb::Chair, &error);
  path = QDir(folder().path()).filePath(data::deliveredFileName(data::DeliveredDb::Chair));
  db::Database d;
  d.open(path);
  bench::insertEntries(d, bench::entries(), [](int i) {
    const int athlete = i / 2;
    const int group = athlete % kGroups;
    return bench::Entry{bench::athleteId(athlete, kUnits), QStringLiteral("选手%1").arg(athlete, 5, 10, QChar('0')),
                        bench::sexOfGroup(group), bench::unitName((athlete * 7) % kUnits),
                        bench::letteredGroupCode(group),
                        QStringLiteral("项目%1").arg((athlete * 3 + (i % 2) * 11) % kEvents + 1, 2, 10, QChar('0'))};
  });
  giveResults(d);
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

void ReadEntries(benchmark::State& state) { bench::timeReadEntries(state, meetFile()); }

// One benchmark per sort of the window's menu, named by its caption.
void registerSorts() {
  static std::vector<std::string> names;
  const QList<chair::results::ResultsSort> sorts = chair::results::resultsSorts();
  names.reserve(sorts.size());
  for (int i = 0; i < sorts.size(); ++i) {
    names.push_back("sort " + sorts[i].caption.toStdString());
    const char* name = names.back().c_str();
    benchmark::RegisterBenchmark(name, [i, name](benchmark::State& state) {
      bench::Timer t(state, name);
      WorkingCopy w;
      const db::Sort keys = chair::results::resultsSorts()[i].keys;
      for (auto _ : state) {
        w.rs.clearSort();
        t.start();
        w.rs.moveFirst();
        w.rs.setSort(keys);
        w.rs.moveFirst();
        t.stop();
      }
    })->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
  }
}

void Find(benchmark::State& state) {
  bench::Timer t(state, "寻找");
  WorkingCopy w;
  for (auto _ : state) {
    w.rs.clearSort();
    t.start();
    w.rs.setSort(QStringLiteral("姓名"));
    benchmark::DoNotOptimize(w.rs.find(QStringLiteral("姓名"), QStringLiteral("选手09999"), db::FindStart::First));
    t.stop();
  }
}

// Each run clears results that are there: the meet gets them back first.
void ClearResults(benchmark::State& state) {
  bench::Timer edit(state, "清除成绩: edits");
  bench::Timer write(state, "清除成绩: batch write");
  int written = 0;
  for (auto _ : state) {
    {
      db::Database d;
      d.open(meetFile());
      giveResults(d);
    }
    WorkingCopy w;
    edit.start();
    chair::results::clearResults(w.rs);
    edit.stop();
    written = w.rs.pendingCount();
    write.start();
    benchmark::DoNotOptimize(w.rs.updateBatch());
    write.stop();
  }
  state.counters["rows written"] = written;
}

void ExportAll(benchmark::State& state) {
  bench::Timer sheet(state, "全部: sheet");
  bench::Timer save(state, "全部: .xlsx write");
  WorkingCopy w;
  w.rs.setSort(QStringLiteral("单位"));
  const QString path = QDir(folder().path()).filePath(QStringLiteral("all.xlsx"));
  for (auto _ : state) {
    sheet.start();
    const workbook::Workbook book = chair::results::allResultsWorkbook(w.rs);
    sheet.stop();
    save.start();
    benchmark::DoNotOptimize(book.save(path));
    save.stop();
  }
}

void ExportUnit(benchmark::State& state) {
  bench::Timer t(state, "指定单位: sheet");
  WorkingCopy w;
  const QString unit = bench::unitName(17);
  for (auto _ : state) {
    t.start();
    benchmark::DoNotOptimize(chair::results::subsetResultsWorkbook(w.rs, QStringLiteral("单位"), unit));
    t.stop();
  }
}

}  // namespace

BENCHMARK(ReadEntries)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(Find)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(ClearResults)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(ExportAll)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(ExportUnit)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, [] { bench::printAgainstRead(); }, registerSorts);
}
