// The field's buttons on its heat table 比赛进程, pressed through the main
// window's handlers with the scripted prompter answering: 导入 of the chair's
// check-in list file (bench::entries() entries in heats of eight, every
// twentieth heat pooled so it fills two rows, 400 runs of event, group and
// round) and 导出 of the whole table to a workbook file, each from the click
// to the window showing the result, against one plain open of 比赛进程.
#include <cstdlib>
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "bench/bench_support.h"
#include "common/checkin_list_file.h"
#include "common/forms.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/ui/prompter.h"
#include "reravi/FrmAutoTimer.h"
#include "reravi/reravi_module.h"

namespace {

constexpr int kUnits = 200;
int heats() { return bench::entries() / 8; }
constexpr const char* kReadHeats = "read 比赛进程";
constexpr const char* kImport = "赛场 导入";
constexpr const char* kExport = "赛场 导出 (全表)";

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

// The field program as the official has it before a click: its own folder
// and settings (exports written, never opened), no device on any port, the
// main window open and the scripted prompter answering.
struct Field {
  Field() {
    const QString root = folder().path();
    qputenv("RERAVI_FOLDER", QDir(root).filePath("Reravi").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", QDir(root).filePath("config").toLocal8Bit());
    qputenv("MEET_EXPORT_NO_OPEN", "1");
    for (int n = 1; n <= 9; ++n)
      qputenv(("MEET_COM" + QByteArray::number(n)).constData(), QDir(root).filePath("no-device").toLocal8Bit());
    QString error;
    if (!reravi::prepareFolder(&error)) qFatal("%s", qPrintable(error));
    window = std::make_unique<reravi::FrmAutoTimer>();
    window->Form_Load();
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
  std::unique_ptr<reravi::FrmAutoTimer> window;
};

Field& field() {
  static Field f;
  return f;
}

// The chair's check-in list file of the generated meet, written once.
const QString& listFile() {
  static QString path;
  if (!path.isEmpty()) return path;
  // Kept in the file MEET_BENCH_LIST names: written by the first run, read
  // by the next, which makes nothing before its imports, so that their
  // memory is what the program takes above an empty table.
  const QString kept = qEnvironmentVariable("MEET_BENCH_LIST");
  if (!kept.isEmpty() && QFileInfo::exists(kept)) return path = kept;
  QList<QStringList> records;
  // Heats in order of event and group, as the chair numbers them: 400 runs
  // of heats, each run a sheet of the workbook.
  for (int h = 0; h < heats(); ++h) {
    const int run = h * 400 / heats();
    const int group = run % 10;
    QStringList r;
    r << (h % 20 == 0 ? QStringLiteral("%1SP").arg(h, 4, 10, QLatin1Char('0'))
                      : QStringLiteral("%1").arg(h, 4, 10, QLatin1Char('0')))
      << QStringLiteral("项目%1").arg(run / 10, 2, 10, QLatin1Char('0')) << bench::letteredGroupCode(group)
      << QStringLiteral("预赛");
    for (int k = 0; k < 8; ++k) r << QStringLiteral("选手%1").arg(h * 8 + k);
    for (int k = 0; k < 8; ++k) r << bench::unitName((h * 8 + k) % kUnits);
    for (int k = 0; k < 8; ++k) r << bench::athleteId(h * 8 + k, kUnits);
    records << r;
  }
  const common::CheckInListBytes bytes = common::checkInListBytes(records);
  path = kept.isEmpty() ? QDir(folder().path()).filePath("检录表.txt") : kept;
  QString reason;
  if (!bytes.ok() || !common::writeCheckInListFile(path, bytes.bytes, &reason))
    qFatal("the check-in list file could not be written");
  return path;
}

// The window's table emptied behind it and read again: the state 导入 needs.
void emptyTable() {
  Field& f = field();
  db::Database::execute(reravi::rv().connString, QStringLiteral("DELETE FROM 比赛进程"));
  if (!f.window->AdcM.requery()) std::abort();
  Field::settle();
}

// 导入 as the official presses it: the file chosen, the rows added, the
// table read again and sorted, the message window's heat list filled, the
// closing message.
bool pressImport() {
  Field& f = field();
  f.prompter->clear();
  f.prompter->answerFile(listFile());
  f.window->CmdDaoru_Click();
  Field::settle();
  return f.prompter->texts().last().startsWith(QStringLiteral("已完成"));
}

// Imported once for the read and the export.
void filledTable() {
  static bool done = false;
  if (done) return;
  emptyTable();
  if (!pressImport()) qFatal("the import failed: %s", qPrintable(field().prompter->texts().join(" | ")));
  done = true;
}

void ReadHeatTable(benchmark::State& state) {
  filledTable();
  bench::Timer t(state, kReadHeats);
  for (auto _ : state) {
    t.start();
    db::Recordset rs;
    if (!rs.open(reravi::rv().connString, QStringLiteral("比赛进程"))) std::abort();
    benchmark::DoNotOptimize(rs.recordCount());
    t.stop();
    state.counters["rows"] = double(rs.recordCount());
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
    if (!done) state.SkipWithError("the import failed");
    state.counters["rows"] = double(field().window->AdcM.recordCount());
  }
  // The most any run took above what the program held before the click.
  state.counters["peak MB"] = peakMb;
}

// 导出 answered 是: the whole table as the window has it, written to a file.
void ExportWholeTable(benchmark::State& state) {
  filledTable();
  Field& f = field();
  const QString exports = QDir(reravi::rv().appPath).filePath("exports");
  bench::Timer t(state, kExport);
  for (auto _ : state) {
    QDir(exports).removeRecursively();
    f.prompter->clear();
    f.prompter->answerYes();
    t.start();
    f.window->CmdOut_Click();
    Field::settle();
    t.stop();
    const QFileInfoList written = QDir(exports).entryInfoList({QStringLiteral("*.xlsx")}, QDir::Files);
    if (written.size() != 1 || f.prompter->texts().size() != 1) state.SkipWithError("the workbook was not written");
    else state.counters["bytes"] = double(written.first().size());
  }
}

}  // namespace

BENCHMARK(ReadHeatTable)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(Import)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(ExportWholeTable)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, [] {
    bench::printAgainst(kReadHeats, QStringLiteral("%1 heats; the buttons through the window's handlers; times")
                                        .arg(heats()));
    // The window goes before the application does.
    field().window.reset();
  });
}
