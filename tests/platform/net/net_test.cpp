#include "platform/net/net.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>

#include <atomic>
#include <cerrno>
#include <functional>
#include <thread>

#include <arpa/inet.h>
#include <sys/resource.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "silent_listener.h"
#include "test_env.h"
#include "test_servers.h"

using namespace platform::net;

namespace {

using testenv::SilentListener;

// A server on 127.0.0.1 that answers every connection with `reply` (after
// the client's first words when readFirst) and hangs up: a transfer cut off
// half-way.
class HangUpServer {
 public:
  HangUpServer(QByteArray reply, bool readFirst) : reply_(std::move(reply)), readFirst_(readFirst) {
    thread_ = std::thread([this] { serve(); });
  }
  ~HangUpServer() {
    stop_ = true;
    thread_.join();
  }
  int port() const { return listener_.port; }

 private:
  void serve() {
    while (!stop_) {
      pollfd p{listener_.fd, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int c = ::accept(listener_.fd, nullptr, nullptr);
      if (c < 0) continue;
      if (readFirst_) {
        char buf[4096];
        pollfd q{c, POLLIN, 0};
        if (::poll(&q, 1, 2000) > 0) (void)::recv(c, buf, sizeof buf, 0);
      }
      if (!reply_.isEmpty()) (void)::send(c, reply_.constData(), size_t(reply_.size()), MSG_NOSIGNAL);
      ::close(c);
    }
  }
  SilentListener listener_;
  QByteArray reply_;
  bool readFirst_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A server on 127.0.0.1 that answers once with a body of `total` bytes and no
// length given, sent as fast as the client takes it, until the client stops
// reading or hangs up.
class StreamingServer {
 public:
  explicit StreamingServer(qint64 total) : total_(total) { thread_ = std::thread([this] { serve(); }); }
  ~StreamingServer() {
    stop_ = true;
    thread_.join();
  }
  int port() const { return listener_.port; }
  qint64 sent() const { return sent_; }

 private:
  void serve() {
    int c = -1;
    while (!stop_ && c < 0) {
      pollfd p{listener_.fd, POLLIN, 0};
      if (::poll(&p, 1, 50) > 0) c = ::accept(listener_.fd, nullptr, nullptr);
    }
    if (c < 0) return;
    char buf[4096];
    (void)::recv(c, buf, sizeof buf, 0);
    const QByteArray head("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n");
    (void)::send(c, head.constData(), size_t(head.size()), MSG_NOSIGNAL);
    const QByteArray chunk(64 * 1024, 'x');
    while (!stop_ && sent_ < total_) {
      pollfd q{c, POLLOUT, 0};
      if (::poll(&q, 1, 50) <= 0) continue;
      const ssize_t n = ::send(c, chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (n <= 0) break;
      sent_ += n;
    }
    ::close(c);
  }
  SilentListener listener_;
  qint64 total_;
  std::atomic<qint64> sent_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The largest the process has been, in bytes.
qint64 peakMemory() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return qint64(u.ru_maxrss) * 1024;
}

// What the program writes to its log (standard error) while the object lives.
class LogCatcher {
 public:
  LogCatcher() { previous_ = qInstallMessageHandler(&LogCatcher::catchLine); }
  ~LogCatcher() { qInstallMessageHandler(previous_); }
  static QString take() {
    QMutexLocker lock(&mutex_);
    const QString all = lines_.join(QLatin1Char('\n'));
    lines_.clear();
    return all;
  }

 private:
  static void catchLine(QtMsgType, const QMessageLogContext&, const QString& line) {
    QMutexLocker lock(&mutex_);
    lines_ << line;
  }
  QtMessageHandler previous_;
  static inline QMutex mutex_;
  static inline QStringList lines_;
};

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Text in GBK with a line end, a NUL and a high byte: what a station file
// holds, and what a text-mode transfer would spoil.
const QByteArray kPayload = QByteArray("\xb1\xa8\xc3\xfb,001,\xd5\xc5\xc8\xfd\r\n") +
                            QByteArray(1, '\0') + QByteArray("\xff\n");

}  // namespace

TEST(PercentEncode, SegmentsInTheServersEncoding) {
  struct Case {
    QString text;
    QByteArray encoding;
    QByteArray expected;
  };
  const Case cases[] = {
      {"报名", "GBK", "%B1%A8%C3%FB"},
      {"报名", "UTF-8", "%E6%8A%A5%E5%90%8D"},
      {"a b~-._Z9", "GBK", "a%20b~-._Z9"},
      {"第1站#?%", "GBK", "%B5%DA1%D5%BE%23%3F%25"},
  };
  for (const Case& c : cases) {
    QByteArray out;
    QString error;
    ASSERT_TRUE(percentEncodeSegment(c.text, c.encoding, &out, &error)) << error.toStdString();
    EXPECT_EQ(out, c.expected) << c.text.toStdString();
  }

  QByteArray out = "unchanged";
  QString error;
  EXPECT_FALSE(percentEncodeSegment("报名😀", "GBK", &out, &error));
  EXPECT_TRUE(error.contains("😀")) << error.toStdString();
  EXPECT_EQ(out, "unchanged");
}

TEST(HttpGet, FetchesAFileAndReportsMissingOnes) {
  const QString dir = testenv::freshDir("http");
  {
    QFile f(dir + "/list.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kPayload);
  }
  testservers::HttpServer server;
  ASSERT_TRUE(server.start(dir)) << server.output().toStdString();
  const QString base = "http://" + server.hostPort() + "/";

  const HttpResult got = httpGet(base + "list.txt", 10);
  EXPECT_TRUE(got.ok()) << got.error.toStdString();
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.body, kPayload);

  const HttpResult missing = httpGet(base + "none.txt", 10);
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.error, "下载 " + base + "none.txt 失败：服务器上没有这个文件");

  // Messages name the address as given to show, never percent-encoded.
  const HttpResult named = httpGet(base + "%E4%B8%80%E4%B8%AD.txt", 10);
  EXPECT_EQ(named.error, "下载 " + base + "一中.txt 失败：服务器上没有这个文件");
  const HttpResult shown = httpGet(base + "x%D2%BB.txt", 10, base + "x一.txt");
  EXPECT_EQ(shown.error, "下载 " + base + "x一.txt 失败：服务器上没有这个文件");
}

// The files read over HTTP are a few kilobytes: a larger answer is stopped,
// told, and nothing of it is returned, whether the server gives its size or
// just keeps sending.
TEST(HttpGet, TooLargeAnswerIsStoppedAndNothingOfItReturned) {
  const QString dir = testenv::freshDir("http-large");
  for (const auto& [name, size] : {std::pair{"limit.txt", kMaxDownloadBytes}, {"over.txt", kMaxDownloadBytes + 1}}) {
    QFile f(dir + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(qsizetype(size), 'x'));
  }
  testservers::HttpServer server;
  ASSERT_TRUE(server.start(dir)) << server.output().toStdString();
  const QString base = "http://" + server.hostPort() + "/";

  const HttpResult atLimit = httpGet(base + "limit.txt", 30);
  EXPECT_TRUE(atLimit.ok()) << atLimit.error.toStdString();
  EXPECT_EQ(atLimit.body.size(), kMaxDownloadBytes);

  const QString tooLarge = QStringLiteral("失败：文件太大（超过 4 MB），已停止下载");
  const HttpResult over = httpGet(base + "over.txt", 30);
  EXPECT_EQ(over.error, "下载 " + base + "over.txt " + tooLarge);
  EXPECT_TRUE(over.body.isEmpty());

  // 400 MB without a length: stopped long before the end, the memory hardly
  // touched.
  const qint64 total = 400LL * 1024 * 1024;
  StreamingServer endless(total);
  const qint64 peakBefore = peakMemory();
  const QString url = QStringLiteral("http://127.0.0.1:%1/big.txt").arg(endless.port());
  const HttpResult streamed = httpGet(url, 30);
  EXPECT_EQ(streamed.error, "下载 " + url + " " + tooLarge);
  EXPECT_TRUE(streamed.body.isEmpty());
  EXPECT_LT(endless.sent(), total / 4);
  EXPECT_LT(peakMemory() - peakBefore, 100LL * 1024 * 1024);
}

TEST(HttpGet, SilentServerFailsWithinTheTimeOut) {
  SilentListener silent;
  QElapsedTimer t;
  t.start();
  const HttpResult r = httpGet(QStringLiteral("http://127.0.0.1:%1/x").arg(silent.port), 2);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.status, 0);
  EXPECT_LT(t.elapsed(), 4000);
  EXPECT_GE(t.elapsed(), 1500);
}

// Each failure is told in Chinese by what failed, after the address as the
// user wrote it: no text of the transfer library and no error number in the
// message. The library's detail goes to the log, where a person can look it up.
TEST(TransferFailures, ToldInChineseWithTheDetailInTheLog) {
  const QString web = testenv::freshDir("failures-web");
  const QString ftpRoot = testenv::freshDir("failures-ftp");
  testservers::HttpServer http;
  ASSERT_TRUE(http.start(web)) << http.output().toStdString();
  testservers::FtpServer ftp;
  ASSERT_TRUE(ftp.start(ftpRoot, "meet", "s3cret")) << ftp.output().toStdString();
  // A server whose disk takes no byte more.
  testservers::FtpServer full;
  full.setFileSizeLimit(0);
  ASSERT_TRUE(full.start(testenv::freshDir("failures-full"), "meet", "s3cret")) << full.output().toStdString();
  const testservers::ReservedPort closed;
  SilentListener silent;
  HangUpServer hangsUpAtOnce({}, false);
  HangUpServer cutsTheBody("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc", true);

  const auto at = [](int port) { return QStringLiteral("127.0.0.1:%1").arg(port); };
  const auto get = [](const QString& url, int timeoutSec = 10) {
    return [=] { return httpGet(url, timeoutSec).error; };
  };
  const auto put = [](const QString& server, const QString& password, bool makeFolders = true) {
    return [=] {
      FtpOptions o;
      o.timeoutSec = 10;
      o.createMissingDirs = makeFolders;
      return ftpUpload(server, "meet", password, {"报名", "x.txt"}, "data", o).error;
    };
  };
  const QString intoFolder = QStringLiteral("/报名/x.txt 失败：");
  struct Case {
    QString failure;
    std::function<QString()> run;
    QString message;
    QString logged;  // how the log's detail begins
  };
  const Case cases[] = {
      {"server not found", get("http://no-such-host.invalid/x", 2),
       "下载 http://no-such-host.invalid/x 失败：找不到服务器，请检查服务器地址", "libcurl 6: "},
      {"connection refused", put(at(closed.port()), "s3cret"),
       "上传 ftp://" + at(closed.port()) + intoFolder + "服务器拒绝连接，请检查服务器地址和端口，以及服务器是否已开启",
       "libcurl 7: "},
      {"time-out", get("http://" + at(silent.port) + "/x", 1),
       "下载 http://" + at(silent.port) + "/x 失败：连接超时，服务器没有回应", "libcurl 28: "},
      {"login refused", put(ftp.hostPort(), "wrong-pw"),
       "上传 ftp://" + ftp.hostPort() + intoFolder + "服务器拒绝登录，请检查用户名和密码", "libcurl 67: "},
      {"file not found", get("http://" + http.hostPort() + "/none.txt"),
       "下载 http://" + http.hostPort() + "/none.txt 失败：服务器上没有这个文件", "HTTP 404"},
      {"folder not found", put(ftp.hostPort(), "s3cret", false),
       "上传 ftp://" + ftp.hostPort() + intoFolder + "服务器上没有这个目录，或服务器拒绝访问", "libcurl 9: "},
      {"disk full", put(full.hostPort(), "s3cret"),
       "上传 ftp://" + full.hostPort() + intoFolder + "服务器拒绝存入文件，服务器的磁盘空间已满", "libcurl 70: "},
      {"cut off before the greeting", put(at(hangsUpAtOnce.port()), "s3cret"),
       "上传 ftp://" + at(hangsUpAtOnce.port()) + intoFolder + "传输中断，服务器断开了连接", "libcurl 56: "},
      {"cut off in the body", get("http://" + at(cutsTheBody.port()) + "/x"),
       "下载 http://" + at(cutsTheBody.port()) + "/x 失败：传输中断，服务器断开了连接", "libcurl 18: "},
      {"another protocol on the port", get("http://" + ftp.hostPort() + "/x"),
       "下载 http://" + ftp.hostPort() + "/x 失败：无法识别服务器的回答，请检查服务器地址和端口", "libcurl 1: "},
  };
  const LogCatcher log;
  for (const Case& c : cases) {
    LogCatcher::take();
    EXPECT_EQ(c.run().toStdString(), c.message.toStdString()) << c.failure.toStdString();
    const QString logged = LogCatcher::take();
    const QString address = c.message.left(c.message.indexOf(QStringLiteral("：")));
    EXPECT_TRUE(logged.startsWith(address + QStringLiteral("：") + c.logged)) << logged.toStdString();
    // libcurl's own words follow its code.
    if (c.logged.startsWith(QStringLiteral("libcurl")))
      EXPECT_GT(logged.size(), address.size() + c.logged.size() + 1) << logged.toStdString();
    EXPECT_FALSE(logged.contains(QStringLiteral("wrong-pw"))) << logged.toStdString();
  }
}

class FtpServer : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = testenv::freshDir("ftp");
    ASSERT_TRUE(server_.start(root_, "meet", "s3cret")) << server_.output().toStdString();
    host_ = server_.hostPort();
  }
  QString root_;
  QString host_;
  testservers::FtpServer server_;
};

TEST_F(FtpServer, UploadCreatesMissingFoldersAndKeepsBytes) {
  // The test server reads paths as UTF-8; GBK names are covered by the
  // encoding test above.
  FtpOptions utf8;
  utf8.encoding = "UTF-8";
  utf8.timeoutSec = 10;
  const FtpResult r = ftpUpload(host_, "meet", "s3cret", {"报名", "第1站", "单位 甲.txt"}, kPayload, utf8);
  ASSERT_TRUE(r.ok()) << r.error.toStdString();
  EXPECT_EQ(fileBytes(root_ + "/报名/第1站/单位 甲.txt"), kPayload);

  // Default (GBK) names in ASCII, through an ftp:// address with a base
  // folder; an existing file is replaced.
  FtpOptions gbk;
  gbk.timeoutSec = 10;
  const QString url = "ftp://" + host_ + "/up/";
  ASSERT_TRUE(ftpUpload(url, "meet", "s3cret", {"a", "b.txt"}, "first", gbk).ok());
  const FtpResult again = ftpUpload(url, "meet", "s3cret", {"a", "b.txt"}, kPayload, gbk);
  ASSERT_TRUE(again.ok()) << again.error.toStdString();
  EXPECT_EQ(fileBytes(root_ + "/up/a/b.txt"), kPayload);
}

TEST_F(FtpServer, WrongPasswordWritesNothing) {
  const FtpResult r = ftpUpload(host_, "meet", "wrong-pw", {"x.txt"}, "data", {.timeoutSec = 10});
  EXPECT_FALSE(r.ok());
  EXPECT_FALSE(QFile::exists(root_ + "/x.txt"));
}

TEST_F(FtpServer, UnsafeOrUnencodableNamesAreRefusedBeforeSending) {
  const QList<QStringList> bad = {
      {},
      {"..", "x.txt"},
      {"a/b", "x.txt"},
      {"a\\b"},
      {"", "x.txt"},
      {"x.txt\r\nDELE y"},
      {"报名😀", "x.txt"},
  };
  for (const QStringList& path : bad) {
    const FtpResult r = ftpUpload(host_, "meet", "s3cret", path, "data", {.timeoutSec = 10});
    EXPECT_FALSE(r.ok()) << path.join('|').toStdString();
  }
  // Nothing at all reached the server's folder.
  EXPECT_TRUE(QDir(root_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST(FtpUpload, SilentServerFailsWithinTheTimeOut) {
  SilentListener silent;
  QElapsedTimer t;
  t.start();
  const FtpResult r = ftpUpload(QStringLiteral("127.0.0.1:%1").arg(silent.port), "meet", "pw",
                                {"a", "x.txt"}, "data", {.timeoutSec = 2});
  EXPECT_FALSE(r.ok());
  EXPECT_LT(t.elapsed(), 4000);
  EXPECT_FALSE(r.error.isEmpty());
}
