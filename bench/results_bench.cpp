// The five results steps on the generated meet of 20,000 entries with the
// combined events' sub-entries split, one final per event and group in
// 比赛进程 (the sub-events' finals carrying points) and one record per event
// and group in 历史记录. Each step is timed on the working copy shown in a
// grid (sort, read, compute, apply) and, on a line of its own, its batch
// write; both printed against one read of the whole 运动员 table.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHash>
#include <QPair>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>

#include <memory>

#include "bench/bench_support.h"
#include "bench/generated_meet.h"
#include "chair/entries/working_copy.h"
#include "chair/meet/catalogue.h"
#include "chair/results/results_run.h"
#include "chair/results/results_steps.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/db/recordset_model.h"
#include "platform/ui/prompter.h"

namespace {

using namespace bench::meet;
using namespace chair::results;

// The finals: the first eight athletes entered in each event and group, in
// entry order; sub-event finals hold points in the place columns.
void addFinalsAndRecords(db::Database& d) {
  QHash<QPair<int, int>, QStringList> lanes;
  for (int i = 0; i < bench::entries(); ++i) {
    QStringList& names = lanes[qMakePair(eventOf(i), groupOf(i))];
    if (names.size() < 8) names << athleteName(athleteOf(i));
  }
  QStringList cols{"小组序号", "项目码", "组码", "属性"};
  for (const char* stem : {"姓名", "成绩", "名次"})
    for (int j = 1; j <= 8; ++j) cols << QString::fromUtf8(stem) + QString::number(j);
  QStringList marks;
  for (int k = 0; k < cols.size(); ++k) marks << "?";
  d.transaction();
  QSqlQuery q(d.connection());
  q.prepare("insert into 比赛进程 (" + cols.join(',') + ") values (" + marks.join(',') + ")");
  auto addFinal = [&q](const QString& event, const QString& group, const QStringList& names, bool points) {
    QVariantList v{"1", event, group, "决赛"};
    for (int j = 0; j < 8; ++j) v << (j < names.size() ? QVariant(names[j]) : QVariant());
    for (int j = 0; j < 8; ++j) v << QString::number(10.5 + j * 0.25);
    for (int j = 0; j < 8; ++j) v << QString::number(points ? 800 - j * 20 : j + 1);
    for (int k = 0; k < v.size(); ++k) q.bindValue(k, v[k]);
    q.exec();
  };
  for (int e = 0; e < kEvents; ++e) {
    for (int g = 0; g < kGroups; ++g) {
      const QStringList names = lanes.value(qMakePair(e, g));
      if (e < kEvents - 2) {
        addFinal(eventCode(e), groupCode(g), names, false);
      } else {
        for (const char* sub : kSubEvents)
          addFinal(eventCode(e) + '%' + QString::fromUtf8(sub), groupCode(g), names, true);
      }
    }
  }
  QSqlQuery r(d.connection());
  r.prepare("insert into 历史记录 (性别, 项目码, 组码, 记录) values (?, ?, ?, ?)");
  QSqlQuery x(d.connection());
  x.prepare("insert into 项目 (项目码, 小组容量) values (?, ?)");
  for (int e = 0; e < kEvents; ++e) {
    for (int g = 0; g < kGroups; ++g) {
      r.bindValue(0, bench::sexOfGroup(g));
      r.bindValue(1, eventCode(e));
      r.bindValue(2, groupCode(g));
      r.bindValue(3, "10.6");
      r.exec();
    }
    x.bindValue(0, eventCode(e));
    x.bindValue(1, e % 2 ? 0 : 8);
    x.exec();
  }
  d.commit();
}

// Made once per run.
const QString& meetFile() {
  static QTemporaryDir dir;
  static QString path;
  if (!path.isEmpty()) return path;
  path = makeMeet(dir.path());
  {
    db::Recordset rs;
    rs.open(path, QStringLiteral("运动员"), db::LockMode::Batch);
    chair::entries::splitEntries(rs, catalogue());
    rs.updateBatch();
  }
  db::Database d;
  d.open(path);
  addFinalsAndRecords(d);
  return path;
}

// The catalogue with the rule "7/5/4/3/2/1/" confirmed for every event and group.
chair::VozerModule& module() {
  static chair::VozerModule m = [] {
    chair::VozerModule m = catalogue();
    m.connString = meetFile();
    chair::sizeModuleTables(m, m.eventCount, m.groupCount);
    const int rule[] = {7, 5, 4, 3, 2, 1};
    for (int e = 1; e <= m.eventCount; ++e)
      for (int g = 1; g <= m.groupCount; ++g)
        for (int p = 1; p <= 6; ++p) m.ScoreTable[e][g].points[p] = rule[p - 1];
    m.ScoringConfirmed = true;
    return m;
  }();
  return m;
}

struct WorkingCopy {
  db::Recordset rs;
  std::unique_ptr<db::RecordsetModel> model;
  QTableView view;
  WorkingCopy() {
    rs.open(meetFile(), QStringLiteral("运动员"), db::LockMode::Batch);
    model = std::make_unique<db::RecordsetModel>(&rs);
    model->attach(&view);
  }
};

void ReadEntries(benchmark::State& state) {
  meetFile();
  bench::Timer t(state, bench::kReadEntries);
  for (auto _ : state) {
    t.start();
    db::Recordset rs;
    rs.open(meetFile(), QStringLiteral("运动员"), db::LockMode::Batch);
    benchmark::DoNotOptimize(rs.recordCount());
    t.stop();
  }
}

// One step: `run` applies it to the working copy; its batch write timed apart.
// Before each iteration the fields the step writes are set to Null in the
// table, so that every value the step writes is a change to apply and store.
void timeStep(benchmark::State& state, const char* name, const char* writeName, const QStringList& fields,
              const std::function<StepOutcome(db::Recordset&)>& run) {
  bench::Timer t(state, name), tw(state, writeName);
  QStringList nulls;
  for (const QString& f : fields) nulls << f + " = null";
  int edits = 0;
  for (auto _ : state) {
    db::Database::execute(meetFile(), "update 运动员 set " + nulls.join(", "));
    WorkingCopy w;
    t.start();
    const StepOutcome o = run(w.rs);
    t.stop();
    if (!o.completed) state.SkipWithError(("step stopped: " + o.message).toStdString().c_str());
    edits = o.edits.size();
    tw.start();
    if (!w.rs.updateBatch()) state.SkipWithError(w.rs.lastError().toStdString().c_str());
    tw.stop();
  }
  state.counters["rows written"] = edits;
}

Finals finals() {
  db::Recordset heats;
  heats.open(module().connString, QStringLiteral("比赛进程"), db::LockMode::ReadOnly);
  return readFinals(heats);
}

void Step1(benchmark::State& state) {
  ui::ScopedPrompter sp;
  const Dialogue d = dialogueOf(*sp);
  timeStep(state, "step 1: combined sub-results and totals", "step 1: batch write",
           {"全能成绩", "全能分", "总分"}, [&](db::Recordset& rs) {
    const Finals f = finals();
    return applyStep(rs, kByNameAndEvent,
                     [&](QVector<EntryRow> rows) { return combinedResultsStep(std::move(rows), f, module(), d); });
  });
}

void Step2(benchmark::State& state) {
  timeStep(state, "step 2: combined ranking", "step 2: batch write",
           {"最后成绩", "名次", "得分"}, [](db::Recordset& rs) {
    return applyStep(rs, kByEventAndGroup,
                     [](QVector<EntryRow> rows) { return combinedRankingStep(std::move(rows), module()); });
  });
}

void Step3(benchmark::State& state) {
  timeStep(state, "step 3: final places and points", "step 3: batch write",
           {"最后成绩", "名次", "得分", "总分"}, [](db::Recordset& rs) {
    const Finals f = finals();
    return applyStep(rs, QString(),
                     [&](QVector<EntryRow> rows) { return finalPlacesStep(std::move(rows), f, module()); });
  });
}

void Step4(benchmark::State& state) {
  ui::ScopedPrompter sp;
  const Dialogue d = dialogueOf(*sp);
  db::Recordset events;
  events.open(meetFile(), QStringLiteral("项目"));
  timeStep(state, "step 4: records, bonuses, medals", "step 4: batch write",
           {"记录", "奖牌", "加分", "总分"}, [&](db::Recordset& rs) {
    sp->answerYes().answerText("1").answerText("3").answerYes();
    db::Recordset table;
    table.open(module().connString, QStringLiteral("历史记录"), db::LockMode::ReadOnly);
    const Records records = readRecords(table);
    auto refill = [&] {
      chair::rebuildHeatSizeList(events, module());
      return true;
    };
    return applyStep(rs, kByEventAndGroup, [&](QVector<EntryRow> rows) {
      return recordsStep(std::move(rows), records, refill, module(), d);
    });
  });
}

void Step5(benchmark::State& state) {
  timeStep(state, "step 5: total points", "step 5: batch write", {"总分"}, [](db::Recordset& rs) {
    return applyStep(rs, QString(), [](QVector<EntryRow> rows) { return totalsStep(std::move(rows)); });
  });
}

}  // namespace

BENCHMARK(ReadEntries)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(Step1)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(Step2)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(Step3)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(Step4)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(Step5)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, [] { bench::printAgainstRead(); });
}
