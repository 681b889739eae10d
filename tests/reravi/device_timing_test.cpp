// A heat timed end to end from the simulated timing device: its codes go
// through the timing port's pseudo-terminal into the field's main window,
// its contact lines through the lines files. Each code is timed from the
// stamp its byte got on arrival, never before the device's own record of
// the write, and the times shown are the intervals of those stamps.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <iterator>
#include <string>

#include "common/heat_row.h"
#include "platform/db/recordset.h"
#include "platform/serial/serial_port.h"
#include "platform/ui/prompter.h"
#include "reravi/FrmAutoTimer.h"
#include "reravi/reravi_module.h"
#include "test_env.h"
#include "tools/timing_device/timing_device.h"

using reravi::rv;
namespace hr = common::heatrow;

namespace {

tools::TimingLines linesOf(std::initializer_list<int> asserted) {
  tools::TimingLines l{};
  for (int n : asserted) l[n - 1] = true;
  return l;
}

}  // namespace

TEST(DeviceTiming, HeatFromTheSimulatedDeviceIsTimedFromItsWritesAndSaved) {
  const QString folder = testenv::freshDir(QStringLiteral("reravi_device"));
  qputenv("RERAVI_FOLDER", folder.toLocal8Bit());
  for (int n = 2; n <= 9; ++n)
    qputenv(QStringLiteral("MEET_COM%1").arg(n).toLatin1().constData(), "/nonexistent/tty");
  QString error;
  ASSERT_TRUE(reravi::prepareFolder(&error)) << error.toStdString();
  {
    db::Recordset rs;
    ASSERT_TRUE(rs.open(rv().connString, QStringLiteral("比赛进程")));
    rs.addNew();
    rs.setValue(hr::kHeat, "001");
    for (int k = 1; k <= 5; ++k) rs.setValue(hr::name(k), QStringLiteral("选手%1").arg(k));
    ASSERT_TRUE(rs.update());
  }

  tools::TimingDevice device;
  ASSERT_TRUE(device.open()) << device.error().toStdString();
  ASSERT_TRUE(device.setLinesFolder(folder, 1, 3, 4));
  qputenv("MEET_COM1", device.devicePath().toLocal8Bit());
  for (int p = 0; p < 3; ++p)
    qputenv(QStringLiteral("MEET_COM%1_LINES").arg(device.linesComs()[p]).toLatin1().constData(),
            device.linesFiles()[p].toLocal8Bit());

  reravi::FrmAutoTimer w;
  w.Form_Load();
  ASSERT_TRUE(w.MSComm1->portOpen());
  ui::ScopedPrompter sp;

  // Lane 2 (the timing port's DSR) and the start line asserted: not ready.
  ASSERT_TRUE(device.setLines(linesOf({2, 9})));
  w.CmdLoad_Click();
  EXPECT_EQ(sp->texts().last(), " 5 位选手名单就位, 起终点触控设备尚未准备好! 时间记录OK!");
  EXPECT_EQ(w.timing.laneRed, (std::array<bool, 8>{false, true, false, false, false, false, false, false}));
  EXPECT_TRUE(w.timing.startRed);
  ASSERT_TRUE(device.setLines({}));
  w.CmdLoad_Click();
  EXPECT_EQ(sp->texts().last(), " 5 位选手名单就位, 起终点触控设备OK! 时间记录OK!");
  w.CmdSet0_Click();
  ASSERT_TRUE(w.CmdStart->isEnabled());
  w.LabTime_Click(3);  // lane 4 excluded
  ASSERT_EQ(w.LabTime[3]->text(), "-1");

  // What reached the field, read by read with the stamp of each byte: the
  // field's own handler has taken each read before this sees it.
  struct Byte {
    char code;
    qint64 ns;
  };
  QVector<Byte> arrived;
  QObject receiver;
  QObject::connect(w.MSComm1, &platform::SerialPort::received, &receiver,
                   [&](const QByteArray& bytes, const QVector<qint64>& stamps) {
                     for (qsizetype i = 0; i < bytes.size(); ++i) arrived.push_back({bytes[i], stamps.value(i)});
                   });
  // Plays a script and waits until the field has taken every byte of it, so
  // that no byte of one part shares a read with the next part.
  auto play = [&](const char* text) {
    QVector<tools::TimingStep> script;
    QString why;
    if (!tools::TimingDevice::parseScript(QString::fromLatin1(text), &script, &why)) return why.toStdString();
    const qsizetype before = device.writes().size();
    arrived.clear();
    device.play(script);
    if (!device.waitPlayed(10000)) return std::string("the device did not play its script");
    qsizetype sent = 0;
    for (const tools::TimingWrite& write : device.writes().mid(before)) sent += write.bytes.size();
    if (!QTest::qWaitFor([&] { return arrived.size() >= sent; }, 10000))
      return std::string("the field did not receive every byte the device wrote");
    return std::string();
  };
  // The stamp the serial layer gave the first byte `code` that arrived.
  auto arrivalOf = [&](char code) -> qint64 {
    for (const Byte& b : arrived)
      if (b.code == code) return reravi::counterFromNs(b.ns);
    return -1;
  };

  // The start, then two finishes in one write and the excluded lane.
  ASSERT_EQ(play("@0 9\n"
                 "@200 12\n"
                 "@260 4\n"),
            "");
  EXPECT_EQ(rv().startStamp, arrivalOf('9'));
  EXPECT_EQ(rv().laneStamps[0], arrivalOf('1'));
  EXPECT_EQ(rv().laneStamps[1], arrivalOf('2'));
  EXPECT_EQ(w.LabTime[3]->text(), "-1");
  // A code with a line end, and with noise: nothing.
  ASSERT_EQ(play("@0 send 3\\r\\n\n"
                 "@40 send 3x\n"),
            "");
  EXPECT_EQ(w.LabTime[2]->text(), "0");
  // Two finishes a tenth of a second apart, the second with blanks around:
  // both are timed, each from its own byte, whether the two writes reached
  // the field in two reads or in one ("3 5 ").
  ASSERT_EQ(play("@0 3\n"
                 "@100 send  5 \n"),
            "");
  EXPECT_EQ(rv().laneStamps[2], arrivalOf('3'));
  EXPECT_EQ(rv().laneStamps[4], arrivalOf('5'));
  EXPECT_NE(w.LabTime[2]->text(), "0");
  EXPECT_NE(w.LabTime[4]->text(), "0");
  const QVector<tools::TimingWrite> writes = device.writes();
  ASSERT_EQ(writes.size(), 7);

  // What the device really sent against the field's stamps: no stamp before
  // its write, and the stamps in the order of the writes. How long a byte
  // takes to reach the field is the system's and the load's, not the field's.
  const struct {
    qint64 stamp;
    int write;
  } timed[] = {{rv().startStamp, 0},   {rv().laneStamps[0], 1}, {rv().laneStamps[1], 1},
               {rv().laneStamps[2], 5}, {rv().laneStamps[4], 6}};
  for (std::size_t i = 0; i < std::size(timed); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GE(timed[i].stamp * 320, writes[timed[i].write].ns - 320);
    if (i > 0) EXPECT_GE(timed[i].stamp, timed[i - 1].stamp);
  }

  w.CmdStop_Click();
  // Each time shown is the interval of the field's stamps, to the hundredth
  // by way of three decimals.
  for (int k : {0, 1, 2, 4}) {
    SCOPED_TRACE(k);
    const double stamped = double(rv().laneStamps[k] - rv().startStamp) * 320 / 1e9;
    EXPECT_NEAR(w.LabTime[k]->text().toDouble(), stamped, 0.0055 + 1e-5);
  }
  EXPECT_EQ(w.LabTime[3]->text(), "0.00");
  EXPECT_EQ(w.LabSort[3]->text(), "0");
  EXPECT_EQ(w.LabTime[5]->text(), "0.00");  // no finish and no one in the lane
  // The places follow the times shown: equal times share a place.
  auto place = [&](int k) { return w.LabSort[k]->text().trimmed().toInt(); };
  for (int a : {0, 1, 2, 4})
    for (int b : {0, 1, 2, 4}) {
      const double ta = w.LabTime[a]->text().toDouble(), tb = w.LabTime[b]->text().toDouble();
      EXPECT_EQ(ta < tb, place(a) < place(b)) << a << " " << b;
    }
  EXPECT_GT(place(0), 0);

  w.CmdSave_Click();
  EXPECT_FALSE(w.heatInProgress());
  db::Recordset rs;
  ASSERT_TRUE(rs.open(rv().connString, QStringLiteral("比赛进程")));
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(rs.valueAt(0, hr::result(k)).toString(), w.LabTime[k - 1]->text()) << k;
  EXPECT_EQ(rs.valueAt(0, hr::place(3)).toString(), QString::number(place(2)));
  EXPECT_EQ(rs.valueAt(0, hr::place(4)).toString(), "0");
  w.MSComm1->setPortOpen(false);
  for (int com : {1, 3, 4}) qunsetenv(QStringLiteral("MEET_COM%1_LINES").arg(com).toLatin1().constData());
  qputenv("MEET_COM1", "/nonexistent/tty");
}
