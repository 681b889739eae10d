/* Preloaded into every test the ThreadSanitizer run starts
   (scripts/tsan-run.sh). Qt starts a program with
   clone(CLONE_VM | CLONE_VFORK): the child runs in the parent's memory until
   it execs, and ThreadSanitizer's handling of such a clone leaves the
   parent's lock orders unseen from then on, so that every lock taken after
   it orders nothing and data handed over under a lock is told as a race.
   Here such a clone is made a plain fork, whose child runs in a copy, as
   ThreadSanitizer expects; the program started is the same. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <sched.h>
#include <stdarg.h>
#include <sys/types.h>

typedef int (*Clone)(int (*)(void*), void*, int, void*, ...);

int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...) {
  va_list more;
  va_start(more, arg);
  pid_t* parentTid = va_arg(more, pid_t*);
  void* tls = va_arg(more, void*);
  pid_t* childTid = va_arg(more, pid_t*);
  va_end(more);
  static Clone next;
  if (!next) next = (Clone)dlsym(RTLD_NEXT, "clone");
  const int vfork = CLONE_VM | CLONE_VFORK;
  if ((flags & vfork) == vfork && !(flags & CLONE_THREAD)) flags &= ~vfork;
  return next(fn, stack, flags, arg, parentTid, tls, childTid);
}
