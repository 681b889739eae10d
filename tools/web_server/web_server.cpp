/*
 * Runs two Python servers as child processes on loopback and drives them through one shared start
 * and stop path. HttpServer and FtpServer only assemble a script with its arguments; PythonServer
 * picks or checks the port, launches the child, feeds it its input and polls until the port
 * accepts a connection. The scripts read their arguments by position, so the lists built at the
 * end must keep the order of the sys.argv reads. The port comes last because the shared start
 * appends it once it is known. Output gathers in the QProcess until a caller drains it.
 */
#include "tools/web_server/web_server.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tools {

namespace {

// Request paths arrive percent-encoded in the client's encoding; they are
// turned into the UTF-8 form the stock handler expects. A path that is not
// text in that encoding (a browser sends UTF-8) names no file here.
const char* kHttpScript = R"(
import sys, functools, http.server, urllib.parse
root, enc, log, port = sys.argv[1], sys.argv[2], sys.argv[3] == '1', int(sys.argv[4])
class NotInEncoding(Exception):
    pass
class Handler(http.server.SimpleHTTPRequestHandler):
    def translate_path(self, path):
        path = path.split('?', 1)[0].split('#', 1)[0]
        try:
            text = urllib.parse.unquote_to_bytes(path).decode(enc)
        except UnicodeDecodeError:
            raise NotInEncoding()
        return super().translate_path(urllib.parse.quote(text))
    def send_head(self):
        try:
            return super().send_head()
        except NotInEncoding:
            self.send_error(404, 'File not found')
            return None
    def log_request(self, code='-', size='-'):
        if log:
            path = urllib.parse.unquote_to_bytes(self.path).decode(enc, 'replace')
            print('HTTP', self.command, path, getattr(code, 'value', code), flush=True)
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(('127.0.0.1', port), functools.partial(Handler, directory=root))
server.serve_forever()
)";

// The password comes on standard input, never on the command line, where
// every user of the computer could read it. Names go both ways in the
// server's encoding: paths read, and replies and listings written. A file the
// disk cannot hold is refused (452 a full disk, 552 a full quota or a file
// size limit) once the client has sent all of it, and nothing of it is kept.
const char* kFtpScript = R"(
import sys, os, errno, logging
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer
root, user, enc, log, port = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4] == '1', int(sys.argv[5])
password = sys.stdin.buffer.read().decode('utf-8')
logging.basicConfig(level=logging.INFO if log else logging.WARNING, format='FTP %(message)s', stream=sys.stdout)
logger = logging.getLogger('pyftpdlib')
NO_ROOM = {errno.ENOSPC: '452 Insufficient storage space', errno.EDQUOT: '552 Exceeded storage allocation',
           errno.EFBIG: '552 Exceeded storage allocation'}
class StoredFile:
    # A write that fails is kept as the store's failure; the rest of the
    # upload is read and dropped, so the client hears why at its end.
    def __init__(self, f):
        self.f, self.failure = f, None
    name = property(lambda self: self.f.name)
    closed = property(lambda self: self.f.closed)
    def seek(self, *args):
        return self.f.seek(*args)
    def write(self, data):
        if self.failure is None:
            try:
                self.f.write(data)
            except OSError as e:
                self.failure = e
        return len(data)
    def close(self):
        try:
            self.f.close()
        except OSError as e:
            if self.failure is None:
                self.failure = e
class FS(AbstractedFS):
    def open(self, filename, mode):
        f = super().open(filename, mode)
        return f if mode == 'rb' else StoredFile(f)
class DTP(DTPHandler):
    def close(self):
        f = self.file_obj
        if not self._closed and isinstance(f, StoredFile) and not f.closed:
            f.close()
            if f.failure is not None:
                e = f.failure.errno
                self._resp = (NO_ROOM.get(e, '451 ' + os.strerror(e or errno.EIO)) + '; file not stored.',
                              logger.warning)
                self.transfer_finished = False
                try:
                    os.remove(f.name)
                except OSError:
                    pass
        super().close()
class Recoded:
    def __init__(self, producer):
        self.producer = producer
    def more(self):
        return self.producer.more().decode('utf-8').encode(enc, 'replace')
class Handler(FTPHandler):
    dtp_handler = DTP
    abstracted_fs = FS
    def decode(self, b):
        return b.decode(enc, self.unicode_errors)
    def push(self, s):
        super(FTPHandler, self).push(s.encode(enc, 'replace'))
    def push_dtp_data(self, data, isproducer=False, file=None, cmd=None):
        if cmd in ('LIST', 'NLST', 'MLSD'):
            data = Recoded(data) if isproducer else data.decode('utf-8').encode(enc, 'replace')
        super().push_dtp_data(data, isproducer, file, cmd)
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm='elradfmwMT')
Handler.authorizer = authorizer
FTPServer(('127.0.0.1', port), Handler).serve_forever()
)";

}  // namespace

QString python3() {
  // The bare name makes QProcess search PATH.
  return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                           : QStringLiteral("python3");
}

// Binds to port 0 so that the system picks the number, reads it back with getsockname, then closes
// the socket, which gives up the claim before the caller sees the result.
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

// Takes a port as freePort does but keeps the socket open. When bind fails, port_ stays 0, which
// PythonServer::start treats as failure.
ReservedPort::ReservedPort() {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  // Linux lets a second socket bind the same port only if both set this option before binding and
  // neither listens yet. Without it the server's own bind would fail with the address in use.
  const int on = 1;
  ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // fd_ stays set on this path, so the destructor still closes the socket.
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
  socklen_t len = sizeof a;
  ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
}

ReservedPort::~ReservedPort() {
  if (fd_ >= 0) ::close(fd_);
}

// Tries a real connection and drops it at once. A port that is bound but not listening, such as a
// ReservedPort, refuses it and counts as not answering.
bool portAnswers(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The cast keeps the low 16 bits, so 65616 would probe port 80; callers must pass a port within
  // 0 to 65535.
  a.sin_port = htons(quint16(port));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

// Stopping here ends the child before the members go, so the reservation outlives the server that
// listens on its port.
PythonServer::~PythonServer() { stop(); }

// Returns true only once the port accepts a connection. After a failure past the launch, the
// process object keeps what the child printed, so the caller can still read output() for the
// reason.
bool PythonServer::start(QStringList args, int port, const QByteArray& input) {
  if (port == 0) {
    // Each start with port 0 makes a new reservation and drops the old one. To restart at the same
    // address, pass port() instead: the held reservation refuses connections, so the check below
    // lets it through.
    reserved_ = std::make_unique<ReservedPort>();
    port = reserved_->port();
    if (port == 0) return false;
  } else if (portAnswers(port)) {
    return false;  // another server's port: it would answer in this one's name
  }
  port_ = port;
  args << QString::number(port_);
  // Python writes tracebacks to standard error; merging puts them into output() beside the log.
  proc_.setProcessChannelMode(QProcess::MergedChannels);
  // The server goes with its parent, however that ends.
  proc_.setChildProcessModifier([limit = fileSizeLimit_] {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A limit of 0 is a real limit under which no file can grow; only negative values skip it.
    // With 1000, a 1500 byte upload fails with EFBIG, which the FTP script answers with 552 before
    // removing the file.
    if (limit >= 0) {
      // A write past the limit fails with EFBIG instead of ending the server.
      ::signal(SIGXFSZ, SIG_IGN);
      // Reading the current values first keeps the hard limit as it was; only the soft one
      // changes.
      rlimit r{};
      ::getrlimit(RLIMIT_FSIZE, &r);
      r.rlim_cur = rlim_t(limit);
      ::setrlimit(RLIMIT_FSIZE, &r);
    }
  });
  proc_.start(python3(), args);
  if (!proc_.waitForStarted(30000)) return false;
  // Written out before the wait below, which runs no event loop.
  if (!input.isEmpty()) {
    proc_.write(input);
    proc_.waitForBytesWritten(30000);
  }
  // The FTP script reads its password up to end of file before it opens its port. With the channel
  // left open it would wait there and the loop below would run out.
  proc_.closeWriteChannel();
  QElapsedTimer t;
  t.start();
  // A python start is slow on a loaded machine.
  while (t.elapsed() < 60000) {
    if (portAnswers(port_)) return true;
    if (proc_.state() != QProcess::Running) return false;
    // At 50 ms a pause, the 60 second limit allows at most about 1200 probes.
    QThread::msleep(50);
  }
  return false;
}

// Kills without a graceful shutdown, then waits up to 5 seconds for the exit. reserved_ is left
// alone, so the port stays held, and a call with no process running does nothing.
void PythonServer::stop() {
  if (proc_.state() == QProcess::NotRunning) return;
  proc_.kill();
  proc_.waitForFinished(5000);
}

bool PythonServer::running() const { return proc_.state() == QProcess::Running; }

QString PythonServer::hostPort() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

// Reading empties the buffer, so text returned once is not returned again.
QString PythonServer::output() { return QString::fromLocal8Bit(proc_.readAll()); }

bool HttpServer::start(const QString& root, const QByteArray& pathEncoding, int port, bool log) {
  // With -c, sys.argv[0] is "-c" itself, so root lands in sys.argv[1] and the appended port in
  // sys.argv[4]. The flag travels as "1" or "0", which the script compares with '1'.
  return PythonServer::start({QStringLiteral("-c"), QString::fromUtf8(kHttpScript), root,
                              QString::fromLatin1(pathEncoding), QString::number(int(log))},
                             port);
}

bool FtpServer::start(const QString& root, const QString& user, const QString& password,
                      const QByteArray& pathEncoding, int port, bool log) {
  // The user name takes one more place than in the HTTP list, so the port arrives as sys.argv[5].
  // The password is sent as UTF-8 whatever the path encoding, matching the script's decode, and
  // without a line end, since the script would keep one as part of it.
  return PythonServer::start({QStringLiteral("-c"), QString::fromUtf8(kFtpScript), root, user,
                              QString::fromLatin1(pathEncoding), QString::number(int(log))},
                             port, password.toUtf8());
}

}  // namespace tools
