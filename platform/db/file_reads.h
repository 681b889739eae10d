#pragma once
// What the system said to the last read of a database file, kept where
// SQLite drops it.
//
// SQLite reads a database file through its layer of files (its VFS). A
// read that the disk fails (EIO, a stick pulled out) is told by that layer
// as a failing file system, and when it was a table's page that failed,
// SQLite tells the statement the file is damaged and keeps no error number:
// a disk that failed would be told as damaged bytes. So the programs'
// connections read their database files through a thin layer over the
// system's own, registered as SQLite's default, that passes every call on
// and keeps, for each database file, the error number of its last read
// (0 once a read succeeds). Journals and other files SQLite opens are the
// system layer's own, untouched.
struct sqlite3;

namespace db::detail {

// Puts the layer in place, once, before the first connection is opened
// through it; later calls do nothing. Connections opened before it (or on
// another layer) keep nothing, and are told as before.
void keepReadFailures();

// The error number (an errno value) the last read of the main database file
// of `handle` failed with; 0 when it succeeded, when nothing was read yet,
// or when the file was not opened through the layer.
int lastReadFailure(sqlite3* handle);

// The reads of database files through the layer that failed on the calling
// thread: how many, and the error number of the latest. SQLite reads a
// file's first bytes as it opens it, and a connection whose open failed is
// gone before it can be asked why: what failed meanwhile on the thread that
// opened it is why.
struct ReadFailures {
  unsigned count = 0;
  int err = 0;
};
ReadFailures readFailuresOnThisThread();

}  // namespace db::detail
