// A race of the kind the project could make, for the ThreadSanitizer build to
// catch: a worker marks its batch done without the lock its reader takes, as
// the workbook writer's pool would if its lock were dropped. "thread" runs the
// worker on a std::thread, "pool" on Qt's thread pool, whose threads Qt
// starts: a report on it has Qt's frames under the worker's and in the stack
// that made its thread, and a rule that passed over any report with a frame
// in Qt would pass over this one.
//
// The worker writes only once the reader has read, told by a relaxed atomic,
// which orders nothing for ThreadSanitizer: the race is there on every run,
// not only when the threads happen to meet.
#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

struct Batch {
  std::mutex mutex;
  std::condition_variable done_;
  bool done = false;
  // Apart from done: ThreadSanitizer keeps the last few accesses to each
  // 8 bytes, and the worker's many looks at this one would push the reader's
  // look at done out.
  alignas(64) std::atomic<bool> read{false};
};

void finishWithoutLock(Batch& b) {
  while (!b.read.load(std::memory_order_relaxed)) std::this_thread::yield();
  b.done = true;
  // Taken only to tell the reader, which may not be waiting yet.
  { std::lock_guard lock(b.mutex); }
  b.done_.notify_all();
}

void waitForBatch(Batch& b) {
  std::unique_lock lock(b.mutex);
  bool done = b.done;
  b.read.store(true, std::memory_order_relaxed);
  if (!done) b.done_.wait(lock, [&b] { return b.done; });
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Batch b;
  if (argc > 1 && std::strcmp(argv[1], "pool") == 0) {
    QFuture<void> f = QtConcurrent::run([&b] { finishWithoutLock(b); });
    waitForBatch(b);
    f.waitForFinished();
  } else {
    std::thread t([&b] { finishWithoutLock(b); });
    waitForBatch(b);
    t.join();
  }
  return 0;
}
