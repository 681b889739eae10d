#pragma once
// Work of the .xlsx package's writer spread over the processors, on threads
// kept from one save to the next.
#include <algorithm>
#include <condition_variable>
#include <exception>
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
// A thread the system refuses (a limit on processes, no memory for its
// stack) is told, never waited for. An exception a piece ends with is kept
// and thrown again by wait(), on the thread that waits.
//
// Whoever hands out work that reads their data waits for it before the data
// goes: wait() does, and so does the destructor, on every way out.
class ThreadGroup {
 public:
  ThreadGroup() = default;
  ~ThreadGroup() { join(); }
  ThreadGroup(const ThreadGroup&) = delete;
  ThreadGroup& operator=(const ThreadGroup&) = delete;

  // Runs work on a thread of its own or, when none can be had, here and
  // now: only for work that waits on no other piece.
  void start(std::function<void()> work);
  // Runs work on a thread of its own; false when none can be had, and work
  // is left as it was, not run.
  bool tryStart(std::function<void()>& work);
  // Returns once every piece handed out has ended; then throws the first
  // exception a piece ended with, if any.
  void wait();
  // The same, keeping any exception for a later wait() or check(): for the
  // ways out that may not throw.
  void join() noexcept;
  // Throws the first exception a piece has ended with so far, if any,
  // without waiting for the pieces still running.
  void check();

 private:
  friend class KeptThreads;
  void ended(std::exception_ptr failure) noexcept;

  std::mutex mutex_;
  std::condition_variable ended_;
  int running_ = 0;
  std::exception_ptr failure_;
};

// For tests: called on the kept thread before each piece handed to one, so
// that a test can make a piece fail (throw) as it would for want of memory.
// Null, the default, for none.
void setPieceFaultForTests(void (*fault)());

// Runs work(0) .. work(count - 1), each on a thread of its own but the first,
// which runs here; a piece that gets no thread runs here too.
template <typename F>
void onThreads(unsigned count, F&& work) {
  ThreadGroup others;
  for (unsigned t = 1; t < count; ++t) others.start([&work, t] { work(t); });
  work(0);
  others.wait();
}

}  // namespace workbook::xlsx
