/*
 * Pins the exact Chinese text files::failure returns for an errno, a path and the kind of
 * operation. A table compares whole sentences, then a sweep over many more numbers checks just two
 * properties of the write wording.
 */
#include "platform/files/failure.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(FileFailure, ErrorNumbersAreToldInChinese) {
  const QString f = QStringLiteral("/a/b.txt");
  struct Case {
    int err;
    files::Doing doing;
    // Compared in full, punctuation included. EXDEV shows the fallback that carries the raw
    // number, which is 18 on Linux.
    const char* text;
  } cases[] = {
      {ENOSPC, files::Doing::Write, "磁盘已满，文件“/a/b.txt”无法写入。"},
      {EDQUOT, files::Doing::Write, "磁盘已满，文件“/a/b.txt”无法写入。"},
      {EACCES, files::Doing::Write, "没有写入文件“/a/b.txt”的权限。"},
      {EACCES, files::Doing::Read, "没有读取文件“/a/b.txt”的权限。"},
      {EROFS, files::Doing::Write, "文件“/a/b.txt”所在的磁盘只能读，不能写入。"},
      {EIO, files::Doing::Read, "读取文件“/a/b.txt”时磁盘出错。"},
      {EIO, files::Doing::Write, "写入文件“/a/b.txt”时磁盘出错。"},
      {ENXIO, files::Doing::Read, "读取文件“/a/b.txt”时设备已断开，可能已被拔出。"},
      {ENAMETOOLONG, files::Doing::Write, "文件名“/a/b.txt”太长，无法写入。"},
      {ELOOP, files::Doing::Write, "文件“/a/b.txt”的路径中符号链接过多，无法写入。"},
      {EXDEV, files::Doing::Write, "文件“/a/b.txt”无法写入（系统错误代码 18）。"},
      // A device is named by its caller; the reason alone is told.
      {ENOENT, files::Doing::Device, "设备不存在，请检查设备是否已连接"},
      {EIO, files::Doing::Device, "设备读写出错，可能已被拔出"},
      {EXDEV, files::Doing::Device, "系统错误代码 18"},
  };
  // The same number may read differently by operation: EACCES gives 没有写入 for Write but 没有读取 for
  // Read.
  for (const Case& c : cases)
    EXPECT_EQ(files::failure(c.err, f, c.doing).toStdString(), c.text);
  // Every number a write can meet is told as a write, naming the file.
  for (int err : {ENOSPC, EDQUOT, EFBIG, EOVERFLOW, ENOENT, EISDIR, ENOTDIR, ELOOP, EACCES, EPERM, EROFS, EIO, ENOMEM,
                  ENAMETOOLONG, EEXIST, EMFILE, ENFILE, EBUSY, ETXTBSY, EXDEV, EMLINK, EINVAL, ESTALE}) {
    const QString told = files::failure(err, f, files::Doing::Write);
    EXPECT_TRUE(told.contains(QStringLiteral("“/a/b.txt”"))) << err;
    // Looks for 读取, not 读 alone, because the EROFS sentence rightly contains 只能读 even for a write.
    EXPECT_FALSE(told.contains(QStringLiteral("读取"))) << err << " " << told.toStdString();
  }
}

}  // namespace
