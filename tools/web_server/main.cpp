// The meet's web server as a program, for rehearsing network entry on one
// computer: an HTTP and an FTP server on 127.0.0.1, laid out as the chair and
// the unit client expect their default server.
//
//   web_server [--dir DIR] [--http-port N] [--ftp-port N] [--user NAME]
//              [--password-file FILE] [--marker TEXT]
//
// The FTP password is the first line of FILE, else the environment variable
// WEB_SERVER_PASSWORD, else the programs' default: never an argument, which
// every user of the computer sees in the process list.
// DIR (default ~/meet/web) is the FTP root. Its folder "httpdocs" is the web
// root: the HTTP server serves it, the chair's upload makes each school's entry
// folder in it, and it holds the index page "index.asp" that carries the
// marker. Both servers read path names as GBK. Port 0 takes a free port. The
// program prints the settings both programs need, then "ready", then every
// request; Ctrl+C ends it and both servers.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>

#include "common/network_entry_files.h"
#include "platform/files/reading.h"
#include "platform/files/whole_file.h"
#include "platform/text/gbk.h"
#include "tools/web_server/web_server.h"

namespace {

// Names ending in ".localhost" reach this computer (the network library
// resolves them itself), and this one has the form both programs check of a
// server address: "www." and a further dot.
const QString kHostName = QStringLiteral("www.meet.localhost");

void say(const QString& line) {
  std::fputs(line.toLocal8Bit().constData(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

int usage() {
  say(QStringLiteral("用法: web_server [--dir 文件夹] [--http-port 端口] [--ftp-port 端口] [--user 用户名] "
                     "[--password-file 密码文件] [--marker 首页标记]"));
  say(QStringLiteral("FTP 密码取自密码文件的第一行，或环境变量 WEB_SERVER_PASSWORD，都没有时用默认密码。"));
  return 2;
}

// The first line of the file, without its line end.
bool readPassword(const QString& path, QString* password, QString* error) {
  QFile file(path);
  QString why;
  if (!files::openForReading(file, &why)) {
    *error = QStringLiteral("无法读取密码文件：%1").arg(why);
    return false;
  }
  QByteArray line = file.readLine();
  while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
  if (line.isEmpty()) {
    *error = QStringLiteral("密码文件 %1 的第一行是空的").arg(path);
    return false;
  }
  *password = QString::fromUtf8(line);
  return true;
}

// The web root with the index page that the programs' probe looks for.
bool layOut(const QString& webRoot, const QString& marker, QString* error) {
  if (!QDir().mkpath(webRoot)) {
    *error = QStringLiteral("无法建立文件夹 %1").arg(webRoot);
    return false;
  }
  QByteArray page;
  const QString html = QStringLiteral("<html><head><meta charset=\"gbk\"><title>%1</title></head>"
                                      "<body>%1</body></html>\r\n")
                           .arg(marker.toHtmlEscaped());
  if (!gbk::encode(html, &page)) {
    *error = QStringLiteral("首页标记“%1”无法用 GBK 编码表示").arg(marker);
    return false;
  }
  const QString path = webRoot + QLatin1Char('/') + common::kIndexPage;
  QString why;
  if (!files::writeWhole(path, page, &why)) {
    *error = QStringLiteral("首页写入失败：%1").arg(why);
    return false;
  }
  return true;
}

QString settingsFile(const QString& program) {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + program +
         QLatin1Char('/') + program + QStringLiteral(".ini");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // The programs' own defaults: only the address and the ports need setting.
  const common::NetEntrySettings defaults;
  QString dir = QDir::homePath() + QStringLiteral("/meet/web");
  QString user = defaults.defaultFtpUser, password = defaults.defaultFtpPassword, passwordFile;
  if (const QByteArray fromEnv = qgetenv("WEB_SERVER_PASSWORD"); !fromEnv.isEmpty())
    password = QString::fromLocal8Bit(fromEnv);
  QString marker = defaults.indexMarker;
  int httpPort = 8080, ftpPort = 2121;
  const QStringList args = app.arguments().mid(1);
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (i + 1 >= args.size()) return usage();
    const QString value = args[++i];
    bool ok = true;
    if (a == u"--dir") dir = value;
    else if (a == u"--http-port") httpPort = value.toInt(&ok);
    else if (a == u"--ftp-port") ftpPort = value.toInt(&ok);
    else if (a == u"--user") user = value;
    else if (a == u"--password-file") passwordFile = value;
    else if (a == u"--marker") marker = value;
    else return usage();
    if (!ok || httpPort < 0 || httpPort > 65535 || ftpPort < 0 || ftpPort > 65535 || value.isEmpty())
      return usage();
  }
  if (httpPort != 0 && httpPort == ftpPort) return usage();
  dir = QDir(dir).absolutePath();
  const QString webRoot = dir + QLatin1Char('/') + common::kWebRoot;
  QString error;
  if (!passwordFile.isEmpty() && !readPassword(passwordFile, &password, &error)) {
    say(error);
    return 1;
  }
  if (!layOut(webRoot, marker, &error)) {
    say(error);
    return 1;
  }
  for (const int port : {httpPort, ftpPort}) {
    if (port != 0 && tools::portAnswers(port)) {
      say(QStringLiteral("端口 %1 已被占用：请用 --http-port 或 --ftp-port 另选端口（0 为任一空闲端口）。").arg(port));
      return 1;
    }
  }

  const QByteArray encoding = defaults.pathEncoding;
  tools::HttpServer http;
  if (!http.start(webRoot, encoding.toLower(), httpPort, true)) {
    say(QStringLiteral("HTTP 服务器无法开启：") + http.output().trimmed());
    return 1;
  }
  tools::FtpServer ftp;
  if (!ftp.start(dir, user, password, encoding.toLower(), ftpPort, true)) {
    say(QStringLiteral("FTP 服务器无法开启（需要 Debian 软件包 python3-pyftpdlib）：") + ftp.output().trimmed());
    return 1;
  }

  say(QStringLiteral("FTP 根目录: %1（用户 %2）").arg(dir, user));
  say(QStringLiteral("网页根目录: %1（FTP 中的 /%2/）").arg(webRoot, common::kWebRoot));
  say(QStringLiteral("首页: %1，带有“%2”").arg(common::kIndexPage, marker));
  say(QStringLiteral("报名目录: %1/<校名>报名目录，主席台上传报名选项时建立").arg(webRoot));
  say(QStringLiteral("路径名编码: %1").arg(QString::fromLatin1(encoding)));
  say(QStringLiteral("HTTP: http://%1:%2/").arg(kHostName).arg(http.port()));
  say(QStringLiteral("FTP: ftp://%1:%2/").arg(kHostName).arg(ftp.port()));
  say(QStringLiteral("在 %1 和 %2 中写入:").arg(settingsFile(QStringLiteral("Vozer")),
                                              settingsFile(QStringLiteral("Teamentry"))));
  say(QStringLiteral("[netentry]"));
  say(QStringLiteral("defaultServer=") + kHostName);
  say(QStringLiteral("defaultFtpUser=") + user);
  say(QStringLiteral("defaultFtpPassword=") + password);
  say(QStringLiteral("indexMarker=") + marker);
  say(QStringLiteral("httpPort=%1").arg(http.port()));
  say(QStringLiteral("ftpPort=%1").arg(ftp.port()));
  say(QStringLiteral("ready"));

  // What the servers log, and an end when either stops.
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    for (const QString& out : {http.output(), ftp.output()}) {
      std::fputs(out.toLocal8Bit().constData(), stdout);
      std::fflush(stdout);
    }
    if (!http.running() || !ftp.running()) {
      say(QStringLiteral("%1 服务器已停止。").arg(http.running() ? QStringLiteral("FTP") : QStringLiteral("HTTP")));
      app.exit(1);
    }
  });
  watch.start(200);
  return app.exec();
}
