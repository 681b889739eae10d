// The statistics table 比赛进程 of the generated meet of 20,000 entries (200
// units, 40 events, 10 groups), filled with one row per first-round heat and
// one final per event and group: adding a heat to the full table (both walks
// and a combined-event conversion on the largest scoring table), the check of
// all finals with every question answered Yes, the export (its sheet, and its
// .xlsx write apart) and the whole-table print to the recorder, each printed
// against one read of 运动员.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QMap>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "bench/bench_support.h"
#include "bench/generated_meet.h"
#include "chair/mainwindow/heat_add.h"
#include "chair/mainwindow/heat_print.h"
#include "chair/mainwindow/heat_row.h"
#include "chair/mainwindow/points_conversion.h"
#include "chair/mainwindow/row_checks.h"
#include "chair/mainwindow/table_export.h"
#include "data/combined_points.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/print/print_surface.h"
#include "platform/ui/prompter.h"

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

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

const QString& meetFile() {
  static QString path;
  if (!path.isEmpty()) return path;
  path = makeMeet(folder().path());
  db::Database d;
  d.open(path);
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
  return path;
}

const QString& scoringFile() {
  static const QString path = bench::deliveredFile(folder().path(), data::DeliveredDb::QN);
  return path;
}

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

void ReadEntries(benchmark::State& state) { bench::timeReadEntries(state, meetFile()); }

// The combined-event final of group 1 with eight results from across the
// scoring table, converted to points, written after every heat.
void AddHeat(benchmark::State& state) {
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
  db::Recordset table;
  table.open(meetFile(), QStringLiteral("比赛进程"));
  ui::ScopedPrompter prompts;
  prompts->setDefaultAnswer(ui::Answer::Yes);
  bench::Timer t(state, "add a heat (with points)");
  int added = 0;
  for (auto _ : state) {
    chair::LanePanel panel = heat;
    prompts->clear();
    prompts->answerText(QString::number(number));
    t.start();
    added += chair::addHeatToTable(table, panel, scoringFile());
    t.stop();
    table.deleteCurrent();
  }
  state.counters["added"] = added;
  state.counters["scoring rows"] = scoring.size();
}

void CheckAllFinals(benchmark::State& state) {
  db::Recordset table;
  table.open(meetFile(), QStringLiteral("比赛进程"), db::LockMode::ReadOnly);
  ui::ScopedPrompter prompts;
  prompts->setDefaultAnswer(ui::Answer::Yes);
  bench::Timer t(state, "check all finals");
  qsizetype shown = 0;
  for (auto _ : state) {
    prompts->clear();
    t.start();
    chair::EntryIndex entries;
    chair::FinalsCount finals;
    QString error;
    if (finals.load(meetFile(), &error) && entries.load(meetFile(), &error))
      chair::checkAllFinals(table, entries, finals);
    t.stop();
    shown = prompts->prompts().size();
  }
  state.counters["prompts"] = double(shown);
}

void Export(benchmark::State& state) {
  db::Recordset table;
  table.open(meetFile(), QStringLiteral("比赛进程"), db::LockMode::ReadOnly);
  const QString path = QDir(folder().path()).filePath(QStringLiteral("table.xlsx"));
  bench::Timer sheet(state, "export: sheet");
  bench::Timer save(state, "export: .xlsx write");
  for (auto _ : state) {
    sheet.start();
    const workbook::Workbook book = chair::heatTableWorkbook(table);
    sheet.stop();
    save.start();
    benchmark::DoNotOptimize(book.save(path));
    save.stop();
  }
  state.counters["rows"] = table.recordCount();
}

// The whole table, without results, with the average remark, as "打印" prints
// it when no row is selected. The recorder stands in for the printer; it is
// emptied between runs but keeps its room, as a printer keeps no record at
// all.
void PrintAll(benchmark::State& state) {
  db::Recordset table;
  table.open(meetFile(), QStringLiteral("比赛进程"), db::LockMode::ReadOnly);
  bench::Timer t(state, "print the whole table");
  platform::RecordingSurface surface;
  int pages = 0;
  for (auto _ : state) {
    surface.clear();
    common::HeatPrintGrid grid;
    t.start();
    QList<QVariantList> rows;
    rows.reserve(table.recordCount());
    for (int i = 0; i < table.recordCount(); ++i) rows << table.rowValues(i);
    chair::printHeatTables(surface, rows, false, QStringLiteral("平均成绩"), grid);
    t.stop();
    pages = int(surface.ops(platform::RecordingSurface::Kind::NewPage).size()) + 1;
  }
  state.counters["pages"] = pages;
}

}  // namespace

BENCHMARK(ReadEntries)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(AddHeat)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(CheckAllFinals)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(Export)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(PrintAll)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, [] { bench::printAgainstRead(); });
}
