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

// One file of the school's entry folder, read by HTTP. A file the server
// gives that is not GBK text is refused whole, naming the first bad byte:
// nothing of it is shown or read.
struct EntryFolderRead {
  QString text;          // the reply's body as text (an error page too); empty when refused
  QString error;         // a transfer that failed outright or a file refused (not a missing file)
  bool missing = false;  // the server answered that there is no such file
  QString missingError;  // then what the read says of it, after the file's address
  bool noAnswer = false; // the server could not be reached at all
};
EntryFolderRead readEntryFolderFile(const EntryTransfer& t, const QString& school, const QString& fileName);

// Whether the server is the meet's entry server; when not, `error` says why,
// as a failed read does: the address read and what failed.
struct ProbeResult {
  bool ok = false;
  QString error;
};
// The default server's index page holds its marker text.
ProbeResult probeDefaultServer(const NetEntrySettings& settings);
// A meet's own server holds the options file the chair put into the
// school's entry folder.
ProbeResult probeEntryFolder(const EntryTransfer& t, const QString& school);

}  // namespace common
