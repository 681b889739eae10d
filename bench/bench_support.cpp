#include "bench/bench_support.h"

#include <QApplication>
#include <QSqlQuery>

#include <cstdio>
#include <ctime>

#include "platform/db/database.h"

namespace bench {

std::map<std::string, double>& means() {
  static std::map<std::string, double> m;
  return m;
}

std::map<std::string, double>& cpuMeans() {
  static std::map<std::string, double> m;
  return m;
}

double Timer::threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

Timer::~Timer() {
  if (state_.iterations() <= 0) return;
  means()[name_] = total_ / double(state_.iterations());
  cpuMeans()[name_] = cpuTotal_ / double(state_.iterations());
}

void timeReadEntries(benchmark::State& state, const QString& path, db::LockMode lock) {
  Timer t(state, kReadEntries);
  for (auto _ : state) {
    t.start();
    db::Recordset rs;
    rs.open(path, QStringLiteral("运动员"), lock);
    benchmark::DoNotOptimize(rs.recordCount());
    t.stop();
  }
}

void printAgainstRead(int entries) {
  const double read = means()[kReadEntries];
  const double cpuRead = cpuMeans()[kReadEntries];
  auto ratio = [](double ms, double base) { return base > 0 ? ms / base : 0.0; };
  std::printf("\n%d entries; times against one read of 运动员 (%.1f ms, processor %.1f ms):\n", entries, read,
              cpuRead);
  std::printf("  %-32s %9s %7s %12s %7s\n", "", "time", "", "processor", "");
  for (const auto& [name, ms] : means()) {
    const double cpu = cpuMeans()[name];
    std::printf("  %-32s %9.1f ms %6.2f x %9.1f ms %6.2f x\n", name.c_str(), ms, ratio(ms, read), cpu,
                ratio(cpu, cpuRead));
  }
}

QString unitName(int unit) { return QStringLiteral("第%1中学").arg(unit + 1); }

QString letteredGroupCode(int group) {
  return (group % 2 ? QStringLiteral("女子") : QStringLiteral("男子")) +
         QStringLiteral("%1组").arg(QChar(u'甲' + group / 2));
}

QString sexOfGroup(int group) { return group % 2 ? QStringLiteral("女") : QStringLiteral("男"); }

QString athleteId(int athlete, int units) {
  return QStringLiteral("%1%2").arg(athlete % units, 2, 10, QChar('0')).arg(athlete, 5, 10, QChar('0'));
}

void insertEntries(db::Database& d, int count, const std::function<Entry(int row)>& entry) {
  d.transaction();
  QSqlQuery q(d.connection());
  q.prepare("insert into 运动员 (ID, 姓名, 性别, 单位, 组码, 项目码) values (?,?,?,?,?,?)");
  for (int i = 0; i < count; ++i) {
    const Entry e = entry(i);
    q.bindValue(0, e.id);
    q.bindValue(1, e.name);
    q.bindValue(2, e.sex);
    q.bindValue(3, e.unit);
    q.bindValue(4, e.group);
    q.bindValue(5, e.event);
    q.exec();
  }
  d.commit();
}

int runBenchmarks(int argc, char** argv, const std::function<void()>& report) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  report();
  return 0;
}

}  // namespace bench
