// The main window's message panel on the generated whole meet with its
// first-round heats, from the click to the result: 发送检录表 (every heat's
// message built and put in the send box in turn) and 导出检录进程表 (the
// check-in list file written), each set against one plain read of 预备进程,
// the check-in table both read.
//
// 发送检录表 is timed as the handler's own steps in its order, the device left
// out: each message goes to the phone device, and every ten messages the
// handler waits 200 ms for it on purpose, which is not work of the program.
//
// The receive box keeps every message until it is emptied: a line received
// into a box of a meet day's lines and into one of three days' costs the
// same.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextDocument>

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
constexpr int kLinesTimed = 1000;
constexpr const char* kReceive50k = "receive box: 1,000 lines into 50,000";
constexpr const char* kReceive150k = "receive box: 1,000 lines into 150,000";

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

// The main window's receive box holding `held` lines as messages left them;
// each run receives kLinesTimed more, one at a time with the window let to
// answer after each, as messages come.
void ReceiveInto(benchmark::State& state, int held, const char* name) {
  ChairBench::get();
  chair::FrmChair& chair = chair::loadForm<chair::FrmChair>();
  chair.show();
  common::MessagePanel& panel = *chair.msgPanel;
  const QString line = QStringLiteral("08:00:01来自[13900000000]：Z,017,100米,男子甲组,决赛,0101,0102,0103,0104,,,,,E");
  QStringList lines(held, line);
  panel.TexAccept->setPlainText(lines.join(QLatin1Char('\n')));
  lines.clear();
  ChairBench::settle();
  bench::Timer t(state, name);
  for (auto _ : state) {
    t.start();
    for (int i = 0; i < kLinesTimed; ++i) {
      panel.addLine(line);
      ChairBench::settle();
    }
    t.stop();
  }
  state.counters["lines"] = panel.TexAccept->document()->blockCount();
  panel.clearReceiveButton_Click();
  ChairBench::settle();
}

void Receive50k(benchmark::State& state) { ReceiveInto(state, 50000, kReceive50k); }
void Receive150k(benchmark::State& state) { ReceiveInto(state, 150000, kReceive150k); }

}  // namespace

BENCHMARK(ReadHeats)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(SendAll)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(CheckinListFile)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(Receive50k)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(Receive150k)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, [] {
    const std::string read = bench::readName(kHeats);
    bench::printHeading(QStringLiteral("the message panel's check-in table through its handlers"));
    bench::printColumns();
    bench::printRatio(kSendAll, read);
    bench::printRatio(kListFile, read);
    bench::printRatio(kReceive50k, read);
    bench::printRatio(kReceive150k, read);
    bench::printRatio(read, read);
  });
}
