// The readers of outside files at a meet's real size: the chair's check-in
// list file (bench::entries() entries in heats of eight) and an entry sheet
// workbook (one row of six columns per entry, as units send them), each read
// whole as the stations' imports read it, and every cell of the sheet read
// back as text.
//
// `bench_readers --read FILE` reads one file instead (a .txt as a check-in
// list, anything else as a workbook) and says what came of it: for measuring
// a file's cost alone under /usr/bin/time.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "bench/bench_support.h"
#include "common/checkin_list_file.h"
#include "platform/workbook/sheet_pick.h"
#include "platform/workbook/workbook.h"

namespace {

// Unit numbers wrap at this count in both generated files, so entry 200 is given unit 0 again.
constexpr int kUnits = 200;
constexpr const char* kList = "read check-in list";
constexpr const char* kSheet = "read entry sheet";
constexpr const char* kSheetCells = "read entry sheet + every cell";
constexpr const char* kSheetTold = "read entry sheet, progress told";

// The directory is made on the first call and removed with its contents when the static is
// destroyed at exit, so the benchmarks of one process share the same files.
QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

// The static path doubles as the "already made" flag: it is set only after the records are built,
// and later calls return it at once. ReadList calls this once before its timer exists, so building
// the file is not measured.
const QString& listFile() {
  static QString path;
  if (!path.isEmpty()) return path;
  QList<QStringList> records;
  // Whole heats only: 20,000 entries make 2,500 heats, and 20,005 would still make 2,500.
  const int heats = bench::entries() / 8;
  for (int h = 0; h < heats; ++h) {
    QStringList r{QString::number(h + 1), QStringLiteral("100米"), bench::letteredGroupCode(h % 8),
                  QStringLiteral("预赛")};
    // Each record has 28 fields: the four above, then eight names, eight units and eight ids. All
    // three loops number the athlete h * 8 + k, so lane k stays the same person; the second heat
    // (h = 1) starts with athlete 8.
    for (int k = 0; k < 8; ++k) r << QStringLiteral("选手%1").arg(h * 8 + k);
    for (int k = 0; k < 8; ++k) r << bench::unitName((h * 8 + k) % kUnits);
    for (int k = 0; k < 8; ++k) r << bench::athleteId(h * 8 + k, kUnits);
    records << r;
  }
  path = QDir(folder().path()).filePath(QStringLiteral("检录表.txt"));
  QString reason;
  if (!common::writeCheckInListFile(path, common::checkInListBytes(records).bytes, &reason))
    qFatal("the check-in list file could not be written");
  return path;
}

// Built once per process and kept by its path, like the check-in list.
const QString& sheetFile() {
  static QString path;
  if (!path.isEmpty()) return path;
  workbook::Workbook book;
  workbook::Sheet& s = book.addSheet(QStringLiteral("报名表"));
  const QStringList head{QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("单位"),
                         QStringLiteral("组别"), QStringLiteral("项目"), QStringLiteral("编号")};
  for (int c = 0; c < head.size(); ++c) s.setText(1, c + 1, head[c]);
  // Sheet rows count from 1 and row 1 holds the headings, so entry e goes to row e + 2; 20,000
  // entries end on row 20,001.
  for (int e = 0; e < bench::entries(); ++e) {
    // Sex and group code both come from this one number, so they agree within a row.
    const int group = e % 8;
    s.setText(e + 2, 1, QStringLiteral("选手%1").arg(e));
    s.setText(e + 2, 2, bench::sexOfGroup(group));
    s.setText(e + 2, 3, bench::unitName(e % kUnits));
    s.setText(e + 2, 4, bench::letteredGroupCode(group));
    s.setText(e + 2, 5, QStringLiteral("项目%1").arg(e % 40));
    // The one column stored as a number, so reading every cell as text also covers a numeric cell.
    s.setNumber(e + 2, 6, double(e + 1));
  }
  path = QDir(folder().path()).filePath(QStringLiteral("报名表.xlsx"));
  QString error;
  if (!book.save(path, &error)) qFatal("the entry sheet could not be written: %s", qPrintable(error));
  return path;
}

void ReadList(benchmark::State& state) {
  listFile();
  bench::Timer t(state, kList);
  // Memory measuring starts before the timer and ends after it, which keeps its own cost out of
  // the timed span. The counter reports the highest peak of all runs.
  bench::PeakMemory memory;
  double peakMb = 0;
  for (auto _ : state) {
    memory.start();
    t.start();
    const common::CheckInListReading r = common::readCheckInListFile(listFile());
    t.stop();
    peakMb = std::max(peakMb, memory.stopMb());
    if (!r.ok()) state.SkipWithError(r.error.toStdString().c_str());
    state.counters["records"] = double(r.records.size());
  }
  state.counters["peak MB"] = peakMb;
}

void ReadSheet(benchmark::State& state) {
  sheetFile();
  bench::Timer t(state, kSheet);
  for (auto _ : state) {
    // A new reader for each run, so no run starts with a workbook already open.
    workbook::WorkbookReader reader;
    QString error;
    t.start();
    const bool ok = reader.open(sheetFile(), &error);
    t.stop();
    if (!ok) state.SkipWithError(error.toStdString().c_str());
    state.counters["rows"] = double(reader.rowCount(0));
  }
}

// As the windows read it: its progress told between pieces.
void ReadSheetTold(benchmark::State& state) {
  sheetFile();
  bench::Timer t(state, kSheetTold);
  for (auto _ : state) {
    workbook::WorkbookReader reader;
    QString error;
    int told = 0;
    t.start();
    // The callback only counts its calls, so the difference from the plain sheet read is mainly
    // the cost of reporting progress. Any outcome other than Read marks the benchmark as failed.
    const workbook::ReadOutcome outcome = reader.read(sheetFile(), &error, [&told](qint64, qint64) {
      ++told;
      return true;
    });
    t.stop();
    if (outcome != workbook::ReadOutcome::Read) state.SkipWithError(error.toStdString().c_str());
    state.counters["told"] = double(told);
  }
}

void ReadSheetCells(benchmark::State& state) {
  sheetFile();
  bench::Timer t(state, kSheetCells);
  for (auto _ : state) {
    workbook::WorkbookReader reader;
    QString error;
    t.start();
    const bool ok = reader.open(sheetFile(), &error);
    qsizetype chars = 0;
    // Fetching the cells is timed together with the opening. Rows and columns count from 1 and the
    // heading row is included: 20,001 rows of six columns give 120,006 cells.
    const workbook::CellText cells = workbook::sheetCells(reader, 0);
    for (int r = 1; r <= reader.rowCount(0); ++r)
      for (int c = 1; c <= 6; ++c) chars += cells(r, c).size();
    t.stop();
    if (!ok) state.SkipWithError(error.toStdString().c_str());
    // Using the sum keeps the compiler from dropping the cell reads as dead code.
    benchmark::DoNotOptimize(chars);
  }
}

// One file read, what came of it told.
int readOne(const QString& path) {
  if (path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)) {
    const common::CheckInListReading r = common::readCheckInListFile(path);
    // The record count is printed even for a refused file, followed by the reason.
    std::printf("%s: %lld records%s%s\n", qPrintable(path), static_cast<long long>(r.records.size()),
                r.ok() ? "" : "; refused: ", qPrintable(r.error));
    // main returns this as the exit status: 0 for a file read, 2 for one refused.
    return r.ok() ? 0 : 2;
  }
  workbook::WorkbookReader reader;
  QString error;
  const bool ok = reader.open(path, &error);
  qint64 rows = 0;
  for (int s = 0; s < reader.sheetCount(); ++s) rows += reader.rowCount(s);
  std::printf("%s: %d sheets, %lld rows%s%s\n", qPrintable(path), reader.sheetCount(),
              static_cast<long long>(rows), ok ? "" : "; refused: ", qPrintable(error));
  return ok ? 0 : 2;
}

}  // namespace

BENCHMARK(ReadList)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(ReadSheet)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(ReadSheetTold)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(ReadSheetCells)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);

int main(int argc, char** argv) {
  // Handled before the benchmark library sees the arguments, and only with exactly one file name,
  // so no test file is generated in this mode.
  if (argc == 3 && std::strcmp(argv[1], "--read") == 0) return readOne(QString::fromLocal8Bit(argv[2]));
  return bench::runBenchmarks(argc, argv, [] {
    bench::printHeading(QStringLiteral("the readers of outside files, as the imports read them"));
    bench::printColumns();
    // The list read is the baseline for all four lines, itself included.
    bench::printRatio(kList, kList);
    bench::printRatio(kSheet, kList);
    bench::printRatio(kSheetTold, kList);
    bench::printRatio(kSheetCells, kList);
  });
}
