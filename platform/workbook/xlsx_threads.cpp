#include "platform/workbook/xlsx_threads.h"

#include <QThreadPool>

#include <memory>

namespace workbook::xlsx {

namespace {

// Never full: a piece of work that had to queue could wait forever on one
// queued behind it. Idle threads are kept for the program's life; a save
// uses about twenty at most.
QThreadPool* makeKeptThreads() {
  auto* pool = new QThreadPool;
  pool->setMaxThreadCount(1024);
  pool->setExpiryTimeout(-1);
  return pool;
}

QThreadPool& keptThreads() {
  // Ended with the program: the pool waits for its threads, all idle by then.
  static const std::unique_ptr<QThreadPool> pool(makeKeptThreads());
  return *pool;
}

}  // namespace

void ThreadGroup::start(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    ++running_;
  }
  keptThreads().start([this, work = std::move(work)]() mutable {
    work();
    work = nullptr;
    // Told under the lock: once the waiter sees none running it may end the
    // group, and nothing of it is touched after the lock is let go.
    std::lock_guard lock(mutex_);
    if (--running_ == 0) ended_.notify_all();
  });
}

void ThreadGroup::wait() {
  std::unique_lock lock(mutex_);
  ended_.wait(lock, [this] { return running_ == 0; });
}

}  // namespace workbook::xlsx
