// The certificates of place 1 on the generated meet of 20,000 entries with
// places written, built in memory (read, filter, every sheet and cell), set
// against one read of the whole 运动员 table.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "bench/bench_support.h"
#include "bench/generated_meet.h"
#include "chair/awards/certificates.h"
#include "chair/entries/entry_rows.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"

namespace {

using namespace bench::meet;

// Made once per run: places 1 to 8 in turn down the table.
const QString& meetFile() {
  static QTemporaryDir dir;
  static QString path;
  if (!path.isEmpty()) return path;
  path = makeMeet(dir.path());
  db::Database::execute(path, "update 运动员 set 名次 = cast(rowid % 8 + 1 as text)");
  return path;
}

void ReadEntries(benchmark::State& state) { bench::timeReadEntries(state, meetFile(), db::LockMode::ReadOnly); }

void CertificatesOfPlace1(benchmark::State& state) {
  const chair::VozerModule& m = catalogue();
  const QStringList codes = m.eventCodes.mid(1, m.eventCount);
  const chair::awards::CertificateWording wording{"奖 状", "特发此状。", "运动会", "组委会", "五月", "黑体"};
  bench::Timer t(state, "certificates of place 1");
  int sheets = 0;
  for (auto _ : state) {
    t.start();
    db::Recordset rs;
    rs.open(meetFile(), QStringLiteral("运动员"), db::LockMode::ReadOnly);
    const workbook::Workbook book =
        chair::awards::certificateWorkbook(chair::entries::readEntries(rs), codes, 1, wording);
    sheets = book.sheetCount();
    t.stop();
  }
  state.counters["sheets"] = sheets;
}

}  // namespace

BENCHMARK(ReadEntries)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);
BENCHMARK(CertificatesOfPlace1)->Unit(benchmark::kMillisecond)->Iterations(bench::kRuns);

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, [] { bench::printAgainstRead(); });
}
