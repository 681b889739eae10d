#pragma once
// Takes the right to real-time priority from the calling thread while the
// object lives: no rtprio limit, and CAP_SYS_NICE out of the thread's
// effective set (root keeps it permitted, so it comes back afterwards). A
// port opened meanwhile asks as a user without the right would.
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

namespace testenv {

class NoRealTimeRight {
 public:
  NoRealTimeRight() {
    ::getrlimit(RLIMIT_RTPRIO, &limit_);
    const rlimit none{0, limit_.rlim_max};
    ::setrlimit(RLIMIT_RTPRIO, &none);
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    header_.pid = 0;
    haveCaps_ = ::syscall(SYS_capget, &header_, caps_) == 0;
    if (!haveCaps_) return;
    __user_cap_data_struct less[2];
    std::memcpy(less, caps_, sizeof less);
    less[CAP_TO_INDEX(CAP_SYS_NICE)].effective &= ~CAP_TO_MASK(CAP_SYS_NICE);
    ::syscall(SYS_capset, &header_, less);
  }
  ~NoRealTimeRight() {
    if (haveCaps_) ::syscall(SYS_capset, &header_, caps_);
    ::setrlimit(RLIMIT_RTPRIO, &limit_);
  }
  NoRealTimeRight(const NoRealTimeRight&) = delete;
  NoRealTimeRight& operator=(const NoRealTimeRight&) = delete;

 private:
  rlimit limit_{};
  __user_cap_header_struct header_{};
  __user_cap_data_struct caps_[2]{};
  bool haveCaps_ = false;
};

}  // namespace testenv
