#include "common/entry_folder_transfer.h"

#include "platform/net/net.h"
#include "platform/text/gbk.h"

namespace common {

EntryFolderRead readEntryFolderFile(const EntryTransfer& t, const QString& school, const QString& fileName) {
  EntryFolderRead f;
  QString url;
  if (!entryFileUrl(t.server, school, fileName, t.pathEncoding, &url, &f.error)) return f;
  const platform::net::HttpResult r =
      platform::net::httpGet(url, t.timeoutSec, entryFileAddress(t.server, school, fileName));
  // A reply that is not GBK text holds no marker of ours; it is shown as it
  // would look to the user.
  if (!decodeEntryFile(r.body, &f.text, nullptr)) f.text = QString::fromUtf8(r.body);
  if (r.status == 404) {
    f.missing = true;
  } else if (!r.ok()) {
    f.error = r.error;
    f.noAnswer = r.status == 0;
  }
  return f;
}

ProbeResult probeDefaultServer(const NetEntrySettings& s) {
  const platform::net::HttpResult r =
      platform::net::httpGet(indexPageUrl(serverWithPort(s.defaultServer, s.httpPort)), s.timeoutSec);
  ProbeResult p;
  if (!r.ok() || r.body.isEmpty() || s.indexMarker.isEmpty()) return p;
  // The page may be written in GBK or in UTF-8.
  QByteArray gbkMarker;
  p.ok = r.body.contains(s.indexMarker.toUtf8()) ||
         (gbk::encode(s.indexMarker, &gbkMarker) && r.body.contains(gbkMarker));
  return p;
}

}  // namespace common
