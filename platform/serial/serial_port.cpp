#include "platform/serial/serial_port.h"

#include <QFile>
#include <QMetaObject>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QPointer>

#include <atomic>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <optional>
#include <utility>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/files/failure.h"
#include "platform/ui/settings_store.h"

namespace platform {

namespace {

struct BaudCode {
  int baud;
  speed_t code;
};

// The rates the tty layer can set.
constexpr BaudCode kBauds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

bool speedCode(int baud, speed_t* code) {
  for (const BaudCode& b : kBauds)
    if (b.baud == baud) {
      *code = b.code;
      return true;
    }
  return false;
}

}  // namespace

// ----------------------------------------------------------------- SerialPort

QString SerialPort::deviceFailure(int err) { return files::failure(err, QString(), files::Doing::Device); }

// ------------------------------------------------------------- SerialSettings

bool SerialSettings::parse(const QString& text, SerialSettings* out, QString* error) {
  auto refuse = [&](const QString& why) {
    if (error) *error = QStringLiteral("串口设置\"%1\"无效: %2").arg(text, why);
    return false;
  };
  const QStringList parts = text.split(QLatin1Char(','));
  if (parts.size() != 4) return refuse(QStringLiteral("应为\"波特率,校验,数据位,停止位\""));

  SerialSettings s;
  bool isNumber = false;
  s.baud = parts[0].trimmed().toInt(&isNumber);
  speed_t code;
  if (!isNumber || !speedCode(s.baud, &code))
    return refuse(QStringLiteral("不支持的波特率 %1").arg(parts[0].trimmed()));

  const QString parity = parts[1].trimmed().toLower();
  if (parity.size() != 1 || !QStringLiteral("neoms").contains(parity))
    return refuse(QStringLiteral("校验应为 n、e、o、m 或 s"));
  s.parity = parity.at(0).toLatin1();

  s.dataBits = parts[2].trimmed().toInt(&isNumber);
  if (!isNumber || s.dataBits < 5 || s.dataBits > 8)
    return refuse(QStringLiteral("数据位应为 5 到 8"));

  const QString stop = parts[3].trimmed();
  if (stop == QLatin1String("1")) s.stopBits = 1;
  else if (stop == QLatin1String("1.5")) s.stopBits = 1.5;
  else if (stop == QLatin1String("2")) s.stopBits = 2;
  else return refuse(QStringLiteral("停止位应为 1、1.5 或 2"));

  *out = s;
  return true;
}

QString SerialSettings::toString() const {
  return QStringLiteral("%1,%2,%3,%4")
      .arg(baud)
      .arg(QLatin1Char(parity))
      .arg(dataBits)
      .arg(stopBits == 1.5 ? QStringLiteral("1.5") : QString::number(int(stopBits)));
}

// ---------------------------------------------------------------- the reader

// What the reader holds for the port's thread: the bytes of one or more
// reads, each read's end in `bytes` and its stamp.
struct SerialPort::Batch {
  QByteArray bytes;
  QVector<qsizetype> ends;
  QVector<qint64> stamps;
  bool tellDrop = false;  // a flood began since the last batch was taken
};

// Reads the device on its own thread. Each chunk is stamped the moment read()
// returns it and added to the pending batch, so nothing the port's thread
// does can delay a stamp; the port's thread takes the batch whole. The reader
// wakes the port's thread through an eventfd of its own, watched there: it
// hands nothing to Qt, and its wake-ups end with it.
struct SerialPort::Reader {
  // The thread starts only when it can be told to stop and can wake the
  // port's thread: without the eventfds it could never be joined or heard.
  // running() tells which.
  Reader(SerialPort* port, int fd, quint64 generation, bool realTime)
      : port_(port), fd_(fd), generation_(generation) {
    stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd_ < 0 || wakeFd_ < 0) {
      startError_ = errno;
      return;
    }
    wakeWatch_ = std::make_unique<QSocketNotifier>(wakeFd_, QSocketNotifier::Read);
    QObject::connect(wakeWatch_.get(), &QSocketNotifier::activated, port_, [this] {
      // Read at once, even when the port's thread is busy with an earlier
      // batch: a wake-up left unread would be told again without end.
      uint64_t count = 0;
      if (::read(wakeFd_, &count, sizeof count) < 0) {
        // Nothing was waiting (EAGAIN): another wake-up took it.
      }
      port_->onReaderWake(generation_);
    });
    try {
      thread_ = std::thread([this] { run(); });
    } catch (const std::system_error& e) {
      startError_ = e.code().value();
      return;
    }
    // Asked from here so that the answer is known when the port opens. On a
    // computer kept busy by other programs a thread at the usual priority
    // can wait its turn to wake for many milliseconds; at real-time priority
    // it wakes first, and it does little when woken.
    if (realTime) {
      realTimeError_ = setPriority(thread_.native_handle(), true);
      realTime_ = realTimeError_ == 0;
    }
  }

  ~Reader() {
    if (stopFd_ >= 0) {
      const uint64_t one = 1;
      if (::write(stopFd_, &one, sizeof one) < 0) {
        // The thread can only be told through the eventfd; nothing else to do.
      }
      if (thread_.joinable()) thread_.join();
      ::close(stopFd_);
    }
    // Qt lets a notifier go from within its own signal (a receiver closing
    // the port as its bytes arrive).
    wakeWatch_.reset();
    if (wakeFd_ >= 0) ::close(wakeFd_);
  }

  static int setPriority(pthread_t thread, bool realTime) {
    sched_param priority{};
    priority.sched_priority = realTime ? sched_get_priority_min(SCHED_FIFO) : 0;
    return pthread_setschedparam(thread, realTime ? SCHED_FIFO : SCHED_OTHER, &priority);
  }

  bool running() const { return thread_.joinable(); }
  int startError() const { return startError_; }
  // 0 when real-time priority was granted or not asked for.
  int realTimeError() const { return realTimeError_; }

  void run() {
    char buf[4096];
    for (;;) {
      pollfd fds[2] = {{fd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
      // During a flood the wait ends when the flood would: the priority comes
      // back then, so the first code after it (often the next heat's start)
      // is stamped at real-time priority, not after it.
      const int r = ::poll(fds, 2, waitForFloodEnd());
      if (r == 0) continue;
      if (r < 0) {
        if (errno == EINTR) continue;
        return fail(SerialPort::deviceFailure(errno));
      }
      if (fds[1].revents) return;
      if (fds[0].revents & POLLIN) {
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        const qint64 stamp = SerialPort::nowNs();
        if (n > 0) {
          keep(buf, qsizetype(n), stamp);
          continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        return fail(n == 0 ? QStringLiteral("设备已关闭") : SerialPort::deviceFailure(errno));
      }
      if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL))
        return fail(QStringLiteral("设备已断开"));
    }
  }

  // Ends a flood that has been quiet for kFloodQuietNs, back at real-time
  // priority; -1 when no flood is on, else the milliseconds until it ends.
  int waitForFloodEnd() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!flooding_) return -1;
      const qint64 left = lastDropNs_ + kFloodQuietNs - SerialPort::nowNs();
      if (left > 0) return int((left + 999'999) / 1'000'000);
      flooding_ = false;
    }
    if (realTime_) (void)setPriority(pthread_self(), true);
    return -1;
  }

  // Adds what fits of one read to the pending batch; the rest is dropped.
  // The port's thread is woken only when no wake-up is on its way already.
  void keep(const char* bytes, qsizetype n, qint64 stamp) {
    bool wake = false;
    bool floodBegan = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const qsizetype kept = std::min(n, kPendingLimit - pending_.bytes.size());
      if (kept > 0) {
        pending_.bytes.append(bytes, kept);
        pending_.ends.append(pending_.bytes.size());
        pending_.stamps.append(stamp);
        if (pending_.bytes.size() > port_->pendingPeak_.load(std::memory_order_relaxed))
          port_->pendingPeak_.store(pending_.bytes.size(), std::memory_order_relaxed);
      }
      if (kept < n) {
        port_->dropped_.fetch_add(n - kept, std::memory_order_relaxed);
        if (!flooding_) floodBegan = flooding_ = pending_.tellDrop = true;
        lastDropNs_ = stamp;
      }
      if (!wakeQueued_ && (kept > 0 || pending_.tellDrop)) wake = wakeQueued_ = true;
    }
    // A device that babbles gets no real-time priority: the reader would
    // take a whole processor from the window and everything else.
    if (realTime_ && floodBegan) (void)setPriority(pthread_self(), false);
    if (wake) wakePort();
  }

  // On the port's thread: the whole pending batch.
  Batch take() {
    std::lock_guard<std::mutex> lock(mutex_);
    wakeQueued_ = false;
    return std::exchange(pending_, Batch{});
  }

  // On the port's thread: why the device failed, once.
  std::optional<QString> takeFailure() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(failure_, std::nullopt);
  }

  void fail(const QString& why) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      failure_ = why;
    }
    wakePort();
  }

  void wakePort() {
    const uint64_t one = 1;
    if (::write(wakeFd_, &one, sizeof one) < 0) {
      // Only a counter at its limit refuses, and then a wake-up is waiting.
    }
  }

  SerialPort* port_;
  int fd_;
  quint64 generation_;
  int stopFd_ = -1;
  int wakeFd_ = -1;
  std::unique_ptr<QSocketNotifier> wakeWatch_;  // on the port's thread
  int startError_ = 0;
  int realTimeError_ = 0;
  std::atomic<bool> realTime_{false};  // granted
  std::thread thread_;

  std::mutex mutex_;  // guards what follows
  Batch pending_;
  bool wakeQueued_ = false;
  std::optional<QString> failure_;
  bool flooding_ = false;
  qint64 lastDropNs_ = 0;
};

// ------------------------------------------------------------------ SerialPort

SerialPort::SerialPort(QObject* parent) : QObject(parent) {}

SerialPort::~SerialPort() { setPortOpen(false); }

qint64 SerialPort::nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

SerialPort::DeviceResolver SerialPort::settingsResolver(const QString& programTitle,
                                                        const QString& group) {
  return [programTitle, group](int n) {
    return ui::SettingsStore(programTitle).text(QStringLiteral("%1/COM%2").arg(group).arg(n)).trimmed();
  };
}

QString SerialPort::deviceFor(int n) const {
  if (n < 1) return QString();
  if (resolver_) {
    const QString path = resolver_(n);
    if (!path.isEmpty()) return path;
  }
  const QString env = qEnvironmentVariable(QStringLiteral("MEET_COM%1").arg(n).toLatin1().constData());
  if (!env.isEmpty()) return env;
  return QStringLiteral("/dev/ttyS%1").arg(n - 1);
}

void SerialPort::setCommPort(int n) {
  if (n == comm_) return;
  setPortOpen(false);
  comm_ = n;
}

bool SerialPort::setSettings(const QString& text) {
  SerialSettings s;
  QString why;
  if (!SerialSettings::parse(text, &s, &why)) {
    error_ = why;
    return false;
  }
  const SerialSettings old = settings_;
  settings_ = s;
  if (fd_ >= 0 && !applySettings(fd_, &why)) {
    settings_ = old;
    error_ = why;
    return false;
  }
  return true;
}

bool SerialPort::applySettings(int fd, QString* error) const {
  termios t{};
  if (::tcgetattr(fd, &t) != 0) {
    *error = errno == ENOTTY ? QStringLiteral("%1 不是串口设备").arg(device_)
                             : QStringLiteral("%1 无法读取串口设置: %2").arg(device_, deviceFailure(errno));
    return false;
  }
  ::cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  switch (settings_.dataBits) {
    case 5: t.c_cflag |= CS5; break;
    case 6: t.c_cflag |= CS6; break;
    case 7: t.c_cflag |= CS7; break;
    default: t.c_cflag |= CS8; break;
  }
  switch (settings_.parity) {
    case 'e': t.c_cflag |= PARENB; break;
    case 'o': t.c_cflag |= PARENB | PARODD; break;
    case 'm': t.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case 's': t.c_cflag |= PARENB | CMSPAR; break;
    default: break;
  }
  if (settings_.stopBits > 1) t.c_cflag |= CSTOPB;
  t.c_iflag &= ~(IXON | IXOFF | IXANY);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  speed_t code = B9600;
  speedCode(settings_.baud, &code);
  ::cfsetispeed(&t, code);
  ::cfsetospeed(&t, code);
  if (::tcsetattr(fd, TCSANOW, &t) != 0) {
    *error = QStringLiteral("%1 无法设置为 %2: %3").arg(device_, settings_.toString(), deviceFailure(errno));
    return false;
  }
  return true;
}

bool SerialPort::setPortOpen(bool open) {
  if (open == portOpen()) return true;
  if (!open) {
    stopReader();
    ::close(fd_);
    fd_ = -1;
    ++generation_;
    return true;
  }

  device_ = deviceFor(comm_);
  if (device_.isEmpty()) {
    error_ = QStringLiteral("无效的端口号 COM%1").arg(comm_);
    return false;
  }
  const QString name = QStringLiteral("COM%1 (%2)").arg(comm_).arg(device_);
  const int fd = ::open(device_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error_ = QStringLiteral("无法打开串口 %1: %2").arg(name, deviceFailure(errno));
    return false;
  }
  // Another program holding the port would steal its bytes: refuse to share.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    ::close(fd);
    error_ = QStringLiteral("串口 %1 正被占用").arg(name);
    return false;
  }
  QString why;
  if (!applySettings(fd, &why)) {
    ::close(fd);
    error_ = why;
    return false;
  }
  ::tcflush(fd, TCIOFLUSH);  // stale bytes from before the port was ours
  dropped_ = 0;
  pendingPeak_ = 0;
  auto reader = std::make_unique<Reader>(this, fd, generation_ + 1, askRealTime_);
  if (!reader->running()) {
    const int err = reader->startError();
    reader.reset();
    ::close(fd);
    error_ = QStringLiteral("无法打开串口 %1: %2").arg(name, deviceFailure(err));
    return false;
  }
  fd_ = fd;
  ++generation_;
  error_.clear();
  realTimeGranted_ = askRealTime_ && reader->realTimeError() == 0;
  realTimeRefusal_.clear();
  if (askRealTime_ && !realTimeGranted_) {
    realTimeRefusal_ = reader->realTimeError() == EPERM
                           ? noRealTimeRight()
                           : QStringLiteral("系统不提供实时优先级（系统错误代码 %1）").arg(reader->realTimeError());
  }
  reader_ = std::move(reader);
  return true;
}

bool SerialPort::readLines(ModemLines* out) {
  *out = ModemLines{};
  const QByteArray linesFile = qgetenv(QStringLiteral("MEET_COM%1_LINES").arg(comm_).toLatin1().constData());
  if (!linesFile.isEmpty()) {
    QFile f(QString::fromLocal8Bit(linesFile));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QString text = QString::fromLatin1(f.readAll()).toUpper();
    for (const QString& word : text.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts)) {
      if (word == QLatin1String("CD")) out->cd = true;
      if (word == QLatin1String("DSR")) out->dsr = true;
      if (word == QLatin1String("CTS")) out->cts = true;
    }
    return true;
  }
  int fd = fd_;
  bool own = false;
  if (fd < 0) {
    const QString device = deviceFor(comm_);
    if (device.isEmpty()) return false;
    fd = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    own = true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      ::close(fd);
      return false;
    }
  }
  int status = 0;
  const bool ok = ::ioctl(fd, TIOCMGET, &status) == 0;
  if (own) ::close(fd);
  if (!ok) return false;
  out->cd = status & TIOCM_CAR;
  out->dsr = status & TIOCM_DSR;
  out->cts = status & TIOCM_CTS;
  return true;
}

void SerialPort::stopReader() {
  reader_.reset();
  realTimeGranted_ = false;
}

qint64 SerialPort::droppedBytes() const { return dropped_.load(std::memory_order_relaxed); }

qsizetype SerialPort::pendingPeak() const { return pendingPeak_.load(std::memory_order_relaxed); }

void SerialPort::takePending() {
  // A receiver that runs the event loop (a message box) must not have later
  // bytes handed to it before the rest of this batch: they wait their turn.
  if (delivering_) {
    retake_ = true;
    return;
  }
  delivering_ = true;
  const quint64 gen = generation_;
  const Batch batch = reader_->take();
  // Read by read, as the device's bytes came: a read is what a receiver
  // judges as one piece.
  qsizetype from = 0;
  for (qsizetype k = 0; k < batch.ends.size() && generation_ == gen && portOpen(); ++k) {
    const qsizetype end = batch.ends[k];
    emit received(batch.bytes.mid(from, end - from), QVector<qint64>(end - from, batch.stamps[k]));
    from = end;
  }
  if (batch.tellDrop && generation_ == gen && portOpen()) emit overflowed(droppedBytes());
  delivering_ = false;
  if (std::exchange(retake_, false) && portOpen()) {
    QPointer<SerialPort> port = this;
    const quint64 now = generation_;
    QMetaObject::invokeMethod(
        this, [port, now] {
          if (port && port->generation_ == now && port->portOpen()) port->takePending();
        },
        Qt::QueuedConnection);
  }
}

void SerialPort::onReaderWake(quint64 generation) {
  // Bytes read before the port was closed or reopened are dropped.
  if (generation != generation_ || !portOpen()) return;
  takePending();
  // What was read before the failure still counts.
  if (generation == generation_ && portOpen()) {
    if (const std::optional<QString> why = reader_->takeFailure()) onReaderFailed(*why);
  }
}

void SerialPort::onReaderFailed(const QString& why) {
  setPortOpen(false);
  error_ = QStringLiteral("串口 COM%1 (%2) 出错: %3").arg(comm_).arg(device_, why);
  emit failed(error_);
}

bool SerialPort::output(const QByteArray& bytes) {
  if (fd_ < 0) {
    error_ = QStringLiteral("串口 COM%1 未打开").arg(comm_);
    return false;
  }
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.constData() + done, size_t(bytes.size() - done));
    if (n > 0) {
      done += n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // The device's buffer is full; give it a while to drain.
      pollfd p{fd_, POLLOUT, 0};
      if (::poll(&p, 1, 2000) > 0 && (p.revents & POLLOUT)) continue;
      error_ = QStringLiteral("串口 COM%1 (%2) 写入超时").arg(comm_).arg(device_);
      return false;
    }
    error_ = QStringLiteral("串口 COM%1 (%2) 写入失败: %3").arg(comm_).arg(device_, deviceFailure(errno));
    return false;
  }
  return true;
}

}  // namespace platform
