#pragma once
// What the benchmarks share: timing the measured part of each iteration, the
// closing table, and the names and entries of the generated meets.
#include <benchmark/benchmark.h>

#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/db/recordset.h"

namespace db {
class Database;
}

namespace bench {

// The number of entries of the generated meets: `--entries=N` on the command
// line, else the environment's MEET_BENCH_ENTRIES, else 20,000.
int entries();

// Takes `--entries=N` out of the command line for entries(); the program's
// first call, before the benchmarks are registered or run.
void takeEntriesOption(int& argc, char** argv);

// How many times every step and every read runs. The first run is not
// counted: a process's first pass over a big table pays for fresh memory, so
// whichever benchmark ran first would be set cold against the others warm.
// The median of the other five stays put when one or two runs meet a busy
// moment of a shared machine.
inline constexpr int kRuns = 6;

// Milliseconds of each timed benchmark, by name: the median of its runs after
// the first (see kRuns), of the time that passed and of the processor time of
// the whole process, every thread counted (a workbook is deflated on worker
// threads), which other work on a shared machine does not stretch.
std::map<std::string, double>& means();
std::map<std::string, double>& cpuMeans();

// The median of `runs` after the first, which is not counted; the only run
// when there is one.
double warmMedian(std::vector<double> runs);

// Times each run from start() to stop(); when the benchmark ends the warm
// medians go into means() and cpuMeans() under `name`.
class Timer {
 public:
  Timer(benchmark::State& s, const char* name) : state_(s), name_(name) {}
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  void start() {
    cpu0_ = processCpuMs();
    t0_ = std::chrono::steady_clock::now();
  }
  void stop() {
    runs_.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0_).count());
    cpuRuns_.push_back(processCpuMs() - cpu0_);
  }

 private:
  static double processCpuMs();
  benchmark::State& state_;
  const char* name_;
  std::chrono::steady_clock::time_point t0_;
  double cpu0_ = 0;
  std::vector<double> runs_, cpuRuns_;
};

// The memory a part of a run takes at its peak, above what the process held
// when the part began, in MB: start() sets the process's high-water mark
// back to what it holds then (Linux), stop() reads the mark again. What the
// runs before left allocated is not counted; 0 where the system keeps no
// such mark.
class PeakMemory {
 public:
  void start();
  double stopMb();

 private:
  double startKb_ = 0;
};

// The name under which a benchmark times one read of the entries table; the
// closing table of printAgainstRead() sets every other mean against it.
inline constexpr const char* kReadEntries = "read 运动员";

// The benchmark of that name: one read of the 运动员 table of the database at
// `path`, as a recordset opened in `lock` mode.
void timeReadEntries(benchmark::State& state, const QString& path, db::LockMode lock = db::LockMode::Batch);

// "read <table>": the name under which a bench times one read of `table`.
std::string readName(const QString& table);
// One plain open of `table` of the database at `path`: every row loaded,
// nothing converted or sorted; timed under readName(table).
void timeRead(benchmark::State& state, const QString& path, const QString& table);

// Prints each time in means() and cpuMeans() with its ratio to that of
// kReadEntries, for a meet of entries() entries.
void printAgainstRead();
// The same against the benchmark `base`, under a heading that starts with
// `what`.
void printAgainst(const std::string& base, const QString& what);

// The heading of a closing table: the meet's size, `what` and how it was
// timed; then the heads of the columns printRatio() fills.
void printHeading(const QString& what);
void printColumns();
// One line of a closing table: `name`'s time and processor time, each with
// its ratio to those of `base`.
void printRatio(const std::string& name, const std::string& base);

// The whole of a benchmark program: takes the entries option, runs the
// registered benchmarks under a QApplication on the offscreen platform
// (windows and prints lay out text with the application's fonts), then
// `report`, which prints the closing table. `registerMore` registers the
// benchmarks made at run time.
int runBenchmarks(int argc, char** argv, const std::function<void()>& report,
                  const std::function<void()>& registerMore = {});

// Names in the generated meets.
// "第1中学" for unit 0, and on.
QString unitName(int unit);
// 男子甲组, 女子甲组, 男子乙组, ...: boys' and girls' groups alternate.
QString letteredGroupCode(int group);
// The sex that goes with a group number: 男 for even groups, 女 for odd.
QString sexOfGroup(int group);
// The unit's number in two digits, then the athlete's in five.
QString athleteId(int athlete, int units);

// A generated database kept between runs: `name` (which says what made it and
// the meet's size) in the folder $MEET_BENCH_CACHE, else
// $XDG_CACHE_HOME/meet-bench, else ~/.cache/meet-bench. The first call for a
// name runs `make(folder)` in a temporary folder and keeps the database file
// whose path it returns; every call copies the kept file to `target`. A meet of 200,000
// entries takes minutes to make and a second to copy. Delete the folder when
// a generator changes.
void copyCachedDatabase(const QString& name, const QString& target,
                        const std::function<QString(const QString& folder)>& make);

// One generated row of 运动员.
struct Entry {
  QString id, name, sex, unit, group, event;
};

// Adds rows 0..count-1, each made by `entry(row)`, to the 运动员 table of the
// open database `d`, in one transaction.
void insertEntries(db::Database& d, int count, const std::function<Entry(int row)>& entry);

}  // namespace bench
