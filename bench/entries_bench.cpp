// The entries window (报名表) and its limit window on the generated whole
// meet, timed through their handlers from the click to the grid showing the
// result: 自动编号, 修正同名ID, 拆分子项报名, 合并一项报名, the six
// consistency checks and the three limit checks, each set against one plain
// read of 运动员, the table the window's working copy holds. Every button
// leaves its changes pending in the working copy, as the window does until
// 刷新; between runs they are cancelled and the table read again.
#include <benchmark/benchmark.h>

#include <QLineEdit>
#include <QRadioButton>

#include <functional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/chair_bench.h"
#include "chair/entries/FrmApply.h"
#include "chair/entries/FrmBmCheck.h"
#include "chair/entries/sub_entries.h"
#include "chair/forms.h"
#include "platform/db/database.h"

namespace {

using bench::ChairBench;

const QString kEntries = QStringLiteral("运动员");

constexpr const char* kNumbering = "自动编号(&H) (rule 1)";
constexpr const char* kCorrection = "修正同名ID";
constexpr const char* kSplit = "拆分子项报名";
constexpr const char* kMerge = "合并一项报名";
constexpr const char* kSameName = "有否同名及兼项校验";
constexpr const char* kBlankName = "是否有空名";
constexpr const char* kUnitCheck = "检查 单位";
constexpr const char* kEventCheck = "检查 项目";
constexpr const char* kGroupCheck = "检查 分组";
constexpr const char* kIdCheck = "检查 ID";
constexpr const char* kEventLimit = "名额限制 兼项 (2)";
constexpr const char* kEntrantLimit = "名额限制 人数 (6)";
constexpr const char* kCombinedLimit = "名额限制 全能";

const char* const kLines[] = {kNumbering, kCorrection, kSplit,      kMerge,        kSameName,     kBlankName, kUnitCheck,
                              kEventCheck, kGroupCheck, kIdCheck,   kEventLimit,   kEntrantLimit, kCombinedLimit};

// The entries window as the official opens it, its working copy as read.
chair::FrmApply& entriesWindow() {
  ChairBench::get();
  chair::FrmApply& w = chair::showForm<chair::FrmApply>();
  ChairBench::settle();
  return w;
}

// Drops what the last click left pending and reads the table again, in the
// table's own order.
void restore(chair::FrmApply& w) {
  w.Adodc1.cancelBatch();
  ChairBench::get().prompts().clear();
  w.mnuOldSort_Click();
  ChairBench::settle();
  ChairBench::get().prompts().clear();
}

// One line: `prepare` (not timed) scripts the answers and readies the
// window, `click` presses the button; the window then settles.
void press(benchmark::State& state, const char* name, const std::function<void(chair::FrmApply&)>& prepare,
           const std::function<void(chair::FrmApply&)>& click) {
  ChairBench& b = ChairBench::get();
  chair::FrmApply& w = entriesWindow();
  bench::Timer t(state, name);
  for (auto _ : state) {
    restore(w);
    prepare(w);
    t.start();
    click(w);
    ChairBench::settle();
    t.stop();
  }
  state.counters["prompts"] = double(b.prompts().prompts().size());
  state.counters["pending"] = double(w.Adodc1.pendingCount());
  restore(w);
}

void none(chair::FrmApply&) {}

void ReadEntries(benchmark::State& state) { bench::timeRead(state, ChairBench::get().meetFile(), kEntries); }

void Numbering(benchmark::State& state) {
  press(state, kNumbering, [](chair::FrmApply&) { ChairBench::get().prompts().answerText(QStringLiteral("1")); },
        [](chair::FrmApply& w) { w.mnuHAO_Click(); });
}

void Correction(benchmark::State& state) {
  press(state, kCorrection, [](chair::FrmApply&) { ChairBench::get().prompts().answerYes(); },
        [](chair::FrmApply& w) { w.mnuId_Click(); });
}

// The whole meet has its combined events split already: the sub-entries are
// merged first (not timed), so the split meets the entries as delivered.
void Split(benchmark::State& state) {
  press(state, kSplit,
        [&state](chair::FrmApply& w) {
          ChairBench& b = ChairBench::get();
          b.prompts().answerYes().answerYes();
          w.mnuCutZiXiang_Click();
          ChairBench::settle();
          if (b.prompts().texts().contains(chair::entries::kMergePointsPresent))
            state.SkipWithError("the sub-entries hold points: nothing merged");
          b.prompts().clear();
          b.prompts().answerYes();
        },
        [](chair::FrmApply& w) { w.mnuAddZiXiang_Click(); });
}

void Merge(benchmark::State& state) {
  press(state, kMerge, [](chair::FrmApply&) { ChairBench::get().prompts().answerYes().answerYes(); },
        [&state](chair::FrmApply& w) {
          w.mnuCutZiXiang_Click();
          if (ChairBench::get().prompts().texts().contains(chair::entries::kMergePointsPresent))
            state.SkipWithError("the sub-entries hold points: nothing merged");
        });
}

void SameName(benchmark::State& state) {
  press(state, kSameName, none, [](chair::FrmApply& w) { w.mnuChkFZ_Click(); });
}
void BlankName(benchmark::State& state) {
  press(state, kBlankName, none, [](chair::FrmApply& w) { w.mnuChkN_Click(); });
}
void UnitCheck(benchmark::State& state) {
  press(state, kUnitCheck, none, [](chair::FrmApply& w) { w.mnuChkUnit_Click(); });
}
void EventCheck(benchmark::State& state) {
  press(state, kEventCheck, none, [](chair::FrmApply& w) { w.mnuChkXiang_Click(); });
}
void GroupCheck(benchmark::State& state) {
  press(state, kGroupCheck, none, [](chair::FrmApply& w) { w.mnuChkZu_Click(); });
}
void IdCheck(benchmark::State& state) {
  press(state, kIdCheck, none, [](chair::FrmApply& w) { w.mnuChkID_Click(); });
}

// The limit window, opened afresh for each run (a complete check closes it)
// with its limit typed in.
chair::FrmBmCheck& limitWindow() {
  chair::FrmBmCheck& c = chair::showForm<chair::FrmBmCheck>();
  ChairBench::settle();
  return c;
}

void EventLimit(benchmark::State& state) {
  press(state, kEventLimit, [](chair::FrmApply&) { limitWindow().Text2->setText(QStringLiteral("2")); },
        [](chair::FrmApply&) { chair::loadForm<chair::FrmBmCheck>().CmdSexCheck_Click(); });
}

void EntrantLimit(benchmark::State& state) {
  press(state, kEntrantLimit,
        [](chair::FrmApply&) {
          limitWindow().Text1->setText(QStringLiteral("6"));
          ChairBench::get().prompts().answerYes();
        },
        [](chair::FrmApply&) { chair::loadForm<chair::FrmBmCheck>().CmdRsCheck_Click(); });
}

void CombinedLimit(benchmark::State& state) {
  press(state, kCombinedLimit, [](chair::FrmApply&) { limitWindow().Option2->setChecked(true); },
        [](chair::FrmApply&) { chair::loadForm<chair::FrmBmCheck>().CmdQnCheck_Click(); });
}

}  // namespace

BENCHMARK(ReadEntries)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(Numbering)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(Correction)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(Split)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(Merge)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(SameName)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(BlankName)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(UnitCheck)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(EventCheck)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(GroupCheck)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(IdCheck)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(EventLimit)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(EntrantLimit)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(CombinedLimit)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, [] {
    const std::string read = bench::readName(kEntries);
    bench::printHeading(QStringLiteral("the entries window's tools through their handlers"));
    bench::printColumns();
    for (const char* line : kLines) bench::printRatio(line, read);
    bench::printRatio(read, read);
  });
}
