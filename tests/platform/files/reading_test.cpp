/*
 * Checks that files::readWhole and files::openForReading refuse paths that are not plain files
 * with the same message, and that readWhole accepts a file exactly at its bound but refuses one a
 * byte longer.
 */
#include "platform/files/reading.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "platform/files/whole_file.h"

namespace {

// The letters repeat every 26 bytes, so pattern(28) ends in "ab".
QByteArray pattern(qsizetype n) {
  QByteArray out(n, '\0');
  for (qsizetype i = 0; i < n; ++i) out[i] = char('a' + i % 26);
  return out;
}

// Only a plain file is read: a pipe nobody writes does not hold the reader,
// a device is not read without end; no read passes the reader's bound.
TEST(FileReading, OnlyAPlainFileIsReadAndNoFurtherThanTheBound) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath(QStringLiteral("名单.txt"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // Opening a pipe for reading normally blocks until a writer opens it, so a lost check could hang
  // here instead of failing.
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
  // One byte past the bound, 1048577 against 1048576.
  ASSERT_TRUE(files::writeWhole(path, pattern(kBound + 1), nullptr));
  EXPECT_FALSE(files::readWhole(path, &bytes, &error, kBound));
  EXPECT_EQ(error, QStringLiteral("文件“%1”大于 1 MB，超出程序所能读入的，未读入。").arg(path));
  // The refused read leaves the caller's earlier bytes untouched, neither emptied nor partly
  // overwritten.
  EXPECT_EQ(bytes, pattern(kBound));
}

}  // namespace
