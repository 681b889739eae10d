// The statistics table 比赛进程 of the main window on the generated whole
// meet, filled with one row per first-round heat of eight lanes and one final
// per event and group, timed through the window's handlers from the click to
// the table showing the result: 添加到统计表 (a combined-event final with its
// points converted on the largest scoring table), 校核所有决赛小组 with every
// question answered Yes, 导出 (the workbook written) and 打印 of the whole
// table to the recorder, each set against one plain read of 比赛进程.
#include <cstdlib>
#include <benchmark/benchmark.h>

#include <QMap>
#include <QSqlQuery>

#include "bench/bench_support.h"
#include "bench/chair_bench.h"
#include "bench/generated_meet.h"
#include "chair/forms.h"
#include "chair/mainwindow/FrmChair.h"
#include "chair/mainwindow/heat_row.h"
#include "chair/mainwindow/lane_panel.h"
#include "chair/mainwindow/points_conversion.h"
#include "chair/vozer_module.h"
#include "data/combined_points.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/print/print_choice.h"
#include "platform/print/print_surface.h"

namespace {
using namespace bench::meet;
namespace heatrow = chair::heatrow;

// The added heat's number: after every heat of the table.
const QString kAddedHeat = QStringLiteral("99999");

// The entries in the order of their event and group, as the heats take them.
struct Lane {
  QString name, unit, bib;
};

QString resultText(int row) { return QStringLiteral("%1.%2").arg(10 + row % 50).arg(row % 100, 2, 10, QChar('0')); }

// One row of 比赛进程: the lanes in order, results and places with them.
QVariantList heatRow(const QString& heat, const QString& event, const QString& group, const QString& round,
                     const QList<Lane>& lanes, int seed) {
  QVariantList row(heatrow::kColumns);
  row[heatrow::kHeat] = heat;
  row[heatrow::kEvent] = event;
  row[heatrow::kGroup] = group;
  row[heatrow::kRound] = round;
  for (int k = 0; k < heatrow::kLanes; ++k) {
    const int n = k + 1;
    if (k >= lanes.size()) {
      row[heatrow::place(n)] = QStringLiteral("0");
      continue;
    }
    row[heatrow::name(n)] = lanes[k].name;
    row[heatrow::unit(n)] = lanes[k].unit;
    row[heatrow::bib(n)] = lanes[k].bib;
    row[heatrow::result(n)] = resultText(seed + k);
    row[heatrow::place(n)] = QString::number(n);
  }
  return row;
}

// The meet's entries with 比赛进程 filled: the first-round heats of eight
// lanes of every event and group, then one final of each. Some finals ask
// the check's questions: a lane without its bib, a name the entries of that
// event lack, a combined event's sub-event; a few event-group pairs have a
// second final, which every row of theirs reports.
QList<QVariantList> tableRows() {
  QMap<QPair<int, int>, QList<Lane>> byPair;
  for (int i = 0; i < bench::entries(); ++i) {
    const int athlete = athleteOf(i);
    byPair[{eventOf(i), groupOf(i)}].append(
        {athleteName(athlete), bench::unitName((athlete * 7) % kUnits), QStringLiteral("新%1").arg(athlete + 1)});
  }
  QList<QVariantList> rows;
  int heat = 0;
  auto heatNumber = [&heat] { return QStringLiteral("%1").arg(++heat, 5, 10, QChar('0')); };
  for (auto it = byPair.cbegin(); it != byPair.cend(); ++it)
    for (int first = 0; first < it.value().size(); first += heatrow::kLanes)
      rows << heatRow(heatNumber(), eventCode(it.key().first), groupCode(it.key().second), QStringLiteral("预赛"),
                      it.value().mid(first, heatrow::kLanes), first);
  int pair = 0;
  for (auto it = byPair.cbegin(); it != byPair.cend(); ++it, ++pair) {
    QList<Lane> lanes = it.value().mid(0, heatrow::kLanes);
    QString event = eventCode(it.key().first);
    if (pair % 10 == 1) lanes[1].bib.clear();
    if (pair % 10 == 3) lanes[2].name += QStringLiteral("乙");
    if (event.endsWith(QStringLiteral("五项"))) event += QStringLiteral("%100米");
    const int copies = pair % 50 == 7 ? 2 : 1;
    for (int c = 0; c < copies; ++c)
      rows << heatRow(heatNumber(), event, groupCode(it.key().second), QStringLiteral("决赛"), lanes, pair);
  }
  return rows;
}


using bench::ChairBench;

const QString kTable = QStringLiteral("比赛进程");
constexpr const char* kAdd = "添加到统计表 (with points)";
constexpr const char* kCheckAll = "校核所有决赛小组";
constexpr const char* kExport = "导出";
constexpr const char* kPrint = "打印 (whole table)";

// The whole meet's 比赛进程 replaced by the rows above, once per process;
// the main window's table read again.
chair::FrmChair& mainWindow() {
  static bool filled = false;
  ChairBench& b = ChairBench::get();
  chair::FrmChair& w = chair::loadForm<chair::FrmChair>();
  if (filled) return w;
  filled = true;
  db::Database d;
  d.open(b.meetFile());
  d.exec(QStringLiteral("delete from 比赛进程"));
  d.transaction();
  QSqlQuery q(d.connection());
  QString sql = QStringLiteral("insert into 比赛进程 values (?");
  for (int c = 1; c < heatrow::kColumns; ++c) sql += QStringLiteral(",?");
  q.prepare(sql + u')');
  for (const QVariantList& row : tableRows()) {
    for (int c = 0; c < heatrow::kColumns; ++c) q.bindValue(c, row[c]);
    q.exec();
  }
  d.commit();
  d.close();
  if (!w.AdcM.requery()) std::abort();
  ChairBench::settle();
  return w;
}

const QString& scoringFile() { return chair::vz().qnConnString; }

// The scoring table with the most rows: its number and rows.
std::pair<int, QList<chair::ScoringRow>> largestScoringTable() {
  std::pair<int, QList<chair::ScoringRow>> best{0, {}};
  for (const data::CombinedPointsTable& t : data::combinedPointsTables()) {
    QList<chair::ScoringRow> rows;
    QString error;
    if (chair::readScoringTable(scoringFile(), t.number, &rows, &error) && rows.size() > best.second.size())
      best = {t.number, rows};
  }
  return best;
}

void ReadTable(benchmark::State& state) {
  mainWindow();
  bench::timeRead(state, ChairBench::get().meetFile(), kTable);
}

// The combined-event final of group 1 with eight results from across the
// scoring table, typed into the lane panel; the added row is deleted after
// each run.
void AddHeat(benchmark::State& state) {
  ChairBench& b = ChairBench::get();
  chair::FrmChair& w = mainWindow();
  const auto [number, scoring] = largestScoringTable();
  chair::LanePanel heat;
  heat.heat = kAddedHeat;
  heat.event = eventCode(kEvents - 2) + QStringLiteral("%跳远");
  heat.group = groupCode(0);
  heat.round = QStringLiteral("决赛");
  for (int k = 0; k < heatrow::kLanes; ++k) {
    heat.name[k] = athleteName(k);
    heat.unit[k] = bench::unitName(k);
    heat.bib[k] = QString::number(k + 1);
    heat.result[k] = scoring.value(int(qint64(scoring.size() - 1) * k / (heatrow::kLanes - 1))).performance;
  }
  b.prompts().setDefaultAnswer(ui::Answer::Yes);
  bench::Timer t(state, kAdd);
  const int before = w.AdcM.recordCount();
  int added = 0;
  for (auto _ : state) {
    w.setLanePanel(heat);
    b.prompts().clear();
    b.prompts().answerText(QString::number(number));
    t.start();
    w.CmdPass_Click();
    ChairBench::settle();
    t.stop();
    added += w.AdcM.recordCount() - before;
    if (w.AdcM.recordCount() > before) w.AdcM.deleteCurrent();
    ChairBench::settle();
  }
  state.counters["added"] = added;
  state.counters["scoring rows"] = scoring.size();
}

void CheckAllFinals(benchmark::State& state) {
  ChairBench& b = ChairBench::get();
  chair::FrmChair& w = mainWindow();
  b.prompts().setDefaultAnswer(ui::Answer::Yes);
  bench::Timer t(state, kCheckAll);
  qsizetype shown = 0;
  for (auto _ : state) {
    b.prompts().clear();
    t.start();
    w.mnuKAll_Click();
    ChairBench::settle();
    t.stop();
    shown = b.prompts().prompts().size();
  }
  state.counters["prompts"] = double(shown);
}

void Export(benchmark::State& state) {
  ChairBench& b = ChairBench::get();
  chair::FrmChair& w = mainWindow();
  b.prompts().setDefaultAnswer(ui::Answer::Yes);
  bench::Timer t(state, kExport);
  for (auto _ : state) {
    b.prompts().clear();
    t.start();
    w.CmdDao_Click();
    ChairBench::settle();
    t.stop();
  }
  state.counters["rows"] = w.AdcM.recordCount();
}

// No row selected: the whole table, without results, with the average
// remark. The recorder stands in for the printer.
void PrintAll(benchmark::State& state) {
  ChairBench& b = ChairBench::get();
  chair::FrmChair& w = mainWindow();
  platform::ScopedPrintRecorder recorder;
  bench::Timer t(state, kPrint);
  int pages = 0;
  for (auto _ : state) {
    recorder->clear();
    b.prompts().clear();
    b.prompts().answerYes().answerText(QStringLiteral("平均成绩"));
    t.start();
    w.Command7_Click();
    ChairBench::settle();
    t.stop();
    pages = int(recorder->ops(platform::RecordingSurface::Kind::NewPage).size()) + 1;
  }
  state.counters["pages"] = pages;
}

}  // namespace

BENCHMARK(ReadTable)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(PrintAll)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(CheckAllFinals)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(Export)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(AddHeat)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, [] {
    const std::string read = bench::readName(kTable);
    bench::printHeading(QStringLiteral("the statistics table's buttons through their handlers"));
    bench::printColumns();
    for (const char* line : {kAdd, kCheckAll, kExport, kPrint}) bench::printRatio(line, read);
    bench::printRatio(read, read);
  });
}
