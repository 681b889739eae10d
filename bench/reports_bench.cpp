// The team totals window (团体总分表) on the generated whole meet with results
// filled, timed through its handlers from the click to the result shown:
// 汇编总分 (the totals grid from 运动员) and 导出EXCEL... (the workbook of that
// grid written, cells merged by unit), each set against one read of 运动员.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/chair_bench.h"
#include "chair/forms.h"
#include "chair/reports/FrmZF.h"

namespace {

using bench::ChairBench;

constexpr const char* kTotals = "团体总分表 汇编总分";
constexpr const char* kWorkbook = "团体总分表 导出EXCEL...";

void ReadEntries(benchmark::State& state) {
  bench::timeRead(state, ChairBench::get().meetFile(), QStringLiteral("运动员"));
}

void Totals(benchmark::State& state) {
  ChairBench& b = ChairBench::get();
  chair::FrmZF& w = chair::showForm<chair::FrmZF>();
  ChairBench::settle();
  bench::Timer t(state, kTotals);
  for (auto _ : state) {
    b.prompts().clear();
    t.start();
    w.CmdZF_Click();
    ChairBench::settle();
    t.stop();
  }
}

void TotalsWorkbook(benchmark::State& state) {
  ChairBench& b = ChairBench::get();
  chair::FrmZF& w = chair::showForm<chair::FrmZF>();
  w.CmdZF_Click();
  ChairBench::settle();
  bench::Timer t(state, kWorkbook);
  for (auto _ : state) {
    b.prompts().clear();
    b.prompts().answerYes().answerYes();
    t.start();
    w.CmdPrint_Click();
    ChairBench::settle();
    t.stop();
  }
}

}  // namespace

BENCHMARK(ReadEntries)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(Totals)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(TotalsWorkbook)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, [] {
    bench::printHeading(QStringLiteral("the team totals window through its buttons"));
    bench::printColumns();
    bench::printRatio(kTotals, bench::kReadEntries);
    bench::printRatio(kWorkbook, bench::kReadEntries);
    bench::printRatio(bench::kReadEntries, bench::kReadEntries);
  });
}
