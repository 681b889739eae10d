// The rehearsal web server as a person runs it: its printed settings, copied
// into a program's settings file, give the chair's and the unit client's
// transfers a default server that the probe accepts, that takes the chair's
// upload into the school's entry folder and serves it back, Chinese path
// names in GBK.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include "common/entry_folder_transfer.h"
#include "common/network_entry_files.h"
#include "platform/net/net.h"
#include "platform/ui/settings_store.h"
#include "test_env.h"
#include "test_servers.h"
#include "web_server_process.h"

namespace {

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void putFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// The command lines of a process and of every process below it.
QStringList commandLines(qint64 pid) {
  QStringList lines;
  QList<qint64> todo{pid};
  const QStringList all = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
  while (!todo.isEmpty()) {
    const qint64 p = todo.takeFirst();
    QByteArray cmd = fileBytes(QStringLiteral("/proc/%1/cmdline").arg(p));
    lines << QString::fromUtf8(cmd.replace('\0', ' '));
    for (const QString& entry : all) {
      bool isPid = false;
      entry.toLongLong(&isPid);
      if (!isPid) continue;
      // The parent is the fourth field, after the name in parentheses.
      const QByteArray stat = fileBytes(QStringLiteral("/proc/%1/stat").arg(entry));
      const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
      if (fields.size() > 1 && fields[1].toLongLong() == p) todo << entry.toLongLong();
    }
  }
  return lines;
}

// Python's own FTP client, reading names as GBK: the listing of the root, its
// bare names, and the folder it reports after changing into the first one.
QString gbkClientView(int port, const QString& user, const QString& password) {
  const char* script = R"(
import ftplib, sys
f = ftplib.FTP(encoding='gbk')
f.connect('127.0.0.1', int(sys.argv[1]))
f.login(sys.argv[2], sys.argv[3])
lines = []
f.retrlines('LIST', lines.append)
names = f.nlst()
f.cwd(names[0])
out = [l.split(None, 8)[-1] for l in lines] + names + [f.pwd()]
sys.stdout.buffer.write('\n'.join(out).encode('utf-8'))
)";
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(tools::python3(), {QStringLiteral("-c"), QString::fromUtf8(script), QString::number(port), user, password});
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAll());
}

}  // namespace

// A disk that cannot take the file: the store is refused as such at once,
// nothing of it stays, and the server goes on serving.
TEST(WebServerCore, RefusesAFileTheDiskCannotHoldAndGoesOnServing) {
  const QString root = testenv::freshDir("web-full");
  testservers::FtpServer ftp;
  ftp.setFileSizeLimit(64);
  ASSERT_TRUE(ftp.start(root, QStringLiteral("entry"), QStringLiteral("pw"), "gbk")) << ftp.output().toStdString();
  const QStringList path{QStringLiteral("报名目录"), QStringLiteral("二中.txt")};
  QElapsedTimer t;
  t.start();
  const platform::net::FtpResult refused =
      platform::net::ftpUpload(ftp.hostPort(), QStringLiteral("entry"), QStringLiteral("pw"), path,
                               QByteArray(200, 'x'), {.timeoutSec = 20});
  EXPECT_LT(t.elapsed(), 10000);
  EXPECT_TRUE(refused.error.endsWith(QStringLiteral("服务器拒绝存入文件，服务器的磁盘空间已满")))
      << refused.error.toStdString();
  EXPECT_FALSE(QFile::exists(root + QStringLiteral("/报名目录/二中.txt")));

  const platform::net::FtpResult stored =
      platform::net::ftpUpload(ftp.hostPort(), QStringLiteral("entry"), QStringLiteral("pw"), path, "[二中]",
                               {.timeoutSec = 20});
  EXPECT_TRUE(stored.ok()) << stored.error.toStdString();
  EXPECT_EQ(fileBytes(root + QStringLiteral("/报名目录/二中.txt")), QByteArray("[二中]"));
  EXPECT_FALSE(ftp.output().contains(QStringLiteral("Traceback")));
}

// Names go back in the encoding they are read in: a GBK client lists the
// Chinese folder by its name and changes into it. A path in another encoding,
// as a browser sends it, is a file the web server does not have.
TEST(WebServerCore, SpeaksTheEncodingItReads) {
  const QString root = testenv::freshDir("web-gbk");
  QDir().mkpath(root + QStringLiteral("/实验中学报名目录"));
  putFile(root + QStringLiteral("/实验中学报名目录/二中.txt"), "[x]");
  testservers::FtpServer ftp;
  ASSERT_TRUE(ftp.start(root, QStringLiteral("entry"), QStringLiteral("pw"), "gbk")) << ftp.output().toStdString();
  EXPECT_EQ(gbkClientView(ftp.port(), QStringLiteral("entry"), QStringLiteral("pw")),
            QStringLiteral("实验中学报名目录\n实验中学报名目录\n/实验中学报名目录"));

  testservers::HttpServer http;
  ASSERT_TRUE(http.start(root, "gbk")) << http.output().toStdString();
  const QString base = QStringLiteral("http://") + http.hostPort() + QLatin1Char('/');
  const platform::net::HttpResult utf8 = platform::net::httpGet(base + QStringLiteral("%E2%82%AC.txt"), 10);
  EXPECT_EQ(utf8.status, 404) << utf8.error.toStdString();
  EXPECT_FALSE(http.output().contains(QStringLiteral("Traceback")));
  const platform::net::HttpResult gbk =
      platform::net::httpGet(base + QStringLiteral("%CA%B5%D1%E9%D6%D0%D1%A7%B1%A8%C3%FB%C4%BF%C2%BC/%B6%FE%D6%D0.txt"), 10);
  EXPECT_EQ(gbk.body, QByteArray("[x]")) << gbk.error.toStdString();
}

// The FTP password comes from a file or the environment; no process list
// shows it, neither the program's nor its servers'.
TEST(WebServerProgram, TakesThePasswordFromAFileOrTheEnvironment) {
  const QString secretFile = testenv::freshDir("web-secret") + QStringLiteral("/ftp-password");
  putFile(secretFile, "file-pw-7q\n");
  const QString dir = testenv::freshDir("web-pw");
  testservers::WebServerProcess fromFile;
  ASSERT_TRUE(fromFile.start(dir, {QStringLiteral("--password-file"), secretFile})) << fromFile.output().toStdString();
  qputenv("WEB_SERVER_PASSWORD", "env-pw-3k");
  testservers::WebServerProcess fromEnv;
  const bool envStarted = fromEnv.start(testenv::freshDir("web-pw2"));
  qunsetenv("WEB_SERVER_PASSWORD");
  ASSERT_TRUE(envStarted) << fromEnv.output().toStdString();

  const struct {
    testservers::WebServerProcess* server;
    QString password;
  } cases[] = {{&fromFile, QStringLiteral("file-pw-7q")}, {&fromEnv, QStringLiteral("env-pw-3k")}};
  for (const auto& c : cases) {
    const QStringList shown = commandLines(c.server->pid());
    ASSERT_GE(shown.size(), 3) << shown.join('\n').toStdString();  // the program and its two servers
    EXPECT_FALSE(shown.join('\n').contains(c.password)) << shown.join('\n').toStdString();
    const QString ftp = QStringLiteral("127.0.0.1:") + c.server->settings().value(QStringLiteral("ftpPort"));
    EXPECT_TRUE(platform::net::ftpUpload(ftp, QStringLiteral("entry"), c.password, {QStringLiteral("x.txt")}, "x",
                                         {.timeoutSec = 10})
                    .ok())
        << c.password.toStdString();
    EXPECT_FALSE(platform::net::ftpUpload(ftp, QStringLiteral("entry"), QStringLiteral("r37k52w19"),
                                          {QStringLiteral("y.txt")}, "y", {.timeoutSec = 10})
                     .ok());
  }

  // A password file that is not there stops the start, told in Chinese.
  testservers::WebServerProcess noFile;
  const QString gone = secretFile + QStringLiteral("-gone");
  EXPECT_FALSE(noFile.start(testenv::freshDir("web-pw3"), {QStringLiteral("--password-file"), gone}));
  EXPECT_TRUE(noFile.output().split(QLatin1Char('\n')).contains(QStringLiteral("无法读取密码文件：文件“%1”不存在。").arg(gone)))
      << noFile.output().toStdString();
}

TEST(WebServerProgram, ServesTheEntryFolderAsBothProgramsExpect) {
  const QString dir = testenv::freshDir("web");
  testservers::WebServerProcess server;
  ASSERT_TRUE(server.start(dir)) << server.output().toStdString();

  // The settings to copy: the address in the form the programs check, and
  // both ports; the rest as the programs have them by default.
  const QMap<QString, QString> printed = server.settings();
  ui::SettingsStore store;
  for (auto it = printed.begin(); it != printed.end(); ++it)
    store.setValue(QStringLiteral("netentry/") + it.key(), it.value());
  const common::NetEntrySettings s = common::netEntrySettings(store);
  const common::NetEntrySettings defaults;
  EXPECT_EQ(s.defaultServer, QStringLiteral("www.meet.localhost"));
  EXPECT_EQ(common::serverAddressRefusal(s.defaultServer), QString());
  EXPECT_EQ(s.defaultFtpUser, defaults.defaultFtpUser);
  EXPECT_EQ(s.defaultFtpPassword, defaults.defaultFtpPassword);
  EXPECT_EQ(s.indexMarker, defaults.indexMarker);
  EXPECT_GT(s.httpPort, 0);
  EXPECT_GT(s.ftpPort, 0);

  // The probe finds the index page's marker.
  EXPECT_TRUE(common::probeDefaultServer(s).ok);

  // The chair's upload makes the entry folder in the served web root; the
  // file reads back over HTTP under its Chinese name.
  const QString school = QStringLiteral("实验中学");
  const QByteArray bytes = "[\xd0\xa3\xc3\xfb]\r\n";
  const platform::net::FtpResult up = platform::net::ftpUpload(
      common::serverWithPort(s.defaultServer, s.ftpPort), s.defaultFtpUser, s.defaultFtpPassword,
      common::entryFilePath(school, common::kOptionsFileName), bytes,
      {.timeoutSec = 10, .encoding = s.pathEncoding});
  ASSERT_TRUE(up.ok()) << up.error.toStdString();
  EXPECT_EQ(fileBytes(dir + QStringLiteral("/httpdocs/实验中学报名目录/chairDB.txt")), bytes);
  const common::EntryFolderRead read = common::readEntryFolderFile(
      {common::serverWithPort(s.defaultServer, s.httpPort), s.pathEncoding, 10}, school, common::kOptionsFileName);
  EXPECT_EQ(read.error, QString());
  EXPECT_FALSE(read.missing);
  EXPECT_EQ(read.text, QStringLiteral("[校名]\r\n"));

  // Each request is printed with its path as the user wrote it.
  EXPECT_TRUE(server.waitForOutput(QStringLiteral("HTTP GET /实验中学报名目录/chairDB.txt 200")))
      << server.output().toStdString();
  EXPECT_TRUE(server.waitForOutput(QStringLiteral("STOR ") + dir + QStringLiteral("/httpdocs/实验中学报名目录/chairDB.txt")))
      << server.output().toStdString();

  // A port in use is refused with a word, not taken over.
  testservers::WebServerProcess second;
  EXPECT_FALSE(second.start(testenv::freshDir("web2"),
                            {QStringLiteral("--http-port"), QString::number(s.httpPort)}));
  EXPECT_TRUE(second.output().contains(QStringLiteral("端口 %1 已被占用").arg(s.httpPort)))
      << second.output().toStdString();

  // Ending the program ends both servers.
  server.stop();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return !testservers::portAnswers(s.httpPort) && !testservers::portAnswers(s.ftpPort); }, 5000));
}
