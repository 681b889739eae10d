// First-round heats of a meet of 20,000 entries: composing them, drawing the
// lanes with the separation pass and the same-unit check, and storing them,
// each printed against one read of the entries table 运动员.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "chair/entries/entry_rows.h"
#include "chair/heats/heat_composition.h"
#include "chair/heats/heat_table.h"
#include "chair/heats/lane_draw.h"
#include "data/delivered_db.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"

namespace {

using namespace chair::heats;

constexpr int kEntries = 20000;
constexpr int kUnits = 60;
constexpr int kGroups = 8;

// Events with their capacities: lane events, pooled events, a combined event
// whose sub-entries take their sub-events' capacities, and field events (0).
const QList<QPair<QString, int>>& events() {
  static const QList<QPair<QString, int>> e{
      {"100米", 8},  {"200米", 8},   {"400米", 8},     {"800米", 8},   {"100米栏", 6}, {"4*100米", 8},
      {"1500米", 12}, {"3000米", 20}, {"男子五项%跳远", 0}, {"男子五项%800米", 0}, {"跳高", 0},   {"铅球", 0}};
  return e;
}
const QHash<QString, int>& capacityTable() {
  static const QHash<QString, int> t{{"100米", 8},  {"200米", 8},  {"400米", 8}, {"800米", 8}, {"100米栏", 6},
                                     {"4*100米", 8}, {"1500米", 12}, {"3000米", 20}, {"跳远", 8}};
  return t;
}

QString groupCode(int i) {
  return (i % 2 ? QStringLiteral("女子") : QStringLiteral("男子")) + QStringLiteral("%1组").arg(QChar(u'甲' + i / 2));
}

// The generated meet, made once per run.
const QString& meetFile() {
  static QTemporaryDir dir;
  static QString path;
  if (!path.isEmpty()) return path;
  QString error;
  data::ensureDeliveredDatabase(dir.path(), data::DeliveredDb::Chair, &error);
  path = QDir(dir.path()).filePath(data::deliveredFileName(data::DeliveredDb::Chair));
  db::Database d;
  d.open(path);
  d.transaction();
  QSqlQuery q(d.connection());
  q.prepare("insert into 运动员 (ID, 姓名, 性别, 单位, 组码, 项目码) values (?,?,?,?,?,?)");
  for (int i = 0; i < kEntries; ++i) {
    const int athlete = i / 2;  // two events each
    const int group = (athlete * 7) % kGroups;
    q.bindValue(0, QStringLiteral("%1%2").arg(athlete % kUnits, 2, 10, QChar('0')).arg(athlete, 5, 10, QChar('0')));
    q.bindValue(1, QStringLiteral("选手%1").arg(athlete));
    q.bindValue(2, group % 2 ? QStringLiteral("女") : QStringLiteral("男"));
    q.bindValue(3, QStringLiteral("第%1中学").arg(athlete % kUnits + 1));
    q.bindValue(4, groupCode(group));
    q.bindValue(5, events()[(athlete + i * 5) % events().size()].first);
    q.exec();
  }
  d.commit();
  return path;
}

std::map<std::string, double>& means() {
  static std::map<std::string, double> m;
  return m;
}

class Timer {
 public:
  Timer(benchmark::State& s, const char* name) : state_(s), name_(name) {}
  ~Timer() {
    if (state_.iterations() > 0) means()[name_] = total_ / double(state_.iterations());
  }
  void start() { t0_ = std::chrono::steady_clock::now(); }
  void stop() { total_ += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0_).count(); }

 private:
  benchmark::State& state_;
  const char* name_;
  std::chrono::steady_clock::time_point t0_;
  double total_ = 0;
};

// One read of 运动员 as the heat rules window makes it: the entries' working
// copy opened, sorted by event and group, and its rows taken.
QVector<EntryRow> readEntries() {
  db::Recordset rs;
  rs.open(meetFile(), "运动员", db::LockMode::Batch);
  rs.setSort("项目码,组码");
  QVector<EntryRow> rows;
  for (const chair::entries::EntryRow& e : chair::entries::readEntries(rs))
    rows.append({e.event, e.group, e.name, e.unit, e.id});
  return rows;
}

const QVector<EntryRow>& entries() {
  static const QVector<EntryRow> rows = readEntries();
  return rows;
}

CompositionResult compose() {
  return composeFirstRound(entries(), [](const QString& code) { return capacityTable().value(code, 0); });
}

void ReadEntries(benchmark::State& state) {
  Timer t(state, "read 运动员");
  for (auto _ : state) {
    t.start();
    benchmark::DoNotOptimize(readEntries());
    t.stop();
  }
}

void Compose(benchmark::State& state) {
  entries();
  Timer t(state, "compose");
  for (auto _ : state) {
    t.start();
    benchmark::DoNotOptimize(compose());
    t.stop();
  }
  state.counters["heats"] = compose().heats.size();
}

void DrawSeparateCheck(benchmark::State& state) {
  const QVector<HeatRow> heats = compose().heats;
  std::mt19937_64 gen(1);
  std::uniform_real_distribution<double> dist(0.0, 1.0);
  Timer t(state, "draw + separate + check");
  for (auto _ : state) {
    QVector<HeatRow> rows = heats;
    t.start();
    drawLanes(rows, [&] { return dist(gen); });
    separateUnits(rows);
    benchmark::DoNotOptimize(sameUnitRows(rows));
    t.stop();
  }
}

void ComposeAndDraw(benchmark::State& state) {
  entries();
  std::mt19937_64 gen(2);
  std::uniform_real_distribution<double> dist(0.0, 1.0);
  Timer t(state, "compose + draw (all heats)");
  for (auto _ : state) {
    t.start();
    CompositionResult made = compose();
    drawLanes(made.heats, [&] { return dist(gen); });
    benchmark::DoNotOptimize(made);
    t.stop();
  }
}

void StoreHeats(benchmark::State& state) {
  const QVector<HeatRow> heats = compose().heats;
  Timer t(state, "store heats (one transaction)");
  for (auto _ : state) {
    db::Database::execute(meetFile(), "delete from 预备进程");
    QString error;
    t.start();
    benchmark::DoNotOptimize(appendToEmptyTable(meetFile(), "预备进程", heats, &error));
    t.stop();
  }
}

// A lane draw as the check-in table window stores it: the heat table read
// from its recordset, drawn, and the changed rows written in one transaction.
void DrawAndStore(benchmark::State& state) {
  db::Database::execute(meetFile(), "delete from 预备进程");
  QString error;
  appendToEmptyTable(meetFile(), "预备进程", compose().heats, &error);
  db::Recordset rs;
  rs.open(meetFile(), "预备进程");
  rs.setSort("项目码,组码");
  std::mt19937_64 gen(3);
  std::uniform_real_distribution<double> dist(0.0, 1.0);
  Timer t(state, "draw and store through the table");
  for (auto _ : state) {
    t.start();
    const HeatTable before = readHeatTable(rs);
    QVector<HeatRow> rows = before.rows;
    drawLanes(rows, [&] { return dist(gen); });
    benchmark::DoNotOptimize(storeChangedRows(rs, before, rows, &error));
    t.stop();
  }
}

}  // namespace

BENCHMARK(ReadEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(Compose)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawSeparateCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(ComposeAndDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(StoreHeats)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawAndStore)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const double read = means()["read 运动员"];
  std::printf("\n%d entries; times against one read of 运动员 (%.1f ms):\n", kEntries, read);
  for (const auto& [name, ms] : means())
    std::printf("  %-32s %9.1f ms  %6.2f x\n", name.c_str(), ms, read > 0 ? ms / read : 0.0);
  return 0;
}
