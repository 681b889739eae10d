// The programme booklet window on the generated whole meet with a planned
// first-round time in every cell, timed through its handlers from the click
// to the result shown: opening the window (秩序册和日程[赛前]: the time grid
// with its heat, sub-event and entry counts and the stored times) and
// 生成秩序册和日程... (the booklet workbook written, the times stored, the
// window closed), each set against one read of 运动员.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/chair_bench.h"
#include "chair/booklet/FrmCE.h"
#include "chair/booklet/planned_times.h"
#include "chair/booklet/time_grid.h"
#include "chair/forms.h"
#include "chair/vozer_module.h"

namespace {

using bench::ChairBench;
using namespace chair::booklet;

constexpr const char* kOpen = "秩序册和日程[赛前] (opening)";
constexpr const char* kBooklet = "生成秩序册和日程...";

// A first-round time in every cell of the grid, stored as the window's
// closing stores them.
void storeTimes() {
  static bool stored = false;
  if (stored) return;
  stored = true;
  const chair::VozerModule& m = chair::vz();
  GridTexts grid = catalogueGrid(m);
  setSubEventRows(grid, m.eventCount, subEventCodes(m), HeatCounts({}));
  int n = 0;
  for (int r = 1; r < grid.size(); ++r)
    for (int c = 1; c < grid[r].size(); ++c, ++n)
      grid[r][c] = withFirstRoundTime(
          QStringLiteral("1 人"),
          {QStringLiteral("05"), QStringLiteral("%1").arg(n % 28 + 1, 2, 10, QChar('0')),
           QStringLiteral("%1").arg(n % 12 + 8, 2, 10, QChar('0')), QStringLiteral("30")});
  QString error;
  if (!storePlannedTimes(m.connString, plannedTimeRows(grid), &error)) qFatal("%s", qPrintable(error));
}

void ReadEntries(benchmark::State& state) {
  bench::timeRead(state, ChairBench::get().meetFile(), QStringLiteral("运动员"));
}

void Open(benchmark::State& state) {
  ChairBench& b = ChairBench::get();
  storeTimes();
  bench::Timer t(state, kOpen);
  for (auto _ : state) {
    chair::unloadForm<chair::FrmCE>();
    ChairBench::settle();
    b.prompts().clear();
    t.start();
    chair::showForm<chair::FrmCE>();
    ChairBench::settle();
    t.stop();
  }
}

void Booklet(benchmark::State& state) {
  ChairBench& b = ChairBench::get();
  storeTimes();
  bench::Timer t(state, kBooklet);
  for (auto _ : state) {
    chair::FrmCE& w = chair::showForm<chair::FrmCE>();
    ChairBench::settle();
    b.prompts().clear();
    t.start();
    w.CmdExcelCE_Click();
    ChairBench::settle();
    t.stop();
  }
}

}  // namespace

BENCHMARK(ReadEntries)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(Open)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(Booklet)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, [] {
    bench::printHeading(QStringLiteral("the programme booklet window through its handlers"));
    bench::printColumns();
    bench::printRatio(kOpen, bench::kReadEntries);
    bench::printRatio(kBooklet, bench::kReadEntries);
    bench::printRatio(bench::kReadEntries, bench::kReadEntries);
  });
}
