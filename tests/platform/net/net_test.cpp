#include "platform/net/net.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "test_env.h"
#include "test_servers.h"

using namespace platform::net;

namespace {

// A listening socket on 127.0.0.1 that never accepts or answers: connections
// complete in the kernel and then nothing comes.
struct SilentListener {
  SilentListener() {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 8);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  ~SilentListener() { ::close(fd); }
  int fd = -1;
  int port = 0;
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
  EXPECT_EQ(missing.error, "下载 " + base + "none.txt 失败：服务器上没有这个文件（HTTP 404）");

  // Messages name the address as given to show, never percent-encoded.
  const HttpResult named = httpGet(base + "%E4%B8%80%E4%B8%AD.txt", 10);
  EXPECT_EQ(named.error, "下载 " + base + "一中.txt 失败：服务器上没有这个文件（HTTP 404）");
  const HttpResult shown = httpGet(base + "x%D2%BB.txt", 10, base + "x一.txt");
  EXPECT_EQ(shown.error, "下载 " + base + "x一.txt 失败：服务器上没有这个文件（HTTP 404）");

  // The async form gives the same answer without holding the caller.
  const HttpResult async = httpGetAsync(base + "list.txt", 10).result();
  EXPECT_EQ(async.body, kPayload);
}

TEST(HttpGet, SilentServerAndClosedPortFailWithinTheTimeOut) {
  SilentListener silent;
  QElapsedTimer t;
  t.start();
  const HttpResult r = httpGet(QStringLiteral("http://127.0.0.1:%1/x").arg(silent.port), 2);
  EXPECT_FALSE(r.ok());
  EXPECT_LT(t.elapsed(), 4000);
  EXPECT_GE(t.elapsed(), 1500);

  EXPECT_TRUE(r.error.contains("失败：连接超时，服务器没有回应（")) << r.error.toStdString();

  const testservers::ReservedPort closedPort;
  const QString closedUrl = QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort.port());
  const HttpResult closed = httpGet(closedUrl, 2);
  EXPECT_FALSE(closed.ok());
  EXPECT_EQ(closed.status, 0);
  EXPECT_TRUE(closed.error.startsWith("下载 " + closedUrl + " 失败：无法连接到服务器（")) << closed.error.toStdString();

  const HttpResult nowhere = httpGet("http://no-such-host.invalid/x", 2);
  EXPECT_TRUE(nowhere.error.contains("失败：找不到服务器，请检查服务器地址（")) << nowhere.error.toStdString();
}

TEST(TransferFailures, ReasonsInChineseWithTheLibraryTextInBrackets) {
  struct Case {
    int code;
    long status;
    QString library, reason;
  };
  const Case cases[] = {
      {7, 0, "Failed to connect to a port 21", "无法连接到服务器（Failed to connect to a port 21）"},
      {28, 0, "Connection timed out", "连接超时，服务器没有回应（Connection timed out）"},
      {6, 0, "Could not resolve host: a", "找不到服务器，请检查服务器地址（Could not resolve host: a）"},
      {67, 0, "Access denied: 530", "服务器拒绝登录，请检查用户名和密码（Access denied: 530）"},
      {78, 0, "RETR failed", "服务器上没有这个文件（RETR failed）"},
      {0, 404, "", "服务器上没有这个文件（HTTP 404）"},
      {0, 403, "", "服务器拒绝访问（HTTP 403）"},
      {0, 500, "", "服务器回答出错（HTTP 500）"},
      {56, 0, "Recv failure", "网络传输失败（Recv failure）"},
      {56, 0, "", "网络传输失败"},
  };
  for (const Case& c : cases) EXPECT_EQ(failureReason(c.code, c.status, c.library), c.reason) << c.code;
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
  // folder, asynchronously; an existing file is replaced.
  FtpOptions gbk;
  gbk.timeoutSec = 10;
  const QString url = "ftp://" + host_ + "/up/";
  ASSERT_TRUE(ftpUploadAsync(url, "meet", "s3cret", {"a", "b.txt"}, "first", gbk).result().ok());
  const FtpResult again = ftpUploadAsync(url, "meet", "s3cret", {"a", "b.txt"}, kPayload, gbk).result();
  ASSERT_TRUE(again.ok()) << again.error.toStdString();
  EXPECT_EQ(fileBytes(root_ + "/up/a/b.txt"), kPayload);
}

TEST_F(FtpServer, WrongPasswordFailsWithoutShowingIt) {
  const FtpResult r = ftpUpload(host_, "meet", "wrong-pw", {"x.txt"}, "data", {.timeoutSec = 10});
  EXPECT_FALSE(r.ok());
  EXPECT_FALSE(r.error.contains("wrong-pw"));
  EXPECT_TRUE(r.error.startsWith("上传 ftp://" + host_ + "/x.txt 失败：服务器拒绝登录，请检查用户名和密码（"))
      << r.error.toStdString();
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
