#pragma once
// The rule kept here: the system's error numbers reach an official only
// through failure(), a sentence in Chinese naming the file, as
// db::computerFailure() tells the database's; never the system's own words.
// Every error number the programs tell goes through here.
#include <QString>

namespace files {

// Device: using a serial port or a terminal, told as a reason alone, the
// caller naming the device before it.
enum class Doing { Read, Write, Device };

// What the system's error `err` (an errno value) met while reading or
// writing `path` is told as, in Chinese, naming the file: a full disk, a
// file too large, a folder that does not exist, a folder where a file
// should be, a path through something that is not a folder, no permission,
// a read-only disk, a disk error, memory run out; any other number is told
// by its number.
QString failure(int err, const QString& path, Doing doing);

// A path as these sentences name it.
QString shown(const QString& path);

}  // namespace files
