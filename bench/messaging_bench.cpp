// The check-in table as station texts on a meet of 20,000 entries (200 units,
// 40 events, 10 groups) with its first-round heats: writing the check-in list
// file, and building every message of "发送检录表" (sends and prompts left
// out), each printed against one read of the entries table 运动员.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "bench/bench_support.h"
#include "chair/entries/entry_rows.h"
#include "chair/heats/heat_composition.h"
#include "chair/heats/heat_table.h"
#include "chair/heats/lane_draw.h"
#include "chair/messaging/checkin_messages.h"
#include "common/checkin_list_file.h"
#include "data/delivered_db.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"

namespace {

using namespace chair::heats;

constexpr int kUnits = 200;
constexpr int kEvents = 40;
constexpr int kGroups = 10;

QString eventCode(int e) { return QStringLiteral("项目%1").arg(e, 2, 10, QLatin1Char('0')); }

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

// The generated meet with its first-round heats, made once per run.
const QString& meetFile() {
  static QString path;
  if (!path.isEmpty()) return path;
  QString error;
  data::ensureDeliveredDatabase(folder().path(), data::DeliveredDb::Chair, &error);
  path = QDir(folder().path()).filePath(data::deliveredFileName(data::DeliveredDb::Chair));
  db::Database d;
  d.open(path);
  bench::insertEntries(d, bench::entries(), [](int i) {
    const int athlete = i / 2;  // two events each
    const int group = (athlete * 7) % kGroups;
    return bench::Entry{bench::athleteId(athlete, kUnits), QStringLiteral("选手%1").arg(athlete),
                        bench::sexOfGroup(group), bench::unitName(athlete % kUnits),
                        bench::letteredGroupCode(group), eventCode((athlete + i * 7) % kEvents)};
  });
  d.close();

  db::Recordset rs;
  rs.open(path, "运动员", db::LockMode::Batch);
  rs.setSort("项目码,组码");
  QVector<EntryRow> rows;
  for (const chair::entries::EntryRow& e : chair::entries::readEntries(rs))
    rows.append({e.event, e.group, e.name, e.unit, e.id});
  CompositionResult made = composeFirstRound(rows, [](const QString&) { return 8; });
  drawLanes(made.heats, [] { return 0.5; });
  appendToEmptyTable(path, "预备进程", made.heats, &error);
  return path;
}

void ReadEntries(benchmark::State& state) {
  meetFile();
  bench::Timer t(state, bench::kReadEntries);
  for (auto _ : state) {
    t.start();
    db::Recordset rs;
    rs.open(meetFile(), "运动员", db::LockMode::Batch);
    benchmark::DoNotOptimize(chair::entries::readEntries(rs));
    t.stop();
  }
}

// The check-in table window's recordset, open as the window holds it.
db::Recordset& checkInTable() {
  static db::Recordset rs;
  if (!rs.isOpen()) rs.open(meetFile(), "预备进程");
  return rs;
}

void WriteCheckInListFile(benchmark::State& state) {
  db::Recordset& rs = checkInTable();
  const QString path = QDir(folder().path()).filePath("检录表.txt");
  bench::Timer t(state, "write the check-in list file");
  for (auto _ : state) {
    t.start();
    const common::CheckInListBytes file = common::checkInListBytes(chair::messaging::checkInListRecords(rs));
    QString reason;
    benchmark::DoNotOptimize(common::writeCheckInListFile(path, file.bytes, &reason));
    t.stop();
  }
  state.counters["heats"] = rs.recordCount();
}

void BuildSendAllMessages(benchmark::State& state) {
  db::Recordset& rs = checkInTable();
  bench::Timer t(state, "build every message of send-all");
  for (auto _ : state) {
    int length = 0;
    t.start();
    chair::messaging::sendCheckInHeats(rs, [&](const QString& m) { length += int(m.size()); }, [](int) {});
    t.stop();
    benchmark::DoNotOptimize(length);
  }
}

}  // namespace

BENCHMARK(ReadEntries)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(WriteCheckInListFile)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(BuildSendAllMessages)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, [] { bench::printAgainstRead(); });
}
