#include "platform/text/whole_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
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

TEST(WholeFile, ErrorNumbersAreToldInChinese) {
  const QString f = QStringLiteral("/a/b.txt");
  struct Case {
    int err;
    files::Doing doing;
    const char* text;
  } cases[] = {
      {ENOSPC, files::Doing::Write, "磁盘已满，文件“/a/b.txt”无法写入。"},
      {EDQUOT, files::Doing::Write, "磁盘已满，文件“/a/b.txt”无法写入。"},
      {EACCES, files::Doing::Write, "没有写入文件“/a/b.txt”的权限。"},
      {EACCES, files::Doing::Read, "没有读取文件“/a/b.txt”的权限。"},
      {EROFS, files::Doing::Write, "文件“/a/b.txt”所在的磁盘只能读，不能写入。"},
      {EIO, files::Doing::Read, "读取文件“/a/b.txt”时磁盘出错。"},
      {EIO, files::Doing::Write, "写入文件“/a/b.txt”时磁盘出错。"},
      {ENAMETOOLONG, files::Doing::Write, "文件名“/a/b.txt”太长，无法写入。"},
      {ELOOP, files::Doing::Write, "文件“/a/b.txt”的路径中符号链接过多，无法写入。"},
      {EXDEV, files::Doing::Write, "文件“/a/b.txt”无法写入（系统错误代码 18）。"},
      // A device is named by its caller; the reason alone is told.
      {ENOENT, files::Doing::Device, "设备不存在，请检查设备是否已连接"},
      {EIO, files::Doing::Device, "设备读写出错，可能已被拔出"},
      {EXDEV, files::Doing::Device, "系统错误代码 18"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(files::failure(c.err, f, c.doing).toStdString(), c.text);
  // Every number a write can meet is told as a write, naming the file.
  for (int err : {ENOSPC, EDQUOT, EFBIG, EOVERFLOW, ENOENT, EISDIR, ENOTDIR, ELOOP, EACCES, EPERM, EROFS, EIO, ENOMEM,
                  ENAMETOOLONG, EEXIST, EMFILE, ENFILE, EBUSY, ETXTBSY, EXDEV, EMLINK, EINVAL, ESTALE}) {
    const QString told = files::failure(err, f, files::Doing::Write);
    EXPECT_TRUE(told.contains(QStringLiteral("“/a/b.txt”"))) << err;
    EXPECT_FALSE(told.contains(QStringLiteral("读取"))) << err << " " << told.toStdString();
  }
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
// and read back; one byte more is refused naming the file.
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
  EXPECT_LE(QFile::encodeName(QFileInfo(files::besideName(longest)).fileName()).size(), 255);
}

// Only a plain file is read: a pipe nobody writes does not hold the reader,
// a device is not read without end; no read passes the reader's bound.
TEST(WholeFile, OnlyAPlainFileIsReadAndNoFurtherThanTheBound) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath(QStringLiteral("名单.txt"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  for (const QString& path : {fifo, QStringLiteral("/dev/zero")}) {
    SCOPED_TRACE(path.toStdString());
    const QString refused = QStringLiteral("“%1”不是普通文件，无法读取。").arg(path);
    QString error;
    EXPECT_FALSE(files::readWhole(path, nullptr, &error));
    EXPECT_EQ(error, refused);
    QFile file(path);
    EXPECT_FALSE(files::openForReading(file, &error));
    EXPECT_EQ(error, refused);
    EXPECT_FALSE(file.isOpen());
  }
  constexpr qint64 kBound = qint64(1) << 20;
  const QString path = dir.filePath(QStringLiteral("a.txt"));
  ASSERT_TRUE(files::writeWhole(path, pattern(kBound), nullptr));
  QByteArray bytes;
  QString error;
  EXPECT_TRUE(files::readWhole(path, &bytes, &error, kBound)) << error.toStdString();
  EXPECT_EQ(bytes, pattern(kBound));
  ASSERT_TRUE(files::writeWhole(path, pattern(kBound + 1), nullptr));
  EXPECT_FALSE(files::readWhole(path, &bytes, &error, kBound));
  EXPECT_EQ(error, QStringLiteral("文件“%1”大于 1 MB，超出程序所能读入的，未读入。").arg(path));
  EXPECT_EQ(bytes, pattern(kBound));
}

}  // namespace
