#include "platform/workbook/xlsx_threads.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

namespace workbook::xlsx {

namespace {

std::atomic<void (*)()> pieceFault{nullptr};

}  // namespace

// The threads themselves, kept idle for the program's life once started; a
// save uses about twenty at most. Never full: a piece of work that had to
// queue could wait forever on one queued behind it.
class KeptThreads {
 public:
  KeptThreads() = default;
  KeptThreads(const KeptThreads&) = delete;
  KeptThreads& operator=(const KeptThreads&) = delete;
  // Ended with the program: every thread is idle by then.
  ~KeptThreads() {
    {
      std::lock_guard lock(mutex_);
      for (const auto& w : all_) w->quit = true;
    }
    for (const auto& w : all_) w->wake.notify_one();
    for (const auto& w : all_)
      if (w->thread.joinable()) w->thread.join();
  }

  // Hands work to an idle thread or a new one; false, with work left as it
  // was, when the system gives no new thread.
  bool run(ThreadGroup& group, std::function<void()>& work) noexcept {
    std::unique_lock lock(mutex_);
    Worker* w = nullptr;
    if (!idle_.empty()) {
      w = idle_.back();
      idle_.pop_back();
    } else {
      lock.unlock();
      if (!(w = startOne())) return false;
      lock.lock();
    }
    w->group = &group;
    w->work = std::move(work);
    lock.unlock();
    w->wake.notify_one();
    return true;
  }

 private:
  struct Worker {
    std::thread thread;
    std::condition_variable wake;
    ThreadGroup* group = nullptr;
    std::function<void()> work;
    bool quit = false;
  };

  void serve(Worker& w) {
    std::unique_lock lock(mutex_);
    for (;;) {
      w.wake.wait(lock, [&w] { return w.work || w.quit; });
      if (!w.work) return;
      std::function<void()> work = std::move(w.work);
      w.work = nullptr;
      ThreadGroup* group = std::exchange(w.group, nullptr);
      lock.unlock();
      std::exception_ptr failure;
      try {
        if (void (*fault)() = pieceFault.load(std::memory_order_relaxed)) fault();
        work();
      } catch (...) {
        failure = std::current_exception();
      }
      // What the work holds goes before the group hears it ended: the
      // group's owner may go at once.
      work = nullptr;
      group->ended(std::move(failure));
      lock.lock();
      idle_.push_back(&w);
    }
  }

  // A new thread, waiting for its first piece; null when the system
  // refuses it (std::system_error) or there is no memory to keep it.
  Worker* startOne() noexcept {
    Worker* w = nullptr;
    try {
      auto made = std::make_unique<Worker>();
      std::lock_guard lock(mutex_);
      // Room for every thread to be idle at once, so going idle never fails.
      idle_.reserve(all_.size() + 1);
      all_.push_back(std::move(made));
      w = all_.back().get();
    } catch (...) {
      return nullptr;
    }
    try {
      w->thread = std::thread([this, w] { serve(*w); });
    } catch (...) {
      std::lock_guard lock(mutex_);
      all_.erase(std::find_if(all_.begin(), all_.end(), [w](const auto& k) { return k.get() == w; }));
      return nullptr;
    }
    return w;
  }

  std::mutex mutex_;
  std::vector<std::unique_ptr<Worker>> all_;
  std::vector<Worker*> idle_;
};

namespace {

KeptThreads& keptThreads() {
  static KeptThreads threads;
  return threads;
}

}  // namespace

void ThreadGroup::start(std::function<void()> work) {
  if (!tryStart(work)) work();
}

bool ThreadGroup::tryStart(std::function<void()>& work) {
  {
    std::lock_guard lock(mutex_);
    ++running_;
  }
  if (keptThreads().run(*this, work)) return true;
  std::lock_guard lock(mutex_);
  --running_;
  return false;
}

void ThreadGroup::ended(std::exception_ptr failure) noexcept {
  // Told under the lock: once the waiter sees none running it may end the
  // group, and nothing of it is touched after the lock is let go.
  std::lock_guard lock(mutex_);
  if (failure && !failure_) failure_ = std::move(failure);
  if (--running_ == 0) ended_.notify_all();
}

void ThreadGroup::join() noexcept {
  std::unique_lock lock(mutex_);
  ended_.wait(lock, [this] { return running_ == 0; });
}

void ThreadGroup::wait() {
  join();
  check();
}

void ThreadGroup::check() {
  std::exception_ptr failure;
  {
    std::lock_guard lock(mutex_);
    failure = std::exchange(failure_, nullptr);
  }
  if (failure) std::rethrow_exception(failure);
}

void setPieceFaultForTests(void (*fault)()) { pieceFault.store(fault); }

}  // namespace workbook::xlsx
