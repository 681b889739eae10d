// The rehearsal web server as a person runs it: its printed settings, copied
// into a program's settings file, give the chair's and the unit client's
// transfers a default server that the probe accepts, that takes the chair's
// upload into the school's entry folder and serves it back, Chinese path
// names in GBK.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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
