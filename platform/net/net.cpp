#include "platform/net/net.h"

#include <QDebug>
#include <QUrl>

#include <cstring>
#include <mutex>

#include <curl/curl.h>

#include "platform/text/gbk.h"

namespace platform::net {

namespace {

void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Easy {
  Easy() : h(curl_easy_init()) { errbuf[0] = 0; }
  ~Easy() {
    if (h) curl_easy_cleanup(h);
  }
  CURL* h;
  char errbuf[CURL_ERROR_SIZE];
};

struct Body {
  QByteArray* bytes;
  bool tooLarge = false;
};

// Returning less than was given stops the transfer.
size_t appendBody(char* data, size_t size, size_t n, void* user) {
  auto* body = static_cast<Body*>(user);
  if (qint64(body->bytes->size()) + qint64(size * n) > kMaxDownloadBytes) {
    body->tooLarge = true;
    return 0;
  }
  body->bytes->append(data, qsizetype(size * n));
  return size * n;
}

QString tooLargeReason() {
  return QStringLiteral("文件太大（超过 %1 MB），已停止下载")
      .arg(kMaxDownloadBytes / (1024 * 1024));
}

struct Source {
  const QByteArray* data;
  qsizetype pos = 0;
};

size_t readSource(char* buf, size_t size, size_t n, void* user) {
  auto* s = static_cast<Source*>(user);
  const size_t left = size_t(s->data->size() - s->pos);
  const size_t take = std::min(left, size * n);
  std::memcpy(buf, s->data->constData() + s->pos, take);
  s->pos += qsizetype(take);
  return take;
}

// libcurl's own words for a failure go to the program's log on standard
// error, where a person can look them up; the message shown is Chinese only.
// The URL given to libcurl holds no password, so neither does its text.
void logFailure(const QString& what, CURLcode code, const char* errbuf, long httpStatus) {
  QString detail;
  if (code != CURLE_OK) {
    detail = QStringLiteral("libcurl %1: %2")
                 .arg(int(code))
                 .arg(errbuf[0] ? QString::fromLocal8Bit(errbuf).trimmed()
                                : QString::fromLatin1(curl_easy_strerror(code)));
  } else {
    detail = QStringLiteral("HTTP %1").arg(httpStatus);
  }
  qWarning().noquote() << what + QStringLiteral("：") + detail;
}

void commonOptions(CURL* h, char* errbuf, int timeoutSec) {
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);  // safe on worker threads
  curl_easy_setopt(h, CURLOPT_TIMEOUT, long(timeoutSec > 0 ? timeoutSec : 1));
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, long(timeoutSec > 0 ? timeoutSec : 1));
}

const QString kDiskFull = QStringLiteral("服务器拒绝存入文件，服务器的磁盘空间已满");

bool isBadSegment(const QString& s) {
  if (s.isEmpty() || s == QLatin1String(".") || s == QLatin1String("..")) return true;
  for (const QChar c : s)
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
      return true;
  return false;
}

}  // namespace

QString failureReason(int curlCode, long serverReply) {
  // 452 and 552 are the FTP server's "no room for the file".
  const bool diskFull = serverReply == 452 || serverReply == 552;
  if (curlCode == CURLE_OK) {
    if (serverReply == 404 || serverReply == 410) return QStringLiteral("服务器上没有这个文件");
    if (serverReply == 401 || serverReply == 403) return QStringLiteral("服务器拒绝访问");
    return QStringLiteral("服务器回答出错");
  }
  switch (curlCode) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return QStringLiteral("找不到服务器，请检查服务器地址");
    case CURLE_URL_MALFORMAT:
      return QStringLiteral("服务器地址有误，请检查服务器地址");
    case CURLE_COULDNT_CONNECT:
      return QStringLiteral("服务器拒绝连接，请检查服务器地址和端口，以及服务器是否已开启");
    case CURLE_OPERATION_TIMEDOUT:
      return QStringLiteral("连接超时，服务器没有回应");
    case CURLE_LOGIN_DENIED:
      return QStringLiteral("服务器拒绝登录，请检查用户名和密码");
    case CURLE_REMOTE_ACCESS_DENIED:
      return QStringLiteral("服务器上没有这个目录，或服务器拒绝访问");
    case CURLE_REMOTE_FILE_NOT_FOUND:
      return QStringLiteral("服务器上没有这个文件");
    case CURLE_REMOTE_DISK_FULL:
      return kDiskFull;
    case CURLE_UPLOAD_FAILED:
      return diskFull ? kDiskFull : QStringLiteral("服务器拒绝存入文件，请检查FTP用户的写入权限");
    // A server that refuses the file once it has all of it answers so
    // after the transfer.
    case CURLE_PARTIAL_FILE:
      if (diskFull) return kDiskFull;
      [[fallthrough]];
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
      return QStringLiteral("传输中断，服务器断开了连接");
    // What answers on the port speaks another protocol: the two ports
    // swapped, or the address of another service.
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASS_REPLY:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
      return QStringLiteral("无法识别服务器的回答，请检查服务器地址和端口");
    default:
      return QStringLiteral("网络传输失败");
  }
}

bool percentEncodeSegment(const QString& segment, const QByteArray& encoding, QByteArray* out,
                          QString* error) {
  // Strict: a character without a code in the encoding is an error, never
  // a silent substitute.
  QByteArray bytes;
  gbk::Error why;
  if (!gbk::encodeAs(segment, encoding, &bytes, &why)) {
    if (error) {
      const QString name = QString::fromLatin1(encoding);
      *error = why.position < 0
                   ? QStringLiteral("不支持的编码 %1").arg(name)
                   : QStringLiteral("\"%1\"中的字符\"%2\"无法用 %3 编码表示").arg(segment, why.character, name);
    }
    return false;
  }
  static const char hex[] = "0123456789ABCDEF";
  QByteArray enc;
  enc.reserve(bytes.size() * 3);
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
        b == '.' || b == '_' || b == '~') {
      enc += char(b);
    } else {
      enc += '%';
      enc += hex[b >> 4];
      enc += hex[b & 15];
    }
  }
  *out = enc;
  return true;
}

HttpResult httpGet(const QString& url, int timeoutSec, const QString& shownUrl) {
  globalInit();
  HttpResult result;
  Easy e;
  if (!e.h) {
    result.error = QStringLiteral("网络库无法初始化");
    return result;
  }
  const QByteArray u = url.toUtf8();
  curl_easy_setopt(e.h, CURLOPT_URL, u.constData());
  commonOptions(e.h, e.errbuf, timeoutSec);
  curl_easy_setopt(e.h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e.h, CURLOPT_MAXREDIRS, 5L);
  // A size the server announces is refused before the body comes; one it
  // does not is counted as the body comes.
  curl_easy_setopt(e.h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(kMaxDownloadBytes));
  Body body{&result.body};
  curl_easy_setopt(e.h, CURLOPT_WRITEFUNCTION, appendBody);
  curl_easy_setopt(e.h, CURLOPT_WRITEDATA, &body);
  const CURLcode code = curl_easy_perform(e.h);
  curl_easy_getinfo(e.h, CURLINFO_RESPONSE_CODE, &result.status);
  const QString shown = shownUrl.isEmpty() ? QUrl::fromPercentEncoding(u) : shownUrl;
  const bool tooLarge = code == CURLE_FILESIZE_EXCEEDED || (code == CURLE_WRITE_ERROR && body.tooLarge);
  if (code != CURLE_OK || result.status >= 400) {
    const QString what = QStringLiteral("下载 %1 失败").arg(shown);
    result.error = what + QStringLiteral("：") +
                   (tooLarge ? tooLargeReason() : failureReason(code, code == CURLE_OK ? result.status : 0));
    logFailure(what, code, e.errbuf, result.status);
  }
  // Nothing of a file stopped half-way is used.
  if (tooLarge) {
    result.body.clear();
    result.body.squeeze();
  }
  return result;
}

FtpResult ftpUpload(const QString& server, const QString& user, const QString& password,
                    const QStringList& pathSegments, const QByteArray& data,
                    const FtpOptions& options) {
  globalInit();
  FtpResult result;
  if (pathSegments.isEmpty()) {
    result.error = QStringLiteral("上传失败：没有给出文件名");
    return result;
  }

  // Every segment is checked and encoded before anything goes out, so a bad
  // name can neither reach the server nor change which folder is used.
  QByteArray path;
  for (const QString& seg : pathSegments) {
    if (isBadSegment(seg)) {
      result.error = QStringLiteral("上传失败：路径中的名称\"%1\"无效").arg(seg);
      return result;
    }
    QByteArray enc;
    QString why;
    if (!percentEncodeSegment(seg, options.encoding, &enc, &why)) {
      result.error = QStringLiteral("上传失败：%1").arg(why);
      return result;
    }
    path += '/' + enc;
  }

  QString base = server.trimmed();
  if (!base.contains(QLatin1String("://"))) base.prepend(QLatin1String("ftp://"));
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  const QByteArray url = base.toUtf8() + path;
  // What messages show: never a password, even one written into the address.
  const QString shown = QUrl(base).toString(QUrl::RemoveUserInfo) + QLatin1Char('/') +
                        pathSegments.join(QLatin1Char('/'));

  Easy e;
  if (!e.h) {
    result.error = QStringLiteral("网络库无法初始化");
    return result;
  }
  const QByteArray userBytes = user.toUtf8();
  const QByteArray passBytes = password.toUtf8();
  curl_easy_setopt(e.h, CURLOPT_URL, url.constData());
  commonOptions(e.h, e.errbuf, options.timeoutSec);
  curl_easy_setopt(e.h, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(options.timeoutSec > 0 ? options.timeoutSec : 1));
  curl_easy_setopt(e.h, CURLOPT_USERNAME, userBytes.constData());
  curl_easy_setopt(e.h, CURLOPT_PASSWORD, passBytes.constData());
  curl_easy_setopt(e.h, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
  curl_easy_setopt(e.h, CURLOPT_TRANSFERTEXT, 0L);
  curl_easy_setopt(e.h, CURLOPT_FTP_CREATE_MISSING_DIRS,
                   long(options.createMissingDirs ? CURLFTP_CREATE_DIR_RETRY : CURLFTP_CREATE_DIR_NONE));
  curl_easy_setopt(e.h, CURLOPT_UPLOAD, 1L);
  Source src{&data};
  curl_easy_setopt(e.h, CURLOPT_READFUNCTION, readSource);
  curl_easy_setopt(e.h, CURLOPT_READDATA, &src);
  curl_easy_setopt(e.h, CURLOPT_INFILESIZE_LARGE, curl_off_t(data.size()));
  const CURLcode code = curl_easy_perform(e.h);
  if (code != CURLE_OK) {
    // The server's last reply says why it refused a file it was sent.
    long reply = 0;
    curl_easy_getinfo(e.h, CURLINFO_RESPONSE_CODE, &reply);
    const QString what = QStringLiteral("上传 %1 失败").arg(shown);
    result.error = what + QStringLiteral("：") + failureReason(code, reply);
    logFailure(what, code, e.errbuf, reply);
  }
  return result;
}

}  // namespace platform::net
