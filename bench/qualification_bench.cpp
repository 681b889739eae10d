// 编 汇 and 录取到后续赛次 on the generated whole meet. 编 汇 compiles the
// finals of one event and group with the result format 000.00, timed through
// its handler from the click to the grid showing the summary: the statistics
// table read, its results checked and masked, the rows written (and emptied
// again before the next run).
// 录取到后续赛次: 64 qualifiers of one event and
// group handed over from the round summary window to the heat builder, then
// its 确 定 timed through the handler from the click to the check-in window
// showing the later round: the heat numbers in use read from every table
// that holds heats, the eight heats built and written. Once with a start
// number above every heat (written, then deleted again after the run), once
// with one already in use (refused before anything is written). Each set
// against one read of 预备进程, the largest of the tables the check reads.
#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "bench/bench_support.h"
#include "bench/chair_bench.h"
#include "bench/generated_meet.h"
#include "chair/forms.h"
#include "chair/mainwindow/FrmChair.h"
#include "chair/qualification/FrmLQset.h"
#include "chair/qualification/FrmSaici.h"
#include "chair/vozer_module.h"
#include "platform/db/database.h"

namespace {

using bench::ChairBench;

const QString kHeats = QStringLiteral("预备进程");
constexpr const char* kWritten = "录取到后续赛次 (8 heats written)";
constexpr const char* kTaken = "录取到后续赛次 (number in use)";
constexpr const char* kCompiled = "后续赛次录取 编 汇 (000.00)";
constexpr int kQualifiers = 64;

void ReadHeats(benchmark::State& state) { bench::timeRead(state, ChairBench::get().meetFile(), kHeats); }

// The summary of one round with every row marked as a qualifier, handed to
// the heat builder as the official does: the builder window, filled in.
chair::FrmLQset& handedOver(ChairBench& b, const QString& startNumber) {
  static bool filled = false;
  const QString conn = chair::vz().connString;
  if (!filled) {
    filled = true;
    db::Database d;
    d.open(conn);
    d.exec(QStringLiteral("delete from 赛次汇总"));
    d.transaction();
    for (int i = 0; i < kQualifiers; ++i)
      d.exec(QStringLiteral("insert into 赛次汇总 (小组序号, 单位, 姓名, 成绩, 编码, 小组名次, 录取) "
                            "values (?, ?, ?, ?, ?, ?, 'Y')"),
             {QString::number(i / 8 + 1), bench::unitName(i), bench::meet::athleteName(i),
              QStringLiteral("%1.%2").arg(10 + i / 10).arg(i % 10), QString::number(i + 1),
              QString::number(i % 8 + 1)});
    d.commit();
  }
  chair::loadForm<chair::FrmChair>();
  chair::FrmSaici& summary = chair::loadForm<chair::FrmSaici>();
  summary.CmbXiang->setEditText(bench::meet::eventCode(0));
  summary.CmbZu->setEditText(bench::meet::groupCode(0));
  b.prompts().clear();
  b.prompts().answerYes();
  summary.CmdLoadto_Click();
  chair::FrmLQset& builder = *chair::loadedForm<chair::FrmLQset>();
  builder.Combo1->setEditText(QStringLiteral("8"));
  builder.Text1->setText(startNumber);
  builder.Combo2->setEditText(QStringLiteral("决赛"));
  builder.Option3->setChecked(true);
  b.prompts().clear();
  return builder;
}

void timeBuilder(benchmark::State& state, const char* name, const QString& startNumber) {
  ChairBench& b = ChairBench::get();
  bench::Timer t(state, name);
  int written = 0;
  for (auto _ : state) {
    db::Database::execute(chair::vz().connString, QStringLiteral("delete from 后续进程"));
    chair::FrmLQset& builder = handedOver(b, startNumber);
    ChairBench::settle();
    t.start();
    builder.Command1_Click();
    ChairBench::settle();
    t.stop();
    db::Database d;
    d.open(chair::vz().connString);
    written = d.select(QStringLiteral("select count(*) from 后续进程")).value(0).value(0).toInt();
  }
  db::Database::execute(chair::vz().connString, QStringLiteral("delete from 后续进程"));
  state.counters["heats written"] = written;
  state.counters["prompts"] = double(b.prompts().prompts().size());
}

void Compile(benchmark::State& state) {
  ChairBench& b = ChairBench::get();
  chair::loadForm<chair::FrmChair>();
  chair::FrmSaici& summary = chair::loadForm<chair::FrmSaici>();
  bench::Timer t(state, kCompiled);
  int compiled = 0;
  for (auto _ : state) {
    summary.Command3_Click();
    summary.CmbXiang->setEditText(bench::meet::eventCode(0));
    summary.CmbZu->setEditText(bench::meet::groupCode(0));
    summary.Combo1->setEditText(QStringLiteral("决赛"));
    summary.Combo2->setEditText(QStringLiteral("000.00"));
    b.prompts().clear();
    ChairBench::settle();
    t.start();
    summary.Command2_Click();
    ChairBench::settle();
    t.stop();
    compiled = summary.Adodc1.recordCount();
    if (!b.prompts().texts().isEmpty()) state.SkipWithError(b.prompts().texts().join('|').toStdString().c_str());
  }
  summary.Command3_Click();
  // The hand-over below loads the window afresh on the summary it writes.
  chair::unloadForm<chair::FrmSaici>();
  state.counters["rows compiled"] = compiled;
}

void Written(benchmark::State& state) { timeBuilder(state, kWritten, QStringLiteral("9000001")); }
void Taken(benchmark::State& state) { timeBuilder(state, kTaken, QStringLiteral("1")); }

}  // namespace

BENCHMARK(ReadHeats)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(Compile)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(Written)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(Taken)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, [] {
    const std::string read = bench::readName(kHeats);
    bench::printHeading(QStringLiteral("the round summary and the later-round heat builder through their handlers"));
    bench::printColumns();
    for (const char* line : {kCompiled, kWritten, kTaken}) bench::printRatio(line, read);
    bench::printRatio(read, read);
  });
}
