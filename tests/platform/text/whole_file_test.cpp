#include "platform/text/whole_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <functional>

#include "disk_room.h"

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
      {EXDEV, files::Doing::Write, "文件“/a/b.txt”无法写入（系统错误代码 18）。"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(files::failure(c.err, f, c.doing).toStdString(), c.text);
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

}  // namespace
