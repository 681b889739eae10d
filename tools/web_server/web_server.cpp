#include "tools/web_server/web_server.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tools {

namespace {

// Request paths arrive percent-encoded in the client's encoding; they are
// turned into the UTF-8 form the stock handler expects.
const char* kHttpScript = R"(
import sys, functools, http.server, urllib.parse
root, enc, log, port = sys.argv[1], sys.argv[2], sys.argv[3] == '1', int(sys.argv[4])
class Handler(http.server.SimpleHTTPRequestHandler):
    def translate_path(self, path):
        path = path.split('?', 1)[0].split('#', 1)[0]
        text = urllib.parse.unquote_to_bytes(path).decode(enc)
        return super().translate_path(urllib.parse.quote(text))
    def log_request(self, code='-', size='-'):
        if log:
            path = urllib.parse.unquote_to_bytes(self.path).decode(enc, 'replace')
            print('HTTP', self.command, path, getattr(code, 'value', code), flush=True)
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(('127.0.0.1', port), functools.partial(Handler, directory=root))
server.serve_forever()
)";

const char* kFtpScript = R"(
import sys, logging
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
root, user, password, enc, log, port = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5] == '1', int(sys.argv[6])
logging.basicConfig(level=logging.INFO if log else logging.WARNING, format='FTP %(message)s', stream=sys.stdout)
class Handler(FTPHandler):
    def decode(self, b):
        return b.decode(enc, self.unicode_errors)
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm='elradfmwMT')
Handler.authorizer = authorizer
FTPServer(('127.0.0.1', port), Handler).serve_forever()
)";

}  // namespace

QString python3() {
  return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                           : QStringLiteral("python3");
}

int freePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

ReservedPort::ReservedPort() {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  const int on = 1;
  ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
  socklen_t len = sizeof a;
  ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
}

ReservedPort::~ReservedPort() {
  if (fd_ >= 0) ::close(fd_);
}

bool portAnswers(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(quint16(port));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

PythonServer::~PythonServer() { stop(); }

bool PythonServer::start(QStringList args, int port) {
  if (port == 0) {
    reserved_ = std::make_unique<ReservedPort>();
    port = reserved_->port();
    if (port == 0) return false;
  } else if (portAnswers(port)) {
    return false;  // another server's port: it would answer in this one's name
  }
  port_ = port;
  args << QString::number(port_);
  proc_.setProcessChannelMode(QProcess::MergedChannels);
  // The server goes with its parent, however that ends.
  proc_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
  proc_.start(python3(), args);
  if (!proc_.waitForStarted(30000)) return false;
  QElapsedTimer t;
  t.start();
  // A python start is slow on a loaded machine.
  while (t.elapsed() < 60000) {
    if (portAnswers(port_)) return true;
    if (proc_.state() != QProcess::Running) return false;
    QThread::msleep(50);
  }
  return false;
}

void PythonServer::stop() {
  if (proc_.state() == QProcess::NotRunning) return;
  proc_.kill();
  proc_.waitForFinished(5000);
}

bool PythonServer::running() const { return proc_.state() == QProcess::Running; }

QString PythonServer::hostPort() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

QString PythonServer::output() { return QString::fromLocal8Bit(proc_.readAll()); }

bool HttpServer::start(const QString& root, const QByteArray& pathEncoding, int port, bool log) {
  return PythonServer::start({QStringLiteral("-c"), QString::fromUtf8(kHttpScript), root,
                              QString::fromLatin1(pathEncoding), QString::number(int(log))},
                             port);
}

bool FtpServer::start(const QString& root, const QString& user, const QString& password,
                      const QByteArray& pathEncoding, int port, bool log) {
  return PythonServer::start({QStringLiteral("-c"), QString::fromUtf8(kFtpScript), root, user, password,
                              QString::fromLatin1(pathEncoding), QString::number(int(log))},
                             port);
}

}  // namespace tools
