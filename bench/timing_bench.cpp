// The field's lane timing against a busy window thread: the simulated timing
// device writes a start and eight finishes (two pairs in one write each) at
// known times on the timing port's pseudo-terminal while the window thread
// is blocked for 500 ms; afterwards the stamps the timing logic stored are set
// against the device's record of each write.
//
// Beside it, in the same rounds, a second device plays the same codes on a
// pseudo-terminal of its own to a plain reader: a thread that waits in poll()
// and stamps each byte as read() returns it. Its lags are what the machine
// itself takes to deliver a byte; on a busy machine they are not small, and
// nothing the field does can be faster.
//
// The field's reader asks for real-time priority as the field's timing port
// does; with --plain-priority it runs at the usual priority, so that the two
// can be set side by side on a loaded machine.
//
// Each run stamps at least 1,000 codes; of three runs the median p99 counts.
// Goal: the field's p99 within 1 ms, or, where the plain reader's own p99 is
// more than 0.5 ms, within 0.5 ms of it. Prints both.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/serial/serial_port.h"
#include "reravi/lane_timing.h"
#include "reravi/reravi_module.h"
#include "tools/timing_device/timing_device.h"

namespace {

constexpr double kGoalMs = 1.0;
constexpr double kOverPlainMs = 0.5;
constexpr int kCodesPerHeat = 9;
constexpr int kHeats = (1000 + kCodesPerHeat - 1) / kCodesPerHeat;  // 1,000 codes or more a run
constexpr int kRunsCounted = 3;

bool plainPriority = false;
// How the field's reader ran: granted, refused (and why) or not asked.
QString readerPriority;

// The lags (ms) of every code of each run, the field's and the plain reader's.
struct Run {
  std::vector<double> field, plain;
};
std::vector<Run>& runs() {
  static std::vector<Run> r;
  return r;
}

// The codes of one heat: which write (by its place in the script) carried
// each lane's finish, the start being write 0.
const char* const kScript =
    "@0 9\n"
    "@60 1\n"
    "@120 23\n"
    "@180 4\n"
    "@240 5\n"
    "@300 67\n"
    "@360 8\n";
constexpr int kLaneWrite[8] = {1, 2, 2, 3, 4, 5, 5, 6};

// Reads a pseudo-terminal on a thread of its own, stamping every byte the
// moment read() returns it.
class PlainReader {
 public:
  bool open(const QString& path) {
    fd_ = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) return false;
    termios t{};
    if (tcgetattr(fd_, &t) == 0) {
      cfmakeraw(&t);
      tcsetattr(fd_, TCSANOW, &t);
    }
    thread_ = std::thread([this] { loop(); });
    return true;
  }
  ~PlainReader() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  // The stamps (ns) of the bytes read since the last call.
  std::vector<qint64> take() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(stamps_, {});
  }

 private:
  void loop() {
    char buffer[256];
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      const qint64 now = platform::SerialPort::nowNs();
      if (n <= 0) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      for (ssize_t i = 0; i < n; ++i) stamps_.push_back(now);
    }
  }

  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<qint64> stamps_;
};

void StampsWhileWindowThreadBlocked(benchmark::State& state) {
  tools::TimingDevice device, plainDevice;
  if (!device.open() || !plainDevice.open()) {
    state.SkipWithError("no pseudo-terminal for the timing device");
    return;
  }
  qputenv("MEET_COM1", device.devicePath().toLocal8Bit());
  platform::SerialPort port;
  port.setCommPort(1);
  port.setRealTimeReader(!plainPriority);
  if (!port.setPortOpen(true)) {
    state.SkipWithError(port.errorString().toLocal8Bit().constData());
    return;
  }
  readerPriority = plainPriority           ? QStringLiteral("usual priority (not asked)")
                   : port.realTimeGranted() ? QStringLiteral("real-time priority")
                                            : QStringLiteral("usual priority (real-time refused: %1)")
                                                  .arg(port.realTimeRefusal());
  PlainReader plain;
  if (!plain.open(plainDevice.devicePath())) {
    state.SkipWithError("the plain reader could not open its pseudo-terminal");
    return;
  }
  reravi::ReraviModule module;
  reravi::LaneTiming timing(module);
  QObject::connect(&port, &platform::SerialPort::received,
                   [&](const QByteArray& bytes, const QVector<qint64>& stamps) { timing.deviceRead(bytes, stamps); });
  QVector<tools::TimingStep> script;
  QString error;
  tools::TimingDevice::parseScript(QString::fromLatin1(kScript), &script, &error);

  Run run;
  for (auto _ : state) {
    timing.reset();
    module.raceArmed = true;
    module.startStamp = 0;
    module.laneStamps.fill(0);
    device.clearWrites();
    plainDevice.clearWrites();
    plain.take();
    device.play(script);
    plainDevice.play(script);
    // The window thread is busy: nothing of the port reaches it meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    device.waitPlayed();
    plainDevice.waitPlayed();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::count(module.laneStamps.begin(), module.laneStamps.end(), 0) > 0 &&
           std::chrono::steady_clock::now() < deadline)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const QVector<tools::TimingWrite> writes = device.writes();
    if (writes.size() != 7 || module.startStamp == 0 ||
        std::count(module.laneStamps.begin(), module.laneStamps.end(), 0) > 0) {
      state.SkipWithError("a code was lost");
      return;
    }
    auto lag = [](qint64 stamp, qint64 writeNs) { return double(stamp * 320 - writeNs) / 1e6; };
    run.field.push_back(lag(module.startStamp, writes[0].ns));
    for (int k = 0; k < 8; ++k) run.field.push_back(lag(module.laneStamps[k], writes[kLaneWrite[k]].ns));

    // The plain reader's bytes, each set against the write that carried it.
    const QVector<tools::TimingWrite> plainWrites = plainDevice.writes();
    qsizetype bytes = 0;
    for (const tools::TimingWrite& w : plainWrites) bytes += w.bytes.size();
    std::vector<qint64> stamps = plain.take();
    for (int tries = 0; qsizetype(stamps.size()) < bytes && tries < 100; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      const std::vector<qint64> more = plain.take();
      stamps.insert(stamps.end(), more.begin(), more.end());
    }
    if (qsizetype(stamps.size()) != bytes) {
      state.SkipWithError("a byte to the plain reader was lost");
      return;
    }
    std::size_t at = 0;
    for (const tools::TimingWrite& w : plainWrites)
      for (qsizetype i = 0; i < w.bytes.size(); ++i, ++at)
        if (w.bytes[i] >= '1' && w.bytes[i] <= '9') run.plain.push_back(double(stamps[at] - w.ns) / 1e6);
  }
  port.setPortOpen(false);
  runs().push_back(std::move(run));
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const size_t i = size_t(std::ceil(p * double(v.size()))) - 1;
  return v[std::min(i, v.size() - 1)];
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

BENCHMARK(StampsWhileWindowThreadBlocked)
    ->Iterations(kHeats)
    ->Repetitions(kRunsCounted)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--plain-priority") == 0) {
      plainPriority = true;
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      break;
    }
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (runs().size() < std::size_t(kRunsCounted)) {
    std::printf("\nnot every run was measured\n");
    return 1;
  }
  std::printf("\n%d runs of %d heats, window thread blocked 500 ms each, field reader at %s; stamp minus write (ms):\n",
              kRunsCounted, kHeats, readerPriority.toLocal8Bit().constData());
  std::printf("  %-5s %-13s %8s %8s %8s   %-13s %8s %8s\n", "run", "field codes", "p50", "p99", "max", "plain codes",
              "p50", "p99");
  std::vector<double> fieldP99, plainP99;
  for (std::size_t k = 0; k < runs().size(); ++k) {
    const Run& r = runs()[k];
    fieldP99.push_back(percentile(r.field, 0.99));
    plainP99.push_back(percentile(r.plain, 0.99));
    std::printf("  %-5zu %-13zu %8.3f %8.3f %8.3f   %-13zu %8.3f %8.3f\n", k + 1, r.field.size(),
                percentile(r.field, 0.5), fieldP99.back(), *std::max_element(r.field.begin(), r.field.end()),
                r.plain.size(), percentile(r.plain, 0.5), plainP99.back());
  }
  const double field = median(fieldP99), plainMs = median(plainP99);
  const double goal = std::max(kGoalMs, plainMs + kOverPlainMs);
  std::printf("median p99: field %.3f ms, plain reader %.3f ms\n", field, plainMs);
  std::printf("goal: p99 within %.0f ms, or within %.1f ms of the plain reader's (here %.3f ms): %s\n", kGoalMs,
              kOverPlainMs, goal, field <= goal ? "met" : "NOT MET");
  return field <= goal ? 0 : 1;
}
