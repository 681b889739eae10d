// The field's lane timing against a busy window thread: the simulated timing
// device writes a start and eight finishes (two pairs in one write each) at
// known times on the timing port's pseudo-terminal while the window thread
// is blocked for 500 ms; afterwards the stamps the timing logic stored are set
// against the device's record of each write. Goal: within 1 ms at p99.
// Prints p50, p99 and the maximum of the lags over every stamped code.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/serial/serial_port.h"
#include "reravi/lane_timing.h"
#include "reravi/reravi_module.h"
#include "tools/timing_device/timing_device.h"

namespace {

constexpr double kGoalMs = 1.0;
constexpr int kHeats = 30;

std::vector<double>& lags() {
  static std::vector<double> v;
  return v;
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

void StampsWhileWindowThreadBlocked(benchmark::State& state) {
  tools::TimingDevice device;
  if (!device.open()) {
    state.SkipWithError(device.error().toLocal8Bit().constData());
    return;
  }
  qputenv("MEET_COM1", device.devicePath().toLocal8Bit());
  platform::SerialPort port;
  port.setCommPort(1);
  if (!port.setPortOpen(true)) {
    state.SkipWithError(port.errorString().toLocal8Bit().constData());
    return;
  }
  reravi::ReraviModule module;
  reravi::LaneTiming timing(module);
  QObject::connect(&port, &platform::SerialPort::received,
                   [&](const QByteArray& bytes, const QVector<qint64>& stamps) { timing.deviceRead(bytes, stamps); });
  QVector<tools::TimingStep> script;
  QString error;
  tools::TimingDevice::parseScript(QString::fromLatin1(kScript), &script, &error);

  for (auto _ : state) {
    timing.reset();
    module.raceArmed = true;
    module.startStamp = 0;
    module.laneStamps.fill(0);
    device.clearWrites();
    device.play(script);
    // The window thread is busy: nothing of the port reaches it meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    device.waitPlayed();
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
    lags().push_back(lag(module.startStamp, writes[0].ns));
    for (int k = 0; k < 8; ++k) lags().push_back(lag(module.laneStamps[k], writes[kLaneWrite[k]].ns));
  }
  port.setPortOpen(false);
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const size_t i = size_t(std::ceil(p * double(v.size()))) - 1;
  return v[std::min(i, v.size() - 1)];
}

}  // namespace

BENCHMARK(StampsWhileWindowThreadBlocked)->Iterations(kHeats)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const std::vector<double>& v = lags();
  if (v.empty()) {
    std::printf("\nno stamps measured\n");
    return 1;
  }
  const double p99 = percentile(v, 0.99);
  std::printf("\n%zu stamped codes in %d heats, window thread blocked 500 ms each;\n", v.size(), kHeats);
  std::printf("stamp minus write (ms): p50 %.3f  p99 %.3f  max %.3f\n", percentile(v, 0.5), p99,
              *std::max_element(v.begin(), v.end()));
  std::printf("goal: p99 within %.0f ms: %s\n", kGoalMs, p99 <= kGoalMs ? "met" : "NOT MET");
  return p99 <= kGoalMs ? 0 : 1;
}
