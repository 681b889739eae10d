// The field's heat table on a generated meet of 20,000 entries in 2,500 heats
// of eight (every twentieth heat pooled, so it fills two rows) and 400 runs of
// event, group and round: importing the
// chair's check-in list file, and the whole-table workbook written to a file,
// each printed against one read of 比赛进程.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

#include "bench/bench_support.h"
#include "common/checkin_list_file.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "reravi/checkin_import.h"
#include "reravi/field_workbook.h"
#include "reravi/reravi_module.h"

namespace {

constexpr int kUnits = 200;
int heats() { return bench::entries() / 8; }
constexpr const char* kReadHeats = "read 比赛进程";

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

// The chair's check-in list file of the generated meet, written once.
const QString& listFile() {
  static QString path;
  if (!path.isEmpty()) return path;
  QList<QStringList> records;
  // Heats in order of event and group, as the chair numbers them: 400 runs
  // of six or seven heats, each run a sheet of the workbook.
  for (int h = 0; h < heats(); ++h) {
    const int run = h * 400 / heats();
    const int group = run % 10;
    QStringList r;
    r << (h % 20 == 0 ? QStringLiteral("%1SP").arg(h, 4, 10, QLatin1Char('0'))
                      : QStringLiteral("%1").arg(h, 4, 10, QLatin1Char('0')))
      << QStringLiteral("项目%1").arg(run / 10, 2, 10, QLatin1Char('0')) << bench::letteredGroupCode(group)
      << QStringLiteral("预赛");
    for (int k = 0; k < 8; ++k) r << QStringLiteral("选手%1").arg(h * 8 + k);
    for (int k = 0; k < 8; ++k) r << bench::unitName((h * 8 + k) % kUnits);
    for (int k = 0; k < 8; ++k) r << bench::athleteId(h * 8 + k, kUnits);
    records << r;
  }
  const common::CheckInListBytes bytes = common::checkInListBytes(records);
  path = QDir(folder().path()).filePath("检录表.txt");
  QString reason;
  if (!bytes.ok() || !common::writeCheckInListFile(path, bytes.bytes, &reason))
    std::fprintf(stderr, "the check-in list file could not be written\n");
  return path;
}

// The field's folder with its empty heat table.
const QString& fieldDb() {
  static QString conn;
  if (!conn.isEmpty()) return conn;
  qputenv("RERAVI_FOLDER", QDir(folder().path()).filePath("Reravi").toLocal8Bit());
  QString error;
  if (!reravi::prepareFolder(&error)) std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
  conn = reravi::rv().connString;
  return conn;
}

void emptyTable() {
  db::Database d;
  d.open(fieldDb());
  d.exec(QStringLiteral("DELETE FROM 比赛进程"));
  d.close();
}

// Imported once for the read and the workbook.
void filledTable() {
  static bool done = false;
  if (done) return;
  emptyTable();
  db::Recordset rs;
  rs.open(fieldDb(), QStringLiteral("比赛进程"));
  const common::CheckInListReading reading = common::readCheckInListFile(listFile());
  reravi::importCheckInRecords(fieldDb(), rs.tableName(), rs.fieldNames(), reading.records);
  done = true;
}

void ReadHeatTable(benchmark::State& state) {
  filledTable();
  bench::Timer t(state, kReadHeats);
  for (auto _ : state) {
    t.start();
    db::Recordset rs;
    rs.open(fieldDb(), QStringLiteral("比赛进程"));
    rs.setSort(db::Sort{{QStringLiteral("小组序号"), false}});
    QList<QVariantList> rows;
    rows.reserve(rs.recordCount());
    for (int r = 0; r < rs.recordCount(); ++r) rows << rs.rowValues(r);
    t.stop();
    benchmark::DoNotOptimize(rows);
    state.counters["rows"] = double(rows.size());
  }
}

void ImportCheckInListFile(benchmark::State& state) {
  listFile();
  bench::Timer t(state, "import the check-in list file");
  QStringList names;
  {
    db::Recordset rs;
    rs.open(fieldDb(), QStringLiteral("比赛进程"));
    names = rs.fieldNames();
  }
  for (auto _ : state) {
    emptyTable();
    t.start();
    const common::CheckInListReading reading = common::readCheckInListFile(listFile());
    const reravi::CheckInImport done =
        reravi::importCheckInRecords(fieldDb(), QStringLiteral("比赛进程"), names, reading.records);
    t.stop();
    if (!reading.ok() || !done.ok()) state.SkipWithError("the import failed");
    state.counters["records"] = done.records;
  }
}

// What "导出" does with the field window's table open: its rows copied in the
// grid's order, the workbook built and written.
void WholeTableWorkbook(benchmark::State& state) {
  filledTable();
  const QString path = QDir(folder().path()).filePath("赛场全部小组表.xlsx");
  db::Recordset rs;
  rs.open(fieldDb(), QStringLiteral("比赛进程"));
  rs.setSort(db::Sort{{QStringLiteral("小组序号"), false}});
  bench::Timer t(state, "whole-table workbook to a file");
  for (auto _ : state) {
    t.start();
    rs.update();
    QList<QVariantList> rows;
    rows.reserve(rs.recordCount());
    for (int r = 0; r < rs.recordCount(); ++r) rows << rs.rowValues(r);
    const workbook::Workbook book = reravi::wholeTableWorkbook(rs.fieldNames(), rows);
    const bool saved = book.save(path);
    t.stop();
    if (!saved) state.SkipWithError("the workbook was not written");
    state.counters["bytes"] = double(QFileInfo(path).size());
  }
}

}  // namespace

BENCHMARK(ReadHeatTable)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(ImportCheckInListFile)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(WholeTableWorkbook)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, [] {
    bench::printAgainst(kReadHeats, QStringLiteral("%1 heats; times").arg(heats()));
  });
}
