#include "platform/files/whole_file.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/files/failure.h"

namespace files {

namespace {

// Writes all of `data` at the descriptor's position (or at `offset` when not
// negative); 0 or the errno of the failure. A write the disk takes only in
// part is asked again for the rest, which then fails with its reason.
int writeAll(int fd, const char* data, qint64 size, qint64 offset = -1) {
  while (size > 0) {
    const ssize_t n = offset < 0 ? ::write(fd, data, size_t(size)) : ::pwrite(fd, data, size_t(size), off_t(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    data += n;
    size -= n;
    if (offset >= 0) offset += n;
  }
  return 0;
}

int syncFd(int fd) {
  while (::fsync(fd) != 0) {
    if (errno == EINTR) continue;
    // A file system that cannot sync (a pipe, some network mounts) has
    // nothing more to give.
    if (errno == EINVAL || errno == EROFS) return 0;
    return errno;
  }
  return 0;
}

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// The rename is made durable by syncing the folder that holds it; a folder
// that cannot be synced leaves the rename to the system's own time.
void syncFolder(int folder) {
  int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  closeFd(fd);
}

QByteArray folderOf(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }

QByteArray joined(const QByteArray& folder, const QByteArray& name) {
  return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// As many links as the system itself follows in one path.
constexpr int kMostLinks = 40;

// The system's own rule for links in a folder that everyone may write and
// only owners may remove from (sticky, as /tmp): such a link is followed only
// when the user or the folder's owner made it, so a link another user left
// there cannot turn a write onto a file of the user's.
bool mayFollow(int folder, const struct stat& link) {
  struct stat st {};
  if (::fstat(folder, &st) != 0) return false;
  if (!(st.st_mode & S_ISVTX) || !(st.st_mode & S_IWOTH)) return true;
  return link.st_uid == ::geteuid() || link.st_uid == st.st_uid;
}

// Where a write of a path lands: the folder that holds the file, held open
// so that every later step names the file relative to it (a path the system
// takes whole is then never made longer), the file's name in it, and the
// folder's path as an official is told it.
struct Place {
  int folder = -1;
  QByteArray folderPath;
  QByteArray name;
  QByteArray refusedLink;  // a link in a shared folder that was not followed
};

// Walks `path` (absolute) part by part as the system would open it,
// following links (a link's own target in its turn, as many as the system
// follows in one path) to the file a write there lands on; the file itself
// may be missing. 0, or the error number of the failure: EACCES with
// place->refusedLink set for a link another user left in a shared folder.
int resolve(const QByteArray& path, Place* place) {
  QList<QByteArray> ahead = path.split('/');
  std::reverse(ahead.begin(), ahead.end());  // the next part last
  int folder = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return errno;
  QByteArray where;  // the folder's path; empty for the root
  int links = 0;
  auto fail = [&](int err) {
    closeFd(folder);
    return err;
  };
  auto isLast = [&] {
    return std::all_of(ahead.cbegin(), ahead.cend(), [](const QByteArray& p) { return p.isEmpty() || p == "."; });
  };
  while (!ahead.isEmpty()) {
    const QByteArray part = ahead.takeLast();
    if (part.isEmpty() || part == ".") continue;
    const bool last = isLast();
    if (part == "..") {
      if (last) return fail(EISDIR);
      const int up = ::openat(folder, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (up < 0) return fail(errno);
      closeFd(folder);
      folder = up;
      where = where.isEmpty() ? where : folderOf(where);
      if (where == "/") where.clear();
      continue;
    }
    struct stat st {};
    if (::fstatat(folder, part.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT || !last) return fail(errno);
      st.st_mode = 0;  // a new file
    }
    if (S_ISLNK(st.st_mode)) {
      if (!mayFollow(folder, st)) {
        place->refusedLink = joined(where.isEmpty() ? "/" : where, part);
        return fail(EACCES);
      }
      if (++links > kMostLinks) return fail(ELOOP);
      QByteArray target(PATH_MAX, '\0');
      const ssize_t n = ::readlinkat(folder, part.constData(), target.data(), size_t(target.size()));
      if (n < 0) return fail(errno);
      if (n >= target.size()) return fail(ENAMETOOLONG);
      if (n == 0) return fail(ENOENT);
      target.truncate(n);
      QList<QByteArray> parts = target.split('/');
      std::reverse(parts.begin(), parts.end());
      ahead += parts;
      if (target.startsWith('/')) {
        const int root = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (root < 0) return fail(errno);
        closeFd(folder);
        folder = root;
        where.clear();
      }
      continue;
    }
    if (last) {
      place->folder = folder;
      place->folderPath = where.isEmpty() ? QByteArray("/") : where;
      place->name = part;
      return 0;
    }
    if (!S_ISDIR(st.st_mode)) return fail(ENOTDIR);
    const int next = ::openat(folder, part.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return fail(errno);
    closeFd(folder);
    folder = next;
    where += '/' + part;
  }
  return fail(EISDIR);
}

// Names beside a file: "." + the file's name + "." + eight letters +
// ".saving", the name cut (at a whole character) where the folder would not
// take it whole. No other program makes names of this form; with the owner
// and the lock below they tell this writer's files from anyone else's.
constexpr int kRandomLetters = 8;
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr char kBesideEnd[] = ".saving";
constexpr qsizetype kBesideEndSize = sizeof kBesideEnd - 1;

QByteArray besidePrefix(const QByteArray& name) {
  QByteArray kept = name;
  const qsizetype room = NAME_MAX - 2 - kRandomLetters - kBesideEndSize;
  if (kept.size() > room) {
    qsizetype cut = room;
    // Never half a character: a UTF-8 continuation byte is 10xxxxxx.
    while (cut > 0 && (static_cast<unsigned char>(kept[cut]) & 0xC0) == 0x80) --cut;
    kept.truncate(cut);
  }
  return '.' + kept + '.';
}

QByteArray besideNameFor(const QByteArray& name) {
  QByteArray out = besidePrefix(name);
  for (int k = 0; k < kRandomLetters; ++k)
    out += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
  return out + kBesideEnd;
}

bool isBesideName(const char* entry, const QByteArray& prefix) {
  const size_t length = std::strlen(entry);
  if (length != size_t(prefix.size() + kRandomLetters + kBesideEndSize) ||
      std::strncmp(entry, prefix.constData(), prefix.size()) != 0 ||
      std::strcmp(entry + prefix.size() + kRandomLetters, kBesideEnd) != 0)
    return false;
  for (const char* c = entry + prefix.size(); c != entry + prefix.size() + kRandomLetters; ++c)
    if (!std::strchr(kLetters, *c)) return false;
  return true;
}

// Locks the writer's own file for as long as it is written. True when held,
// or when the file system keeps no locks (a network disk without its lock
// service), where nothing can be told to be left over and nothing is
// removed; false with *err otherwise (EWOULDBLOCK: another writer's clean-up
// holds it and removes it).
bool hold(int fd, int* err) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  *err = errno;
  return *err == ENOLCK || *err == EOPNOTSUPP || *err == EINVAL;
}

// A writer holds a lock on its file beside for as long as it writes; a file
// beside of this writer's form and of this user's whose lock can be taken
// was left by a writer that is gone (killed, the power cut) and is removed,
// so nothing piles up next to the file. The lock is taken on a descriptor
// open for writing, which every file system locks, a network disk too.
void removeLeftovers(int folder, const QByteArray& name) {
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* dir = ::fdopendir(listing);
  if (!dir) {
    ::close(listing);
    return;
  }
  const QByteArray prefix = besidePrefix(name);
  while (const dirent* entry = ::readdir(dir)) {
    if (!isBesideName(entry->d_name, prefix)) continue;
    struct stat named {}, held {};
    if (::fstatat(listing, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
        named.st_uid != ::geteuid())
      continue;
    int fd = ::openat(listing, entry->d_name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    // Removed only while held, and only if the name is still the file held.
    if (::fstat(fd, &held) == 0 && held.st_ino == named.st_ino && held.st_dev == named.st_dev &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(listing, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == held.st_ino &&
        named.st_dev == held.st_dev)
      ::unlinkat(listing, entry->d_name, 0);
    closeFd(fd);
  }
  ::closedir(dir);
}

// Gives the unnamed file `fd` the name `name` in `folder`. The link through
// /proc needs no right beyond the folder's; the empty path is the fallback
// without /proc.
int linkIn(int fd, int folder, const QByteArray& name) {
  const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
  if (::linkat(AT_FDCWD, self.constData(), folder, name.constData(), AT_SYMLINK_FOLLOW) == 0) return 0;
  const int err = errno;
  if (err != ENOENT || ::access("/proc/self/fd", F_OK) == 0) return err;
  if (::linkat(fd, "", folder, name.constData(), AT_EMPTY_PATH) == 0) return 0;
  return errno;
}

// Attributes the system keeps for itself (security labels, trusted ones) may
// be refused to a user who did not set them; the file is written without.
bool systemsOwn(const char* attribute) {
  return std::strncmp(attribute, "security.", 9) == 0 || std::strncmp(attribute, "trusted.", 8) == 0;
}

constexpr char kAccessList[] = "system.posix_acl_access";
// The file's capabilities: the system drops them on any write of a file's
// contents, so new contents never carry the old ones.
constexpr char kCapabilities[] = "security.capability";

// A file system that does not store a file's mode, owner or attributes (a
// FAT stick through FUSE: ENOSYS), or a right the user does not have over a
// file the file system made his way (a stick mounted for every user: EPERM).
bool notStoredOrNotHis(int err) { return err == ENOSYS || err == EOPNOTSUPP || err == ENOTSUP || err == EPERM; }

// Whether the new file, as it stands (`now`), gives no one a right the file
// it replaces (`old`) did not give: each class of users keeps at most the
// rights it had. A group or owner other than the old one counts as the old
// file's others.
bool givesNoMore(const struct stat& now, const struct stat& old) {
  const mode_t n = now.st_mode & 07777, o = old.st_mode & 07777;
  const mode_t others = o & 07;
  const mode_t group = now.st_gid == old.st_gid ? o & 070 : others << 3;
  const mode_t owner = now.st_uid == old.st_uid ? o & 0700 : others << 6;
  return (n & ~(o & 07000) & 07000) == 0 && (n & ~others & 07) == 0 && (n & ~group & 070) == 0 &&
         (n & ~owner & 0700) == 0;
}

// The file a write replaces, held from the check before the move on: its
// attributes are read from the file checked, whatever comes to its name.
struct Old {
  int fd = -1;  // O_PATH, the file itself (no link followed)
  struct stat st {};
  QByteArray path;  // names it to the attribute calls
  bool follow = false;  // `path` is the descriptor's link in /proc, to follow

  ssize_t list(char* names, size_t size) const {
    return follow ? ::listxattr(path.constData(), names, size) : ::llistxattr(path.constData(), names, size);
  }
  ssize_t get(const char* name, void* value, size_t size) const {
    return follow ? ::getxattr(path.constData(), name, value, size) : ::lgetxattr(path.constData(), name, value, size);
  }
};

// Gives the new file `fd` what the file it replaces has beyond its bytes:
// its owner and group where this user may set them (root may), its
// permissions, its access list (none where it had none, whatever the
// folder's default list gave the new file) and extended attributes, never
// its capabilities. What the file system does not store, or the user may
// not set, is left as the new file has it while that gives no one more than
// the old file did. 0, or the error number of what could not be kept.
int keepWhatItHad(int fd, const Old& old) {
  struct stat mine {};
  if (::fstat(fd, &mine) == 0 && (mine.st_uid != old.st.st_uid || mine.st_gid != old.st.st_gid)) {
    // Before the permissions: a change of owner clears the set-id bits.
    if (::fchown(fd, old.st.st_uid, old.st.st_gid) != 0) (void)::fchown(fd, uid_t(-1), old.st.st_gid);
  }
  // Before the permissions too: the mode then stands without a list's mask.
  if (old.get(kAccessList, nullptr, 0) < 0) {
    if (errno != ENODATA && errno != ENOTSUP && errno != ENOSYS) return errno;
    if (::fgetxattr(fd, kAccessList, nullptr, 0) >= 0 && ::fremovexattr(fd, kAccessList) != 0) return errno;
  }
  if (::fchmod(fd, old.st.st_mode & 07777) != 0) {
    const int err = errno;
    if (!notStoredOrNotHis(err)) return err;
    // Refused as a file the user may not make as the old one was.
    struct stat now {};
    if (::fstat(fd, &now) != 0 || !givesNoMore(now, old.st)) return EPERM;
  }
  // After the permissions, which would change an access list's mask.
  ssize_t size = old.list(nullptr, 0);
  if (size < 0) return errno == ENOTSUP || errno == ENOSYS ? 0 : errno;
  QByteArray names(size, '\0');
  size = old.list(names.data(), size_t(names.size()));
  if (size < 0) return errno == ERANGE ? EAGAIN : errno;
  names.truncate(size);
  for (const QByteArray& attribute : names.split('\0')) {
    if (attribute.isEmpty() || attribute == kCapabilities) continue;
    ssize_t n = old.get(attribute.constData(), nullptr, 0);
    QByteArray value(std::max<ssize_t>(n, 0), '\0');
    if (n > 0) n = old.get(attribute.constData(), value.data(), size_t(value.size()));
    if (n < 0) {
      if (errno == ENODATA) continue;  // gone meanwhile
      return errno;
    }
    value.truncate(n);
    if (::fsetxattr(fd, attribute.constData(), value.constData(), size_t(value.size()), 0) != 0 &&
        !(systemsOwn(attribute.constData()) && (errno == EPERM || errno == EACCES || errno == ENOTSUP)))
      return errno;
  }
  return 0;
}

}  // namespace

bool writeWhole(const QString& path, const QByteArray& bytes, QString* error, Existing existing, bool* existed) {
  WholeFile file(path, existing);
  const bool ok = file.begin(error) && file.write(bytes) == bytes.size() && file.commit(error);
  if (!ok && error && error->isEmpty()) *error = file.failureText();
  if (existed) *existed = file.existed();
  return ok;
}

// ------------------------------------------------------------------ WholeFile

WholeFile::WholeFile(const QString& path, Existing existing) : path_(path), existing_(existing) {}

WholeFile::~WholeFile() { discard(); }

QString WholeFile::failureText() const {
  if (err_ == 0) return QString();
  if (!told_.isEmpty()) return told_;
  return failure(err_, path_, Doing::Write);
}

void WholeFile::failWith(int err) {
  if (err_ == 0) err_ = err == 0 ? EIO : err;
}

// A refusal the folder makes (no right to make or rename a file in it) is
// told naming the folder: the file itself may well be writable.
void WholeFile::failIn(int err) {
  if (err_ != 0) return;
  failWith(err);
  if (told_.isEmpty() && (err == EACCES || err == EPERM) && folder_ >= 0 &&
      ::faccessat(folder_, ".", W_OK | X_OK, AT_EACCESS) != 0)
    told_ = QStringLiteral("没有写入文件夹“%1”的权限，文件“%2”无法写入。")
                .arg(shown(QFile::decodeName(folderPath_)), shown(path_));
}

bool WholeFile::begin(QString* error) {
  discard();
  existed_ = false;
  auto fail = [&](int err) {
    failIn(err);
    if (error) *error = failureText();
    closeFd(folder_);
    return false;
  };
  if (path_.isEmpty()) return fail(ENOENT);
  if (QFileInfo(path_).fileName().isEmpty()) return fail(EISDIR);
  Place place;
  if (const int err = resolve(QFile::encodeName(QFileInfo(path_).absoluteFilePath()), &place)) {
    if (!place.refusedLink.isEmpty())
      told_ = QStringLiteral("“%1”是其他用户在共用文件夹中建立的链接，为安全起见，不经由它写入文件。")
                  .arg(shown(QFile::decodeName(place.refusedLink)));
    return fail(err);
  }
  folder_ = place.folder;
  folderPath_ = place.folderPath;
  name_ = place.name;
  struct stat st {};
  const bool exists = ::fstatat(folder_, name_.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists && S_ISDIR(st.st_mode)) return fail(EISDIR);
  // Only a plain file is replaced: a device or a pipe in its place (or
  // named by a link) stays what it is.
  if (exists && !S_ISREG(st.st_mode)) {
    told_ = QStringLiteral("“%1”不是普通文件，无法写入。").arg(shown(path_));
    return fail(EINVAL);
  }
  if (existing_ == Existing::Keep && exists) {
    existed_ = true;
    return fail(EEXIST);
  }
  // The folder's right is enough to rename over a file: a file the user may
  // not write is refused here, as every writer refuses it (root writes on).
  if (exists && ::faccessat(folder_, name_.constData(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) {
    const int err = errno;
    told_ = failure(err, path_, Doing::Write);
    return fail(err);
  }
  removeLeftovers(folder_, name_);
  // Where the file system allows, the new file has no name until it is
  // whole: a writer killed meanwhile leaves nothing.
  int fd;
  do {
    fd = ::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) {
    // Held, as a file beside is: its name for a moment at the end is its.
    int err = 0;
    if (!hold(fd, &err)) {
      ::close(fd);
      return fail(err);
    }
    fd_ = fd;
  } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    return fail(errno);
  }
  // Elsewhere a named file beside, held while it is written.
  for (int attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
    const QByteArray name = besideNameFor(name_);
    fd = ::openat(folder_, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST || errno == EINTR) continue;
      return fail(errno);
    }
    int err = 0;
    struct stat held {};
    if (!hold(fd, &err)) {
      ::close(fd);
      // Another writer's clean-up took it between its making and its lock,
      // and removes it; anything else is this write's failure, and the file
      // goes with it.
      if (err == EWOULDBLOCK) continue;
      ::unlinkat(folder_, name.constData(), 0);
      return fail(err);
    }
    if (::fstat(fd, &held) != 0 || held.st_nlink == 0) {
      ::close(fd);
      continue;
    }
    fd_ = fd;
    beside_ = name;
  }
  if (fd_ < 0) return fail(EEXIST);
  QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  return true;
}

qint64 WholeFile::readData(char*, qint64) { return -1; }

qint64 WholeFile::writeData(const char* data, qint64 size) {
  if (fd_ < 0 || err_ != 0) return -1;
  if (const int err = writeAll(fd_, data, size)) {
    failWith(err);
    return -1;
  }
  return size;
}

bool WholeFile::writeAt(qint64 offset, const char* data, qint64 size) {
  if (fd_ < 0 || err_ != 0) return false;
  if (const int err = writeAll(fd_, data, size, offset)) {
    failWith(err);
    return false;
  }
  return true;
}

// The no-replace move of the file beside onto its place, on any file system:
// an atomic no-replace rename, else a hard link (which refuses a name that
// is there just the same), else, where the file system has neither (a FAT
// stick, some network disks), a rename once the name is seen free.
int WholeFile::placeBesideKeeping() {
  if (::renameat2(folder_, beside_.constData(), folder_, name_.constData(), RENAME_NOREPLACE) == 0) return 0;
  int err = errno;
  if (err != EINVAL && err != ENOSYS && err != EOPNOTSUPP) return err;
  if (::linkat(folder_, beside_.constData(), folder_, name_.constData(), 0) == 0) {
    ::unlinkat(folder_, beside_.constData(), 0);
    return 0;
  }
  err = errno;
  if (err != EPERM && err != EOPNOTSUPP && err != ENOSYS && err != EMLINK) return err;
  struct stat st {};
  if (::fstatat(folder_, name_.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  return ::renameat(folder_, beside_.constData(), folder_, name_.constData()) == 0 ? 0 : errno;
}

bool WholeFile::commit(QString* error) {
  int held = -1;  // keeps the lock on the file while it takes its names
  Old old;
  auto fail = [&](int err) {
    failIn(err);
    if (error) *error = failureText();
    removeBeside();
    closeFd(held);
    closeFd(old.fd);
    return false;
  };
  // What begin() found at the name was a plain file or nothing (links
  // followed): anything else there now came while the file was written.
  auto changed = [&] {
    told_ = QStringLiteral("文件“%1”在写入期间被其他程序更换，未写入。").arg(shown(path_));
    return fail(EINVAL);
  };
  auto plainOrNothing = [&] {
    struct stat st {};
    return ::fstatat(folder_, name_.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISREG(st.st_mode);
  };
  if (fd_ < 0) return fail(err_ != 0 ? err_ : EBADF);
  if (err_ != 0) return fail(err_);
  if (existing_ == Existing::Replace) {
    old.fd = ::openat(folder_, name_.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (old.fd < 0 && errno != ENOENT) return fail(errno);
    if (old.fd >= 0) {
      if (::fstat(old.fd, &old.st) != 0) return fail(errno);
      if (!S_ISREG(old.st.st_mode)) return changed();
      old.follow = ::access("/proc/self/fd", F_OK) == 0;
      old.path = old.follow ? "/proc/self/fd/" + QByteArray::number(old.fd) : joined(folderPath_, name_);
      if (const int err = keepWhatItHad(fd_, old)) return fail(err);
    }
  }
  if (const int err = syncFd(fd_)) return fail(err);
  held = ::dup(fd_);
  if (held < 0) return fail(errno);
  const int fd = std::exchange(fd_, -1);
  QIODevice::close();
  if (::close(fd) != 0 && errno != EINTR) return fail(errno);
  if (beside_.isEmpty()) {
    // The whole file is linked in: straight at its place when no file may
    // be replaced, else under a hidden name first.
    if (existing_ == Existing::Keep) {
      if (const int err = linkIn(held, folder_, name_)) {
        existed_ = err == EEXIST;
        return fail(err);
      }
    } else {
      int err = EEXIST;
      for (int attempt = 0; err == EEXIST && attempt < 100; ++attempt) {
        beside_ = besideNameFor(name_);
        err = linkIn(held, folder_, beside_);
      }
      if (err != 0) {
        beside_.clear();
        return fail(err);
      }
    }
  }
  if (!beside_.isEmpty()) {
    if (existing_ == Existing::Keep) {
      if (const int err = placeBesideKeeping()) {
        existed_ = err == EEXIST;
        return fail(err);
      }
    } else {
      // The check just before the move: from here the name is the system's.
      if (!plainOrNothing()) return changed();
      if (::renameat(folder_, beside_.constData(), folder_, name_.constData()) != 0) return fail(errno);
    }
  }
  beside_.clear();
  closeFd(held);
  closeFd(old.fd);
  syncFolder(folder_);
  closeFd(folder_);
  return true;
}

void WholeFile::discard() {
  removeBeside();
  closeFd(folder_);
  err_ = 0;
  told_.clear();
}

void WholeFile::removeBeside() {
  closeFd(fd_);
  if (isOpen()) QIODevice::close();
  if (!beside_.isEmpty()) {
    if (folder_ >= 0) ::unlinkat(folder_, beside_.constData(), 0);
    beside_.clear();
  }
}

}  // namespace files
