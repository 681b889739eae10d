// The field-event recording sheets window on the generated whole meet, timed
// through its handlers from the click to the result shown: 显示田赛项目组
// (the count table from 运动员) and 输出全部记录表... (every recording sheet of
// both kinds in name order, the workbook written), each set against one read
// of 运动员.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/chair_bench.h"
#include "chair/field_sheets/FrmTSaiBiao.h"
#include "chair/forms.h"

namespace {

using bench::ChairBench;

constexpr const char* kCount = "显示田赛项目组";
constexpr const char* kAllSheets = "输出全部记录表...";

void ReadEntries(benchmark::State& state) {
  bench::timeRead(state, ChairBench::get().meetFile(), QStringLiteral("运动员"));
}

void Count(benchmark::State& state) {
  ChairBench& b = ChairBench::get();
  chair::FrmTSaiBiao& w = chair::showForm<chair::FrmTSaiBiao>();
  ChairBench::settle();
  bench::Timer t(state, kCount);
  for (auto _ : state) {
    b.prompts().clear();
    t.start();
    w.CmdShowTS_Click();
    ChairBench::settle();
    t.stop();
  }
}

void AllSheets(benchmark::State& state) {
  ChairBench& b = ChairBench::get();
  chair::FrmTSaiBiao& w = chair::showForm<chair::FrmTSaiBiao>();
  w.CmdShowTS_Click();
  ChairBench::settle();
  bench::Timer t(state, kAllSheets);
  for (auto _ : state) {
    b.prompts().clear();
    b.prompts().answerYes();
    t.start();
    w.CmdExl_Click();
    ChairBench::settle();
    t.stop();
  }
}

}  // namespace

BENCHMARK(ReadEntries)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(Count)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(AllSheets)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, [] {
    bench::printHeading(QStringLiteral("the field-event recording sheets through their buttons"));
    bench::printColumns();
    bench::printRatio(kCount, bench::kReadEntries);
    bench::printRatio(kAllSheets, bench::kReadEntries);
    bench::printRatio(bench::kReadEntries, bench::kReadEntries);
  });
}
