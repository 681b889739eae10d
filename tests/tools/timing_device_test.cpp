// The simulated timing device: its script lines, its writes as a serial port
// receives them with their stamps, and its contact lines as the ports read
// them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include "platform/serial/serial_port.h"
#include "test_env.h"
#include "tools/timing_device/timing_device.h"

using tools::TimingDevice;
using tools::TimingStep;

namespace {

// Lines count from 1 but the array from 0, so linesOf({2, 9}) sets elements 1 and 8 and leaves the
// rest false. The numbers must be 1 to 9, as nothing here checks them.
tools::TimingLines linesOf(std::initializer_list<int> asserted) {
  tools::TimingLines l{};
  for (int n : asserted) l[n - 1] = true;
  return l;
}

}  // namespace

// Runs parseStep over lines it must take and lines it must refuse, then parseScript over whole
// scripts, and ends with the escaped form that shown() gives.
TEST(TimingDevice, ReadsStepsAndRefusesWhatItCannotDo) {
  struct Case {
    const char* line;
    // Stays 0 for a line without an "@" time.
    qint64 atMs;
    TimingStep::Kind kind;
    // Compared for Send steps alone; a Lines step is judged by its lines instead.
    QByteArray bytes;
    tools::TimingLines lines;
  };
  const Case good[] = {
      {"9", 0, TimingStep::Kind::Send, "9", {}},
      {"  @1500   21 ", 1500, TimingStep::Kind::Send, "21", {}},
      {"@20 send 3\\r\\n", 20, TimingStep::Kind::Send, "3\r\n", {}},
      {"send x\\x07 5 ", 0, TimingStep::Kind::Send, QByteArray("x\x07 5 "), {}},
      {"send a\\\\b\\t", 0, TimingStep::Kind::Send, "a\\b\t", {}},
      {"lines 2, 5 start", 0, TimingStep::Kind::Lines, {}, linesOf({2, 5, 9})},
      {"@7 lines 9 8", 7, TimingStep::Kind::Lines, {}, linesOf({8, 9})},
      {"lines", 0, TimingStep::Kind::Lines, {}, {}},
      {"lines none", 0, TimingStep::Kind::Lines, {}, {}},
  };
  for (const Case& c : good) {
    SCOPED_TRACE(c.line);
    TimingStep s;
    QString error;
    // An assertion, since the fields of a step that was not parsed mean nothing to the checks
    // below.
    ASSERT_TRUE(TimingDevice::parseStep(QString::fromUtf8(c.line), &s, &error)) << error.toStdString();
    EXPECT_EQ(s.atMs, c.atMs);
    EXPECT_EQ(s.kind, c.kind);
    if (c.kind == TimingStep::Kind::Send) EXPECT_EQ(s.bytes, c.bytes);
    else EXPECT_EQ(s.lines, c.lines);
  }
  for (const char* bad : {"@x send 9", "@-5 9", "@100", "send", "send \\q", "send \\x4", "lines 10", "lines 0",
                          "lines left", "09", "start"}) {
    SCOPED_TRACE(bad);
    TimingStep s;
    QString error;
    EXPECT_FALSE(TimingDevice::parseStep(QString::fromUtf8(bad), &s, &error));
    // The message must end with the refused line, trimmed, so that a user sees which text was
    // meant.
    EXPECT_TRUE(error.endsWith(QString::fromUtf8(bad).trimmed())) << error.toStdString();
  }

  QVector<TimingStep> steps;
  QString error;
  // The comment, the blank line and both kinds of line ending leave two steps. They keep the
  // script's order and are not sorted by time: "9" at 100 ms still comes second, after "21" at 300
  // ms.
  ASSERT_TRUE(TimingDevice::parseScript("# a heat\r\n@300 21\n\n@100 9\r\n", &steps, &error));
  ASSERT_EQ(steps.size(), 2);
  EXPECT_EQ(steps[1].bytes, "9");
  EXPECT_FALSE(TimingDevice::parseScript("9\nlines 3\nfinish 4\n", &steps, &error));
  EXPECT_TRUE(error.startsWith("第 3 行：")) << error.toStdString();
  EXPECT_EQ(TimingDevice::shown("3\r\n\x01z"), "3\\r\\n\\x01z");
}

TEST(TimingDevice, ScriptedWritesReachTheSerialPortAtTheirTimes) {
  TimingDevice device;
  ASSERT_TRUE(device.open()) << device.error().toStdString();
  // The port finds its device through this variable, so it is set before the port opens.
  qputenv("MEET_COM7", device.devicePath().toLocal8Bit());
  platform::SerialPort port;
  port.setCommPort(7);
  ASSERT_TRUE(port.setPortOpen(true)) << port.errorString().toStdString();
  QByteArray got;
  QVector<qint64> stamps;
  // Stamps come one for each byte, not one for each block, which lets the loop below index them by
  // byte.
  QObject::connect(&port, &platform::SerialPort::received, [&](const QByteArray& b, const QVector<qint64>& s) {
    got += b;
    stamps += s;
  });

  QVector<TimingStep> steps;
  QString error;
  ASSERT_TRUE(TimingDevice::parseScript("@0 9\n@60 send 21\n@120 send 3\\r\\n", &steps, &error));
  device.play(steps);
  EXPECT_TRUE(device.playing());
  ASSERT_TRUE(device.waitPlayed(5000));
  // The three writes make 1 + 2 + 3 = 6 bytes. A finished script has only been written; the port
  // still needs the event loop to run before it has read everything.
  ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() == 6; }, 5000));
  EXPECT_EQ(got, "9213\r\n");

  const QVector<tools::TimingWrite> w = device.writes();
  ASSERT_EQ(w.size(), 3);
  EXPECT_EQ(w[1].bytes, "21");
  // No write before its time, and every byte stamped after its write.
  const qint64 start = device.playStartNs();
  EXPECT_GE(w[0].ns, start);
  // 60 ms in nanoseconds. Only a lower bound is checked, so a busy machine that writes late does
  // not fail the test.
  EXPECT_GE(w[1].ns - start, 60'000'000);
  EXPECT_GE(w[2].ns - start, 120'000'000);
  // The write each received byte came from: byte 0 is "9", bytes 1 and 2 are "21", bytes 3 to 5
  // are "3\r\n".
  const int writeOf[6] = {0, 1, 1, 2, 2, 2};
  for (int i = 0; i < 6; ++i) EXPECT_GE(stamps[i], w[writeOf[i]].ns) << i;

  // A script stopped midway writes nothing more.
  device.clearWrites();
  // The second step lies far enough off that the script is still playing when it is stopped after
  // the first.
  ASSERT_TRUE(TimingDevice::parseScript("@0 1\n@5000 2", &steps, &error));
  device.play(steps);
  ASSERT_TRUE(QTest::qWaitFor([&] { return device.writes().size() == 1; }, 5000));
  device.stopPlaying();
  EXPECT_FALSE(device.playing());
  EXPECT_EQ(device.writes().size(), 1);
  port.setPortOpen(false);
  qunsetenv("MEET_COM7");
}

// Three ports of three lines each carry the nine lines. The device writes them to one file per
// port, and the ports read them back from there.
TEST(TimingDevice, EachOfTheNineLinesReachesItsPortAndLine) {
  const QString folder = testenv::freshDir(QStringLiteral("timing_lines"));
  TimingDevice device;
  EXPECT_FALSE(device.setLines(linesOf({1})));  // no folder yet
  EXPECT_FALSE(device.setLinesFolder(folder + "/gone", 1, 3, 4));
  EXPECT_EQ(device.error().toStdString(),
            ("触控线路文件写入失败：文件“" + folder + "/gone/com1.lines”所在的文件夹不存在，无法写入。").toStdString());
  ASSERT_TRUE(device.setLinesFolder(folder, 1, 3, 4)) << device.error().toStdString();
  EXPECT_EQ(device.linesFiles(), (QStringList{QDir(folder).filePath("com1.lines"), QDir(folder).filePath("com3.lines"),
                                               QDir(folder).filePath("com4.lines")}));
  platform::SerialPort ports[3];
  const int coms[3] = {1, 3, 4};
  for (int p = 0; p < 3; ++p) {
    qputenv(QStringLiteral("MEET_COM%1_LINES").arg(coms[p]).toLatin1().constData(),
            device.linesFiles()[p].toLocal8Bit());
    ports[p].setCommPort(coms[p]);
  }
  auto read = [&] {
    tools::TimingLines seen{};
    for (int p = 0; p < 3; ++p) {
      platform::ModemLines l;
      EXPECT_TRUE(ports[p].readLines(&l));
      seen[p * 3] = l.cd;
      seen[p * 3 + 1] = l.dsr;
      seen[p * 3 + 2] = l.cts;
    }
    return seen;
  };
  EXPECT_EQ(read(), tools::TimingLines{});  // all released from the start
  // One line at a time, so that two lines swapped or tied together would show. Each setLines()
  // replaces the whole state, which also releases the line before.
  for (int n = 1; n <= 9; ++n) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(device.setLines(linesOf({n})));
    EXPECT_EQ(read(), linesOf({n}));
  }
  ASSERT_TRUE(device.setLine(2, true));
  EXPECT_EQ(read(), linesOf({2, 9}));
  ASSERT_TRUE(device.setLine(9, false));
  EXPECT_EQ(device.lines(), linesOf({2}));
  EXPECT_FALSE(device.setLine(10, true));
  ASSERT_TRUE(device.setLines({}));
  EXPECT_EQ(read(), tools::TimingLines{});
  for (int com : coms) qunsetenv(QStringLiteral("MEET_COM%1_LINES").arg(com).toLatin1().constData());
}
