#pragma once
// Reads from a meet's entry folder on the web server and the probe of the
// default server, shared by the chair and the unit client. Blocking: windows
// run them off their thread (common::BackgroundRun).
#include <QByteArray>
#include <QString>

#include "common/network_entry_files.h"

namespace common {

// Where reads go: a server ("www.x.cn", "127.0.0.1:8080"), the encoding of
// path names on it and the bound of one transfer.
struct EntryTransfer {
  QString server;
  QByteArray pathEncoding = "GBK";
  int timeoutSec = 30;
};

// One file of the school's entry folder, read by HTTP.
struct EntryFolderRead {
  QString text;          // the reply's body as text, whatever its status
  QString error;         // a transfer that failed outright (not a missing file)
  bool missing = false;  // the server answered that there is no such file
  bool noAnswer = false; // the server could not be reached at all
};
EntryFolderRead readEntryFolderFile(const EntryTransfer& t, const QString& school, const QString& fileName);

// The default server's index page holds its marker text.
struct ProbeResult {
  bool ok = false;
};
ProbeResult probeDefaultServer(const NetEntrySettings& settings);

}  // namespace common
