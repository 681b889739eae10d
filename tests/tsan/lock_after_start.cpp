// A value handed to a thread under a lock, after Qt has started a program:
// the run must find no race here. Without the plain fork preloaded
// (tests/tsan/plain_fork.c), ThreadSanitizer tells one.
#include <QCoreApplication>
#include <QProcess>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {
std::mutex mutex;
std::condition_variable given;
long* value = nullptr;
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QProcess program;
  program.start(QStringLiteral("/bin/true"));
  if (!program.waitForFinished()) return 1;
  long taken = 0;
  std::thread taker([&taken] {
    std::unique_lock lock(mutex);
    given.wait(lock, [] { return value != nullptr; });
    taken = *value;
  });
  {
    std::lock_guard lock(mutex);
    value = new long(5);
  }
  given.notify_one();
  taker.join();
  delete value;
  return taken == 5 ? 0 : 1;
}
