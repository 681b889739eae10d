#include "reravi/calibration.h"

#include <gtest/gtest.h>

#include "reravi/lane_timing.h"

using reravi::Calibration;
using reravi::LaneTiming;
using reravi::ReraviModule;

namespace {

// Counts per second at the default coefficient: 10000 / 0.0032.
constexpr qint64 kSecond = 3125000;

const QString kNoSeconds = QStringLiteral("检校不能完成，请在时间框中输入校正时间的秒数！");
const QString kNoFinish = QStringLiteral("检校不能完成，启动后没有收到1号计时信号，请重新检校！");
const QString kDone = QStringLiteral("计时校正已完成！可以关闭本校正窗口。");
const QString kHeatRunning = QStringLiteral("比赛进行中，不能进行计时检校！");
QString notSeconds(const char* shown) {
  return QStringLiteral("检校不能完成，时间框中的“") + QString::fromUtf8(shown) +
         QStringLiteral("”不是秒数！请只填数字和小数点，以秒计，如1:05.30填65.30。");
}

struct Rig {
  ReraviModule m;
  LaneTiming timing{m};
  Calibration cal{m, timing};
};

}  // namespace

TEST(Calibration, WorkedExampleArmsTheLanesAgainAndKeepsTheStartLampRed) {
  Rig r;
  EXPECT_TRUE(r.cal.begin(1000).text.isEmpty());
  EXPECT_TRUE(r.timing.startRed);
  EXPECT_EQ(r.m.startStamp, 1000);
  // Lane 3 on the device does not end the run; lane 1, 500 readings on, does.
  EXPECT_TRUE(r.timing.code('3', 1000 + 200 * 10000));
  EXPECT_EQ(r.m.calibStamp, 0);
  EXPECT_TRUE(r.timing.code('1', 1000 + 500 * 10000));
  EXPECT_EQ(r.cal.confirm(QStringLiteral(" 1.6 ")).text, kDone);
  EXPECT_FLOAT_EQ(r.m.corrFactor, 0.0032f);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(r.timing.times[k], "0") << k;
    EXPECT_FALSE(r.timing.laneRed[k]) << k;
  }
  EXPECT_TRUE(r.timing.startRed);
  // Again without a new finish: the same coefficient.
  EXPECT_EQ(r.cal.confirm(QStringLiteral("3.2")).text, kDone);
  EXPECT_FLOAT_EQ(r.m.corrFactor, 0.0064f);
  EXPECT_EQ(r.cal.close().text, "0.0064");
  EXPECT_EQ(r.cal.close().title, "当前校正系数");
}

TEST(Calibration, AFinishByHandAfterLaneOneBecomesTheReference) {
  Rig r;
  r.cal.begin(0);
  r.timing.code('1', 400 * 10000);
  r.timing.finishByHand(4, 800 * 10000);
  r.cal.confirm(QStringLiteral("2.56"));
  EXPECT_FLOAT_EQ(r.m.corrFactor, 0.0032f);
}

TEST(Calibration, RefusalsChangeNothing) {
  struct Case {
    const char* typed;
    bool finished;  // lane 1 finished after 启动
    QString text;
  };
  const Case cases[] = {
      {"", true, kNoSeconds},     {"   ", true, kNoSeconds},  {"-1.6", true, kNoSeconds},
      {"1.6", false, kNoFinish},
      // Never read by its first digits: "1:05.30" is not 1 second.
      {"1:05.30", true, notSeconds("1:05.30")}, {" 65.3秒 ", true, notSeconds("65.3秒")},
      {"６５.３", true, notSeconds("６５.３")},   {"65,3", true, notSeconds("65,3")},
      {" - 2", true, notSeconds("- 2")},         {"abc", true, notSeconds("abc")},
  };
  for (const Case& c : cases) {
    Rig r;
    r.m.calibStamp = 50;  // a finish of an earlier run
    r.cal.begin(100);
    if (c.finished) r.timing.code('1', 100 + 500 * 10000);
    r.timing.times[5] = QStringLiteral("-1");
    EXPECT_EQ(r.cal.confirm(QString::fromUtf8(c.typed)).text, c.text) << c.typed;
    EXPECT_FLOAT_EQ(r.m.corrFactor, 0.0032f) << c.typed;
    EXPECT_EQ(r.timing.times[5], "-1") << c.typed;
  }
  // Never started since the program began: no run either.
  Rig fresh;
  EXPECT_EQ(fresh.cal.confirm(QStringLiteral("1.6")).text, kNoFinish);
}

TEST(Calibration, StartNeedsLaneOneArmed) {
  for (const char* lane1 : {"-1", "512", "0.50"}) {
    Rig r;
    r.timing.times[0] = QString::fromUtf8(lane1);
    EXPECT_EQ(r.cal.begin(777).text, "1号计时标志尚未准备好！") << lane1;
    EXPECT_EQ(r.m.startStamp, 0);
    EXPECT_FALSE(r.timing.startRed);
  }
}

TEST(Calibration, ZeroSecondsGiveNoCoefficient) {
  Rig r;
  r.cal.begin(0);
  r.timing.code('1', 500 * 10000);
  EXPECT_EQ(r.cal.confirm(QStringLiteral("0")).text, kDone);
  EXPECT_EQ(r.m.corrFactor, 0.0f);
  EXPECT_EQ(r.cal.close().text, "计时检校尚未完成，请重新进行。");
  EXPECT_TRUE(r.cal.close().title.isEmpty());
  std::array<bool, 8> named{};
  EXPECT_EQ(r.timing.arm({}, named, false), "当前校正系数为零，请校正后才能比赛！");
}

TEST(Calibration, RefusedWhileAHeatIsTimed) {
  Rig r;
  r.timing.arm({}, {}, false);
  r.timing.getSet();
  // Set but not started: a calibration start would hide the start code.
  EXPECT_EQ(r.cal.begin(50).text, kHeatRunning);
  EXPECT_FALSE(r.timing.startRed);
  r.timing.code('9', 100);
  r.timing.code('2', 100 + 2 * kSecond);
  ASSERT_TRUE(r.timing.heatInProgress());
  EXPECT_EQ(r.cal.begin(5000).text, kHeatRunning);
  EXPECT_EQ(r.m.startStamp, 100);
  EXPECT_EQ(r.cal.confirm(QStringLiteral("1.6")).text, kHeatRunning);
  EXPECT_NE(r.timing.times[1], "0");
  // Stopped but not saved: the times would still be lost.
  r.timing.stop({true, true});
  EXPECT_EQ(r.cal.confirm(QStringLiteral("1.6")).text, kHeatRunning);
  EXPECT_EQ(r.timing.times[1], "2.00");
  r.timing.saved(true);
  EXPECT_EQ(r.cal.begin(9000).text, "1号计时标志尚未准备好！");
  r.timing.clear();
  EXPECT_TRUE(r.cal.begin(9000).text.isEmpty());
}
