#pragma once
// The rule kept here: a file an official picks (or the program reads of its
// own) is opened without waiting and only a plain file is read: a pipe with
// no writer or a device never holds the window, and is told as what it is,
// naming it. A read that fails part-way is told as the disk's error, and no
// read passes its bound.
#include <QByteArray>
#include <QString>

class QFile;

namespace files {

// Opens `file` (its name set) for reading, without waiting on a pipe or a
// device. False with *error in Chinese naming the file when it is missing,
// a folder, anything but a plain file, or cannot be opened.
bool openForReading(QFile& file, QString* error);
// What a read of `file`, opened by openForReading(), that failed part-way is
// told as: the device gives no error number, so it is the disk's error.
QString readFailure(const QFile& file);
// Reads the whole of `path`, no more than `maxBytes`; false with *error as
// openForReading() or a failed read tells it, or naming the file and the
// bound when the file holds more.
inline constexpr qint64 kReadWholeMaxBytes = qint64(64) << 20;
bool readWhole(const QString& path, QByteArray* bytes, QString* error, qint64 maxBytes = kReadWholeMaxBytes);

}  // namespace files
