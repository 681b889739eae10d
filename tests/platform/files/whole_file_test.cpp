#include "platform/files/reading.h"
#include "platform/files/whole_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "disk_room.h"
#include "ordinary_user.h"

namespace {

using testenv::bytesOf;
using testenv::entriesOf;

QByteArray pattern(qsizetype n) {
  QByteArray out(n, '\0');
  for (qsizetype i = 0; i < n; ++i) out[i] = char('a' + i % 26);
  return out;
}

// Each way of writing a file, writing `bytes` to `path`.
struct Writer {
  const char* name;
  std::function<bool(const QString& path, const QByteArray& bytes, QString* error)> write;
};

const std::vector<Writer>& writers() {
  static const std::vector<Writer> all{
      {"writeWhole", [](const QString& p, const QByteArray& b, QString* e) { return files::writeWhole(p, b, e); }},
      // A streaming writer writing in pieces, as a PDF or a workbook does.
      {"WholeFile",
       [](const QString& p, const QByteArray& b, QString* e) {
         files::WholeFile f(p);
         if (!f.begin(e)) return false;
         for (qsizetype at = 0; at < b.size(); at += 1000)
           if (f.write(b.mid(at, 1000)) < 0) break;
         return f.commit(e);
       }},
  };
  return all;
}

// A disk with 0, 2 KB and 6 KB of room: every writer refuses a 9,000-byte
// file, tells why naming the file, and leaves the old file byte for byte
// with nothing beside it.
TEST(WholeFile, AFileTheDiskCannotTakeLeavesTheOldFileAsItWas) {
  const QByteArray old = pattern(300);
  const QByteArray wanted = pattern(9000);
  for (const Writer& w : writers()) {
    for (rlim_t room : {rlim_t(0), rlim_t(2048), rlim_t(6144)}) {
      SCOPED_TRACE(std::string(w.name) + " with room " + std::to_string(room));
      QTemporaryDir dir;
      const QString path = dir.filePath(QStringLiteral("检录表.txt"));
      {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
      }
      QString error;
      bool ok;
      {
        testenv::FileSizeLimit limit(old.size() + room);
        ok = w.write(path, wanted, &error);
      }
      EXPECT_FALSE(ok);
      EXPECT_EQ(error, QStringLiteral("文件“%1”超过了系统允许的大小，无法写入。").arg(QDir::toNativeSeparators(path)));
      EXPECT_EQ(bytesOf(path), old);
      EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("检录表.txt")});
    }
  }
}

// With room, each writer writes the whole file, over an old one or new.
TEST(WholeFile, WithRoomTheWholeFileIsWritten) {
  const QByteArray wanted = pattern(70000);
  for (const Writer& w : writers()) {
    SCOPED_TRACE(w.name);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    QString error;
    ASSERT_TRUE(w.write(path, wanted, &error)) << error.toStdString();
    EXPECT_EQ(bytesOf(path), wanted);
    ASSERT_TRUE(w.write(path, QByteArray("tail"), &error)) << error.toStdString();
    EXPECT_EQ(bytesOf(path), QByteArray("tail"));
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("a.txt")});
  }
}

// A real disk filled up: the same promise, told as a full disk.
TEST(WholeFile, AFullDiskLeavesTheOldFileAsItWas) {
  const QByteArray old = pattern(300);
  for (const Writer& w : writers()) {
    for (qint64 room : {0, 4096, 8192}) {
      SCOPED_TRACE(std::string(w.name) + " with room " + std::to_string(room));
      testenv::SmallDisk disk;
      if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
      const QString path = disk.file(QStringLiteral("page.html"));
      ASSERT_TRUE(files::writeWhole(path, old, nullptr));
      disk.leaveRoom(room);
      QString error;
      EXPECT_FALSE(w.write(path, pattern(room + 9000), &error));
      EXPECT_EQ(error, QStringLiteral("磁盘已满，文件“%1”无法写入。").arg(path));
      EXPECT_EQ(bytesOf(path), old);
      EXPECT_EQ(entriesOf(disk.path()), (QStringList{QStringLiteral(".filler"), QStringLiteral("page.html")}));
    }
  }
}

TEST(WholeFile, PlacesThatAreNoFileAreToldInChinese) {
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("导出"));
  ASSERT_TRUE(QDir().mkdir(folder));
  const QString plain = dir.filePath(QStringLiteral("plain.txt"));
  ASSERT_TRUE(files::writeWhole(plain, "x", nullptr));
  const QString missing = dir.filePath(QStringLiteral("无此文件夹/a.txt"));
  const QString under = plain + QStringLiteral("/a.txt");
  struct Case {
    QString path;
    QString written, read;
  } cases[] = {
      {folder, QStringLiteral("“%1”是一个文件夹，不能作为文件写入。").arg(folder),
       QStringLiteral("“%1”是一个文件夹，不是文件。").arg(folder)},
      {missing, QStringLiteral("文件“%1”所在的文件夹不存在，无法写入。").arg(missing),
       QStringLiteral("文件“%1”不存在。").arg(missing)},
      {under, QStringLiteral("文件“%1”的路径中有一部分不是文件夹，无法写入。").arg(under),
       QStringLiteral("文件“%1”的路径中有一部分不是文件夹，找不到该文件。").arg(under)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    for (const Writer& w : writers()) {
      QString error;
      EXPECT_FALSE(w.write(c.path, "x", &error)) << w.name;
      EXPECT_EQ(error, c.written) << w.name;
    }
    QString error;
    EXPECT_FALSE(files::readWhole(c.path, nullptr, &error));
    EXPECT_EQ(error, c.read);
  }
  EXPECT_TRUE(QFileInfo(folder).isDir());
  EXPECT_EQ(bytesOf(plain), QByteArray("x"));
}

// Kept files keep their permissions; Existing::Keep leaves a file there alone.
TEST(WholeFile, KeepsWhatStandsThere) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("a.txt"));
  ASSERT_TRUE(files::writeWhole(path, "old", nullptr));
  ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
  ASSERT_TRUE(files::writeWhole(path, "new", nullptr));
  EXPECT_FALSE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther));
  bool existed = false;
  QString error;
  EXPECT_FALSE(files::writeWhole(path, "newer", &error, files::Existing::Keep, &existed));
  EXPECT_TRUE(existed);
  EXPECT_EQ(error, QStringLiteral("文件“%1”已存在。").arg(path));
  EXPECT_EQ(bytesOf(path), QByteArray("new"));
  EXPECT_TRUE(files::writeWhole(dir.filePath(QStringLiteral("b.txt")), "b", &error, files::Existing::Keep, &existed));
  EXPECT_FALSE(existed);
  EXPECT_EQ(entriesOf(dir.path()), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
}

// A file kept through a link (on a stick, in a synced folder) is written
// where the link names it, whole; the link stays a link.
TEST(WholeFile, ALinkIsFollowedToTheFileItNames) {
  for (const Writer& w : writers()) {
    SCOPED_TRACE(w.name);
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("导出")) && QDir(dir.path()).mkpath(QStringLiteral("U盘")));
    const QString stick = dir.filePath(QStringLiteral("U盘"));
    const QString real = stick + QStringLiteral("/page.htm");
    ASSERT_TRUE(files::writeWhole(real, "old", nullptr));
    struct Case {
      const char* name;
      QString link;  // the name the writer is given
      QString named;  // the file the link names, in the end
    };
    const QString out = dir.filePath(QStringLiteral("导出/"));
    // A chain as long as the system follows, of relative and absolute links.
    QString chainEnd = real;
    for (int k = 0; k < 40; ++k) {
      const QString next = out + QStringLiteral("chain%1").arg(k);
      ASSERT_TRUE(QFile::link(k % 2 ? chainEnd : QFileInfo(chainEnd).fileName().prepend(
                                                      k == 0 ? QStringLiteral("../U盘/") : QString()),
                              next));
      chainEnd = next;
    }
    ASSERT_TRUE(QFile::link(QStringLiteral("../U盘/new.htm"), out + QStringLiteral("dangling")));
    const Case cases[] = {
        {"relative", out + QStringLiteral("rel"), real},
        {"a chain of 40", chainEnd, real},
        {"dangling", out + QStringLiteral("dangling"), stick + QStringLiteral("/new.htm")},
    };
    ASSERT_TRUE(QFile::link(QStringLiteral("../U盘/page.htm"), cases[0].link));
    // Broken links listed too.
    auto links = [&] {
      return QDir(out).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).join(u' ').toStdString();
    };
    const std::string linksBefore = links();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const QString target = QFileInfo(c.link).symLinkTarget();
      const QByteArray bytes = pattern(5000) + c.name;
      QString error;
      ASSERT_TRUE(w.write(c.link, bytes, &error)) << error.toStdString();
      EXPECT_EQ(bytesOf(c.named), bytes);
      EXPECT_TRUE(QFileInfo(c.link).isSymLink());
      EXPECT_EQ(QFileInfo(c.link).symLinkTarget(), target);
    }
    EXPECT_EQ(links(), linksBefore);
    EXPECT_EQ(entriesOf(stick), (QStringList{QStringLiteral("new.htm"), QStringLiteral("page.htm")}));

    // One link more than the system follows is refused as a loop is.
    const QString beyond = out + QStringLiteral("chain40");
    ASSERT_TRUE(QFile::link(chainEnd, beyond));
    QString refused;
    EXPECT_FALSE(w.write(beyond, "x", &refused));
    EXPECT_EQ(refused, QStringLiteral("文件“%1”的路径中符号链接过多，无法写入。").arg(beyond));
    EXPECT_EQ(bytesOf(real), pattern(5000) + "a chain of 40");
    ASSERT_TRUE(QFile::remove(beyond));

    // A loop of links is refused naming the name given; the links stay.
    const QString a = out + QStringLiteral("a"), b = out + QStringLiteral("b");
    ASSERT_TRUE(QFile::link(QStringLiteral("b"), a) && QFile::link(QStringLiteral("a"), b));
    QString error;
    EXPECT_FALSE(w.write(a, "x", &error));
    EXPECT_EQ(error, QStringLiteral("文件“%1”的路径中符号链接过多，无法写入。").arg(a));
    EXPECT_TRUE(QFileInfo(a).isSymLink() && QFileInfo(b).isSymLink());
  }
}

// A file the user may not write (0444) is refused as every writer refuses
// it, naming the file, and stays as it was; through a link just the same.
// Root writes it as root may, and it keeps its mode.
TEST(WholeFile, AFileTheUserMayNotWriteIsRefused) {
  auto asOrdinaryUser = [] {
    char folder[] = "/tmp/wfro-XXXXXX";
    testenv::becomeOrdinaryUserIn(folder);
    const QString dir = QString::fromLocal8Bit(folder);
    const QString path = dir + QStringLiteral("/成绩.pdf");
    const QString link = dir + QStringLiteral("/link.pdf");
    bool held = files::writeWhole(path, "old", nullptr) && QFile::link(QStringLiteral("成绩.pdf"), link) &&
                ::chmod(QFile::encodeName(path).constData(), 0444) == 0;
    for (const Writer& w : writers()) {
      for (const QString& name : {path, link}) {
        QString error;
        const bool wrote = w.write(name, "new", &error);
        const bool told = error == QStringLiteral("没有写入文件“%1”的权限。").arg(name);
        struct stat st {};
        const bool kept = bytesOf(path) == "old" && ::stat(QFile::encodeName(path).constData(), &st) == 0 &&
                          (st.st_mode & 07777) == 0444 && QFileInfo(link).isSymLink() &&
                          entriesOf(dir) == QStringList({QStringLiteral("link.pdf"), QStringLiteral("成绩.pdf")});
        if (wrote || !told || !kept) {
          std::fprintf(stderr, "%s %s: wrote %d, told %d (%s), kept %d\n", w.name, qPrintable(name), int(wrote),
                       int(told), qPrintable(error), int(kept));
          held = false;
        }
      }
    }
    ::chmod(folder, 0700);
    QDir(dir).removeRecursively();
    std::fprintf(stderr, held ? "refused\n" : "written\n");
    std::exit(held ? 0 : 1);
  };
  EXPECT_EXIT(asOrdinaryUser(), ::testing::ExitedWithCode(0), "refused");

  if (::geteuid() != 0) return;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("成绩.pdf"));
  for (const Writer& w : writers()) {
    SCOPED_TRACE(w.name);
    ASSERT_TRUE(files::writeWhole(path, "old", nullptr));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    QString error;
    EXPECT_TRUE(w.write(path, "new", &error)) << error.toStdString();
    EXPECT_EQ(bytesOf(path), QByteArray("new"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
  }
}

// A name the folder takes (255 bytes: 85 × 赛) is written by every writer,
// and read back (its file on the way takes a hidden name beside it, cut to
// fit); one byte more is refused naming the file.
TEST(WholeFile, TheLongestNameTheFolderTakesIsWritten) {
  QTemporaryDir dir;
  const QString longest = dir.filePath(QString(QStringLiteral("赛")).repeated(85));
  ASSERT_EQ(QFile::encodeName(QFileInfo(longest).fileName()).size(), 255);
  for (const Writer& w : writers()) {
    SCOPED_TRACE(w.name);
    QString error;
    ASSERT_TRUE(w.write(longest, pattern(3000), &error)) << error.toStdString();
    QByteArray back;
    ASSERT_TRUE(files::readWhole(longest, &back, &error)) << error.toStdString();
    EXPECT_EQ(back, pattern(3000));
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QFileInfo(longest).fileName()});
    const QString tooLong = longest + u'x';
    EXPECT_FALSE(w.write(tooLong, "x", &error));
    EXPECT_EQ(error, QStringLiteral("文件名“%1”太长，无法写入。").arg(tooLong));
  }
}

QString textOf(const char* format, const QString& a, const QString& b = QString()) {
  QString out = QString::fromUtf8(format).arg(a);
  return b.isEmpty() ? out : out.arg(b);
}

struct stat statOf(const QString& path, bool follow = false) {
  struct stat st {};
  const QByteArray p = QFile::encodeName(path);
  if ((follow ? ::stat(p.constData(), &st) : ::lstat(p.constData(), &st)) != 0) st.st_mode = 0;
  return st;
}

// A link in a folder everyone may write and only owners may remove from
// (sticky, as /tmp) is followed only when the user or the folder's owner
// made it: a link another user left there, naming a file of the official's
// (or of root's), is refused naming the link, and nothing is written. Links
// are given to other users with lchown, which root may do.
TEST(WholeFile, ALinkAnotherUserLeftInASharedFolderIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "links of other users are made as root";
  constexpr uid_t kOther = 1000;
  struct Case {
    const char* name;
    mode_t folderMode;
    uid_t folderOwner;
    uid_t linkOwner;
    bool throughFolder;  // the link names the file's folder, not the file
    bool followed;
  } cases[] = {
      {"another user's link in /tmp", 01777, 0, kOther, false, false},
      {"another user's link to a folder in /tmp", 01777, 0, kOther, true, false},
      {"the user's own link", 01777, 0, 0, false, true},
      {"the folder owner's link", 01777, kOther, kOther, false, true},
      {"a folder that is not sticky", 0777, 0, kOther, false, true},
      {"a sticky folder not everyone may write", 01775, 0, kOther, false, true},
  };
  for (const Writer& w : writers()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(w.name) + ", " + c.name);
      QTemporaryDir dir;
      const QString victim = dir.filePath(QStringLiteral("private/dbchair.db"));
      ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("private")) && QDir(dir.path()).mkpath(QStringLiteral("shared")));
      ASSERT_TRUE(files::writeWhole(victim, "precious", nullptr));
      ASSERT_EQ(::chmod(QFile::encodeName(victim).constData(), 0600), 0);
      const QString shared = dir.filePath(QStringLiteral("shared"));
      ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), c.folderOwner, c.folderOwner), 0);
      ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), c.folderMode), 0);
      const QString link = shared + (c.throughFolder ? QStringLiteral("/导出") : QStringLiteral("/成绩.xls"));
      ASSERT_TRUE(QFile::link(c.throughFolder ? QFileInfo(victim).path() : victim, link));
      ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), c.linkOwner, c.linkOwner), 0);
      const QString given = c.throughFolder ? link + QStringLiteral("/dbchair.db") : link;
      QString error;
      const bool wrote = w.write(given, "the export", &error);
      EXPECT_EQ(wrote, c.followed) << error.toStdString();
      EXPECT_EQ(bytesOf(victim), c.followed ? QByteArray("the export") : QByteArray("precious"));
      if (!c.followed)
        EXPECT_EQ(error, textOf("“%1”是其他用户在共用文件夹中建立的链接，为安全起见，不经由它写入文件。", link));
      EXPECT_TRUE(QFileInfo(link).isSymLink());
      EXPECT_EQ(entriesOf(shared).size(), 1);
      EXPECT_EQ(entriesOf(QFileInfo(victim).path()), QStringList{QStringLiteral("dbchair.db")});
    }
  }

  // An ordinary user (nobody) meets a link a second user (1000) left in a
  // root's shared folder, naming the first user's own file.
  QTemporaryDir shared;
  ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
  auto asOrdinaryUser = [&] {
    const QString mine = shared.filePath(QStringLiteral("mine.txt")), link = shared.filePath(QStringLiteral("page.htm"));
    if (!files::writeWhole(mine, "mine", nullptr) || ::chown(QFile::encodeName(mine).constData(), 65534, 65534) != 0 ||
        !QFile::link(mine, link) || ::lchown(QFile::encodeName(link).constData(), kOther, kOther) != 0 ||
        ::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
      std::exit(4);
    QString error;
    const bool refused = !files::writeWhole(link, "theirs", &error) && bytesOf(mine) == "mine";
    std::fprintf(stderr, "%s\n", qPrintable(error));
    std::exit(refused ? 0 : 1);
  };
  EXPECT_EXIT(asOrdinaryUser(), ::testing::ExitedWithCode(0), "共用文件夹");
}

// Only a plain file is replaced: a pipe or a device at the path, or named by
// a link, is refused naming the path given, and stays what it is. (The
// device is a node of the test's own, as /dev/null is.)
TEST(WholeFile, OnlyAPlainFileIsReplaced) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath(QStringLiteral("pipe"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
  QStringList nodes{fifo};
  const QString device = dir.filePath(QStringLiteral("null"));
  if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0) nodes << device;
  for (const Writer& w : writers()) {
    for (const QString& node : nodes) {
      const QString link = node + QStringLiteral("-link.txt");
      if (!QFileInfo::exists(link) && !QFileInfo(link).isSymLink()) ASSERT_TRUE(QFile::link(node, link));
      const mode_t kind = statOf(node).st_mode & S_IFMT;
      for (const QString& given : {node, link}) {
        SCOPED_TRACE(std::string(w.name) + " " + given.toStdString());
        QString error;
        EXPECT_FALSE(w.write(given, "x", &error));
        EXPECT_EQ(error, textOf("“%1”不是普通文件，无法写入。", given));
        EXPECT_EQ(statOf(node).st_mode & S_IFMT, kind);
        EXPECT_TRUE(QFileInfo(link).isSymLink());
      }
    }
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot).size(),
            nodes.size() * 2);
}

// A version 2 POSIX access list as the system keeps it in its attribute:
// the owner rw, the user `user` rw, the group r, the mask rw, others none.
QByteArray accessList(uint32_t user) {
  QByteArray out;
  auto put32 = [&](uint32_t v) {
    for (int k = 0; k < 4; ++k) out += char(v >> (8 * k));
  };
  auto entry = [&](uint16_t tag, uint16_t perm, uint32_t id) {
    out += char(tag);
    out += char(tag >> 8);
    out += char(perm);
    out += char(perm >> 8);
    put32(id);
  };
  put32(2);
  entry(0x01, 6, UINT32_MAX);
  entry(0x02, 6, user);
  entry(0x04, 4, UINT32_MAX);
  entry(0x10, 6, UINT32_MAX);
  entry(0x20, 0, UINT32_MAX);
  return out;
}

QByteArray attributeOf(const QString& path, const char* name) {
  QByteArray value(4096, '\0');
  const ssize_t n = ::getxattr(QFile::encodeName(path).constData(), name, value.data(), size_t(value.size()));
  return n < 0 ? QByteArray() : value.left(n);
}

// What the file holds beyond its bytes, as compared before and after a write.
std::string metaOf(const QString& path) {
  const struct stat st = statOf(path);
  return std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) + " " + std::to_string(st.st_mode & 07777) +
         " acl " + attributeOf(path, "system.posix_acl_access").toHex().toStdString() + " note " +
         attributeOf(path, "user.note").toStdString();
}

// A file replaced keeps its owner and group (root sets them), its access
// list and its extended attributes, so a colleague the list names and the
// official whose file root saved may still write it. A file with a second
// name is written under the name given; the other keeps the old bytes.
TEST(WholeFile, AReplacedFileKeepsItsOwnerAccessListAndAttributes) {
  auto check = [](const QString& dir, bool chowned) {
    const QString path = dir + QStringLiteral("/成绩.xlsx");
    if (!files::writeWhole(path, "old", nullptr)) return std::string("no old file");
    const QByteArray p = QFile::encodeName(path);
    if (chowned && ::chown(p.constData(), 65534, 65534) != 0) return std::string("chown");
    const QByteArray acl = accessList(1000);
    if (::setxattr(p.constData(), "user.note", "第一天", 9, 0) != 0 ||
        ::setxattr(p.constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0) != 0)
      return std::string("skip: ") + std::strerror(errno);
    const std::string before = metaOf(path);
    for (const Writer& w : writers()) {
      QString error;
      if (!w.write(path, w.name, &error)) return std::string(w.name) + ": " + error.toStdString();
      if (bytesOf(path) != w.name || metaOf(path) != before)
        return std::string(w.name) + ": " + before + " became " + metaOf(path);
    }
    const QString second = dir + QStringLiteral("/second.xlsx");
    if (::link(p.constData(), QFile::encodeName(second).constData()) != 0) return std::string("link");
    if (!files::writeWhole(path, "split", nullptr) || bytesOf(second) != "WholeFile" || bytesOf(path) != "split")
      return std::string("the hard link was not split");
    return std::string();
  };
  {
    QTemporaryDir dir;
    const std::string told = check(dir.path(), ::geteuid() == 0);
    if (told.rfind("skip", 0) == 0) GTEST_SKIP() << told;
    EXPECT_EQ(told, "");
  }
  auto asOrdinaryUser = [&] {
    char base[] = "/tmp/wfkeep-XXXXXX";
    testenv::becomeOrdinaryUserIn(base);
    const std::string told = check(QString::fromLocal8Bit(base), false);
    QDir(QString::fromLocal8Bit(base)).removeRecursively();
    std::fprintf(stderr, "%s.\n", told.c_str());
    std::exit(told.empty() ? 0 : 1);
  };
  EXPECT_EXIT(asOrdinaryUser(), ::testing::ExitedWithCode(0), "");
}

// A folder whose default access list gives nobody rw holds a 0640 file made
// before the list, with none: the file written in its place has none
// either, and its mode, so nobody may not read what he could not. A file new
// to the folder takes the folder's list, as the system gives it.
TEST(WholeFile, AFoldersDefaultAccessListNeverReachesAFileThatHadNone) {
  for (const Writer& w : writers()) {
    SCOPED_TRACE(w.name);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("成绩.xlsx")), fresh = dir.filePath(QStringLiteral("new.xlsx"));
    ASSERT_TRUE(files::writeWhole(path, "old", nullptr));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    const QByteArray list = accessList(65534);
    if (::setxattr(QFile::encodeName(dir.path()).constData(), "system.posix_acl_default", list.constData(),
                   size_t(list.size()), 0) != 0)
      GTEST_SKIP() << "no access lists here: " << std::strerror(errno);
    QString error;
    ASSERT_TRUE(w.write(path, "new", &error)) << error.toStdString();
    ASSERT_TRUE(w.write(fresh, "new", &error)) << error.toStdString();
    EXPECT_EQ(bytesOf(path), QByteArray("new"));
    EXPECT_EQ(attributeOf(path, "system.posix_acl_access").toHex().toStdString(), "");
    EXPECT_EQ(statOf(path).st_mode & 07777, 0640u);
    EXPECT_FALSE(attributeOf(fresh, "system.posix_acl_access").isEmpty());
  }
}

// Root saving a file that carries capabilities: the new contents carry
// none, as the system drops them on any write of a file's contents; the
// file's other attributes stay.
TEST(WholeFile, AFilesCapabilitiesAreNotGivenToNewContents) {
  if (::geteuid() != 0) GTEST_SKIP() << "capabilities are set by root";
  for (const Writer& w : writers()) {
    SCOPED_TRACE(w.name);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tool"));
    ASSERT_TRUE(files::writeWhole(path, "old", nullptr));
    const QByteArray p = QFile::encodeName(path);
    // Version 2: the magic, then the permitted and inheritable sets, low
    // and high words: the right to bind a low port.
    const uint32_t capabilities[5] = {0x02000000, 1u << 10, 0, 0, 0};
    if (::setxattr(p.constData(), "security.capability", capabilities, sizeof capabilities, 0) != 0 ||
        ::setxattr(p.constData(), "user.note", "第一天", 9, 0) != 0)
      GTEST_SKIP() << "no capabilities here: " << std::strerror(errno);
    QString error;
    ASSERT_TRUE(w.write(path, "new", &error)) << error.toStdString();
    EXPECT_EQ(bytesOf(path), QByteArray("new"));
    EXPECT_EQ(attributeOf(path, "security.capability").toHex().toStdString(), "");
    EXPECT_EQ(attributeOf(path, "user.note"), QByteArray("第一天"));
  }
}

// A USB stick as the programs meet one on a kernel without FAT or exFAT of
// its own, through its FUSE driver: FAT (fusefat), which stores no mode or
// owner, and exFAT on a loop device mounted for every user (umask=000),
// which shows every file as root's, 0777. Mounted by root; why not, told.
class Stick {
 public:
  enum Kind { Fat, ExFat };
  explicit Stick(Kind kind) {
    if (::geteuid() != 0) {
      why_ = "sticks are mounted by root";
      return;
    }
    // Where an ordinary user reaches it too.
    if (::chmod(QFile::encodeName(dir_.path()).constData(), 0755) != 0) return;
    const QString image = dir_.filePath(QStringLiteral("stick.img"));
    {
      QFile f(image);
      why_ = "no image can be made";
      if (!f.open(QIODevice::WriteOnly) || !f.resize(qint64(16) << 20)) return;
    }
    if (!QDir(dir_.path()).mkdir(QStringLiteral("stick"))) return;
    if (kind == Fat) {
      if (!run("mkfs.vfat", {image}) || !run("fusefat", {QStringLiteral("-o"), QStringLiteral("rw+,allow_other"), image, path()}))
        return;
    } else {
      QByteArray device;
      if (!run("mkfs.exfat", {image}) || !run("losetup", {QStringLiteral("-f"), QStringLiteral("--show"), image}, &device))
        return;
      loop_ = QString::fromLocal8Bit(device.trimmed());
      if (!run("mount.exfat-fuse", {QStringLiteral("-o"), QStringLiteral("umask=000,allow_other"), loop_, path()})) return;
    }
    struct statfs fs {};
    mounted_ = ::statfs(QFile::encodeName(path()).constData(), &fs) == 0 && fs.f_type == 0x65735546;  // FUSE
    if (!mounted_) why_ = "the stick was not mounted";
  }
  ~Stick() {
    if (mounted_) run("umount", {path()});
    if (!loop_.isEmpty()) run("losetup", {QStringLiteral("-d"), loop_});
  }
  bool mounted() const { return mounted_; }
  std::string why() const { return why_; }
  QString path() const { return dir_.filePath(QStringLiteral("stick")); }

 private:
  bool run(const char* program, const QStringList& args, QByteArray* out = nullptr) {
    const QString found = QStandardPaths::findExecutable(QString::fromLatin1(program),
                                                         {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
    if (found.isEmpty()) {
      why_ = std::string(program) + " is not installed";
      return false;
    }
    QProcess p;
    // A driver goes on in the background, its output never read.
    if (!out) p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(found, args);
    const bool ran = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ran) why_ = std::string(program) + " failed here";
    if (out) *out = p.readAllStandardOutput();
    return ran;
  }

  QTemporaryDir dir_{QStringLiteral("/tmp/stick-XXXXXX")};
  QString loop_;
  bool mounted_ = false;
  std::string why_;
};

// A file on a stick is written time after time by every writer: what the
// stick does not store (a mode, an owner) or the user may not set on it
// (an ordinary user on a stick mounted for every user) fails no write.
TEST(WholeFile, AFileOnAStickIsWrittenTimeAfterTime) {
  std::string skipped;
  int mounted = 0;
  for (const Stick::Kind kind : {Stick::Fat, Stick::ExFat}) {
    SCOPED_TRACE(kind == Stick::Fat ? "FAT" : "exFAT");
    Stick stick(kind);
    if (!stick.mounted()) {
      skipped += stick.why() + "; ";
      continue;
    }
    ++mounted;
    const QString path = stick.path() + QStringLiteral("/results.xls");
    for (const Writer& w : writers()) {
      for (int round = 0; round < 2; ++round) {
        QString error;
        EXPECT_TRUE(w.write(path, pattern(3000 + round), &error)) << w.name << " " << error.toStdString();
        EXPECT_EQ(bytesOf(path), pattern(3000 + round));
      }
    }
    EXPECT_EQ(entriesOf(stick.path()), QStringList{QStringLiteral("results.xls")});
    if (kind != Stick::ExFat) continue;
    auto asOrdinaryUser = [&] {
      if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) std::exit(4);
      bool held = true;
      for (const Writer& w : writers()) {
        for (int round = 0; round < 2; ++round) {
          QString error;
          const bool wrote = w.write(path, w.name, &error) && bytesOf(path) == w.name;
          if (!wrote) std::fprintf(stderr, "%s: %s\n", w.name, qPrintable(error));
          held = held && wrote;
        }
      }
      std::exit(held ? 0 : 1);
    };
    EXPECT_EXIT(asOrdinaryUser(), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(entriesOf(stick.path()), QStringList{QStringLiteral("results.xls")});
  }
  if (mounted == 0) GTEST_SKIP() << skipped;
  if (!skipped.empty()) std::fprintf(stderr, "not tried: %s\n", skipped.c_str());
}

// Only what this writer left is cleared: an official's backup, another
// program's temporary file of a like name, a link, another user's file and
// a file a writer at work holds all stay; a leftover of the writer's own,
// held by no one, goes.
TEST(WholeFile, OnlyTheWritersOwnLeftoversAreRemoved) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("page.htm"));
  ASSERT_TRUE(files::writeWhole(path, "old", nullptr));
  // Names of the writer's own form, as its header gives it.
  auto beside = [&](const char* letters) { return dir.filePath(QStringLiteral(".page.htm.%1.saving").arg(letters)); };
  const QString leftover = beside("Ab3dEf9h"), held = beside("heldHELD"), theirs = beside("0theirs0");
  const QStringList kept{dir.filePath(QStringLiteral(".page.htm.backup")), dir.filePath(QStringLiteral(".page.htm.Xy12Ab")),
                         held};
  for (const QString& f : kept + QStringList{leftover}) ASSERT_TRUE(files::writeWhole(f, "keep", nullptr));
  const QString link = beside("aLinkzzz");
  ASSERT_TRUE(QFile::link(path, link));
  QStringList stay = kept + QStringList{link};
  if (::geteuid() == 0) {
    ASSERT_TRUE(files::writeWhole(theirs, "keep", nullptr));
    ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
    stay << theirs;
  }
  const int lock = ::open(QFile::encodeName(held).constData(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  QString error;
  ASSERT_TRUE(files::writeWhole(path, "new", &error)) << error.toStdString();
  ::close(lock);
  EXPECT_EQ(bytesOf(path), QByteArray("new"));
  EXPECT_FALSE(QFileInfo::exists(leftover));
  for (const QString& f : stay) EXPECT_TRUE(QFileInfo(f).isSymLink() || bytesOf(f) == "keep") << f.toStdString();
  EXPECT_EQ(entriesOf(dir.path()).size(), stay.size() + 1);
}

// A path as long as the system takes (4,090 to 4,095 bytes) is written by
// every writer: nothing beside it is named by a longer path.
TEST(WholeFile, APathAsLongAsTheSystemTakesIsWritten) {
  QTemporaryDir dir;
  QString folder = dir.path();
  const QString part(200, u'f');
  while (QFile::encodeName(folder).size() + 1 + 200 + 1 + 20 < 4090) {
    folder += u'/' + part;
    ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0700), 0);
  }
  for (int length = 4090; length <= 4095; ++length) {
    const QString path = folder + u'/' + QString(length - QFile::encodeName(folder).size() - 1, u'n');
    ASSERT_EQ(QFile::encodeName(path).size(), length);
    for (const Writer& w : writers()) {
      SCOPED_TRACE(std::string(w.name) + " " + std::to_string(length));
      QString error;
      EXPECT_TRUE(w.write(path, pattern(3000), &error)) << error.toStdString();
      QByteArray back;
      EXPECT_TRUE(files::readWhole(path, &back, &error)) << error.toStdString();
      EXPECT_EQ(back, pattern(3000));
    }
  }
  EXPECT_EQ(entriesOf(folder).size(), 6);
}

// A file the user may write in a folder he may not: the folder is named as
// what refuses, for a file replaced and a new one alike.
TEST(WholeFile, AFolderTheUserMayNotWriteIsNamed) {
  auto asOrdinaryUser = [] {
    char base[] = "/tmp/wffolder-XXXXXX";
    testenv::becomeOrdinaryUserIn(base);
    const QString dir = QString::fromLocal8Bit(base);
    const QString open = dir + QStringLiteral("/w.txt"), fresh = dir + QStringLiteral("/new.txt");
    bool held = files::writeWhole(open, "old", nullptr) && ::chmod(QFile::encodeName(open).constData(), 0666) == 0 &&
                ::chmod(base, 0555) == 0;
    for (const Writer& w : writers()) {
      for (const QString& path : {open, fresh}) {
        QString error;
        const bool told =
            !w.write(path, "new", &error) &&
            error == textOf("没有写入文件夹“%1”的权限，文件“%2”无法写入。", dir, path);
        if (!told) std::fprintf(stderr, "%s %s: %s\n", w.name, qPrintable(path), qPrintable(error));
        held = held && told && bytesOf(open) == "old" && entriesOf(dir) == QStringList{QStringLiteral("w.txt")};
      }
    }
    ::chmod(base, 0700);
    QDir(dir).removeRecursively();
    std::exit(held ? 0 : 1);
  };
  EXPECT_EXIT(asOrdinaryUser(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
