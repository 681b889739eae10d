// The main window's message panel on the generated whole meet with its
// first-round heats, from the click to the result: 发送检录表 (every heat's
// message built and put in the send box in turn) and 导出检录进程表 (the
// check-in list file written), each set against one plain read of 预备进程,
// the check-in table both read.
//
// 发送检录表 is timed as the handler's own steps in its order, the device left
// out: each message goes to the phone device, and every ten messages the
// handler waits 200 ms for it on purpose, which is not work of the program.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>

#include "bench/bench_support.h"
#include "bench/chair_bench.h"
#include "chair/forms.h"
#include "chair/heats/FrmJLB.h"
#include "chair/mainwindow/FrmChair.h"
#include "chair/messaging/checkin_messages.h"
#include "chair/messaging/send_box.h"
#include "common/MessagePanel.h"

namespace {

using bench::ChairBench;

const QString kHeats = QStringLiteral("预备进程");
constexpr const char* kSendAll = "发送检录表 (device and its pauses left out)";
constexpr const char* kListFile = "导出检录进程表";

void ReadHeats(benchmark::State& state) { bench::timeRead(state, ChairBench::get().meetFile(), kHeats); }

void SendAll(benchmark::State& state) {
  ChairBench& b = ChairBench::get();
  // The main window shown, as the program shows it, with the send box of its
  // message panel.
  chair::FrmChair& chair = chair::loadForm<chair::FrmChair>();
  chair.show();
  QPlainTextEdit& box = *chair.msgPanel->TexSend;
  db::Recordset& rs = chair::loadForm<chair::FrmJLB>().AdcM;
  ChairBench::settle();
  bench::Timer t(state, kSendAll);
  int sent = 0;
  for (auto _ : state) {
    b.prompts().clear();
    sent = 0;
    t.start();
    // The handler's question first: the first and last heat.
    rs.moveFirst();
    const QString first = rs.value(0).toString();
    rs.moveLast();
    const QString last = rs.value(0).toString();
    benchmark::DoNotOptimize(first.size() + last.size());
    chair::messaging::sendCheckInHeats(
        rs,
        [&](const QString& message) {
          chair::messaging::showInSendBox(box, message);
          ++sent;
        },
        [](int) {});
    ChairBench::settle();
    t.stop();
  }
  state.counters["messages"] = sent;
  state.counters["heats"] = rs.recordCount();
}

void CheckinListFile(benchmark::State& state) {
  ChairBench& b = ChairBench::get();
  chair::FrmChair& chair = chair::loadForm<chair::FrmChair>();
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
BENCHMARK(SendAll)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(CheckinListFile)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, [] {
    const std::string read = bench::readName(kHeats);
    bench::printHeading(QStringLiteral("the message panel's check-in table through its handlers"));
    bench::printColumns();
    bench::printRatio(kSendAll, read);
    bench::printRatio(kListFile, read);
    bench::printRatio(read, read);
  });
}
