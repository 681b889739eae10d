// The check-in table window's heat making on the generated whole meet, timed
// through its handlers from the click to the grid showing the result: 编 排...
// (the heat rules window's composition of every first-round heat into
// 预备进程), then 分配赛道 answered Yes (the lane draw, the separation of
// units and the same-unit check selecting the heats that still hold a unit
// twice), set against one read of the entries table the composition reads.
#include <cstdlib>
#include <benchmark/benchmark.h>

#include <QTableView>

#include <random>

#include "bench/bench_support.h"
#include "bench/chair_bench.h"
#include "chair/entries/FrmApply.h"
#include "chair/forms.h"
#include "chair/heats/FrmBP.h"
#include "chair/heats/FrmJLB.h"
#include "chair/vozer_module.h"
#include "platform/db/database.h"
#include "platform/db/recordset_model.h"

namespace {

using bench::ChairBench;

constexpr const char* kMakeAndDraw = "编 排... then 分配赛道";

void ReadEntries(benchmark::State& state) {
  bench::timeRead(state, ChairBench::get().meetFile(), QStringLiteral("运动员"));
}

void MakeAndDraw(benchmark::State& state) {
  ChairBench& b = ChairBench::get();
  chair::loadForm<chair::FrmApply>();
  chair::FrmJLB& jlb = chair::showForm<chair::FrmJLB>();
  std::mt19937_64 gen(3);
  std::uniform_real_distribution<double> dist(0.0, 1.0);
  jlb.random = [&] { return dist(gen); };
  bench::Timer t(state, kMakeAndDraw);
  int heats = 0, flagged = 0;
  for (auto _ : state) {
    db::Database::execute(chair::vz().connString, QStringLiteral("delete from 预备进程"));
    if (!jlb.AdcM.requery()) std::abort();
    jlb.AdcMModel->clearSelection();
    ChairBench::settle();
    b.prompts().clear();
    t.start();
    jlb.CmdBP_Click();
    chair::loadedForm<chair::FrmBP>()->CmdBP0_Click();
    jlb.CmdSJ_Click();
    ChairBench::settle();
    t.stop();
    heats = jlb.AdcM.recordCount();
    flagged = jlb.AdcMModel->selectedBookmarks().size();
  }
  state.counters["heats"] = heats;
  state.counters["flagged"] = flagged;
}

}  // namespace

BENCHMARK(ReadEntries)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(MakeAndDraw)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, [] {
    bench::printHeading(QStringLiteral("the check-in table's heat making through its handlers"));
    bench::printColumns();
    bench::printRatio(kMakeAndDraw, bench::kReadEntries);
    bench::printRatio(bench::kReadEntries, bench::kReadEntries);
  });
}
