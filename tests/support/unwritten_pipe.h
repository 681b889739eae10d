#pragma once
// A named pipe that nobody writes, for a reader that must refuse it at once.
// Should the reader wait on it after all, the pipe is opened for writing and
// shut again once `bound` has passed, so that the reader reads its end and
// the test fails (released()) instead of hanging until ctest kills it. The
// bound is only a backstop: a reader that refuses the pipe never meets it.
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace testenv {

class UnwrittenPipe {
 public:
  explicit UnwrittenPipe(const QString& path, std::chrono::seconds bound = std::chrono::seconds(30))
      : path_(QFile::encodeName(path)) {
    made_ = ::mkfifo(path_.constData(), 0600) == 0;
    if (made_) watchdog_ = std::thread([this, bound] { watch(bound); });
  }
  ~UnwrittenPipe() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    woken_.notify_all();
    if (watchdog_.joinable()) watchdog_.join();
    if (made_) ::unlink(path_.constData());
  }
  UnwrittenPipe(const UnwrittenPipe&) = delete;
  UnwrittenPipe& operator=(const UnwrittenPipe&) = delete;

  bool made() const { return made_; }
  // A reader was found waiting on the pipe and let go.
  bool released() const { return released_; }

 private:
  void watch(std::chrono::seconds bound) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (woken_.wait_for(lock, bound, [this] { return done_; })) return;
    // Past the bound: every reader that opens the pipe from now on meets a
    // writer that goes at once. A writer opened without waiting exists only
    // while a reader does, so each success is a reader let go.
    while (!done_) {
      const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        released_ = true;
        ::close(fd);
      }
      woken_.wait_for(lock, std::chrono::milliseconds(50), [this] { return done_; });
    }
  }

  QByteArray path_;
  bool made_ = false;
  std::atomic<bool> released_{false};
  std::mutex mutex_;
  std::condition_variable woken_;
  bool done_ = false;
  std::thread watchdog_;
};

}  // namespace testenv
