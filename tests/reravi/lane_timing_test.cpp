#include "reravi/lane_timing.h"
#include "reravi/FrmQchk.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "platform/ui/prompter.h"
#include "reravi/reravi_module.h"

using reravi::ContactLines;
using reravi::LaneTiming;
using reravi::ReraviModule;

namespace {

constexpr std::array<bool, 8> kAllNamed{true, true, true, true, true, true, true, true};
constexpr ContactLines kReleased{};

// Counter count of `seconds` after the start at the default coefficient.
qint64 at(double seconds) { return qint64(seconds * 3125000.0 + 0.5); }

QVector<qint64> stampsNs(qint64 count, int n) { return QVector<qint64>(n, count * 320); }

struct Heat : ::testing::Test {
  ReraviModule m;
  LaneTiming t{m};
  void armAndStart(qint64 start = 0) {
    t.arm(kReleased, kAllNamed, false);
    ASSERT_TRUE(m.raceArmed);
    ASSERT_TRUE(t.code('9', start));
  }
};

}  // namespace

TEST_F(Heat, ArmMessageAndLamps) {
  std::array<bool, 8> named{true, true, false, true, false, false, false, false};
  EXPECT_EQ(t.arm(kReleased, named, false), " 3 位选手名单就位, 起终点触控设备OK! 时间记录OK!");
  EXPECT_TRUE(m.raceArmed);

  // Lane 2 and the start asserted; lane 5 excluded, so its line is ignored.
  t.clickTime(4);
  ContactLines lines{};
  lines[1] = lines[4] = lines[8] = true;
  EXPECT_EQ(t.arm(lines, named, false), " 3 位选手名单就位, 起终点触控设备尚未准备好! 时间记录尚未准备好!");
  EXPECT_FALSE(m.raceArmed);
  EXPECT_TRUE(t.laneRed[1]);
  EXPECT_FALSE(t.laneRed[4]);
  EXPECT_TRUE(t.startRed);
  EXPECT_EQ(t.buttons.start, false);

  EXPECT_EQ(t.arm(kReleased, named, true), "请先关闭检校！");
  m.corrFactor = 0;
  EXPECT_EQ(t.arm(kReleased, named, false), "当前校正系数为零，请校正后才能比赛！");
}

TEST_F(Heat, StatesFollowCodesAndClicks) {
  // Not armed: the start code and 预备 are refused.
  EXPECT_FALSE(t.code('9', 5));
  EXPECT_EQ(t.getSet(), "终点控制或起点记时设备没有准备好,请重新就位!");
  EXPECT_FALSE(t.buttons.start);

  t.arm(kReleased, kAllNamed, false);
  EXPECT_EQ(t.getSet(), "");
  EXPECT_TRUE(t.buttons.start);
  EXPECT_FALSE(t.gridEnabled);
  EXPECT_TRUE(t.pinned);
  EXPECT_FALSE(t.code('3', 10));  // start lamp green: no finish
  t.startByHand(100);
  EXPECT_EQ(m.startStamp, 100);
  EXPECT_TRUE(t.heatInProgress());
  EXPECT_FALSE(t.buttons.load || t.buttons.set0 || t.buttons.start);
  EXPECT_FALSE(t.code('9', 200));  // a second start changes nothing
  EXPECT_EQ(m.startStamp, 100);

  t.clickTime(5);  // lane 6 excluded
  EXPECT_EQ(t.times[5], "-1");
  EXPECT_FALSE(t.code('6', 300));
  EXPECT_TRUE(t.code('2', 123456));
  EXPECT_EQ(t.times[1], " 12");  // a finish code shows the whole part
  EXPECT_TRUE(t.laneRed[1]);
  EXPECT_FALSE(t.code('2', 999999));  // each lane once
  EXPECT_EQ(m.laneStamps[1], 123456);
  EXPECT_EQ(m.calibStamp, 0);  // only lane 1's code sets it
  t.finishByHand(3, 234567);
  EXPECT_EQ(t.times[3], " 23.4567");
  EXPECT_EQ(m.calibStamp, 234567);
  t.clickTime(3);  // armed again: the next finish replaces the stamp
  EXPECT_EQ(t.times[3], "0");
  EXPECT_TRUE(t.code('4', 250000));
  EXPECT_EQ(m.laneStamps[3], 250000);

  t.stop(kAllNamed);
  EXPECT_TRUE(t.buttons.save);
  EXPECT_FALSE(t.buttons.stop);
  EXPECT_FALSE(t.startRed);
  EXPECT_FALSE(t.code('9', 1));  // stopped: still in progress until 存档
  t.saved(true);
  EXPECT_FALSE(t.heatInProgress());
  EXPECT_TRUE(t.gridEnabled);
  EXPECT_FALSE(t.pinned);
  EXPECT_FALSE(m.raceArmed);
}

TEST(DeviceRead, CodesAndBlanksGiveEveryCodeAnythingElseNone) {
  const struct {
    const char* read;
    QVector<qsizetype> codesAt;
  } cases[] = {
      {"3 5 ", {0, 2}},     // two finishes that reached the field together
      {" 1  2 ", {1, 4}},
      {"12", {0, 1}},
      {"9 1", {0, 2}},      // a start and a finish
      {"3\r", {}},          // a line end
      {"3x", {}},           // noise
      {"3\t5", {}},         // a tab is no blank
      {"0", {}},
      {"", {}},
      {"  ", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(reravi::codesOfRead(c.read), c.codesAt) << '"' << c.read << '"';
}

TEST_F(Heat, DeviceReadsAreSplitIntoCodesWithTheirStamps) {
  t.arm(kReleased, kAllNamed, false);
  t.deviceRead("9", stampsNs(1000, 1));
  EXPECT_EQ(m.startStamp, 1000);
  // Two finishes in one read, blanks around and between, as the port gives
  // them: every byte of the read under the read's stamp. Both lanes are
  // timed, at the moment the read came, and share a place.
  t.deviceRead(" 3 1 ", stampsNs(at(11.5), 5));
  EXPECT_EQ(m.laneStamps[2], at(11.5));
  EXPECT_EQ(m.laneStamps[0], at(11.5));
  EXPECT_EQ(m.calibStamp, at(11.5));
  t.deviceRead("2", stampsNs(at(11.6), 1));
  // A code with a line end or noise: nothing, for any code of the read.
  for (const char* read : {"4\r\n", "5x", "4 5\n", "\n", "0", ""}) t.deviceRead(read, stampsNs(at(12.0), 5));
  for (int k : {3, 4}) EXPECT_EQ(t.times[k], "0");
  t.stop(kAllNamed);
  EXPECT_EQ(t.times[0], t.times[2]);
  EXPECT_NE(t.times[0], "0.00");
  EXPECT_EQ(t.places[0], " 1");
  EXPECT_EQ(t.places[2], " 1");
  EXPECT_EQ(t.places[1], " 2");
}

TEST_F(Heat, StopArithmeticAndPlaces) {
  armAndStart();
  t.clickTime(6);  // lane 7 excluded: never timed from an old stamp
  m.laneStamps[6] = at(3.0);
  const double finishes[] = {11.2, 11.2, 11.43, 12.3449, 0, 13.0, 0, 14.0};
  for (int k = 0; k < 8; ++k)
    if (finishes[k] > 0) t.code(char('1' + k), at(finishes[k]));
  std::array<bool, 8> person = kAllNamed;
  person[7] = false;  // lane 8 finished but nobody is there
  t.stop(person);
  const std::array<QString, 8> times{"11.20", "11.20", "11.43", "12.35", "0.00", "13.00", "0.00", "0.00"};
  EXPECT_EQ(t.times, times);
  const std::array<QString, 8> places{" 1", " 1", " 2", " 3", "0", " 4", "0", "0"};
  EXPECT_EQ(t.places, places);
  EXPECT_EQ(t.resultText(3), "12.35");
  EXPECT_EQ(t.placeText(4), "0");
  EXPECT_EQ(t.placeText(0), "1");
}

TEST_F(Heat, FailedSaveKeepsTimesAndSaveButton) {
  armAndStart();
  t.code('1', at(10.0));
  t.stop(kAllNamed);
  t.saved(false);
  EXPECT_EQ(t.times[0], "10.00");
  EXPECT_TRUE(t.buttons.save);
  EXPECT_TRUE(t.gridEnabled);
  EXPECT_FALSE(t.pinned);
  EXPECT_TRUE(t.buttons.load);
  t.clear();
  EXPECT_EQ(t.times[0], "0");
  EXPECT_EQ(t.places[0], "");
  EXPECT_FALSE(t.buttons.save);
}

TEST(WeightedCoefficient, TakenTextAndItsRefusals) {
  EXPECT_EQ(reravi::coefficientText(0.0032f), "0.0032");
  struct Case {
    const char *text1, *text2;
    std::optional<float> taken;
  } cases[] = {{"0.0032", " 0.0031 ", 0.0031f}, {"0.0032", "", 0.0032f},  {"0.0032", "0.0", 0.0032f},
               {"0.0032", ".0", 0.0032f},       {"0", "0", 0.0f},          {"abc", "", std::nullopt},
               {"-1", "0", std::nullopt},       {".", ".", std::nullopt}, {"0.0032", "1.2.3", std::nullopt},
               // A second value that is no number is refused, not passed over for the first.
               {"0.0032", "１.０２", std::nullopt}, {"0.0032", "1,02", std::nullopt},
               {"0.0032", "0.003x", std::nullopt}, {"0.0032", " ", 0.0032f}};
  for (const Case& c : cases) EXPECT_EQ(reravi::takenCoefficient(c.text1, c.text2), c.taken) << c.text1 << "|" << c.text2;
}

// Whatever the window writes into Text1, 确定 without a change gives the same
// coefficient back: small ones too, which must not take the exponent form.
TEST(WeightedCoefficient, EveryCoefficientReadsBackThroughConfirm) {
  const float before = reravi::rv().corrFactor;
  QLabel label15;
  ui::ScopedPrompter sp;
  for (const QString typed : {"0.0032", "0.00075", "0.00004", "0.0000012", "12.5"}) {
    {
      reravi::FrmQchk typing(&label15);
      typing.Form_Load();
      typing.Text2->setText(typed);
      typing.Command1_Click();
    }
    const float set = reravi::rv().corrFactor;
    EXPECT_EQ(set, typed.toFloat()) << typed.toStdString();
    reravi::FrmQchk again(&label15);
    again.Form_Load();
    EXPECT_EQ(again.Text1->text(), typed);
    EXPECT_EQ(again.Text2->text(), typed);
    sp->clear();
    again.Command1_Click();
    ASSERT_EQ(sp->prompts().size(), 1) << typed.toStdString() << ": " << sp->texts().join('|').toStdString();
    EXPECT_EQ(sp->last().text, typed);
    EXPECT_EQ(sp->last().title, "当前校正系数");
    EXPECT_EQ(label15.text(), "当前计时校正系数：" + typed);
    EXPECT_EQ(reravi::rv().corrFactor, set) << typed.toStdString();
  }
  reravi::rv().corrFactor = before;
}
