// The five results steps of the athletes' results window (总成绩表) on the
// generated whole meet, each timed through its button's handler from the
// click to the grid showing the result: the sort, the step, its batch write
// and the grid's refresh, with the scripted prompter answering. Before each
// run the fields the step writes are set to Null in the table and the
// entries' working copy read again, so that every value the step writes is a
// change to apply and store. Each set against one read of 运动员.
#include <cstdlib>
#include <benchmark/benchmark.h>

#include <QPushButton>

#include <functional>

#include "bench/bench_support.h"
#include "bench/chair_bench.h"
#include "chair/entries/FrmApply.h"
#include "chair/forms.h"
#include "chair/results/frmBaoming.h"
#include "chair/vozer_module.h"
#include "platform/db/database.h"

namespace {

using bench::ChairBench;
using chair::frmBaoming;

// "总成绩表 <caption>" (the caption numbers the step), named when the step's benchmark starts.
std::string kSteps[5];

// The rule "7/5/4/3/2/1/" confirmed for every event and group.
void confirmScoring() {
  chair::VozerModule& m = chair::vz();
  const int rule[] = {7, 5, 4, 3, 2, 1};
  for (int e = 1; e <= m.eventCount; ++e)
    for (int g = 1; g <= m.groupCount; ++g)
      for (int p = 1; p <= 6; ++p) m.ScoreTable[e][g].points[p] = rule[p - 1];
  m.ScoringConfirmed = true;
}

void ReadEntries(benchmark::State& state) {
  bench::timeRead(state, ChairBench::get().meetFile(), QStringLiteral("运动员"));
}

void timeStep(benchmark::State& state, int step, const QStringList& fields,
              const std::function<void(ChairBench&)>& script, void (frmBaoming::*click)()) {
  ChairBench& b = ChairBench::get();
  confirmScoring();
  frmBaoming& w = chair::showForm<frmBaoming>();
  QPushButton* buttons[] = {w.CmdQN, w.CmdWriteScode, w.CmdWrite, w.Command1, w.CmdZF};
  kSteps[step - 1] = QStringLiteral("总成绩表 %1").arg(buttons[step - 1]->text()).toStdString();
  db::Recordset& entries = chair::loadForm<chair::FrmApply>().Adodc1;
  QStringList nulls;
  for (const QString& f : fields) nulls << f + " = null";
  bench::Timer t(state, kSteps[step - 1].c_str());
  for (auto _ : state) {
    db::Database::execute(chair::vz().connString, "update 运动员 set " + nulls.join(", "));
    entries.clearSort();
    if (!entries.requery()) std::abort();
    ChairBench::settle();
    b.prompts().clear();
    if (script) script(b);
    t.start();
    (w.*click)();
    ChairBench::settle();
    t.stop();
    if (entries.pendingCount() > 0) state.SkipWithError(b.prompts().texts().join('|').toStdString().c_str());
  }
}

void Step1(benchmark::State& state) {
  timeStep(state, 1, {"全能成绩", "全能分", "总分"}, {}, &frmBaoming::CmdQN_Click);
}
void Step2(benchmark::State& state) {
  timeStep(state, 2, {"最后成绩", "名次", "得分"}, {}, &frmBaoming::CmdWriteScode_Click);
}
void Step3(benchmark::State& state) {
  timeStep(state, 3, {"最后成绩", "名次", "得分", "总分"}, {}, &frmBaoming::CmdWrite_Click);
}
void Step4(benchmark::State& state) {
  timeStep(state, 4, {"记录", "奖牌", "加分", "总分"},
           [](ChairBench& b) { b.prompts().answerYes().answerText("1").answerText("3").answerYes(); },
           &frmBaoming::Command1_Click);
}
void Step5(benchmark::State& state) { timeStep(state, 5, {"总分"}, {}, &frmBaoming::CmdZF_Click); }

}  // namespace

BENCHMARK(ReadEntries)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(Step1)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(Step2)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(Step3)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(Step4)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(Step5)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, [] {
    bench::printHeading(QStringLiteral("the results steps through their buttons"));
    bench::printColumns();
    for (const std::string& step : kSteps) bench::printRatio(step, bench::kReadEntries);
    bench::printRatio(bench::kReadEntries, bench::kReadEntries);
  });
}
