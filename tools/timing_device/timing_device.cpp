/*
 * Puts bytes on a pseudo-terminal and contact states into three lines files, either on a direct
 * call or from a script thread. Text becomes steps through parseScript(), parseStep() and
 * unescape(); play() hands them to runScript(), which goes through the same send() and setLines()
 * as a direct caller. Those two take mutex_ for one step at a time, so direct calls can fall
 * between scripted steps. open() has to come before send(), and setLinesFolder() before any change
 * of lines.
 */
#include "tools/timing_device/timing_device.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include "platform/files/whole_file.h"
#include "platform/serial/serial_port.h"

namespace tools {

namespace {

const char* const kLineNames[3] = {"CD", "DSR", "CTS"};

}  // namespace

// The thread uses mutex_, wake_ and the device, so it must end before they are destroyed;
// destroying a joinable std::thread would also terminate the program.
TimingDevice::~TimingDevice() { stopPlaying(); }

bool TimingDevice::open() {
  std::lock_guard lock(mutex_);
  if (!device_.open()) {
    error_ = device_.error();
    return false;
  }
  return true;
}

QString TimingDevice::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

// Writes the state held in lines_, which is all released until a call has set lines successfully.
bool TimingDevice::setLinesFolder(const QString& folder, int timingCom, int firstContactCom,
                                  int secondContactCom) {
  std::lock_guard lock(mutex_);
  linesFiles_.clear();
  linesComs_ = {timingCom, firstContactCom, secondContactCom};
  for (int com : linesComs_) linesFiles_ << QDir(folder).filePath(QStringLiteral("com%1.lines").arg(com));
  return writeLinesLocked(lines_);
}

// The caller must hold mutex_: it is not recursive, so locking it again here would deadlock.
bool TimingDevice::writeLinesLocked(const TimingLines& lines) {
  if (linesFiles_.isEmpty()) {
    error_ = QStringLiteral("没有设定触控线路文件的文件夹");
    return false;
  }
  for (int f = 0; f < 3; ++f) {
    QByteArray text;
    for (int k = 0; k < 3; ++k)
      if (lines[f * 3 + k]) text += QByteArray(text.isEmpty() ? "" : " ") + kLineNames[k];
    // Written whole and renamed into place, so the field never reads half a file.
    QString why;
    if (!files::writeWhole(linesFiles_[f], text + '\n', &why)) {
      error_ = QStringLiteral("触控线路文件写入失败：%1").arg(why);
      return false;
    }
  }
  // Reached only when all three files are written, so after a failure lines() still gives the
  // earlier state.
  lines_ = lines;
  return true;
}

bool TimingDevice::setLines(const TimingLines& asserted) {
  std::lock_guard lock(mutex_);
  return writeLinesLocked(asserted);
}

bool TimingDevice::setLine(int line, bool asserted) {
  std::lock_guard lock(mutex_);
  if (line < 1 || line > 9) {
    error_ = QStringLiteral("线路号 %1 不在 1 到 9 之间").arg(line);
    return false;
  }
  TimingLines next = lines_;
  next[line - 1] = asserted;
  return writeLinesLocked(next);
}

TimingLines TimingDevice::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

// The lock is held from taking the time to recording the write, so writes_ keeps the order in
// which the bytes went out even when a script and a direct caller both send.
qint64 TimingDevice::send(const QByteArray& bytes) {
  std::lock_guard lock(mutex_);
  if (!device_.isOpen()) {
    error_ = QStringLiteral("计时设备没有打开");
    return -1;
  }
  const qint64 ns = platform::SerialPort::nowNs();
  const ssize_t n = ::write(device_.master(), bytes.constData(), size_t(bytes.size()));
  if (n != bytes.size()) {
    error_ = QStringLiteral("写出失败：%1").arg(n < 0 ? platform::SerialPort::deviceFailure(errno)
                                                   : QStringLiteral("只写出 %1 字节").arg(n));
    // The part that did go out is recorded, although the call reports failure.
    if (n > 0) writes_.append({bytes.left(n), ns});
    return -1;
  }
  writes_.append({bytes, ns});
  return ns;
}

void TimingDevice::play(const QVector<TimingStep>& steps) {
  // Must run before the lock is taken: it locks mutex_ itself and joins a thread that may need it.
  // It also leaves player_ free, since assigning to a joinable std::thread terminates the program.
  stopPlaying();
  std::lock_guard lock(mutex_);
  playing_ = true;
  player_ = std::thread(&TimingDevice::runScript, this, steps, generation_);
}

void TimingDevice::runScript(QVector<TimingStep> steps, unsigned generation) {
  // Stable, so steps with the same time run in the order they were written.
  std::stable_sort(steps.begin(), steps.end(),
                   [](const TimingStep& a, const TimingStep& b) { return a.atMs < b.atMs; });
  // A device writes on time; a thread at the usual priority on a loaded
  // computer wakes tens of milliseconds late, enough to change the places
  // of a scripted heat. Where the system grants real-time priority the
  // script keeps its times; either way writes() holds when each write went.
  sched_param priority{};
  priority.sched_priority = sched_get_priority_min(SCHED_FIFO);
  (void)pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority);
  const auto t0 = std::chrono::steady_clock::now();
  {
    std::lock_guard lock(mutex_);
    playStartNs_ = std::chrono::duration_cast<std::chrono::nanoseconds>(t0.time_since_epoch()).count();
  }
  for (const TimingStep& step : steps) {
    // Counted from t0, not from the previous step, so delays do not add up: steps at 100 and 250
    // are due at t0 + 100 and t0 + 250 however long the first took. A step already overdue runs at
    // once.
    const auto due = t0 + std::chrono::milliseconds(step.atMs);
    {
      std::unique_lock lock(mutex_);
      // Waiting releases mutex_, and the block ends before send() or setLines() locks it again.
      // True means a stop was asked for; stopPlaying() has then already cleared playing_.
      if (wake_.wait_until(lock, due, [&] { return generation_ != generation; })) return;
    }
    // A condition variable may give up a few microseconds early (its deadline can
    // pass through another clock); a scripted write must never go out before its time.
    while (std::chrono::steady_clock::now() < due) std::this_thread::sleep_until(due);
    // A step that fails leaves its message in error_ and the script goes on.
    if (step.kind == TimingStep::Kind::Send)
      send(step.bytes);
    else
      setLines(step.lines);
  }
  std::lock_guard lock(mutex_);
  // This cannot clear the flag of a later script, because play() joins this thread before setting
  // playing_ again.
  playing_ = false;
  wake_.notify_all();
}

qint64 TimingDevice::playStartNs() const {
  std::lock_guard lock(mutex_);
  return playStartNs_;
}

bool TimingDevice::playing() const {
  std::lock_guard lock(mutex_);
  return playing_;
}

// Returns true at once when nothing is playing, and also when the script was stopped early.
bool TimingDevice::waitPlayed(int timeoutMs) {
  std::unique_lock lock(mutex_);
  return wake_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !playing_; });
}

void TimingDevice::stopPlaying() {
  {
    std::lock_guard lock(mutex_);
    ++generation_;
    playing_ = false;
    wake_.notify_all();
  }
  // Joined outside the lock, because the thread needs mutex_ to see the new generation or finish
  // its current step.
  if (player_.joinable()) player_.join();
}

QVector<TimingWrite> TimingDevice::writes() const {
  std::lock_guard lock(mutex_);
  return writes_;
}

void TimingDevice::clearWrites() {
  std::lock_guard lock(mutex_);
  writes_.clear();
}

bool TimingDevice::unescape(const QString& text, QByteArray* out, QString* error) {
  QByteArray bytes;
  const QByteArray raw = text.toUtf8();
  for (qsizetype i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\') {
      bytes += raw[i];
      continue;
    }
    // A backslash at the very end gives 0 here and is refused below.
    const char e = i + 1 < raw.size() ? raw[i + 1] : 0;
    if (e == 'r' || e == 'n' || e == 't' || e == '\\') {
      bytes += e == 'r' ? '\r' : e == 'n' ? '\n' : e == 't' ? '\t' : '\\';
      ++i;
    } else if (e == 'x' && i + 3 < raw.size() && std::isxdigit(uchar(raw[i + 2])) &&
               std::isxdigit(uchar(raw[i + 3]))) {
      bytes += QByteArray::fromHex(raw.mid(i + 2, 2));
      // Skips the x and both digits, and the loop steps past the last: "\x0D" is one byte. Fewer
      // than two hex digits is an error.
      i += 3;
    } else {
      if (error) *error = QStringLiteral("无法识别的转义：\\%1").arg(QString::fromUtf8(raw.mid(i + 1, 1)));
      return false;
    }
  }
  *out = bytes;
  return true;
}

// Two-digit padding lets unescape() read the result back: byte 7 is shown as \x07.
QString TimingDevice::shown(const QByteArray& bytes) {
  QString s;
  for (char c : bytes) {
    const uchar u = uchar(c);
    if (c == '\r') s += QStringLiteral("\\r");
    else if (c == '\n') s += QStringLiteral("\\n");
    else if (c == '\t') s += QStringLiteral("\\t");
    else if (c == '\\') s += QStringLiteral("\\\\");
    else if (u < 32 || u > 126) s += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
    else s += QLatin1Char(c);
  }
  return s;
}

bool TimingDevice::parseStep(const QString& line, TimingStep* out, QString* error) {
  TimingStep step;
  // Only the left is trimmed: blanks at the end of a send are bytes to write.
  QString rest = line;
  while (rest.endsWith(QLatin1Char('\n')) || rest.endsWith(QLatin1Char('\r'))) rest.chop(1);
  while (!rest.isEmpty() && rest[0].isSpace()) rest.remove(0, 1);
  auto fail = [&](const QString& why) {
    if (error) *error = why + QStringLiteral("：") + line.trimmed();
    return false;
  };
  if (rest.startsWith(QLatin1Char('@'))) {
    const qsizetype blank = rest.indexOf(QRegularExpression(QStringLiteral("\\s")));
    bool ok = false;
    // For "@1500 9" the blank is at 5, so four characters, "1500", are read. A time with nothing
    // after it has no blank and is refused.
    step.atMs = rest.mid(1, blank < 0 ? -1 : blank - 1).toLongLong(&ok);
    if (!ok || step.atMs < 0 || blank < 0) return fail(QStringLiteral("时间应为 @毫秒 后接命令"));
    rest = rest.mid(blank);
    while (!rest.isEmpty() && rest[0].isSpace()) rest.remove(0, 1);
  }
  static const QRegularExpression codes(QStringLiteral("^[1-9]+$"));
  if (codes.match(rest.trimmed()).hasMatch()) {
    step.bytes = rest.trimmed().toLatin1();
    *out = step;
    return true;
  }
  // Just one blank after the word is dropped, so "send" with two blanks before 9 writes a blank
  // and then 9.
  const qsizetype blank = rest.indexOf(QRegularExpression(QStringLiteral("\\s")));
  const QString word = blank < 0 ? rest : rest.left(blank);
  // The text of send keeps its blanks: they are bytes to write.
  const QString args = blank < 0 ? QString() : rest.mid(blank + 1);
  if (word == u"send") {
    QString why;
    if (args.isEmpty()) return fail(QStringLiteral("send 后应有要发出的内容"));
    if (!unescape(args, &step.bytes, &why)) return fail(why);
    *out = step;
    return true;
  }
  if (word == u"lines") {
    step.kind = TimingStep::Kind::Lines;
    for (const QString& item : args.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts)) {
      if (item.compare(u"none", Qt::CaseInsensitive) == 0) continue;
      // toInt() gives 0 for anything that is not a number, so the range check refuses stray words
      // too.
      const int n = item.compare(u"start", Qt::CaseInsensitive) == 0 ? kStartLine : item.toInt();
      if (n < 1 || n > 9) return fail(QStringLiteral("线路应为 1 到 8、9 或 start"));
      step.lines[n - 1] = true;
    }
    *out = step;
    return true;
  }
  return fail(QStringLiteral("无法识别的命令"));
}

bool TimingDevice::parseScript(const QString& text, QVector<TimingStep>* out, QString* error) {
  QVector<TimingStep> steps;
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (int i = 0; i < lines.size(); ++i) {
    QString line = lines[i];
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char('#'))) continue;
    TimingStep step;
    QString why;
    if (!parseStep(line, &step, &why)) {
      // Counts skipped lines as well, so the number matches the script as an editor shows it.
      if (error) *error = QStringLiteral("第 %1 行：").arg(i + 1) + why;
      return false;
    }
    steps << step;
  }
  *out = steps;
  return true;
}

}  // namespace tools
