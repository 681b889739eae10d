// The entries table of a large meet (bench::entries() rows, 20,000 unless
// told) read and changed through Recordset, each operation next to the bare
// SQLite query that does the same job, with the ratio of the two printed at
// the end. The load is set against two plain queries: one that reads every
// row and drops it, and one that keeps every row in memory as the Recordset
// does.
#include <cstdlib>
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/db/recordset_model.h"

namespace {

constexpr int kUnits = 60;
constexpr int kGroups = 8;
constexpr int kEvents = 30;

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
  // The result columns start empty: the generated entries give only who and what.
  d.exec("create table 运动员 (ID TEXT, 姓名 TEXT, 性别 TEXT, 单位 TEXT, 组码 TEXT, 项目码 TEXT, "
         "全能成绩 REAL DEFAULT 0, 全能分 REAL DEFAULT 0, 最后成绩 REAL DEFAULT 0, 名次 TEXT DEFAULT '', "
         "得分 TEXT DEFAULT '0', 加分 REAL DEFAULT 0, 记录 TEXT DEFAULT '', 奖牌 TEXT DEFAULT '', "
         "总分 REAL DEFAULT 0)");
  bench::insertEntries(d, bench::entries(), [](int i) {
    const int athlete = i / 2;  // two events per athlete
    const int group = (athlete * 7) % kGroups;
    return bench::Entry{bench::athleteId(athlete, kUnits), personName(athlete), bench::sexOfGroup(group),
                        bench::unitName(athlete % kUnits), bench::letteredGroupCode(group),
                        eventCode((athlete + i * 13) % kEvents)};
  });
  return path;
}

// Reads every row of `q`, each as a list of values; into `kept` when given,
// as a query that keeps its rows in memory does.
int readAll(QSqlQuery& q, std::vector<QVariantList>* kept = nullptr) {
  int n = 0;
  const int cols = q.record().count();
  while (q.next()) {
    QVariantList row;
    row.reserve(cols);
    for (int i = 0; i < cols; ++i) row.append(q.value(i));
    benchmark::DoNotOptimize(row);
    if (kept) kept->push_back(std::move(row));
    ++n;
  }
  return n;
}

// ---- load ----
void Load_Recordset(benchmark::State& state) {
  const QString path = meetFile();
  bench::Timer t(state, __func__);
  for (auto _ : state) {
    t.start();
    db::Recordset rs;
    if (!rs.open(path, "运动员", db::LockMode::Batch)) std::abort();
    benchmark::DoNotOptimize(rs.recordCount());
    t.stop();
  }
}
// The plain query: its rows dropped as read, or kept.
void loadSql(benchmark::State& state, const char* name, bool keep) {
  const QString path = meetFile();
  bench::Timer t(state, name);
  for (auto _ : state) {
    t.start();
    db::Database d;
    d.open(path);
    QSqlQuery q(d.connection());
    q.setForwardOnly(true);
    q.exec("select rowid, * from 运动员");
    std::vector<QVariantList> rows;
    benchmark::DoNotOptimize(readAll(q, keep ? &rows : nullptr));
    t.stop();
  }
}
void Load_Sql(benchmark::State& state) { loadSql(state, "Load_Sql", false); }
void Load_SqlKept(benchmark::State& state) { loadSql(state, "Load_SqlKept", true); }

// ---- two-key sort ----
void Sort2_Recordset(benchmark::State& state) {
  db::Recordset rs;
  if (!rs.open(meetFile(), "运动员", db::LockMode::Batch)) std::abort();
  bench::Timer t(state, __func__);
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
  bench::Timer t(state, __func__);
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
  if (!rs.open(meetFile(), "运动员", db::LockMode::Batch)) std::abort();
  bench::Timer t(state, __func__);
  int i = 0;
  for (auto _ : state) {
    t.start();
    rs.setFilter({{"项目码", eventCode(i % kEvents)}, {"组码", bench::letteredGroupCode(i % kGroups)}});
    benchmark::DoNotOptimize(rs.recordCount());
    t.stop();
    ++i;
  }
}
void Filter_Sql(benchmark::State& state) {
  db::Database d;
  d.open(meetFile());
  bench::Timer t(state, __func__);
  int i = 0;
  for (auto _ : state) {
    t.start();
    QSqlQuery q(d.connection());
    q.setForwardOnly(true);
    q.prepare("select rowid, * from 运动员 where 项目码 = ? and 组码 = ?");
    q.bindValue(0, eventCode(i % kEvents));
    q.bindValue(1, bench::letteredGroupCode(i % kGroups));
    q.exec();
    benchmark::DoNotOptimize(readAll(q));
    t.stop();
    ++i;
  }
}

// ---- find by name from the first row ----
void Find_Recordset(benchmark::State& state) {
  db::Recordset rs;
  if (!rs.open(meetFile(), "运动员", db::LockMode::Batch)) std::abort();
  bench::Timer t(state, __func__);
  int i = 0;
  for (auto _ : state) {
    t.start();
    benchmark::DoNotOptimize(rs.find("姓名", personName((i * 7919) % (bench::entries() / 2)), db::FindStart::First));
    t.stop();
    ++i;
  }
}
void Find_Sql(benchmark::State& state) {
  db::Database d;
  d.open(meetFile());
  bench::Timer t(state, __func__);
  int i = 0;
  for (auto _ : state) {
    t.start();
    QSqlQuery q(d.connection());
    q.setForwardOnly(true);
    q.prepare("select rowid, * from 运动员 where 姓名 = ? limit 1");
    q.bindValue(0, personName((i * 7919) % (bench::entries() / 2)));
    q.exec();
    benchmark::DoNotOptimize(q.next());
    t.stop();
    ++i;
  }
}

// ---- batch update of 10% of the rows ----
void BatchUpdate_Recordset(benchmark::State& state) {
  db::Recordset rs;
  if (!rs.open(meetFile(), "运动员", db::LockMode::Batch)) std::abort();
  bench::Timer t(state, __func__);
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
  bench::Timer t(state, __func__);
  int round = 0;
  for (auto _ : state) {
    ++round;
    t.start();
    d.transaction();
    QSqlQuery q(d.connection());
    q.prepare("update 运动员 set 最后成绩 = ?, 得分 = ? where rowid = ?");
    for (int n = 0, rowid = 1; rowid <= bench::entries(); rowid += 10, ++n) {
      q.bindValue(0, 10.0 + round + n * 0.01);
      q.bindValue(1, QString::number(round % 9));
      q.bindValue(2, rowid);
      q.exec();
    }
    d.commit();
    t.stop();
  }
}

// ---- a grid scrolled through every row ----
// The entries in a grid as every window shows them, the recordset following
// the grid's current row and the grid the recordset's: the user pages down
// the scroll bar's thumb from top to bottom, and pages down from the first
// row, each page shown before the next, the recordset following; a command
// walks the recordset from the last row up to the first, the grid following.
// No plain query does any of these: the lines stand alone.
struct ShownGrid {
  db::Recordset rs;
  db::RecordsetModel model{&rs};
  QTableView view;
  ShownGrid() {
    if (!rs.open(meetFile(), "运动员", db::LockMode::Batch)) std::abort();
    model.attach(&view);
    view.resize(1000, 700);
    view.show();
    QCoreApplication::processEvents();
  }
};
// Steps enough to cross every depth of the view and few enough that a page
// shown, not the count of rows, sets the time.
constexpr int kGridSteps = 500;
void ScrollBar_Grid(benchmark::State& state) {
  ShownGrid g;
  QScrollBar* bar = g.view.verticalScrollBar();
  bench::Timer t(state, __func__);
  for (auto _ : state) {
    bar->setValue(0);
    QCoreApplication::processEvents();
    t.start();
    for (int i = 1; i <= kGridSteps; ++i) {
      bar->setValue(int(qint64(bar->maximum()) * i / kGridSteps));
      QCoreApplication::processEvents();
    }
    t.stop();
  }
}
void PageDown_Grid(benchmark::State& state) {
  ShownGrid g;
  bench::Timer t(state, __func__);
  for (auto _ : state) {
    g.rs.moveFirst();
    QCoreApplication::processEvents();
    t.start();
    for (int i = 0; i < kGridSteps; ++i) {
      QKeyEvent page(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
      QCoreApplication::sendEvent(&g.view, &page);
      QCoreApplication::processEvents();
    }
    t.stop();
  }
}
void WalkUp_Grid(benchmark::State& state) {
  ShownGrid g;
  bench::Timer t(state, __func__);
  for (auto _ : state) {
    g.rs.moveLast();
    QCoreApplication::processEvents();
    t.start();
    while (g.rs.movePrevious()) {
    }
    QCoreApplication::processEvents();
    t.stop();
  }
}

BENCHMARK(Load_Recordset)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(Load_Sql)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(Load_SqlKept)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(Sort2_Recordset)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(Sort2_Sql)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(Filter_Recordset)->Unit(benchmark::kMicrosecond);
BENCHMARK(Filter_Sql)->Unit(benchmark::kMicrosecond);
BENCHMARK(Find_Recordset)->Unit(benchmark::kMicrosecond);
BENCHMARK(Find_Sql)->Unit(benchmark::kMicrosecond);
BENCHMARK(BatchUpdate_Recordset)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(BatchUpdate_Sql)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(ScrollBar_Grid)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(PageDown_Grid)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(WalkUp_Grid)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);

void printRatios() {
  const auto& m = bench::means();
  bench::printHeading(QStringLiteral("Recordset against the plain query"));
  std::printf("  %-22s %14s %14s %8s\n", "operation", "Recordset ms", "SQLite ms", "ratio");
  const auto line = [&](const char* label, const std::string& ours, const std::string& plain) {
    const auto a = m.find(ours);
    const auto b = m.find(plain);
    if (a == m.end() || b == m.end()) return;
    std::printf("  %-22s %14.3f %14.3f %8.2f\n", label, a->second, b->second, a->second / b->second);
  };
  line("Load (rows dropped)", "Load_Recordset", "Load_Sql");
  line("Load (rows kept)", "Load_Recordset", "Load_SqlKept");
  for (const char* op : {"Sort2", "Filter", "Find", "BatchUpdate"})
    line(op, std::string(op) + "_Recordset", std::string(op) + "_Sql");
  for (const char* grid : {"ScrollBar_Grid", "PageDown_Grid", "WalkUp_Grid"})
    if (const auto g = m.find(grid); g != m.end()) std::printf("  %-22s %14.3f\n", grid, g->second);
}

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv, printRatios); }
