#include "platform/serial/serial_port.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <pty.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include "no_realtime_right.h"
#include "platform/ui/settings_store.h"
#include "test_env.h"

using platform::SerialPort;
using platform::SerialSettings;

namespace {

// A pseudo-terminal: the port opens the slave by path, the test plays the
// device at the master.
class PtyDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[256] = {};
    int slave = -1;
    ASSERT_EQ(::openpty(&master_, &slave, name, nullptr, nullptr), 0);
    ::close(slave);
    slavePath_ = QString::fromLocal8Bit(name);
    port_.setDeviceResolver([this](int n) { return n == 5 ? slavePath_ : QString(); });
    port_.setCommPort(5);
  }
  void TearDown() override {
    port_.setPortOpen(false);
    if (master_ >= 0) ::close(master_);
  }

  void writeMaster(const QByteArray& bytes) {
    ASSERT_EQ(::write(master_, bytes.constData(), size_t(bytes.size())), bytes.size());
  }

  QByteArray readMaster(int count) {
    QByteArray out;
    while (out.size() < count) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 5000) <= 0) break;
      char buf[256];
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, int(n));
    }
    return out;
  }

  // Waits on the event loop until `count` bytes arrived.
  void receive(QSignalSpy& spy, int count, QByteArray* bytes, QVector<qint64>* stamps) {
    while (bytes->size() < count) {
      if (spy.isEmpty() && !spy.wait(5000)) break;
      while (!spy.isEmpty()) {
        const QList<QVariant> args = spy.takeFirst();
        bytes->append(args[0].toByteArray());
        *stamps += args[1].value<QVector<qint64>>();
      }
    }
  }

  int master_ = -1;
  QString slavePath_;
  SerialPort port_;
};

}  // namespace

TEST_F(PtyDevice, ReceivesBytesWithStampsAndSends) {
  ASSERT_TRUE(port_.setSettings("9600,n,8,1"));
  ASSERT_TRUE(port_.setPortOpen(true)) << port_.errorString().toStdString();
  EXPECT_TRUE(port_.isOpen());
  EXPECT_EQ(port_.deviceName(), slavePath_);

  QSignalSpy spy(&port_, &SerialPort::received);
  const qint64 before = SerialPort::nowNs();
  const QByteArray sent("\x02" "A1 12.34\r\n\x00\xff", 12);
  writeMaster(sent);
  QByteArray bytes;
  QVector<qint64> stamps;
  receive(spy, sent.size(), &bytes, &stamps);
  const qint64 after = SerialPort::nowNs();
  EXPECT_EQ(bytes, sent);  // raw: no line-end or control translation
  ASSERT_EQ(stamps.size(), bytes.size());
  for (qint64 s : stamps) {
    EXPECT_GE(s, before);
    EXPECT_LE(s, after);
  }

  ASSERT_TRUE(port_.output("\x05GO\r"));
  EXPECT_EQ(readMaster(4), QByteArray("\x05GO\r"));
}

TEST_F(PtyDevice, StampIsTakenWhileTheWindowThreadIsBusy) {
  ASSERT_TRUE(port_.setPortOpen(true)) << port_.errorString().toStdString();
  QSignalSpy spy(&port_, &SerialPort::received);
  const qint64 written = SerialPort::nowNs();
  writeMaster("7");
  // A busy window: this thread runs no event loop until the reader holds
  // the byte, however long that takes on a loaded machine.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (port_.pendingPeak() < 1 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const qint64 held = SerialPort::nowNs();
  ASSERT_EQ(port_.pendingPeak(), 1);

  QByteArray bytes;
  QVector<qint64> stamps;
  receive(spy, 1, &bytes, &stamps);
  ASSERT_EQ(stamps.size(), 1);
  EXPECT_GE(stamps[0], written);
  EXPECT_LE(stamps[0], held) << "stamp must not wait for the window thread";
}

// Counts the queued calls that reach an object.
class QueuedCalls : public QObject {
 public:
  explicit QueuedCalls(QObject* watched) { watched->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MetaCall) ++count;
    return false;
  }
};

// A device that babbles faster than the window thread takes its bytes: what
// waits for the window stays within the bound and comes by one queued call
// at a time, not one per read; the drop is told once per flood; and bytes
// after the flood still arrive with their own stamps.
TEST_F(PtyDevice, FloodIsBoundedToldOncePerFloodAndLaterBytesArrive) {
  ASSERT_TRUE(port_.setPortOpen(true)) << port_.errorString().toStdString();
  QSignalSpy received(&port_, &SerialPort::received);
  QSignalSpy overflowed(&port_, &SerialPort::overflowed);
  qint64 delivered = 0;
  QObject::connect(&port_, &SerialPort::received, [&](const QByteArray& bytes) { delivered += bytes.size(); });
  const QueuedCalls calls(&port_);
  constexpr qsizetype kLimit = SerialPort::kPendingLimit;
  qint64 written = 0;  // by the babbling device, all told

  // Floods the device from a thread of its own until `dropped` bytes more
  // than now were dropped; the window thread takes what waits `takes` times
  // meanwhile, each after more bytes were dropped, and after a byte was
  // dropped since its last take: the batch filled up again, however far the
  // babbler ran ahead of this thread. The deadline only keeps a broken
  // reader from hanging the test.
  const auto flood = [&](qint64 dropped, int takes) {
    std::atomic<bool> stop{false};
    std::thread babbler([&] {
      const QByteArray noise(4096, 'x');
      while (!stop) {
        pollfd p{master_, POLLOUT, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = ::write(master_, noise.constData(), size_t(noise.size()));
        if (n > 0) written += n;
      }
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const qint64 from = port_.droppedBytes();
    for (int k = 1; k <= takes; ++k) {
      const qint64 sinceTake = port_.droppedBytes();
      while ((port_.droppedBytes() < from + dropped * k / takes || port_.droppedBytes() == sinceTake) &&
             std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      QCoreApplication::processEvents();
    }
    stop = true;
    babbler.join();
    QCoreApplication::processEvents();
    return port_.droppedBytes() - from >= dropped;
  };
  // Takes what the reader still finds of the flood until every byte written
  // was either handed over or dropped, so that the next bytes come to an
  // empty batch.
  const auto drain = [&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (delivered + port_.droppedBytes() < written && std::chrono::steady_clock::now() < deadline)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return delivered + port_.droppedBytes() == written;
  };
  const auto bytesOf = [](const QSignalSpy& spy) {
    qint64 n = 0;
    for (const QList<QVariant>& args : spy) {
      EXPECT_EQ(args[1].value<QVector<qint64>>().size(), args[0].toByteArray().size());
      n += args[0].toByteArray().size();
    }
    return n;
  };

  constexpr int kTakes = 4;
  ASSERT_TRUE(flood(8 * kLimit, kTakes));
  EXPECT_EQ(port_.pendingPeak(), kLimit);
  // Every read of the flood handed over would be many times this.
  EXPECT_LE(calls.count, 3 * (kTakes + 1));
  // Each take found the batch full.
  EXPECT_GE(bytesOf(received), kTakes * kLimit);
  ASSERT_EQ(overflowed.size(), 1);
  EXPECT_GE(overflowed[0][0].toLongLong(), 2 * kLimit);
  ASSERT_TRUE(drain());

  received.clear();
  const qint64 sent = SerialPort::nowNs();
  writeMaster("12");
  written += 2;
  QByteArray bytes;
  QVector<qint64> stamps;
  receive(received, 2, &bytes, &stamps);
  const qint64 after = SerialPort::nowNs();
  ASSERT_EQ(bytes, "12");
  ASSERT_EQ(stamps.size(), bytes.size());
  for (qint64 stamp : stamps) {
    EXPECT_GE(stamp, sent);
    EXPECT_LE(stamp, after);
  }
  EXPECT_EQ(overflowed.size(), 1);

  // Quiet for longer than a flood's end: the next flood is told again.
  std::this_thread::sleep_for(std::chrono::nanoseconds(SerialPort::kFloodQuietNs) + std::chrono::milliseconds(200));
  ASSERT_TRUE(flood(2 * kLimit, 1));
  EXPECT_EQ(overflowed.size(), 2);
  EXPECT_LE(port_.pendingPeak(), kLimit);
  EXPECT_TRUE(drain());
}

// The threads of this process that run at real-time priority.
int realTimeThreads() {
  int n = 0;
  for (const QString& tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    if (::sched_getscheduler(pid_t(tid.toInt())) == SCHED_FIFO) ++n;
  return n;
}

// Only a port asked to (the timing port) asks for real-time priority; a
// refusal is known at open, with why.
TEST_F(PtyDevice, RealTimePriorityOnlyWhenAskedAndARefusalIsTold) {
  const int before = realTimeThreads();
  ASSERT_TRUE(port_.setPortOpen(true)) << port_.errorString().toStdString();
  EXPECT_FALSE(port_.realTimeGranted());
  EXPECT_TRUE(port_.realTimeRefusal().isEmpty());
  EXPECT_EQ(realTimeThreads(), before);
  port_.setPortOpen(false);

  port_.setRealTimeReader(true);
  {
    const testenv::NoRealTimeRight without;
    ASSERT_TRUE(port_.setPortOpen(true)) << port_.errorString().toStdString();
  }
  EXPECT_FALSE(port_.realTimeGranted());
  EXPECT_EQ(port_.realTimeRefusal(), "没有使用实时优先级的权限");
  EXPECT_EQ(realTimeThreads(), before);
  port_.setPortOpen(false);

  // Where the system grants it (root, or a user with an rtprio limit), the
  // reader and nothing else runs at it.
  ASSERT_TRUE(port_.setPortOpen(true));
  if (port_.realTimeGranted()) {
    EXPECT_TRUE(port_.realTimeRefusal().isEmpty());
    EXPECT_EQ(realTimeThreads(), before + 1);
  } else {
    EXPECT_FALSE(port_.realTimeRefusal().isEmpty());
  }
}

// A device that babbles has the timing port's reader at the usual priority;
// once the flood has ended it is back at real-time priority by itself, before
// the device sends again: the first code after a flood is often the next
// heat's start, from which every lane is timed.
TEST_F(PtyDevice, RealTimePriorityIsBackOnceAFloodHasEnded) {
  const int before = realTimeThreads();
  port_.setRealTimeReader(true);
  ASSERT_TRUE(port_.setPortOpen(true)) << port_.errorString().toStdString();
  if (!port_.realTimeGranted())
    GTEST_SKIP() << "no right to real-time priority here: " << port_.realTimeRefusal().toStdString();
  ASSERT_EQ(realTimeThreads(), before + 1);
  // Waits for what the reader does by itself; the deadline only keeps a
  // reader that never does it from hanging the test.
  const auto until = [](const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
  };

  // The window thread takes nothing meanwhile: the batch fills, bytes drop.
  std::atomic<bool> stop{false};
  qint64 written = 0;
  std::thread babbler([&] {
    const QByteArray noise(4096, 'x');
    while (!stop) {
      pollfd p{master_, POLLOUT, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = ::write(master_, noise.constData(), size_t(noise.size()));
      if (n > 0) written += n;
    }
  });
  EXPECT_TRUE(until([&] { return port_.droppedBytes() > 0 && realTimeThreads() == before; }))
      << "the reader kept real-time priority during a flood";
  stop = true;
  babbler.join();
  // The device is silent from here on, and the reader has read the last of
  // what it sent (all kept in the full batch or dropped).
  ASSERT_TRUE(until([&] { return port_.pendingPeak() + port_.droppedBytes() == written; }));

  EXPECT_TRUE(until([&] { return realTimeThreads() == before + 1; }))
      << "the reader waits at the usual priority for the next byte after a flood";

  QSignalSpy received(&port_, &SerialPort::received);
  QCoreApplication::processEvents();  // the flood's batch, so the code has room
  received.clear();
  const qint64 sent = SerialPort::nowNs();
  writeMaster("9");
  QByteArray bytes;
  QVector<qint64> stamps;
  receive(received, 1, &bytes, &stamps);
  ASSERT_EQ(bytes, "9");
  EXPECT_GE(stamps[0], sent);
  EXPECT_EQ(realTimeThreads(), before + 1);
}

TEST_F(PtyDevice, SettingsReachTheDevice) {
  // A pseudo-terminal keeps 8 data bits and no parity whatever it is told,
  // so speed and stop bits are what can be seen from the master.
  ASSERT_TRUE(port_.setSettings("4800,E,7,2"));
  ASSERT_TRUE(port_.setPortOpen(true)) << port_.errorString().toStdString();
  termios t{};
  ASSERT_EQ(::tcgetattr(master_, &t), 0);
  EXPECT_EQ(::cfgetospeed(&t), speed_t(B4800));
  EXPECT_TRUE(t.c_cflag & CSTOPB);

  // Changed while open: applies at once.
  ASSERT_TRUE(port_.setSettings("115200,o,8,1"));
  ASSERT_EQ(::tcgetattr(master_, &t), 0);
  EXPECT_EQ(::cfgetospeed(&t), speed_t(B115200));
  EXPECT_FALSE(t.c_cflag & CSTOPB);
}

TEST_F(PtyDevice, FarEndGoingAwayClosesThePortWithAnError) {
  ASSERT_TRUE(port_.setPortOpen(true));
  QSignalSpy failed(&port_, &SerialPort::failed);
  ::close(master_);
  master_ = -1;
  ASSERT_TRUE(failed.wait(5000));
  EXPECT_FALSE(port_.isOpen());
  EXPECT_FALSE(port_.errorString().isEmpty());
  EXPECT_FALSE(port_.output("x"));
}

// A receiver may close the port as its bytes are handed over (the window
// that reads it is closed): the port closes there, and opens and reads again.
TEST_F(PtyDevice, AReceiverClosesThePortAsItsBytesArrive) {
  ASSERT_TRUE(port_.setPortOpen(true));
  QByteArray got;
  QObject::connect(&port_, &SerialPort::received, [this, &got](const QByteArray& bytes) {
    got += bytes;
    port_.setPortOpen(false);
  });
  writeMaster("first");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !port_.isOpen(); }, 5000));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(got.startsWith("f"));

  got.clear();
  ASSERT_TRUE(port_.setPortOpen(true)) << port_.errorString().toStdString();
  writeMaster("again");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !port_.isOpen(); }, 5000));
  EXPECT_TRUE(got.startsWith("a"));
}

TEST_F(PtyDevice, SecondOpenOfTheSameDeviceIsRefused) {
  ASSERT_TRUE(port_.setPortOpen(true));
  SerialPort other;
  other.setDeviceResolver([this](int) { return slavePath_; });
  EXPECT_FALSE(other.setPortOpen(true));
  EXPECT_TRUE(other.errorString().contains("占用")) << other.errorString().toStdString();
}

// With no descriptor left for the reader's stop signal the port must not
// open: a reader that cannot be stopped would hang the close for good.
TEST_F(PtyDevice, NoDescriptorForTheReaderRefusesTheOpen) {
  const int lowestFree = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(lowestFree, 0);
  ::close(lowestFree);
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
  rlimit tight = old;
  tight.rlim_cur = rlim_t(lowestFree) + 1;  // room for the device alone
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  const bool opened = port_.setPortOpen(true);
  ::setrlimit(RLIMIT_NOFILE, &old);

  EXPECT_FALSE(opened);
  EXPECT_FALSE(port_.isOpen());
  EXPECT_EQ(port_.errorString().toStdString(),
            QString("无法打开串口 COM5 (%1): 同时打开的文件过多").arg(slavePath_).toStdString());
  // The device was let go: it opens once descriptors are free again.
  ASSERT_TRUE(port_.setPortOpen(true)) << port_.errorString().toStdString();
  EXPECT_TRUE(port_.setPortOpen(false));
}

TEST(SerialSettingsText, GoodAndBadTexts) {
  struct Case {
    const char* text;
    bool good;
    const char* normal;
  };
  const Case cases[] = {
      {"9600,n,8,1", true, "9600,n,8,1"},
      {" 115200 , E , 7 , 2 ", true, "115200,e,7,2"},
      {"1200,m,5,1.5", true, "1200,m,5,1.5"},
      {"300,s,6,1", true, "300,s,6,1"},
      {"9600,n,8", false, ""},
      {"9600,n,8,1,1", false, ""},
      {"", false, ""},
      {"abc,n,8,1", false, ""},
      {"-9600,n,8,1", false, ""},
      {"14400,n,8,1", false, ""},  // not a rate the tty layer can set
      {"9600,x,8,1", false, ""},
      {"9600,no,8,1", false, ""},
      {"9600,n,9,1", false, ""},
      {"9600,n,4,1", false, ""},
      {"9600,n,8,3", false, ""},
      {"9600,n,8,1.0", false, ""},
  };
  for (const Case& c : cases) {
    SerialSettings s;
    QString error;
    EXPECT_EQ(SerialSettings::parse(c.text, &s, &error), c.good) << c.text;
    if (c.good) EXPECT_EQ(s.toString(), c.normal) << c.text;
    else EXPECT_FALSE(error.isEmpty()) << c.text;
  }

  SerialPort port;
  ASSERT_TRUE(port.setSettings("2400,e,7,1"));
  EXPECT_FALSE(port.setSettings("2400;e;7;1"));
  EXPECT_EQ(port.settings(), "2400,e,7,1");  // a refused text changes nothing
  EXPECT_FALSE(port.errorString().isEmpty());
}

TEST(SerialDevices, ComNumberMapping) {
  SerialPort port;
  EXPECT_EQ(port.deviceFor(1), "/dev/ttyS0");
  EXPECT_EQ(port.deviceFor(5), "/dev/ttyS4");
  EXPECT_TRUE(port.deviceFor(0).isEmpty());

  qputenv("MEET_COM5", "/dev/ttyUSB1");
  EXPECT_EQ(port.deviceFor(5), "/dev/ttyUSB1");
  EXPECT_EQ(port.deviceFor(4), "/dev/ttyS3");

  {
    // Saved the way the program keeps its settings: the resolver must read
    // the same store.
    ui::SettingsStore store("MeetTest");
    store.setValue("Ports/COM5", "/dev/ttyACM0");
    ASSERT_TRUE(store.sync());
  }
  port.setDeviceResolver(SerialPort::settingsResolver("MeetTest"));
  EXPECT_EQ(port.deviceFor(5), "/dev/ttyACM0");  // the setting wins
  EXPECT_EQ(port.deviceFor(6), "/dev/ttyS5");     // no setting: default
  qunsetenv("MEET_COM5");
}

// A device that is not there or is no serial port is refused naming it, in
// Chinese.
TEST(SerialDevices, MissingOrWrongDeviceFailsCleanly) {
  const QString dir = testenv::freshDir("serial");
  QFile plain(dir + "/plain");
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();

  const struct {
    QString path;
    QString error;
  } cases[] = {
      {dir + "/missing", "无法打开串口 COM3 (" + dir + "/missing): 设备不存在，请检查设备是否已连接"},
      {dir + "/plain", dir + "/plain 不是串口设备"},
      {dir, "无法打开串口 COM3 (" + dir + "): 这是一个文件夹，不是设备"},
  };
  for (const auto& c : cases) {
    SerialPort port;
    port.setDeviceResolver([&c](int) { return c.path; });
    port.setCommPort(3);
    EXPECT_FALSE(port.setPortOpen(true)) << c.path.toStdString();
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.errorString().toStdString(), c.error.toStdString());
    EXPECT_FALSE(port.output("x"));
  }
}
