/*
 * Runs the web server program as a child process and turns the text it printed into a key-to-value
 * map. settings() only parses output(), so call it after start() has returned true.
 */
#include "web_server_process.h"

namespace testservers {

bool WebServerProcess::start(const QString& dir, const QStringList& options) {
#ifdef MEET_WEB_SERVER_PROGRAM
  const QStringList args =
      QStringList{QStringLiteral("--dir"), dir, QStringLiteral("--http-port"), QStringLiteral("0"),
                  QStringLiteral("--ftp-port"), QStringLiteral("0")} +
      options;
  return ToolProcess::start(QStringLiteral(MEET_WEB_SERVER_PROGRAM), args, QStringLiteral("ready"));
#else
  Q_UNUSED(dir) Q_UNUSED(options)
  return false;
#endif
}

QMap<QString, QString> WebServerProcess::settings() {
  QMap<QString, QString> out;
  const QStringList lines = output().split(QLatin1Char('\n'));
  const qsizetype from = lines.indexOf(QStringLiteral("[netentry]"));
  // Without the header, indexOf() gives -1 and the from >= 0 test leaves the map empty.
  for (qsizetype i = from + 1; from >= 0 && i < lines.size() && lines[i] != u"ready"; ++i) {
    const qsizetype eq = lines[i].indexOf(QLatin1Char('='));
    // Only the first '=' splits, so "a=b=c" gives "a" -> "b=c".
    if (eq > 0) out.insert(lines[i].left(eq), lines[i].mid(eq + 1));
  }
  return out;
}

}  // namespace testservers
