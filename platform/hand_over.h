#pragma once
// Qt hands tasks and events from one thread to another under locks of its
// own, inside its libraries, where ThreadSanitizer cannot see: it would take
// what one thread made and another thread then read for a race. Where the
// project gives an object to another thread through Qt (a task to Qt's pool,
// an event posted to an object of another thread), the giving thread calls
// handOver(object) once the object is whole and before Qt has it, and the
// taking thread calls tookOver(object) before it reads any of it.
//
// Both only tell ThreadSanitizer what Qt's locks already ensure; outside a
// ThreadSanitizer build they are nothing.

#if defined(__SANITIZE_THREAD__)
#define MEET_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MEET_THREAD_SANITIZER 1
#endif
#endif

#ifdef MEET_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace platform {

inline void handOver([[maybe_unused]] const void* object) {
#ifdef MEET_THREAD_SANITIZER
  __tsan_release(const_cast<void*>(object));
#endif
}

inline void tookOver([[maybe_unused]] const void* object) {
#ifdef MEET_THREAD_SANITIZER
  __tsan_acquire(const_cast<void*>(object));
#endif
}

}  // namespace platform
