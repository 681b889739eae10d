// A heat timed end to end from the simulated timing device: its codes go
// through the timing port's pseudo-terminal into the field's main window,
// its contact lines through the lines files, and the times stand against
// the device's own record of each write.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <algorithm>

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

  QVector<tools::TimingStep> script;
  ASSERT_TRUE(tools::TimingDevice::parseScript(
      "@0 9\n"
      "@200 12\n"           // two finishes in one write
      "@260 4\n"            // the excluded lane
      "@300 send 3\\r\\n\n"  // a code with a line end: not a code
      "@340 send 3x\n"      // noise
      "@400 3\n"
      "@500 send  5 \n",    // blanks around are allowed
      &script, &error))
      << error.toStdString();
  device.play(script);
  ASSERT_TRUE(device.waitPlayed(10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.LabTime[4]->text() != "0"; }, 5000));
  const QVector<tools::TimingWrite> writes = device.writes();
  ASSERT_EQ(writes.size(), 7);
  EXPECT_EQ(w.LabTime[3]->text(), "-1");

  // Each stamp is its byte's arrival, right after the write it came in.
  auto lagMs = [](qint64 stamp, qint64 writeNs) { return double(stamp * 320 - writeNs) / 1e6; };
  EXPECT_NEAR(lagMs(rv().startStamp, writes[0].ns), 0, 50);
  EXPECT_NEAR(lagMs(rv().laneStamps[0], writes[1].ns), 0, 50);
  EXPECT_NEAR(lagMs(rv().laneStamps[1], writes[1].ns), 0, 50);
  EXPECT_NEAR(lagMs(rv().laneStamps[2], writes[5].ns), 0, 50);
  EXPECT_NEAR(lagMs(rv().laneStamps[4], writes[6].ns), 0, 50);

  w.CmdStop_Click();
  auto seconds = [&](int write) { return double(writes[write].ns - writes[0].ns) / 1e9; };
  const int laneWrite[5] = {1, 1, 5, -1, 6};
  for (int k : {0, 1, 2, 4}) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(w.LabTime[k]->text().toDouble(), seconds(laneWrite[k]), 0.06);
  }
  EXPECT_EQ(w.LabTime[3]->text(), "0.00");
  EXPECT_EQ(w.LabSort[3]->text(), "0");
  // The two finishes of one write share their write's time; the places follow the writes.
  auto place = [&](int k) { return w.LabSort[k]->text().trimmed().toInt(); };
  EXPECT_GT(place(0), 0);
  EXPECT_GT(place(1), 0);
  EXPECT_GT(place(2), std::max(place(0), place(1)));
  EXPECT_GT(place(4), place(2));
  EXPECT_EQ(w.LabTime[5]->text(), "0.00");  // no finish and no one in the lane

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
