#pragma once
// Real HTTP and FTP servers on 127.0.0.1 for tests: Debian's python3 with
// http.server and pyftpdlib, on a free port, stopped when the object goes.
// Path names on the wire are read in the given encoding ("utf-8", "gbk");
// the files themselves lie under `root` with UTF-8 names.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace testservers {

// A port on 127.0.0.1 that nothing listens on at the moment of the call.
int freePort();
// Whether something accepts connections on 127.0.0.1:port.
bool portAnswers(int port);

class PythonServer {
 public:
  PythonServer() = default;
  ~PythonServer();
  PythonServer(const PythonServer&) = delete;
  PythonServer& operator=(const PythonServer&) = delete;

  // Runs python3 with `args` and waits until the port answers.
  bool start(const QStringList& args, int port);
  void stop();
  bool running() const;
  int port() const { return port_; }
  // "127.0.0.1:<port>".
  QString hostPort() const;
  // What the server printed so far (for a failing start).
  QString output();

 private:
  QProcess proc_;
  int port_ = 0;
};

// Serves `root` over HTTP.
class HttpServer : public PythonServer {
 public:
  bool start(const QString& root, const QByteArray& pathEncoding = "utf-8");
};

// Accepts one user with all rights on `root`.
class FtpServer : public PythonServer {
 public:
  bool start(const QString& root, const QString& user, const QString& password,
             const QByteArray& pathEncoding = "utf-8");
};

}  // namespace testservers
