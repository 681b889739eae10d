// Check-in output on a meet of 20,000 entries: the check-in table workbook
// against one read of the first-round table 预备进程, and a full pooled-heat
// recording sheet against one read of the entries table 运动员.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

#include "bench/bench_support.h"
#include "chair/checkin_output/checkin_workbook.h"
#include "chair/checkin_output/pooled_heat_sheet.h"
#include "data/delivered_db.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"

namespace {

constexpr int kUnits = 60;
// First-round heats: every entry in a lane of one.
int heats() { return bench::entries() / 8; }
constexpr const char* kReadHeats = "read 预备进程";

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

const QString& meetFile() {
  static QString path;
  if (!path.isEmpty()) return path;
  QString error;
  data::ensureDeliveredDatabase(folder().path(), data::DeliveredDb::Chair, &error);
  path = QDir(folder().path()).filePath(data::deliveredFileName(data::DeliveredDb::Chair));
  db::Database d;
  d.open(path);
  bench::insertEntries(d, bench::entries(), [](int i) {
    return bench::Entry{bench::athleteId(i, kUnits), QStringLiteral("选手%1").arg(i), bench::sexOfGroup(i % 8),
                        bench::unitName(i % kUnits), bench::letteredGroupCode(i % 8), QStringLiteral("100米")};
  });
  d.transaction();
  QSqlQuery q(d.connection());
  QStringList cols{"小组序号", "项目码", "组码", "属性"}, marks{"?", "?", "?", "?"};
  for (const char* f : {"姓名", "单位", "编码"})
    for (int lane = 1; lane <= 8; ++lane) {
      cols << QString::fromUtf8(f) + QString::number(lane);
      marks << "?";
    }
  q.prepare(QStringLiteral("insert into 预备进程 (%1) values (%2)").arg(cols.join(','), marks.join(',')));
  for (int h = 0; h < heats(); ++h) {
    q.bindValue(0, QStringLiteral("%1").arg(h + 1, 4, 10, QChar('0')));
    q.bindValue(1, QStringLiteral("100米"));
    q.bindValue(2, bench::letteredGroupCode(h % 8));
    q.bindValue(3, QStringLiteral("初赛"));
    for (int lane = 0; lane < 8; ++lane) {
      const int athlete = h * 8 + lane;
      q.bindValue(4 + lane, QStringLiteral("选手%1").arg(athlete));
      q.bindValue(12 + lane, bench::unitName(athlete % kUnits));
      q.bindValue(20 + lane, bench::athleteId(athlete, kUnits));
    }
    q.exec();
  }
  d.commit();
  return path;
}

QVector<QStringList> readRows(const db::Recordset& rs) {
  QVector<QStringList> rows;
  rows.reserve(rs.recordCount());
  for (int r = 0; r < rs.recordCount(); ++r) {
    QStringList f;
    for (int c = 0; c < rs.fieldCount(); ++c) f << rs.valueAt(r, c).toString();
    rows << f;
  }
  return rows;
}

void ReadHeats(benchmark::State& state) {
  meetFile();
  bench::Timer t(state, kReadHeats);
  for (auto _ : state) {
    t.start();
    db::Recordset rs;
    rs.open(meetFile(), "预备进程");
    benchmark::DoNotOptimize(readRows(rs));
    t.stop();
  }
}

// What the button does with the window's open table: its rows taken, the
// workbook built and written.
void CheckinWorkbook(benchmark::State& state) {
  db::Recordset rs;
  rs.open(meetFile(), "预备进程");
  const QString file = QDir(folder().path()).filePath("检录表.xlsx");
  bench::Timer t(state, "check-in table workbook (written)");
  for (auto _ : state) {
    t.start();
    const workbook::Workbook book = chair::checkin::checkinTableWorkbook(rs.fieldNames(), readRows(rs));
    benchmark::DoNotOptimize(book.save(file));
    t.stop();
    QFile::remove(file);
  }
}

void CheckinWorkbookBuildOnly(benchmark::State& state) {
  db::Recordset rs;
  rs.open(meetFile(), "预备进程");
  bench::Timer t(state, "check-in table workbook (built only)");
  for (auto _ : state) {
    t.start();
    benchmark::DoNotOptimize(chair::checkin::checkinTableWorkbook(rs.fieldNames(), readRows(rs)));
    t.stop();
  }
}

void ReadEntries(benchmark::State& state) {
  meetFile();
  bench::Timer t(state, bench::kReadEntries);
  for (auto _ : state) {
    t.start();
    db::Recordset rs;
    rs.open(meetFile(), "运动员", db::LockMode::Batch);
    benchmark::DoNotOptimize(readRows(rs));
    t.stop();
  }
}

// A pooled heat of 24 bibs spread over the entries, named from the entries'
// open working copy, each kind of sheet built.
void PooledHeatSheet(benchmark::State& state) {
  db::Recordset entries;
  entries.open(meetFile(), "运动员", db::LockMode::Batch);
  QStringList heat{"0001SP", "3000米", "男子甲组", "初赛"};
  for (int k = 1; k <= 24; ++k) heat << bench::athleteId(k * (bench::entries() / 25), kUnits);
  int kind = 0;
  bench::Timer t(state, "pooled-heat sheet (one kind)");
  for (auto _ : state) {
    t.start();
    const auto slotList = chair::checkin::pooledHeatSlots(heat, chair::checkin::entryNamesByBib(entries));
    benchmark::DoNotOptimize(chair::checkin::pooledHeatWorkbook(kind % 4 + 1, slotList));
    t.stop();
    ++kind;
  }
}

}  // namespace

BENCHMARK(ReadHeats)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(CheckinWorkbook)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(CheckinWorkbookBuildOnly)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(ReadEntries)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(PooledHeatSheet)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, [] {
    bench::printHeading(QStringLiteral("%1 first-round heats; the workbooks against one %2, the sheet against one %3")
                            .arg(heats())
                            .arg(QString::fromUtf8(kReadHeats), QString::fromUtf8(bench::kReadEntries)));
    bench::printColumns();
    bench::printRatio("check-in table workbook (written)", kReadHeats);
    bench::printRatio("check-in table workbook (built only)", kReadHeats);
    bench::printRatio(kReadHeats, kReadHeats);
    bench::printRatio("pooled-heat sheet (one kind)", bench::kReadEntries);
    bench::printRatio(bench::kReadEntries, bench::kReadEntries);
  });
}
