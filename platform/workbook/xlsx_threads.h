#pragma once
// Work of the .xlsx package's writer spread over the processors, on threads
// kept from one save to the next.
#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace workbook::xlsx {

// Threads for work spread over the processors: one for each, up to eight.
inline unsigned processorThreads() { return std::clamp(std::thread::hardware_concurrency(), 1u, 8u); }

// Work handed to the writer's kept threads and waited for as one. A save
// hands out about thirty pieces of work; a thread started for each would
// cost its stack's pages and its allocator's first blocks every time, a
// good part of a small workbook's save. Each piece gets a thread of its own
// at once, an idle kept one or a new one, never a place in a queue: a piece
// may wait on another handed out after it.
//
// Whoever hands out work that reads their data waits for it before the data
// goes: wait() does, and so does the destructor, on every way out.
class ThreadGroup {
 public:
  ThreadGroup() = default;
  ~ThreadGroup() { wait(); }
  ThreadGroup(const ThreadGroup&) = delete;
  ThreadGroup& operator=(const ThreadGroup&) = delete;

  void start(std::function<void()> work);
  // Returns once every piece handed out has ended.
  void wait();

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  int running_ = 0;
};

// Runs work(0) .. work(count - 1), each on a thread of its own but the first,
// which runs here.
template <typename F>
void onThreads(unsigned count, F&& work) {
  ThreadGroup others;
  for (unsigned t = 1; t < count; ++t) others.start([&work, t] { work(t); });
  work(0);
  others.wait();
}

}  // namespace workbook::xlsx
