// Preloaded into a program that writes files, this sees the calls that put a
// file in place and logs them, one line each, to the file WRITE_SHIM_LOG:
//
//   fsync file <dev>:<ino> <result>     fsync folder <dev>:<ino> <result>
//   place <dev>:<ino> <destination>     (rename, renameat, renameat2, link, linkat)
//   close file <dev>:<ino>
//
// Faults the environment asks for:
//   WRITE_SHIM_FSYNC_EIO=1   an fsync of a plain file fails with EIO
//   WRITE_SHIM_NO_TMPFILE=1  the file system takes no O_TMPFILE (EOPNOTSUPP)
//   WRITE_SHIM_KILL_AT=<call><n>  the program is killed (SIGKILL) as it
//                            makes its n-th such call (place or fsync of a
//                            file; n 1 when left out), before the call
//   WRITE_SHIM_RUN_AT=<call><n> with WRITE_SHIM_RUN=<command>: the command
//                            runs (sh -c, waited for) right after the n-th
//                            such call, without these two in its environment
//   WRITE_SHIM_FLOCK=<errno> every flock fails with that number (ENOLCK:
//                            a network disk without its lock service)
//   WRITE_SHIM_FAT=1         a file system as a FAT stick through FUSE: no
//                            O_TMPFILE, no hard links (EPERM), no no-replace
//                            rename (EINVAL)
//   WRITE_SHIM_FCHMOD=<errno>, WRITE_SHIM_FCHOWN=<errno>: every fchmod or
//                            fchown fails with that number (ENOSYS: a file
//                            system that stores no modes or owners; EPERM:
//                            a stick whose files are all another user's)
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

static int logFd = -1;

static void logLine(const char* format, ...) {
  if (logFd < 0) {
    const char* path = getenv("WRITE_SHIM_LOG");
    if (!path) return;
    logFd = (int)syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (logFd < 0) return;
  }
  char line[8192];
  va_list args;
  va_start(args, format);
  const int n = vsnprintf(line, sizeof line - 1, format, args);
  va_end(args);
  if (n <= 0) return;
  size_t size = (size_t)n < sizeof line - 1 ? (size_t)n : sizeof line - 2;
  line[size++] = '\n';
  (void)!syscall(SYS_write, logFd, line, size);
}

static int asked(const char* name) {
  const char* v = getenv(name);
  return v && *v && strcmp(v, "0") != 0;
}

static int places, fsyncs;

// Whether the variable `name` asks for the call `at` made `seen` times.
static int askedAt(const char* name, const char* at, int seen) {
  const char* v = getenv(name);
  const size_t n = strlen(at);
  if (!v || strncmp(v, at, n) != 0) return 0;
  return seen == (v[n] ? atoi(v + n) : 1);
}

static void killIfAsked(const char* at) {
  const int seen = strcmp(at, "place") == 0 ? ++places : ++fsyncs;
  if (askedAt("WRITE_SHIM_KILL_AT", at, seen)) kill(getpid(), SIGKILL);
}

// After a call counted by killIfAsked().
static void runIfAsked(const char* at) {
  const int seen = strcmp(at, "place") == 0 ? places : fsyncs;
  if (!askedAt("WRITE_SHIM_RUN_AT", at, seen)) return;
  const char* command = getenv("WRITE_SHIM_RUN");
  if (!command) return;
  const int err = errno;
  unsetenv("WRITE_SHIM_RUN_AT");
  if (system(command) != 0) logLine("run failed");
  errno = err;
}

static int fat(void) { return asked("WRITE_SHIM_FAT"); }

static int refusedWith(int err) {
  errno = err;
  return -1;
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

// ------------------------------------------------------------------- fsync

static int syncLogged(int fd, int (*real)(int)) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) return real(fd);
  const char* kind = S_ISDIR(st.st_mode) ? "folder" : "file";
  if (S_ISREG(st.st_mode)) killIfAsked("fsync");
  if (S_ISREG(st.st_mode) && asked("WRITE_SHIM_FSYNC_EIO")) {
    logLine("fsync %s %lu:%lu EIO", kind, (unsigned long)st.st_dev, (unsigned long)st.st_ino);
    errno = EIO;
    return -1;
  }
  const int rc = real(fd);
  const int err = errno;
  logLine("fsync %s %lu:%lu %s", kind, (unsigned long)st.st_dev, (unsigned long)st.st_ino, rc == 0 ? "ok" : "failed");
  if (S_ISREG(st.st_mode)) runIfAsked("fsync");
  errno = err;
  return rc;
}

int fsync(int fd) { return syncLogged(fd, NEXT(fsync)); }
int fdatasync(int fd) { return syncLogged(fd, NEXT(fdatasync)); }

// ----------------------------------------------------------------- placing

// The file a name (or a /proc/self/fd link, followed) holds, logged with
// where it is put.
static void logPlace(int dirfd, const char* from, int follow, int newDirfd, const char* to) {
  killIfAsked("place");
  struct stat st;
  if (fstatat(dirfd, from, &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0) return;
  char where[4096];
  if (to[0] == '/' || newDirfd == AT_FDCWD) {
    snprintf(where, sizeof where, "%s", to);
  } else {
    char self[64], folder[4096];
    snprintf(self, sizeof self, "/proc/self/fd/%d", newDirfd);
    const ssize_t n = readlink(self, folder, sizeof folder - 1);
    folder[n > 0 ? n : 0] = '\0';
    snprintf(where, sizeof where, "%s/%s", folder, to);
  }
  logLine("place %lu:%lu %s", (unsigned long)st.st_dev, (unsigned long)st.st_ino, where);
}

// The call's result, after the command asked to run after it.
static int placed(int rc) {
  const int err = errno;
  runIfAsked("place");
  errno = err;
  return rc;
}

int rename(const char* from, const char* to) {
  logPlace(AT_FDCWD, from, 0, AT_FDCWD, to);
  return placed(NEXT(rename)(from, to));
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
  logPlace(fromDir, from, 0, toDir, to);
  return placed(NEXT(renameat)(fromDir, from, toDir, to));
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
  if (flags && fat()) return refusedWith(EINVAL);
  logPlace(fromDir, from, 0, toDir, to);
  return placed(NEXT(renameat2)(fromDir, from, toDir, to, flags));
}

int link(const char* from, const char* to) {
  if (fat()) return refusedWith(EPERM);
  logPlace(AT_FDCWD, from, 0, AT_FDCWD, to);
  return placed(NEXT(link)(from, to));
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
  if (fat()) return refusedWith(EPERM);
  if (flags & AT_EMPTY_PATH) {
    killIfAsked("place");
    struct stat st;
    if (fstat(fromDir, &st) == 0)
      logLine("place %lu:%lu %s", (unsigned long)st.st_dev, (unsigned long)st.st_ino, to);
  } else {
    logPlace(fromDir, from, flags & AT_SYMLINK_FOLLOW, toDir, to);
  }
  return placed(NEXT(linkat)(fromDir, from, toDir, to, flags));
}

// ------------------------------------------------------------------- flock

int flock(int fd, int operation) {
  const char* v = getenv("WRITE_SHIM_FLOCK");
  if (v && strcmp(v, "ENOLCK") == 0) return refusedWith(ENOLCK);
  if (v && *v) return refusedWith(atoi(v));
  return NEXT(flock)(fd, operation);
}

// ------------------------------------------------------- modes and owners

static int refusedBy(const char* name) {
  const char* v = getenv(name);
  return v && *v ? atoi(v) : 0;
}

int fchmod(int fd, mode_t mode) {
  const int err = refusedBy("WRITE_SHIM_FCHMOD");
  return err ? refusedWith(err) : NEXT(fchmod)(fd, mode);
}

int fchown(int fd, uid_t owner, gid_t group) {
  const int err = refusedBy("WRITE_SHIM_FCHOWN");
  return err ? refusedWith(err) : NEXT(fchown)(fd, owner, group);
}

// ------------------------------------------------------------------- close

int close(int fd) {
  struct stat st;
  if (fd != logFd && fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
    logLine("close file %lu:%lu", (unsigned long)st.st_dev, (unsigned long)st.st_ino);
  return NEXT(close)(fd);
}

// -------------------------------------------------------------------- open

static int refusedTmpfile(int flags) {
  return (flags & O_TMPFILE) == O_TMPFILE && (asked("WRITE_SHIM_NO_TMPFILE") || fat());
}

/* The mode an open takes only when it makes a file; and a refusal of the
   unnamed file where the stick or the test says it has none. */
#define MODE_OR_REFUSAL(flags)                          \
  mode_t mode = 0;                                      \
  if (flags & (O_CREAT | __O_TMPFILE)) {                \
    va_list args;                                       \
    va_start(args, flags);                              \
    mode = va_arg(args, mode_t);                        \
    va_end(args);                                       \
  }                                                     \
  if (refusedTmpfile(flags)) {                          \
    errno = EOPNOTSUPP;                                 \
    return -1;                                          \
  }

#define OPEN_WRAPPER(name)                              \
  int name(const char* path, int flags, ...) {          \
    MODE_OR_REFUSAL(flags)                              \
    return NEXT(name)(path, flags, mode);               \
  }

#define OPENAT_WRAPPER(name)                            \
  int name(int dirfd, const char* path, int flags, ...) { \
    MODE_OR_REFUSAL(flags)                              \
    return NEXT(name)(dirfd, path, flags, mode);        \
  }

OPEN_WRAPPER(open)
OPEN_WRAPPER(open64)
OPENAT_WRAPPER(openat)
OPENAT_WRAPPER(openat64)
