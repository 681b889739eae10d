// The caller's side of meet_xls_reader.py: start it for one file under limits,
// collect what it writes, and believe only a clean exit with output that
// follows the format to the letter.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/workbook/number_text.h"
#include "platform/workbook/reader_parts.h"

namespace workbook::detail {

namespace {

constexpr int kXlsMaxRows = 65536;
constexpr int kXlsMaxCols = 256;
constexpr qsizetype kMaxNameBytes = 4096;
constexpr qsizetype kMaxTextBytes = 1 << 20;
constexpr qsizetype kMaxNumberBytes = 64;
constexpr qsizetype kMaxSheets = 65535;
constexpr qint64 kMaxFormatId = 65535;

class Cursor {
 public:
  explicit Cursor(const QByteArray& bytes) : begin_(bytes.constData()), p_(begin_), end_(p_ + bytes.size()) {}
  bool atEnd() const { return p_ == end_; }
  qint64 done() const { return p_ - begin_; }

  // One record line without its line feed; false when there is none.
  bool line(QByteArrayView* out) {
    const char* nl = static_cast<const char*>(std::memchr(p_, '\n', size_t(end_ - p_)));
    if (!nl || nl - p_ > 64) return false;
    *out = QByteArrayView(p_, nl - p_);
    p_ = nl + 1;
    return true;
  }
  // n bytes and the line feed after them.
  bool payload(qsizetype n, QByteArrayView* out) {
    if (end_ - p_ < n + 1 || p_[n] != '\n') return false;
    *out = QByteArrayView(p_, n);
    p_ += n + 1;
    return true;
  }

 private:
  const char* begin_;
  const char* p_;
  const char* end_;
};

// A decimal count as the writer prints it: digits, no sign, no leading zero.
bool count(QByteArrayView text, qint64 max, qint64* out) {
  if (text.isEmpty() || text.size() > 10 || (text.size() > 1 && text[0] == '0')) return false;
  qint64 n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n > max) return false;
  *out = n;
  return true;
}

QList<QByteArrayView> words(QByteArrayView line) {
  QList<QByteArrayView> out;
  qsizetype start = 0;
  for (qsizetype i = 0; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == ' ') {
      out.push_back(QByteArrayView(line.data() + start, i - start));
      start = i + 1;
    }
  }
  return out;
}

bool utf8(QByteArrayView bytes, QString* out) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  *out = decoder.decode(bytes);
  return !decoder.hasError();
}

bool number(QByteArrayView text, double* out) {
  if (text.isEmpty()) return false;
  const char* first = text.data();
  const char* last = first + text.size();
  const auto [end, ec] = std::from_chars(first, last, *out);
  return ec == std::errc() && end == last && std::isfinite(*out);
}

}  // namespace

XlsParse parseXlsOutput(const QByteArray& out, std::vector<SheetData>* sheets, const XlsxBounds& bounds,
                        XlsBadCell* badCell, const ReadProgress& progress) {
  sheets->clear();
  // Told every megabyte of the output: the cells of a large sheet take
  // seconds to make.
  constexpr qint64 kProgressStep = 1024 * 1024;
  qint64 told = 0;
  // Counted as the .xlsx reader counts them, whatever the helper says.
  qint64 sheetCells = 0, workbookCells = 0, chars = 0;
  Cursor in(out);
  QByteArrayView line;
  if (!in.line(&line) || line != "MEETXLS 1") return XlsParse::Garbage;
  if (!in.line(&line)) return XlsParse::Garbage;
  XlsParse result = XlsParse::Cells;
  if (line == "REFUSED invalid" || line == "REFUSED password") {
    result = line == "REFUSED invalid" ? XlsParse::Invalid : XlsParse::Password;
    if (!in.line(&line)) return XlsParse::Garbage;
  }
  qint64 lastRow = 0, lastCol = 0;
  bool date1904 = false;
  // The workbook's own format codes by id; the ids it gives no code are the
  // built-in ones.
  QHash<qint64, QString> ownFormats;
  // Each id's code as a cell takes it, empty for the general format.
  QHash<qint64, QString> cellFormats;
  while (line != "END") {
    if (result != XlsParse::Cells) return XlsParse::Garbage;
    if (progress && in.done() - told >= kProgressStep) {
      told = in.done();
      if (!progress(told, out.size())) {
        sheets->clear();
        return XlsParse::Cancelled;
      }
    }
    const QList<QByteArrayView> w = words(line);
    // The helper's count of a sheet's cells, taken before it sends any of
    // them: the rest of the output is then the end.
    if (w.size() == 2 && w[0] == "PAST" && !sheets->empty()) {
      if (!in.line(&line) || line != "END" || !in.atEnd()) return XlsParse::Garbage;
      if (w[1] == "SHEETCELLS") return XlsParse::PastSheetCells;
      if (w[1] == "BOOKCELLS") return XlsParse::PastWorkbookCells;
      return XlsParse::Garbage;
    }
    QByteArrayView data;
    qint64 n = 0;
    if (w.size() == 1 && w[0] == "DATE1904") {
      if (date1904 || !ownFormats.isEmpty() || !sheets->empty()) return XlsParse::Garbage;
      date1904 = true;
    } else if (w.size() == 3 && w[0] == "FORMAT") {
      qint64 id = 0;
      QString code;
      if (!sheets->empty() || !count(w[1], kMaxFormatId, &id) || !count(w[2], kMaxTextBytes, &n) ||
          !in.payload(n, &data) || !utf8(data, &code))
        return XlsParse::Garbage;
      ownFormats.insert(id, code);
    } else if (w.size() == 2 && w[0] == "SHEET") {
      if (qsizetype(sheets->size()) >= kMaxSheets) return XlsParse::Garbage;
      if (!count(w[1], kMaxNameBytes, &n) || !in.payload(n, &data)) return XlsParse::Garbage;
      SheetData sheet;
      if (!utf8(data, &sheet.name)) return XlsParse::Garbage;
      sheet.date1904 = date1904;
      sheets->push_back(std::move(sheet));
      lastRow = lastCol = 0;
      sheetCells = 0;
    } else if ((w.size() == 5 || (w.size() == 6 && w[3] == "N")) && w[0] == "CELL") {
      qint64 row = 0, col = 0;
      if (sheets->empty() || !count(w[1], kXlsMaxRows, &row) || !count(w[2], kXlsMaxCols, &col) ||
          row < 1 || col < 1)
        return XlsParse::Garbage;
      if (row < lastRow || (row == lastRow && col <= lastCol)) return XlsParse::Garbage;
      lastRow = row;
      lastCol = col;
      if (++sheetCells > bounds.sheetCells) return XlsParse::PastSheetCells;
      if (++workbookCells > bounds.workbookCells) return XlsParse::PastWorkbookCells;
      QVariant value;
      if (w[3] == "N") {
        double d = 0;
        qint64 id = 0;
        if (!count(w[4], kMaxNumberBytes, &n) || !in.payload(n, &data) ||
            (w.size() == 6 && (!count(w[5], kMaxFormatId, &id) || id == 0)))
          return XlsParse::Garbage;
        // The helper writes a stored infinity or NaN as Python spells it.
        if (data == "inf" || data == "-inf" || data == "nan") {
          if (badCell) *badCell = {int(row), int(col), QString::fromLatin1(data)};
          return XlsParse::NotANumber;
        }
        if (!number(data, &d)) return XlsParse::Garbage;
        value = d;
        if (id != 0) {
          auto known = cellFormats.constFind(id);
          if (known == cellFormats.cend()) {
            QString code = ownFormats.contains(id) ? ownFormats.value(id) : builtInNumberFormat(unsigned(id));
            if (code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) code.clear();
            known = cellFormats.insert(id, code);
          }
          if (!known->isEmpty()) sheets->back().numberFormats.insert((row << 16) | col, *known);
        }
      } else if (w[3] == "T") {
        QString text;
        if (!count(w[4], kMaxTextBytes, &n) || !in.payload(n, &data) || !utf8(data, &text))
          return XlsParse::Garbage;
        if ((chars += text.size()) > bounds.textChars) return XlsParse::PastTextChars;
        value = text;
      } else if (w[3] == "B" && w.size() == 5) {
        if (!in.line(&data) || w[4] != "1" || (data != "0" && data != "1")) return XlsParse::Garbage;
        value = data == "1";
      } else {
        return XlsParse::Garbage;
      }
      sheets->back().put(int(row), int(col), std::move(value));
    } else {
      return XlsParse::Garbage;
    }
    if (!in.line(&line)) return XlsParse::Garbage;
  }
  if (!in.atEnd()) return XlsParse::Garbage;
  if (result != XlsParse::Cells) sheets->clear();
  return result;
}

bool takeXlsRun(const XlsRun& run, const QString& path, std::vector<SheetData>* sheets, QString* error,
                const XlsxBounds& bounds, const ReadProgress& progress, ReadOutcome* outcome) {
  sheets->clear();
  auto ended = [&](ReadOutcome how) {
    if (outcome) *outcome = how;
    return how == ReadOutcome::Read;
  };
  // Stopped by its progress: nothing taken, nothing to tell.
  auto stopped = [&] { return ended(ReadOutcome::Cancelled); };
  if (run.cancelled) return stopped();
  const QString file = QDir::toNativeSeparators(path);
  auto refuse = [&](const QString& text, ReadOutcome how = ReadOutcome::Refused) {
    if (error) *error = text;
    sheets->clear();
    return ended(how);
  };
  // -1: how it ended could not be had.
  const bool exited = run.waitStatus != -1 && WIFEXITED(run.waitStatus);
  auto exitedWith = [&](int status) { return exited && WEXITSTATUS(run.waitStatus) == status; };
  if (!run.started || exitedWith(kExitNoExec))
    return refuse(QStringLiteral("无法启动读取工作簿“%1”的程序，未读取。").arg(file));
  // Past one of the helper's limits: the file and the limit named. The CPU
  // time limit, a second past the wall time, is the same time. Our own kill
  // for these is told as the limit, never as the helper stopping.
  const bool pastTime = run.timedOut || (run.waitStatus != -1 && WIFSIGNALED(run.waitStatus) &&
                                         WTERMSIG(run.waitStatus) == SIGXCPU);
  if (pastTime)
    return refuse(QStringLiteral("工作簿“%1”读取超过 %2 秒仍未读完")
                      .arg(file, QString::number(run.limits.timeoutMs / 1000.0)) +
                  pastBounds());
  if (run.tooMuchOutput)
    return refuse(QStringLiteral("工作簿“%1”的内容多于 %2 MB").arg(file).arg(run.limits.outputCap >> 20) +
                  pastBounds());
  if (exitedWith(kExitNoMemory))
    return refuse(QStringLiteral("工作簿“%1”读取所需内存超过 %2 MB").arg(file).arg(run.limits.addressSpace >> 20) +
                  pastBounds());
  // xlrd missing or broken, the helper stopped before it finished (killed by
  // the system, crashed), like Python that cannot start: no fault of the file.
  if (exitedWith(kExitNoXlrd))
    return refuse(QStringLiteral("读取工作簿“%1”所需的程序组件（python3-xlrd）无法使用，未读取。").arg(file));
  if (exitedWith(kExitBrokenSheet)) {
    // The output ends with the record of the sheet xlrd refused.
    const bool named = parseXlsOutput(run.output, sheets, bounds) == XlsParse::Cells && !sheets->empty();
    return refuse(named ? QStringLiteral("工作簿“%1”的工作表“%2”已损坏，未读取。").arg(file, sheets->back().name)
                        : QStringLiteral("工作簿“%1”已损坏，未读取。").arg(file));
  }
  if (!exitedWith(0))
    return refuse(QStringLiteral("读取工作簿“%1”的程序未读完就停止了，未读取。").arg(file));
  XlsBadCell badCell;
  switch (parseXlsOutput(run.output, sheets, bounds, &badCell, progress)) {
    case XlsParse::Cells:
      return ended(ReadOutcome::Read);
    case XlsParse::Cancelled:
      return stopped();
    case XlsParse::Invalid:
      return refuse(invalidWorkbook(path), ReadOutcome::NotAWorkbook);
    case XlsParse::Password:
      return refuse(passwordProtected(path));
    case XlsParse::PastSheetCells:
      return refuse(pastSheetCells(path, sheets->back().name, bounds.sheetCells));
    case XlsParse::PastWorkbookCells:
      return refuse(pastWorkbookCells(path, bounds.workbookCells));
    case XlsParse::PastTextChars:
      return refuse(pastTextChars(path, bounds.textChars));
    case XlsParse::NotANumber:
      return refuse(notANumberCell(path, sheets->back().name, badCell.row, badCell.col, badCell.raw));
    case XlsParse::Garbage:
      break;
  }
  // The shipped helper writes only the pipe format: what is not is the
  // reading program's fault, whatever the file holds.
  return refuse(QStringLiteral("读取工作簿“%1”的程序给出的内容无法识别，未读取。").arg(file));
}

namespace {
QString& helperInUse() {
  static QString path;
  return path;
}
}  // namespace

void useXlsHelper(const QString& path) { helperInUse() = path; }

QString xlsHelperPath() {
  if (!helperInUse().isEmpty()) return helperInUse();
  const QFileInfo self(QStringLiteral("/proc/self/exe"));
  const QString beside = QFileInfo(self.canonicalFilePath()).absolutePath() + u'/' + kXlsHelperName;
  if (QFileInfo(beside).isReadable()) return beside;
#ifdef MEET_XLS_READER_BUILD_PATH
  const QString built = QStringLiteral(MEET_XLS_READER_BUILD_PATH);
  if (QFileInfo(built).isReadable()) return built;
#endif
  return QString();
}

XlsRun runXlsReader(const QString& helper, const QString& file, const XlsLimits& limits, const XlsxBounds& bounds,
                    const ReadProgress& progress) {
  // Debian's own Python, which has python3-xlrd, whatever another python3
  // stands first on PATH; -I keeps the user's environment and site-packages
  // out of it.
  return runXlsHelper(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral("-I"), helper, file, QString::number(bounds.sheetCells),
                       QString::number(bounds.workbookCells)},
                      limits, progress);
}

XlsRun runXlsHelper(const QString& program, const QStringList& args, const XlsLimits& limits,
                    const ReadProgress& progress) {
  XlsRun run;
  run.limits = limits;
  // Everything the child needs is made before fork: after it, only calls
  // that are safe in a copy of a threaded process.
  std::vector<QByteArray> argBytes;
  argBytes.push_back(QFile::encodeName(program));
  for (const QString& a : args) argBytes.push_back(QFile::encodeName(a));
  std::vector<char*> argv;
  for (QByteArray& a : argBytes) argv.push_back(a.data());
  argv.push_back(nullptr);
  const rlimit space{rlim_t(limits.addressSpace), rlim_t(limits.addressSpace)};
  const rlim_t cpuSeconds = rlim_t(limits.timeoutMs / 1000 + 1);
  const rlimit cpu{cpuSeconds, cpuSeconds};
  const rlimit core{0, 0};
  const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (devNull < 0) return run;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    ::close(devNull);
    return run;
  }
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    if (dup2(devNull, STDIN_FILENO) < 0 || dup2(fds[1], STDOUT_FILENO) < 0) _exit(127);
    if (setrlimit(RLIMIT_AS, &space) != 0 || setrlimit(RLIMIT_CPU, &cpu) != 0) _exit(127);
    setrlimit(RLIMIT_CORE, &core);
    execv(argv[0], argv.data());
    _exit(kExitNoExec);
  }
  ::close(devNull);
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    return run;
  }
  run.started = true;

  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limits.timeoutMs);
  auto msLeft = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  };
  // The progress is told at the start and then every tenth of a second, so
  // that 取消 stops the helper at once.
  constexpr int kTellMs = 100;
  Clock::time_point nextTell = Clock::now();
  auto tell = [&] {
    if (!progress || Clock::now() < nextTell) return true;
    nextTell = Clock::now() + std::chrono::milliseconds(kTellMs);
    if (progress(run.output.size(), 0)) return true;
    run.cancelled = true;
    return false;
  };
  char chunk[64 * 1024];
  for (;;) {
    const qint64 left = msLeft();
    if (left <= 0) {
      run.timedOut = true;
      break;
    }
    if (!tell()) break;
    pollfd p{fds[0], POLLIN, 0};
    const int ready = poll(&p, 1, int(std::min<qint64>(left, progress ? kTellMs : 1000)));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      break;
    }
    if (n == 0) break;
    if (run.output.size() + n > limits.outputCap) {
      run.tooMuchOutput = true;
      break;
    }
    run.output.append(chunk, qsizetype(n));
  }
  ::close(fds[0]);
  bool killed = false;
  if (run.timedOut || run.tooMuchOutput || run.cancelled) {
    ::kill(pid, SIGKILL);
    killed = true;
  }
  // It may close its output and still run: it gets what is left of the time.
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, killed ? 0 : WNOHANG);
    if (done == pid) {
      run.waitStatus = status;
      break;
    }
    if (done < 0 && errno != EINTR) break;
    if (done == 0 && !killed && !tell()) {
      ::kill(pid, SIGKILL);
      killed = true;
      continue;
    }
    if (done == 0 && msLeft() <= 0) {
      run.timedOut = true;
      ::kill(pid, SIGKILL);
      killed = true;
      continue;
    }
    if (done == 0) usleep(2000);
  }
  return run;
}

}  // namespace workbook::detail
