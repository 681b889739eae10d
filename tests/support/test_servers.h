#pragma once
// Real HTTP and FTP servers on 127.0.0.1 for tests: Debian's python3 with
// http.server and pyftpdlib, on a port held for the object's whole life, stopped
// when the object goes. A stopped server's port keeps refusing connections:
// tests run in parallel, and a server of another test must never take over an
// address that a test expects to be gone.
// Path names on the wire are read in the given encoding ("utf-8", "gbk");
// the files themselves lie under `root` with UTF-8 names.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace testservers {

// A port on 127.0.0.1 that nothing listens on at the moment of the call.
// Another process may take it at any time after; a test that needs an address
// that stays closed uses a ReservedPort.
int freePort();

// A port on 127.0.0.1 bound but never listened on, for as long as the object
// lives: connections to it are refused, and the system gives it to no one else
// asking for a free port. A server that sets SO_REUSEADDR (both test servers
// do) may still listen on it, which is how PythonServer keeps its own port.
class ReservedPort {
 public:
  ReservedPort();
  ~ReservedPort();
  ReservedPort(const ReservedPort&) = delete;
  ReservedPort& operator=(const ReservedPort&) = delete;
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};
// Whether something accepts connections on 127.0.0.1:port.
bool portAnswers(int port);

class PythonServer {
 public:
  PythonServer() = default;
  ~PythonServer();
  PythonServer(const PythonServer&) = delete;
  PythonServer& operator=(const PythonServer&) = delete;

  // Runs python3 with `args` followed by the port and waits until it answers.
  bool start(QStringList args);
  // Ends the server; its port stays reserved and refuses connections.
  void stop();
  bool running() const;
  int port() const { return port_; }
  // "127.0.0.1:<port>".
  QString hostPort() const;
  // What the server printed so far (for a failing start).
  QString output();

 private:
  QProcess proc_;
  std::unique_ptr<ReservedPort> reserved_;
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
