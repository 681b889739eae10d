// The check-in table's exports on the generated whole meet, timed through
// their handlers from the click to the file written: the check-in table
// workbook (检录表 导出EXCEL表..) and the main window's check-in list file
// (导出检录进程表), each set against one read of the first-round table
// 预备进程, which both read.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include "bench/bench_support.h"
#include "bench/chair_bench.h"
#include "chair/forms.h"
#include "chair/heats/FrmJLB.h"
#include "chair/mainwindow/FrmChair.h"

namespace {

using bench::ChairBench;

const QString kHeats = QStringLiteral("预备进程");
constexpr const char* kWorkbook = "检录表 导出EXCEL表..";
constexpr const char* kListFile = "导出检录进程表";

void ReadHeats(benchmark::State& state) { bench::timeRead(state, ChairBench::get().meetFile(), kHeats); }

void CheckinWorkbook(benchmark::State& state) {
  ChairBench& b = ChairBench::get();
  chair::FrmJLB& jlb = chair::showForm<chair::FrmJLB>();
  ChairBench::settle();
  bench::Timer t(state, kWorkbook);
  for (auto _ : state) {
    b.prompts().clear();
    t.start();
    jlb.CmdEXCEL_Click();
    ChairBench::settle();
    t.stop();
    if (!b.prompts().texts().isEmpty()) state.SkipWithError(b.prompts().texts().join('|').toStdString().c_str());
  }
}

void CheckinListFile(benchmark::State& state) {
  ChairBench& b = ChairBench::get();
  chair::FrmChair& chair = chair::loadForm<chair::FrmChair>();
  chair.mnuBrush_Click();
  ChairBench::settle();
  const QString path = QDir(b.folder()).filePath(QStringLiteral("检录表.txt"));
  bench::Timer t(state, kListFile);
  for (auto _ : state) {
    QFile::remove(path);
    b.prompts().clear();
    b.prompts().answerFile(path).answerYes();
    t.start();
    chair.MNUOUT_Click();
    ChairBench::settle();
    t.stop();
    if (!b.prompts().last().text.startsWith(QStringLiteral("已完成检录表导出")))
      state.SkipWithError(b.prompts().last().text.toStdString().c_str());
  }
}

}  // namespace

BENCHMARK(ReadHeats)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(CheckinWorkbook)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(CheckinListFile)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, [] {
    const std::string read = bench::readName(kHeats);
    bench::printHeading(QStringLiteral("the check-in table's exports through their handlers"));
    bench::printColumns();
    bench::printRatio(kWorkbook, read);
    bench::printRatio(kListFile, read);
    bench::printRatio(read, read);
  });
}
