#include "platform/files/failure.h"

#include <QDir>

#include <cerrno>

namespace files {

namespace {

// Every error number the programs tell, in one table: what it is told as
// while reading a file, while writing one (each naming the file as %1), and
// while using a device (a reason the caller puts after the device's name).
// A number missing from a column is told by its number.
struct Told {
  int err;
  const char* read;
  const char* write;
  const char* device;
};

constexpr Told kTold[] = {
    {ENOSPC, nullptr, "磁盘已满，文件“%1”无法写入。", nullptr},
    {EDQUOT, nullptr, "磁盘已满，文件“%1”无法写入。", nullptr},
    {EFBIG, "文件“%1”过大，无法读取。", "文件“%1”超过了系统允许的大小，无法写入。", nullptr},
    {EOVERFLOW, "文件“%1”过大，无法读取。", "文件“%1”超过了系统允许的大小，无法写入。", nullptr},
    {ENOENT, "文件“%1”不存在。", "文件“%1”所在的文件夹不存在，无法写入。", "设备不存在，请检查设备是否已连接"},
    {EISDIR, "“%1”是一个文件夹，不是文件。", "“%1”是一个文件夹，不能作为文件写入。", "这是一个文件夹，不是设备"},
    {ENOTDIR, "文件“%1”的路径中有一部分不是文件夹，找不到该文件。", "文件“%1”的路径中有一部分不是文件夹，无法写入。",
     "设备路径中有一部分不是文件夹"},
    {ELOOP, "文件“%1”的路径中符号链接过多，找不到该文件。", "文件“%1”的路径中符号链接过多，无法写入。", nullptr},
    {EACCES, "没有读取文件“%1”的权限。", "没有写入文件“%1”的权限。", "没有使用该设备的权限"},
    {EPERM, "没有读取文件“%1”的权限。", "没有写入文件“%1”的权限。", "没有使用该设备的权限"},
    {EROFS, nullptr, "文件“%1”所在的磁盘只能读，不能写入。", nullptr},
    {EIO, "读取文件“%1”时磁盘出错。", "写入文件“%1”时磁盘出错。", "设备读写出错，可能已被拔出"},
    {ENOMEM, "内存不足，文件“%1”无法读取。", "内存不足，文件“%1”无法写入。", "系统资源不足"},
    {EAGAIN, nullptr, nullptr, "系统资源不足"},
    {ENAMETOOLONG, "文件名“%1”太长，无法读取。", "文件名“%1”太长，无法写入。", "设备名太长"},
    {EEXIST, nullptr, "文件“%1”已存在。", nullptr},
    {EMFILE, "同时打开的文件过多，文件“%1”无法读取。", "同时打开的文件过多，文件“%1”无法写入。", "同时打开的文件过多"},
    {ENFILE, "同时打开的文件过多，文件“%1”无法读取。", "同时打开的文件过多，文件“%1”无法写入。", "同时打开的文件过多"},
    {EBUSY, "文件“%1”正被占用，无法读取。", "文件“%1”正被占用，无法写入。", "设备正被占用"},
    {ETXTBSY, "文件“%1”正被占用，无法读取。", "文件“%1”正被占用，无法写入。", nullptr},
    {ENODEV, nullptr, nullptr, "设备未连接或已被拔出"},
    {ENXIO, "读取文件“%1”时设备已断开，可能已被拔出。", "写入文件“%1”时设备已断开，可能已被拔出。",
     "设备未连接或已被拔出"},
    {ENOTTY, nullptr, nullptr, "不是串口设备"},
    {EINVAL, nullptr, nullptr, "设备不接受这一设置"},
};

}  // namespace

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

QString failure(int err, const QString& path, Doing doing) {
  for (const Told& t : kTold) {
    if (t.err != err) continue;
    const char* text = doing == Doing::Read ? t.read : doing == Doing::Write ? t.write : t.device;
    if (!text) break;
    return doing == Doing::Device ? QString::fromUtf8(text) : QString::fromUtf8(text).arg(shown(path));
  }
  switch (doing) {
    case Doing::Read: return QStringLiteral("文件“%1”无法读取（系统错误代码 %2）。").arg(shown(path)).arg(err);
    case Doing::Write: return QStringLiteral("文件“%1”无法写入（系统错误代码 %2）。").arg(shown(path)).arg(err);
    case Doing::Device: break;
  }
  return QStringLiteral("系统错误代码 %1").arg(err);
}

}  // namespace files
