// The athletes' results window (frmBaoming) on the generated whole meet,
// timed through its handlers from the click to the grid showing the result:
// its eleven sorts, 寻找 (a name near the end), 清除成绩 (the edits and their
// batch write), and the exports 全部 and 指定单位 (each workbook written),
// every one set against one plain read of 运动员, the table of the entries'
// working copy the window shows.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/chair_bench.h"
#include "bench/generated_meet.h"
#include "chair/entries/FrmApply.h"
#include "chair/forms.h"
#include "chair/results/frmBaoming.h"
#include "chair/results/results_table.h"
#include "platform/db/database.h"

namespace {

using bench::ChairBench;
using chair::frmBaoming;

const QString kEntries = QStringLiteral("运动员");
constexpr const char* kFind = "寻找";
constexpr const char* kClear = "清除成绩(&C)";
constexpr const char* kAll = "导出 全部";
constexpr const char* kUnit = "导出 指定单位";

std::vector<std::string>& sortNames() {
  static std::vector<std::string> names;
  return names;
}

frmBaoming& resultsWindow() {
  ChairBench::get();
  chair::showForm<chair::FrmApply>();
  frmBaoming& w = chair::showForm<frmBaoming>();
  ChairBench::settle();
  return w;
}

// The working copy in the table's own order, as 恢复原序 leaves it.
void restore(frmBaoming& w) {
  ChairBench::get().prompts().clear();
  w.mnuStore_Click();
  ChairBench::settle();
  ChairBench::get().prompts().clear();
}

void ReadEntries(benchmark::State& state) { bench::timeRead(state, ChairBench::get().meetFile(), kEntries); }

// One benchmark per sort of the window's menu, named by its caption.
void registerSorts() {
  using Handler = void (frmBaoming::*)();
  static const Handler handlers[] = {&frmBaoming::mnuAXiang_Click, &frmBaoming::mnuXZU_Click,
                                     &frmBaoming::mnuAZu_Click,    &frmBaoming::mnuZXU_Click,
                                     &frmBaoming::mnuAUnit_Click,  &frmBaoming::mnuUZX_Click,
                                     &frmBaoming::mnuAName_Click,  &frmBaoming::mnuXmX_Click,
                                     &frmBaoming::mnuASex_Click,   &frmBaoming::mnuAID_Click,
                                     &frmBaoming::mnuAScode_Click};
  const QList<chair::results::ResultsSort> sorts = chair::results::resultsSorts();
  std::vector<std::string>& names = sortNames();
  names.reserve(sorts.size());
  for (int i = 0; i < sorts.size() && i < int(std::size(handlers)); ++i) {
    names.push_back("排序 " + sorts[i].caption.toStdString());
    const char* name = names.back().c_str();
    const Handler handler = handlers[i];
    benchmark::RegisterBenchmark(name, [handler, name](benchmark::State& state) {
      frmBaoming& w = resultsWindow();
      bench::Timer t(state, name);
      for (auto _ : state) {
        restore(w);
        t.start();
        (w.*handler)();
        ChairBench::settle();
        t.stop();
      }
      restore(w);
    })->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
  }
}

void Find(benchmark::State& state) {
  ChairBench& b = ChairBench::get();
  frmBaoming& w = resultsWindow();
  const QString name = bench::meet::athleteName(bench::meet::athleteOf(bench::entries() - 1));
  bench::Timer t(state, kFind);
  for (auto _ : state) {
    restore(w);
    b.prompts().answerText(name);
    t.start();
    w.mnuLook_Click();
    ChairBench::settle();
    t.stop();
    if (!b.prompts().last().text.endsWith(QStringLiteral(" 已找到！")))
      state.SkipWithError(b.prompts().last().text.toStdString().c_str());
  }
  restore(w);
}

// Each run clears results that are there: the meet gets them back first, as
// the generated meet has them, and the window reads the table again.
void ClearResults(benchmark::State& state) {
  ChairBench& b = ChairBench::get();
  frmBaoming& w = resultsWindow();
  bench::Timer t(state, kClear);
  for (auto _ : state) {
    {
      db::Database d;
      d.open(b.meetFile());
      d.exec(QStringLiteral(
          "update 运动员 set 最后成绩 = 10 + (rowid % 50) / 10.0, 名次 = cast(rowid % 8 + 1 as text), "
          "得分 = cast(rowid % 13 as text), 记录 = case when rowid % 97 = 0 then '破12' else null end, "
          "奖牌 = case rowid % 8 when 0 then '金牌' when 1 then '银牌' when 2 then '铜牌' else null end, "
          "总分 = rowid % 9"));
    }
    restore(w);
    b.prompts().answerYes();
    t.start();
    w.mnuClear_Click();
    ChairBench::settle();
    t.stop();
  }
  restore(w);
}

void ExportAll(benchmark::State& state) {
  ChairBench& b = ChairBench::get();
  frmBaoming& w = resultsWindow();
  b.prompts().setDefaultAnswer(ui::Answer::Yes);
  bench::Timer t(state, kAll);
  for (auto _ : state) {
    restore(w);
    b.prompts().answerYes();
    t.start();
    w.mnuBig_Click();
    ChairBench::settle();
    t.stop();
  }
  restore(w);
}

void ExportUnit(benchmark::State& state) {
  ChairBench& b = ChairBench::get();
  frmBaoming& w = resultsWindow();
  b.prompts().setDefaultAnswer(ui::Answer::Yes);
  bench::Timer t(state, kUnit);
  for (auto _ : state) {
    restore(w);
    b.prompts().answerText(bench::unitName(17));
    t.start();
    w.mnuDanwei_Click();
    ChairBench::settle();
    t.stop();
  }
  restore(w);
}

}  // namespace

BENCHMARK(ReadEntries)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(Find)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(ExportAll)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(ExportUnit)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(ClearResults)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);

int main(int argc, char** argv) {
  return bench::runBenchmarks(
      argc, argv,
      [] {
        const std::string read = bench::readName(kEntries);
        bench::printHeading(QStringLiteral("the results window through its handlers"));
        bench::printColumns();
        for (const std::string& name : sortNames()) bench::printRatio(name, read);
        for (const char* line : {kFind, kClear, kAll, kUnit}) bench::printRatio(line, read);
        bench::printRatio(read, read);
      },
      registerSorts);
}
