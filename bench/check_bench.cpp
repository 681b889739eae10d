// The check-in desk on a meet of 20,000 entries: importing the chair's
// check-in list file into an empty 预备进程, and deleting all its heats, each
// against one read of 预备进程.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

#include "bench/bench_support.h"
#include "check/desk_heats.h"
#include "common/checkin_list_file.h"
#include "common/window_util.h"
#include "data/delivered_db.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"

namespace {

constexpr int kUnits = 60;
int heats() { return bench::entries() / 8; }
constexpr const char* kReadHeats = "read 预备进程";
constexpr const char* kImport = "import (file read, rows added, sorted)";
constexpr const char* kDeleteAll = "delete all heats";

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

QString databaseFile() {
  return QDir(folder().path()).filePath(data::deliveredFileName(data::DeliveredDb::Check));
}

// The chair's check-in list file of the generated meet, in a shuffled heat order.
const QString& listFile() {
  static QString path;
  if (!path.isEmpty()) return path;
  QString error;
  data::ensureDeliveredDatabase(folder().path(), data::DeliveredDb::Check, &error);
  QList<QStringList> records;
  for (int h = 0; h < heats(); ++h) {
    const int number = (h * 7919) % heats() + 1;
    QStringList r{QString::number(number), QStringLiteral("100米"), bench::letteredGroupCode(h % 8),
                  QStringLiteral("初赛")};
    for (int lane = 0; lane < 8; ++lane) r << QStringLiteral("选手%1").arg(h * 8 + lane);
    for (int lane = 0; lane < 8; ++lane) r << bench::unitName((h * 8 + lane) % kUnits);
    for (int lane = 0; lane < 8; ++lane) r << bench::athleteId(h * 8 + lane, kUnits);
    records << r;
  }
  path = QDir(folder().path()).filePath("检录表.txt");
  QString reason;
  common::writeCheckInListFile(path, common::checkInListBytes(records).bytes, &reason);
  return path;
}

void emptyTable() { db::Database::execute(databaseFile(), QStringLiteral("delete from 预备进程")); }

// What "导 入" does after the dialog: the file read, the rows added in one
// transaction, the window's table read again and sorted.
void importFile(db::Recordset& rs) {
  const common::CheckInListReading file = common::readCheckInListFile(listFile());
  check::importHeatRows(databaseFile(), file.records);
  rs.requery();
  check::sortHeats(rs);
}

void ReadHeats(benchmark::State& state) {
  emptyTable();
  db::Recordset rs;
  rs.open(databaseFile(), "预备进程");
  importFile(rs);
  bench::Timer t(state, kReadHeats);
  for (auto _ : state) {
    t.start();
    db::Recordset read;
    read.open(databaseFile(), "预备进程");
    benchmark::DoNotOptimize(read.recordCount());
    t.stop();
  }
}

void Import(benchmark::State& state) {
  listFile();
  db::Recordset rs;
  rs.open(databaseFile(), "预备进程");
  bench::Timer t(state, kImport);
  for (auto _ : state) {
    emptyTable();
    rs.requery();
    t.start();
    importFile(rs);
    t.stop();
    if (rs.recordCount() != heats()) state.SkipWithError("import incomplete");
  }
}

// "删 除" with every heat selected: the shared deletion of the bookmarked rows.
void DeleteAll(benchmark::State& state) {
  listFile();
  db::Recordset rs;
  rs.open(databaseFile(), "预备进程");
  bench::Timer t(state, kDeleteAll);
  for (auto _ : state) {
    emptyTable();
    importFile(rs);
    QList<qint64> all;
    for (int p = 0; p < rs.recordCount(); ++p) all << rs.bookmarkAt(p);
    t.start();
    common::deleteRows(rs, all);
    t.stop();
    if (rs.recordCount() != 0) state.SkipWithError("rows left");
  }
}

}  // namespace

BENCHMARK(ReadHeats)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(Import)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(DeleteAll)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, [] {
    bench::printAgainst(kReadHeats, QStringLiteral("%1 heats in the check-in list file; times").arg(heats()));
  });
}
