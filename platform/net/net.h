#pragma once
// HTTP GET and FTP upload over libcurl. The blocking calls suit worker
// threads and tests; the async ones run the same call on Qt's thread pool so
// the window thread keeps running. No password is ever written to a log or a
// file: credentials go to libcurl only, never into a URL.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform::net {

struct HttpResult {
  QByteArray body;
  long status = 0;   // HTTP status; 0 when no answer came
  QString error;     // empty on success (a final status below 400, redirects followed)
  bool ok() const { return error.isEmpty(); }
};

// The most a download may bring. The files read over HTTP (the entry
// options, a unit's entries, the server's index page) are a few kilobytes;
// an answer larger than this is no such file and would only fill the memory.
inline constexpr qint64 kMaxDownloadBytes = 4 * 1024 * 1024;

// GET of url; a status of 400 and above, a time-out or a failed connection is
// an error. timeoutSec bounds the whole request. An answer of more than
// kMaxDownloadBytes is stopped as soon as it is seen to be larger: an error
// saying the file is too large ("文件太大"), with an empty body. An error names the address
// as `shownUrl` gives it (the address as the user would write it, its names
// not percent-encoded); when that is empty, url decoded as UTF-8.
HttpResult httpGet(const QString& url, int timeoutSec, const QString& shownUrl = {});

// Why a transfer failed, in words a user reads: the reason in Chinese by what
// failed (server not found, connection refused, time-out, login refused, no
// such file or folder, transfer cut off, ...), never the transfer library's
// text or an error number; those go with the address to the program's log on
// standard error. curlCode is libcurl's result code, 0 when the transfer
// itself went through and the HTTP status (400 and above) tells the failure;
// serverReply is that status, or the FTP server's last reply code (452 and
// 552 tell a full disk), 0 when there is none.
QString failureReason(int curlCode, long serverReply);

struct FtpOptions {
  int timeoutSec = 30;                // bounds the whole upload
  QByteArray encoding = "GBK";        // encoding of path names on the server
  bool createMissingDirs = true;
};

struct FtpResult {
  QString error;     // empty on success
  bool ok() const { return error.isEmpty(); }
};

// Uploads data, in binary, to the file named by the last of pathSegments,
// inside the folders named by the ones before it (created when missing).
// server is a host ("10.0.0.5", "10.0.0.5:2121") or an ftp:// URL whose path
// is the base folder. TLS is used when the server offers it. A segment that
// is empty, "." or "..", holds "/", "\" or a control character, or cannot be
// written in the encoding, is refused before anything is sent.
FtpResult ftpUpload(const QString& server, const QString& user, const QString& password,
                    const QStringList& pathSegments, const QByteArray& data,
                    const FtpOptions& options = {});

// One path segment as the server expects it in a URL: the text in the given
// encoding, every byte but A-Z a-z 0-9 - . _ ~ written as %XX (upper-case
// hex). False with *error when a character has no form in the encoding.
bool percentEncodeSegment(const QString& segment, const QByteArray& encoding, QByteArray* out,
                          QString* error = nullptr);

}  // namespace platform::net
