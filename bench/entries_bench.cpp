// The entry tools on a meet of 20,000 entries (200 units, 40 events, 10
// groups): bib numbering, the same-name correction, the sub-entry split and
// merge, the consistency checks and the limit checks, each on the entries'
// working copy shown in the entries grid, printed against one read of the
// whole 运动员 table.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "chair/entries/bib_numbering.h"
#include "chair/entries/entry_checks.h"
#include "chair/entries/entry_rows.h"
#include "chair/entries/sub_entries.h"
#include "chair/entries/working_copy.h"
#include "chair/meet/codes.h"
#include "chair/vozer_module.h"
#include "data/delivered_db.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/db/recordset_model.h"

namespace {

using namespace chair::entries;

constexpr int kEntries = 20000;
constexpr int kUnits = 200;
constexpr int kEvents = 40;
constexpr int kGroups = 10;

// 38 plain events and two combined events of five sub-events each.
QString eventCode(int i) {
  if (i == kEvents - 2) return QStringLiteral("男子五项");
  if (i == kEvents - 1) return QStringLiteral("女子五项");
  return QStringLiteral("项目%1").arg(i + 1, 2, 10, QChar('0'));
}
QString groupCode(int i) {
  return (i % 2 ? QStringLiteral("女子") : QStringLiteral("男子")) + QStringLiteral("%1组").arg(i / 2 + 1);
}
QString unitName(int i) { return QStringLiteral("第%1中学").arg(i + 1); }

const chair::VozerModule& meet() {
  static chair::VozerModule m = [] {
    chair::VozerModule m;
    m.eventCount = kEvents;
    m.eventCodes = QStringList{QString()};
    for (int i = 0; i < kEvents; ++i) m.eventCodes << eventCode(i);
    m.groupCount = kGroups;
    m.groupCodes = QStringList{QString()};
    for (int i = 0; i < kGroups; ++i) m.groupCodes << groupCode(i);
    m.unitCount = kUnits;
    m.unitNames = QStringList{QString()};
    for (int i = 0; i < kUnits; ++i) m.unitNames << unitName(i);
    m.allRoundCount = 2;
    m.AllRoundDef = {chair::AllRoundEntry()};
    for (int k = 0; k < 2; ++k) {
      chair::AllRoundEntry e;
      e.name = eventCode(kEvents - 2 + k);
      e.subCount = 5;
      e.subCodes = QStringList{QString()};
      for (const char* sub : {"100米", "跳远", "铅球", "跳高", "800米"})
        e.subCodes << chair::subCodeSlot(QString::fromUtf8(sub));
      m.AllRoundDef << e;
    }
    return m;
  }();
  return m;
}

// The generated meet, made once per run: 10,000 athletes of two events each.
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
  QSqlQuery units(d.connection());
  units.prepare("insert into 单位 (单位名称, 代号) values (?, ?)");
  for (int u = 0; u < kUnits; ++u) {
    units.bindValue(0, unitName(u));
    units.bindValue(1, QStringLiteral("%1").arg(u % 100, 2, 10, QChar('0')));
    units.exec();
  }
  QSqlQuery q(d.connection());
  q.prepare("insert into 运动员 (ID, 姓名, 性别, 单位, 组码, 项目码) values (?,?,?,?,?,?)");
  for (int i = 0; i < kEntries; ++i) {
    const int athlete = i / 2;
    const int group = athlete % kGroups;
    q.bindValue(0, QStringLiteral("新%1").arg(athlete + 1));
    q.bindValue(1, QStringLiteral("选手%1").arg(athlete, 5, 10, QChar('0')));
    q.bindValue(2, group % 2 ? QStringLiteral("女") : QStringLiteral("男"));
    q.bindValue(3, unitName((athlete * 7) % kUnits));
    q.bindValue(4, groupCode(group));
    q.bindValue(5, eventCode((athlete * 3 + (i % 2) * 11) % kEvents));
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
  void stop() {
    total_ += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0_).count();
  }

 private:
  benchmark::State& state_;
  const char* name_;
  std::chrono::steady_clock::time_point t0_;
  double total_ = 0;
};

// The entries' working copy as the entries window holds it: batch mode, shown
// in a grid.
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

const db::Recordset& unitTable() {
  static db::Recordset units;
  if (!units.isOpen()) units.open(meetFile(), QStringLiteral("单位"));
  return units;
}

void ReadEntries(benchmark::State& state) {
  meetFile();
  Timer t(state, "read 运动员");
  for (auto _ : state) {
    t.start();
    db::Recordset rs;
    rs.open(meetFile(), QStringLiteral("运动员"), db::LockMode::Batch);
    benchmark::DoNotOptimize(rs.recordCount());
    t.stop();
  }
}

void Numbering(benchmark::State& state) {
  Timer t(state, "numbering (rule 1)");
  for (auto _ : state) {
    WorkingCopy w;
    t.start();
    benchmark::DoNotOptimize(numberEntries(w.rs, unitTable(), NumberingRule::OddEven));
    t.stop();
  }
}

void SameNameCorrection(benchmark::State& state) {
  Timer t(state, "same-name correction");
  for (auto _ : state) {
    WorkingCopy w;
    t.start();
    benchmark::DoNotOptimize(correctEntries(w.rs));
    t.stop();
  }
}

void Split(benchmark::State& state) {
  Timer t(state, "sub-entries: split");
  int added = 0;
  for (auto _ : state) {
    WorkingCopy w;
    t.start();
    added = splitEntries(w.rs, meet());
    t.stop();
  }
  state.counters["rows added"] = added;
}

void Merge(benchmark::State& state) {
  Timer t(state, "sub-entries: merge");
  for (auto _ : state) {
    WorkingCopy w;
    splitEntries(w.rs, meet());
    t.start();
    const MergePlan plan = planMerge(readEntries(w.rs));
    QList<db::Bookmark> marks;
    for (int i : plan.subRows) marks.append(w.rs.bookmarkAt(i));
    deleteEntryRows(w.rs, marks);
    t.stop();
  }
}

void ConsistencyChecks(benchmark::State& state) {
  Timer t(state, "consistency checks (all six)");
  for (auto _ : state) {
    WorkingCopy w;
    t.start();
    w.rs.setSort(QStringLiteral("姓名"));
    benchmark::DoNotOptimize(sameNameCheck(readEntries(w.rs)));
    w.rs.setSort(QStringLiteral("ID,姓名"));
    benchmark::DoNotOptimize(idCheck(readEntries(w.rs)));
    const QVector<EntryRow> rows = readEntries(w.rs);
    benchmark::DoNotOptimize(blankNameCheck(rows));
    benchmark::DoNotOptimize(catalogueCheck(rows, CatalogueField::Unit, meet()));
    benchmark::DoNotOptimize(catalogueCheck(rows, CatalogueField::Event, meet()));
    benchmark::DoNotOptimize(catalogueCheck(rows, CatalogueField::Group, meet()));
    t.stop();
  }
}

void LimitChecks(benchmark::State& state) {
  Timer t(state, "limit checks (all three)");
  for (auto _ : state) {
    WorkingCopy w;
    t.start();
    w.rs.setSort(QStringLiteral("姓名"));
    const QVector<EntryRow> byName = readEntries(w.rs);
    benchmark::DoNotOptimize(eventCountCheck(byName, 2));
    benchmark::DoNotOptimize(combinedEventCheck(byName));
    w.rs.setSort(QStringLiteral("项目码,组码,单位"));
    benchmark::DoNotOptimize(entrantCountCheck(readEntries(w.rs), 6));
    t.stop();
  }
}

}  // namespace

BENCHMARK(ReadEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(Numbering)->Unit(benchmark::kMillisecond);
BENCHMARK(SameNameCorrection)->Unit(benchmark::kMillisecond);
BENCHMARK(Split)->Unit(benchmark::kMillisecond);
BENCHMARK(Merge)->Unit(benchmark::kMillisecond);
BENCHMARK(ConsistencyChecks)->Unit(benchmark::kMillisecond);
BENCHMARK(LimitChecks)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const double read = means()["read 运动员"];
  std::printf("\n%d entries; times against one read of 运动员 (%.1f ms):\n", kEntries, read);
  for (const auto& [name, ms] : means())
    std::printf("  %-32s %9.1f ms  %6.2f x\n", name.c_str(), ms, read > 0 ? ms / read : 0.0);
  return 0;
}
