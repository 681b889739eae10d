// The certificates of place 1 (打印各名次奖状) on the generated whole meet,
// places 1 to 8 in turn down the entries, timed through the certificates
// window's handler from the click to the workbook written, set against one
// read of 运动员, which the button reads.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/chair_bench.h"
#include "chair/awards/FrmJiangZhang.h"
#include "chair/forms.h"

namespace {

using bench::ChairBench;

constexpr const char* kCertificates = "打印各名次奖状 (place 1)";

void ReadEntries(benchmark::State& state) {
  bench::timeRead(state, ChairBench::get().meetFile(), QStringLiteral("运动员"));
}

void CertificatesOfPlace1(benchmark::State& state) {
  ChairBench& b = ChairBench::get();
  chair::FrmJiangZhang& w = chair::showForm<chair::FrmJiangZhang>();
  ChairBench::settle();
  bench::Timer t(state, kCertificates);
  for (auto _ : state) {
    b.prompts().clear();
    b.prompts().answerText(QStringLiteral("1"));
    t.start();
    w.Cmd1_Click();
    ChairBench::settle();
    t.stop();
  }
}

}  // namespace

BENCHMARK(ReadEntries)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(CertificatesOfPlace1)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, [] {
    bench::printHeading(QStringLiteral("the certificates through their button"));
    bench::printColumns();
    bench::printRatio(kCertificates, bench::kReadEntries);
    bench::printRatio(bench::kReadEntries, bench::kReadEntries);
  });
}
