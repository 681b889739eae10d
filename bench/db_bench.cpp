// The entries table of a large meet (50,000 rows) read and changed through
// Recordset, each operation next to the bare SQLite query that does the same
// job, with the ratio of the two printed at the end.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "platform/db/database.h"
#include "platform/db/recordset.h"

namespace {

constexpr int kRows = 50000;
constexpr int kUnits = 60;
constexpr int kGroups = 8;
constexpr int kEvents = 30;

QString unitName(int i) { return QStringLiteral("第%1中学").arg(i + 1); }
QString groupCode(int i) {
  return (i % 2 ? QStringLiteral("女子") : QStringLiteral("男子")) + QStringLiteral("%1组").arg(QChar(u'甲' + i / 2));
}
QString eventCode(int i) { return QStringLiteral("%1米").arg((i + 1) * 100); }
QString personName(int i) {
  static const QString family = QStringLiteral("王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗");
  static const QString given = QStringLiteral("伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华");
  return QString(family[i % family.size()]) + given[(i / family.size()) % given.size()] +
         given[(i / (family.size() * given.size())) % given.size()] + QString::number(i / 1000);
}

// The generated meet, made once per run.
const QString& meetFile() {
  static QTemporaryDir dir;
  static QString path;
  if (!path.isEmpty()) return path;
  path = dir.path() + "/dbchair.db";
  db::Database d;
  d.open(path, db::Database::OpenMode::Create);
  d.exec("create table 运动员 (ID TEXT, 姓名 TEXT, 性别 TEXT, 单位 TEXT, 组码 TEXT, 项目码 TEXT, "
         "全能成绩 REAL, 全能分 REAL, 最后成绩 REAL, 名次 TEXT, 得分 TEXT, 加分 REAL, 记录 TEXT, "
         "奖牌 TEXT, 总分 REAL)");
  d.transaction();
  QSqlQuery q(d.connection());
  q.prepare("insert into 运动员 values (?,?,?,?,?,?,0,0,0,'','0',0,'','',0)");
  for (int i = 0; i < kRows; ++i) {
    const int athlete = i / 2;  // two events per athlete
    const int group = (athlete * 7) % kGroups;
    q.bindValue(0, QStringLiteral("%1%2").arg(athlete % kUnits, 2, 10, QChar('0')).arg(athlete, 5, 10, QChar('0')));
    q.bindValue(1, personName(athlete));
    q.bindValue(2, group % 2 ? QStringLiteral("女") : QStringLiteral("男"));
    q.bindValue(3, unitName(athlete % kUnits));
    q.bindValue(4, groupCode(group));
    q.bindValue(5, eventCode((athlete + i * 13) % kEvents));
    q.exec();
  }
  d.commit();
  return path;
}

// Mean time per iteration of each benchmark, for the closing table.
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

int readAll(QSqlQuery& q) {
  int n = 0;
  const int cols = q.record().count();
  while (q.next()) {
    QVariantList row;
    row.reserve(cols);
    for (int i = 0; i < cols; ++i) row.append(q.value(i));
    benchmark::DoNotOptimize(row);
    ++n;
  }
  return n;
}

// ---- load ----
void Load_Recordset(benchmark::State& state) {
  const QString path = meetFile();
  Timer t(state, __func__);
  for (auto _ : state) {
    t.start();
    db::Recordset rs;
    rs.open(path, "运动员", db::LockMode::Batch);
    benchmark::DoNotOptimize(rs.recordCount());
    t.stop();
  }
}
void Load_Sql(benchmark::State& state) {
  const QString path = meetFile();
  Timer t(state, __func__);
  for (auto _ : state) {
    t.start();
    db::Database d;
    d.open(path);
    QSqlQuery q(d.connection());
    q.setForwardOnly(true);
    q.exec("select rowid, * from 运动员");
    benchmark::DoNotOptimize(readAll(q));
    t.stop();
  }
}

// ---- two-key sort ----
void Sort2_Recordset(benchmark::State& state) {
  db::Recordset rs;
  rs.open(meetFile(), "运动员", db::LockMode::Batch);
  Timer t(state, __func__);
  for (auto _ : state) {
    t.start();
    rs.setSort("单位,项目码");
    rs.moveFirst();
    benchmark::DoNotOptimize(rs.value(0));
    t.stop();
  }
}
void Sort2_Sql(benchmark::State& state) {
  db::Database d;
  d.open(meetFile());
  Timer t(state, __func__);
  for (auto _ : state) {
    t.start();
    QSqlQuery q(d.connection());
    q.setForwardOnly(true);
    q.exec("select rowid, * from 运动员 order by 单位, 项目码");
    benchmark::DoNotOptimize(readAll(q));
    t.stop();
  }
}

// ---- equality filter (event and group), as a results step does per final ----
void Filter_Recordset(benchmark::State& state) {
  db::Recordset rs;
  rs.open(meetFile(), "运动员", db::LockMode::Batch);
  Timer t(state, __func__);
  int i = 0;
  for (auto _ : state) {
    t.start();
    rs.setFilter({{"项目码", eventCode(i % kEvents)}, {"组码", groupCode(i % kGroups)}});
    benchmark::DoNotOptimize(rs.recordCount());
    t.stop();
    ++i;
  }
}
void Filter_Sql(benchmark::State& state) {
  db::Database d;
  d.open(meetFile());
  Timer t(state, __func__);
  int i = 0;
  for (auto _ : state) {
    t.start();
    QSqlQuery q(d.connection());
    q.setForwardOnly(true);
    q.prepare("select rowid, * from 运动员 where 项目码 = ? and 组码 = ?");
    q.bindValue(0, eventCode(i % kEvents));
    q.bindValue(1, groupCode(i % kGroups));
    q.exec();
    benchmark::DoNotOptimize(readAll(q));
    t.stop();
    ++i;
  }
}

// ---- find by name from the first row ----
void Find_Recordset(benchmark::State& state) {
  db::Recordset rs;
  rs.open(meetFile(), "运动员", db::LockMode::Batch);
  Timer t(state, __func__);
  int i = 0;
  for (auto _ : state) {
    t.start();
    benchmark::DoNotOptimize(rs.find("姓名", personName((i * 7919) % (kRows / 2)), db::FindStart::First));
    t.stop();
    ++i;
  }
}
void Find_Sql(benchmark::State& state) {
  db::Database d;
  d.open(meetFile());
  Timer t(state, __func__);
  int i = 0;
  for (auto _ : state) {
    t.start();
    QSqlQuery q(d.connection());
    q.setForwardOnly(true);
    q.prepare("select rowid, * from 运动员 where 姓名 = ? limit 1");
    q.bindValue(0, personName((i * 7919) % (kRows / 2)));
    q.exec();
    benchmark::DoNotOptimize(q.next());
    t.stop();
    ++i;
  }
}

// ---- batch update of 10% of the rows ----
void BatchUpdate_Recordset(benchmark::State& state) {
  db::Recordset rs;
  rs.open(meetFile(), "运动员", db::LockMode::Batch);
  Timer t(state, __func__);
  int round = 0;
  for (auto _ : state) {
    ++round;
    t.start();
    int n = 0;
    for (rs.moveFirst(); !rs.eof(); rs.move(10), ++n) {
      rs.setValue("最后成绩", 10.0 + round + n * 0.01);
      rs.setValue("得分", QString::number(round % 9));
    }
    rs.updateBatch();
    t.stop();
  }
}
void BatchUpdate_Sql(benchmark::State& state) {
  db::Database d;
  d.open(meetFile());
  Timer t(state, __func__);
  int round = 0;
  for (auto _ : state) {
    ++round;
    t.start();
    d.transaction();
    QSqlQuery q(d.connection());
    q.prepare("update 运动员 set 最后成绩 = ?, 得分 = ? where rowid = ?");
    for (int n = 0, rowid = 1; rowid <= kRows; rowid += 10, ++n) {
      q.bindValue(0, 10.0 + round + n * 0.01);
      q.bindValue(1, QString::number(round % 9));
      q.bindValue(2, rowid);
      q.exec();
    }
    d.commit();
    t.stop();
  }
}

BENCHMARK(Load_Recordset)->Unit(benchmark::kMillisecond);
BENCHMARK(Load_Sql)->Unit(benchmark::kMillisecond);
BENCHMARK(Sort2_Recordset)->Unit(benchmark::kMillisecond);
BENCHMARK(Sort2_Sql)->Unit(benchmark::kMillisecond);
BENCHMARK(Filter_Recordset)->Unit(benchmark::kMicrosecond);
BENCHMARK(Filter_Sql)->Unit(benchmark::kMicrosecond);
BENCHMARK(Find_Recordset)->Unit(benchmark::kMicrosecond);
BENCHMARK(Find_Sql)->Unit(benchmark::kMicrosecond);
BENCHMARK(BatchUpdate_Recordset)->Unit(benchmark::kMillisecond);
BENCHMARK(BatchUpdate_Sql)->Unit(benchmark::kMillisecond);

void printRatios() {
  const auto& m = means();
  std::printf("\n%-14s %14s %14s %8s\n", "operation", "Recordset ms", "SQLite ms", "ratio");
  for (const char* op : {"Load", "Sort2", "Filter", "Find", "BatchUpdate"}) {
    const auto a = m.find(std::string(op) + "_Recordset");
    const auto b = m.find(std::string(op) + "_Sql");
    if (a == m.end() || b == m.end()) continue;
    std::printf("%-14s %14.3f %14.3f %8.2f\n", op, a->second, b->second, a->second / b->second);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  meetFile();
  benchmark::RunSpecifiedBenchmarks();
  printRatios();
  benchmark::Shutdown();
  return 0;
}
