/*
 * Fetches one file of a school's entry folder over HTTP and judges from a reply whether a server
 * belongs to the meet. readEntryFolderFile sorts the outcome into text, missing or error, and
 * probeEntryFolder builds on it, while probeDefaultServer fetches the index page itself. No state
 * is kept between calls, and each call blocks until its transfer ends.
 */
#include "common/entry_folder_transfer.h"

#include "platform/net/net.h"
#include "platform/text/gbk.h"

namespace common {

EntryFolderRead readEntryFolderFile(const EntryTransfer& t, const QString& school, const QString& fileName) {
  EntryFolderRead f;
  QString url;
  if (!entryFileUrl(t.server, school, fileName, t.pathEncoding, &url, &f.error)) return f;
  const QString address = entryFileAddress(t.server, school, fileName);
  const platform::net::HttpResult r = platform::net::httpGet(url, t.timeoutSec, address);
  QString why;
  if (r.ok()) {
    if (!decodeEntryFile(r.body, &f.text, &why)) {
      f.text.clear();
      f.error = QStringLiteral("无法读取文件：") + address + QStringLiteral("，") + why;
    }
    return f;
  }
  // An error page that is not GBK text is shown as it would look to the user.
  if (!decodeEntryFile(r.body, &f.text, nullptr)) f.text = QString::fromUtf8(r.body);
  // A 404 leaves `error` empty, so callers must test `missing` as well before they use the text,
  // which may hold an error page. Status 0 is what marks a server that gave no answer.
  if (r.status == 404) {
    f.missing = true;
    f.missingError = r.error;
  } else {
    f.error = r.error;
    f.noAnswer = r.status == 0;
  }
  return f;
}

ProbeResult probeDefaultServer(const NetEntrySettings& s) {
  const QString url = indexPageUrl(serverWithPort(s.defaultServer, s.httpPort));
  const platform::net::HttpResult r = platform::net::httpGet(url, s.timeoutSec);
  ProbeResult p;
  if (!r.ok()) {
    p.error = r.error;
    return p;
  }
  // The page may be written in GBK or in UTF-8.
  QByteArray gbkMarker;
  // The empty marker is ruled out first because every body contains an empty string. The GBK
  // search runs only if the marker can be encoded.
  p.ok = !s.indexMarker.isEmpty() &&
         (r.body.contains(s.indexMarker.toUtf8()) ||
          (gbk::encode(s.indexMarker, &gbkMarker) && r.body.contains(gbkMarker)));
  if (!p.ok) {
    p.error = url + QStringLiteral(" 的页面中没有“") + s.indexMarker + QStringLiteral("”，不是运动会的报名服务器");
  }
  return p;
}

ProbeResult probeEntryFolder(const EntryTransfer& t, const QString& school) {
  const EntryFolderRead r = readEntryFolderFile(t, school, kOptionsFileName);
  ProbeResult p;
  // The text is judged last, since after a failed read it can hold the server's error page.
  if (!r.error.isEmpty()) {
    p.error = r.error;
  } else if (r.missing) {
    p.error = r.missingError;
  } else if (!isEntryOptionsText(r.text)) {
    p.error = entryFileAddress(t.server, school, kOptionsFileName) + QStringLiteral(" 中没有报名选项数据");
  } else {
    p.ok = true;
  }
  return p;
}

}  // namespace common
