#pragma once
// Real HTTP and FTP servers on 127.0.0.1 from Debian's python3 (http.server
// and python3-pyftpdlib): the meet's web server for the rehearsal program
// web_server, and the servers the tests start. Each runs as a python3 child
// that ends with the process that started it, even one that is killed.
// Path names on the wire are read and written in the given encoding ("utf-8", "gbk");
// the files themselves lie under the root with UTF-8 names.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace tools {

// Debian's python3, which carries the packages the servers need; another
// python3 on PATH may lack them.
QString python3();

// A port on 127.0.0.1 that nothing listens on at the moment of the call.
// Another process may take it at any time after; one that must stay free for
// a server uses a ReservedPort.
int freePort();

// A port on 127.0.0.1 bound but never listened on, for as long as the object
// lives: connections to it are refused, and the system gives it to no one else
// asking for a free port. A server that sets SO_REUSEADDR (both servers here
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

  // Runs python3 with `args` followed by the port, gives it `input` on its
  // standard input (then closed) and waits until it answers.
  // Port 0 takes a free port and keeps it reserved for the object's whole
  // life: a stopped server's port keeps refusing connections, so no other
  // server takes over an address that a test expects to be gone.
  bool start(QStringList args, int port = 0, const QByteArray& input = {});
  // From the next start on, no file the server writes may grow beyond
  // `bytes` (the system's file size limit on its process): how a test gives
  // it a disk that is full. Negative: no limit of its own.
  void setFileSizeLimit(qint64 bytes) { fileSizeLimit_ = bytes; }
  // Ends the server.
  void stop();
  bool running() const;
  int port() const { return port_; }
  // "127.0.0.1:<port>".
  QString hostPort() const;
  // What the server printed since the last call (its log, or why it failed to start).
  QString output();

 private:
  QProcess proc_;
  std::unique_ptr<ReservedPort> reserved_;
  int port_ = 0;
  qint64 fileSizeLimit_ = -1;
};

// Serves `root` over HTTP. With `log`, each request is printed as
// "GET <path as decoded> <status>".
class HttpServer : public PythonServer {
 public:
  bool start(const QString& root, const QByteArray& pathEncoding = "utf-8", int port = 0, bool log = false);
};

// Accepts one user with all rights on `root`. With `log`, logins and
// transfers are printed. The password reaches the server on its standard
// input, so no process list shows it. Listings and replies name files in
// the path encoding. A file that the disk cannot hold is refused with 452 or
// 552 once the client has sent it, and nothing of it is kept.
class FtpServer : public PythonServer {
 public:
  bool start(const QString& root, const QString& user, const QString& password,
             const QByteArray& pathEncoding = "utf-8", int port = 0, bool log = false);
};

}  // namespace tools
