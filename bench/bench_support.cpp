/*
 * Carries a benchmark program from its command line to its closing table, and makes the data it
 * runs on. Each benchmark's Timer leaves its medians in two process-wide maps when it is
 * destroyed, and the printing functions read those maps, so a table is complete only after the
 * benchmarks have run. The other functions make names and rows of generated meets and keep
 * finished databases in a cache folder.
 */
#include "bench/bench_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/db/database.h"
#include "platform/ui/app_setup.h"

namespace bench {

namespace {

int& entriesOption() {
  static int n = 0;
  return n;
}

// Returns 0 for whatever is not a whole number from 1 to 10,000,000: null, empty text, or a tail
// as in "20k". The upper limit also keeps the cast to int in range.
int positive(const char* text) {
  char* end = nullptr;
  const long n = text ? std::strtol(text, &end, 10) : 0;
  return end && *end == 0 && n > 0 && n <= 10000000 ? int(n) : 0;
}

}  // namespace

int entries() {
  if (entriesOption() > 0) return entriesOption();
  if (const int n = positive(std::getenv("MEET_BENCH_ENTRIES"))) return n;
  return 20000;
}

void takeEntriesOption(int& argc, char** argv) {
  constexpr const char* kOption = "--entries=";
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], kOption, std::strlen(kOption)) != 0) {
      argv[kept++] = argv[i];
      continue;
    }
    entriesOption() = positive(argv[i] + std::strlen(kOption));
    if (entriesOption() == 0) {
      std::fprintf(stderr, "%s: --entries takes a whole number of entries, such as --entries=200000\n", argv[0]);
      std::exit(2);
    }
  }
  // The kept arguments were moved forward within argv itself, which has a slot for the closing
  // null even when nothing was taken out.
  argc = kept;
  argv[argc] = nullptr;
}

double warmMedian(std::vector<double> runs) {
  if (runs.empty()) return 0;
  // Runs of 90, 12, 10, 14, 11 and 13 ms lose the 90 and give 12; with an even number left, the
  // two middle ones are averaged.
  if (runs.size() > 1) runs.erase(runs.begin());
  std::sort(runs.begin(), runs.end());
  const std::size_t n = runs.size();
  return n % 2 ? runs[n / 2] : (runs[n / 2 - 1] + runs[n / 2]) / 2;
}

namespace {

// A "VmRSS:" or "VmHWM:" line of the process's status, in kB; 0 when missing.
double statusKb(const char* key) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QByteArray text = f.readAll();
  const qsizetype at = text.indexOf(key);
  if (at < 0) return 0;
  // From "VmRSS:   5120 kB" the text after the key is trimmed and cut at the first space, which
  // leaves 5120.
  return text.mid(at + qsizetype(std::strlen(key))).trimmed().split(' ').value(0).toDouble();
}

}  // namespace

void PeakMemory::start() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
  startKb_ = statusKb("VmRSS:");
}

double PeakMemory::stopMb() { return std::max(0.0, statusKb("VmHWM:") - startKb_) / 1024; }

std::map<std::string, double>& means() {
  static std::map<std::string, double> m;
  return m;
}

std::map<std::string, double>& cpuMeans() {
  static std::map<std::string, double> m;
  return m;
}

double Timer::processCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

Timer::~Timer() {
  // A Timer that never stopped leaves no entry. Google Benchmark may call a function several times
  // while it looks for an iteration count; each call overwrites the entry, so the last stands.
  if (runs_.empty()) return;
  means()[name_] = warmMedian(runs_);
  cpuMeans()[name_] = warmMedian(cpuRuns_);
}

void timeReadEntries(benchmark::State& state, const QString& path, db::LockMode lock) {
  Timer t(state, kReadEntries);
  for (auto _ : state) {
    t.start();
    db::Recordset rs;
    if (!rs.open(path, QStringLiteral("运动员"), lock)) std::abort();
    benchmark::DoNotOptimize(rs.recordCount());
    // The rows are freed when rs leaves scope, after the clock has stopped.
    t.stop();
  }
}

std::string readName(const QString& table) { return "read " + table.toStdString(); }

void timeRead(benchmark::State& state, const QString& path, const QString& table) {
  static std::map<QString, std::string> names;
  // Timer keeps only the pointer, so the name needs storage that outlives it; a map's strings stay
  // where they are as others are added.
  const std::string& name = names[table] = readName(table);
  Timer t(state, name.c_str());
  for (auto _ : state) {
    t.start();
    db::Recordset rs;
    if (!rs.open(path, table)) std::abort();
    benchmark::DoNotOptimize(rs.recordCount());
    t.stop();
  }
}

void copyCachedDatabase(const QString& name, const QString& target,
                        const std::function<QString(const QString& folder)>& make) {
  QString folder = qEnvironmentVariable("MEET_BENCH_CACHE");
  if (folder.isEmpty()) {
    const QString home = qEnvironmentVariable("XDG_CACHE_HOME", QDir::homePath() + QStringLiteral("/.cache"));
    folder = home + QStringLiteral("/meet-bench");
  }
  QDir().mkpath(folder);
  const QString kept = QDir(folder).filePath(name + QStringLiteral(".db"));
  if (!QFile::exists(kept)) {
    QTemporaryDir work;
    std::fprintf(stderr, "making %s (kept in %s)\n", qPrintable(name), qPrintable(folder));
    // The file has to be copied out before work leaves scope, which deletes the temporary folder
    // and what is in it.
    const QString path = make(work.path());
    // Renamed into place whole, so a run stopped halfway keeps nothing.
    const QString partial = kept + QStringLiteral(".part");
    QFile::remove(partial);
    if (!QFile::copy(path, partial) || !QFile::rename(partial, kept)) qFatal("cannot keep %s", qPrintable(kept));
  }
  QFile::remove(target);
  if (!QFile::copy(kept, target)) qFatal("cannot copy %s to %s", qPrintable(kept), qPrintable(target));
  QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

std::string padded(const std::string& name, int columns) {
  int used = 0;
  // Chinese characters fill two terminal columns and a surrogate pair counts once: "read 运动员" uses
  // 5 + 6 = 11 columns and gets 35 spaces to reach 46.
  for (const QChar c : QString::fromStdString(name)) {
    if (c.isLowSurrogate()) continue;
    used += c.unicode() >= 0x1100 ? 2 : 1;
  }
  return name + std::string(std::size_t(std::max(columns - used, 1)), ' ');
}

void printHeading(const QString& what) {
  std::printf("\n%d entries; %s; each the median of %d runs after a first not counted:\n", entries(),
              what.toUtf8().constData(), kRuns - 1);
}

void printColumns() { std::printf("  %s %9s %7s %12s %7s\n", padded("", 46).c_str(), "time", "", "processor", ""); }

void printRatio(const std::string& name, const std::string& base) {
  // A base that was not run, as when a filter leaves it out, has a mean of 0 and gives a ratio of
  // 0.
  auto ratio = [](double ms, double of) { return of > 0 ? ms / of : 0.0; };
  const double ms = means()[name], cpu = cpuMeans()[name];
  std::printf("  %s %9.1f ms %6.2f x %9.1f ms %6.2f x\n", padded(name, 46).c_str(), ms, ratio(ms, means()[base]),
              cpu, ratio(cpu, cpuMeans()[base]));
}

void printAgainst(const std::string& base, const QString& what) {
  printHeading(QStringLiteral("%1 against %2 (%3 ms, processor %4 ms)")
                   .arg(what, QString::fromStdString(base))
                   .arg(means()[base], 0, 'f', 1)
                   .arg(cpuMeans()[base], 0, 'f', 1));
  printColumns();
  for (const auto& entry : means()) printRatio(entry.first, base);
}

void printAgainstRead() { printAgainst(kReadEntries, QStringLiteral("times")); }

QString unitName(int unit) { return QStringLiteral("第%1中学").arg(unit + 1); }

QString letteredGroupCode(int group) {
  return (group % 2 ? QStringLiteral("女子") : QStringLiteral("男子")) +
         QStringLiteral("%1组").arg(QChar(u'甲' + group / 2));
}

QString sexOfGroup(int group) { return group % 2 ? QStringLiteral("女") : QStringLiteral("男"); }

// Athlete 125 of 60 units belongs to unit 5 and gets 0500125. The widths are minimums, so athlete
// 100000 makes a longer ID.
QString athleteId(int athlete, int units) {
  return QStringLiteral("%1%2").arg(athlete % units, 2, 10, QChar('0')).arg(athlete, 5, 10, QChar('0'));
}

void insertEntries(db::Database& d, int count, const std::function<Entry(int row)>& entry) {
  // One transaction spares SQLite a commit for every row, and the statement is prepared once and
  // bound anew for each.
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

int runBenchmarks(int argc, char** argv, const std::function<void()>& report,
                  const std::function<void()>& registerMore) {
  takeEntriesOption(argc, argv);
  // Qt picks its platform when the QApplication is made, so this has to be set before.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The offscreen platform says so each time a window is raised.
  static const QtMessageHandler qtDefault = qInstallMessageHandler(nullptr);
  // The handler must convert to a plain function pointer, so the lambda captures nothing and
  // reaches qtDefault because it is static.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text != QLatin1String("This plugin does not support raise()")) qtDefault(type, context, text);
  });
  QApplication app(argc, argv);
  // As every program starts: its fonts (which fonts lay out a text is most of
  // what showing it costs), its locale, its memory rules. The bench keeps its
  // own name, so its settings stay apart from the programs'.
  ui::setupApplication(app, QCoreApplication::applicationName());
  if (registerMore) registerMore();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The report runs while the application still exists, so it may also close windows.
  report();
  return 0;
}

}  // namespace bench
