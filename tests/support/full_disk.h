#pragma once
// A disk that is full, for tests: while a FullDisk lives, every database
// connection opened may not grow its file by a single page, and SQLite
// fails there as on a full disk (SQLITE_FULL, "database or disk is full").
// Connections opened before keep their room. The test links SQLite::SQLite3,
// the library the Qt driver uses too.
#include <sqlite3.h>

namespace testenv {

class FullDisk {
 public:
  FullDisk() { sqlite3_auto_extension(entry()); }
  ~FullDisk() { sqlite3_cancel_auto_extension(entry()); }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

 private:
  // The limit cannot go below the file's size: it becomes that size.
  static int noRoom(sqlite3* db, char**, const sqlite3_api_routines*) {
    return sqlite3_exec(db, "PRAGMA max_page_count = 1", nullptr, nullptr, nullptr);
  }
  static void (*entry())() { return reinterpret_cast<void (*)()>(&noRoom); }
};

}  // namespace testenv
