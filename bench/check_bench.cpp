// The check-in desk's buttons on its heat table 预备进程, pressed through the
// main window's handlers with the scripted prompter answering: 导 入 of the
// chair's check-in list file (bench::entries() entries in heats of eight, in
// a shuffled heat order) into the empty table, and 删 除 with every heat
// selected, each from the click to the window showing the result, against
// one plain open of 预备进程.
#include <cstdlib>
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include "bench/bench_support.h"
#include "check/FrmEntry.h"
#include "check/check_module.h"
#include "check/desk_heats.h"
#include "common/checkin_list_file.h"
#include "common/forms.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/ui/prompter.h"

namespace {

constexpr int kUnits = 60;
int heats() { return bench::entries() / 8; }
constexpr const char* kReadHeats = "read 预备进程";
constexpr const char* kImport = "检录台 导 入";
constexpr const char* kDeleteAll = "检录台 删 除 (全部小组)";

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

// The desk as the official has it before a click: its own folder and
// settings, no device on any port, the main window open and the scripted
// prompter answering.
struct Desk {
  Desk() {
    const QString root = folder().path();
    qputenv("CHECK_FOLDER", QDir(root).filePath("Check").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", QDir(root).filePath("config").toLocal8Bit());
    for (int n = 1; n <= 9; ++n)
      qputenv(("MEET_COM" + QByteArray::number(n)).constData(), QDir(root).filePath("no-device").toLocal8Bit());
    QString error;
    if (!check::prepareFolder(&error)) qFatal("%s", qPrintable(error));
    window = &common::loadForm<check::FrmEntry>();
    window->show();
    settle();
  }
  // Lets the window finish what a click left it: the grid's refresh and
  // repaint, deferred deletions.
  static void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  ui::ScopedPrompter prompter;
  check::FrmEntry* window = nullptr;
};

Desk& desk() {
  static Desk d;
  return d;
}

// The chair's check-in list file of the generated meet, in a shuffled heat order.
const QString& listFile() {
  static QString path;
  if (!path.isEmpty()) return path;
  // Kept in the file MEET_BENCH_LIST names: written by the first run, read
  // by the next, which makes nothing before its imports, so that their
  // memory is what the program takes above an empty table.
  const QString kept = qEnvironmentVariable("MEET_BENCH_LIST");
  if (!kept.isEmpty() && QFileInfo::exists(kept)) return path = kept;
  QList<QStringList> records;
  for (int h = 0; h < heats(); ++h) {
    const int number = (h * 7919) % heats() + 1;
    QStringList r{QString::number(number), QStringLiteral("100米"), bench::letteredGroupCode(h % 8),
                  QStringLiteral("初赛")};
    for (int lane = 0; lane < 8; ++lane) r << QStringLiteral("选手%1").arg(h * 8 + lane);
    for (int lane = 0; lane < 8; ++lane) r << bench::unitName((h * 8 + lane) % kUnits);
    for (int lane = 0; lane < 8; ++lane) r << bench::athleteId(h * 8 + lane, kUnits);
    records << r;
  }
  path = kept.isEmpty() ? QDir(folder().path()).filePath("检录表.txt") : kept;
  QString reason;
  if (!common::writeCheckInListFile(path, common::checkInListBytes(records).bytes, &reason))
    qFatal("the check-in list file could not be written");
  return path;
}

// The window's table emptied behind it and read again: the state 导 入 needs.
void emptyTable() {
  Desk& d = desk();
  db::Database::execute(check::cm().connString, QStringLiteral("delete from 预备进程"));
  if (!d.window->AdcM.requery()) std::abort();
  Desk::settle();
}

// 导 入 as the official presses it: the file chosen, the rows added, the
// table read again and sorted, the closing message.
bool pressImport() {
  Desk& d = desk();
  d.prompter->clear();
  d.prompter->answerFile(listFile());
  d.window->CmdDaoru_Click();
  Desk::settle();
  return d.window->AdcM.recordCount() == heats();
}

void ReadHeats(benchmark::State& state) {
  emptyTable();
  if (!pressImport()) qFatal("the import failed");
  bench::Timer t(state, kReadHeats);
  for (auto _ : state) {
    t.start();
    db::Recordset read;
    if (!read.open(check::cm().connString, check::kHeatTable)) std::abort();
    benchmark::DoNotOptimize(read.recordCount());
    t.stop();
  }
}

void Import(benchmark::State& state) {
  listFile();
  bench::Timer t(state, kImport);
  bench::PeakMemory memory;
  double peakMb = 0;
  for (auto _ : state) {
    emptyTable();
    memory.start();
    t.start();
    const bool done = pressImport();
    t.stop();
    peakMb = std::max(peakMb, memory.stopMb());
    if (!done) state.SkipWithError("import incomplete");
  }
  // The most any run took above what the program held before the click.
  state.counters["peak MB"] = peakMb;
}

// 删 除 answered 是 with every heat selected in the grid.
void DeleteAll(benchmark::State& state) {
  listFile();
  Desk& d = desk();
  bench::Timer t(state, kDeleteAll);
  for (auto _ : state) {
    emptyTable();
    if (!pressImport()) state.SkipWithError("import incomplete");
    d.window->DGdm->selectAll();
    d.prompter->clear();
    d.prompter->answerYes();
    t.start();
    d.window->CmdDel_Click();
    Desk::settle();
    t.stop();
    if (d.window->AdcM.recordCount() != 0) state.SkipWithError("rows left");
  }
}

}  // namespace

BENCHMARK(ReadHeats)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(Import)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(DeleteAll)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, [] {
    bench::printAgainst(kReadHeats, QStringLiteral("%1 heats in the check-in list file; the buttons through the "
                                                   "window's handlers; times")
                                        .arg(heats()));
    // The windows go before the application does.
    common::unloadAllForms();
  });
}
