#pragma once
// The ordinary calibration of the timing: a run of the device measured
// against a stopwatch gives the coefficient that turns counter readings into
// seconds. Plain logic over the lane timing; the panel only wires it.
#include <QString>

#include "reravi/lane_timing.h"

namespace reravi {

// What a press on the panel asks the window to show.
struct CalibrationAnswer {
  QString text;   // the message, empty for none
  QString title;  // the message's title, empty for the program's
};

class Calibration {
 public:
  Calibration(ReraviModule& module, LaneTiming& timing) : m_(module), timing_(timing) {}

  // 启动, with the counter read in its handler: the reference start.
  CalibrationAnswer begin(qint64 now);
  // 确定, with the stopwatch seconds as typed.
  CalibrationAnswer confirm(const QString& seconds);
  // 关闭: the coefficient now in force, or the notice that there is none.
  CalibrationAnswer close() const;

 private:
  ReraviModule& m_;
  LaneTiming& timing_;
};

}  // namespace reravi
