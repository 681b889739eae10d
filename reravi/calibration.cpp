#include "reravi/calibration.h"

#include "common/plain_number.h"
#include "platform/text/basic.h"
#include "reravi/FrmQchk.h"

namespace reravi {

namespace {
// Calibrating would overwrite the start and clear the finishes of the heat
// being timed; from 预备 on, its start lamp would also hide the start code.
const QString kHeatRunning = QStringLiteral("比赛进行中，不能进行计时检校！");
bool heatUnderWay(const LaneTiming& t) { return t.heatInProgress() || t.pinned; }
}  // namespace

CalibrationAnswer Calibration::begin(qint64 now) {
  if (heatUnderWay(timing_)) return {kHeatRunning, {}};
  if (timing_.times[0] != QLatin1String("0")) return {QStringLiteral("1号计时标志尚未准备好！"), {}};
  m_.startStamp = now;
  timing_.startRed = true;
  return {};
}

CalibrationAnswer Calibration::confirm(const QString& typed) {
  if (heatUnderWay(timing_)) return {kHeatRunning, {}};
  const QString noSeconds = QStringLiteral("检校不能完成，请在时间框中输入校正时间的秒数！");
  if (QString(typed).remove(QLatin1Char(' ')).isEmpty()) return {noSeconds, {}};
  // Read by its first digits, "1:05.30" would be 1 second and every later
  // time wrong by the same factor.
  const std::optional<double> read = common::readPlainNumber(typed);
  if (!read)
    return {QStringLiteral("检校不能完成，时间框中的“") + basic::Trim(typed) +
                QStringLiteral("”不是秒数！请只填数字和小数点，以秒计，如1:05.30填65.30。"),
            {}};
  const float seconds = float(*read);
  // A negative coefficient would turn every later time negative.
  if (seconds < 0) return {noSeconds, {}};
  // Without a lane 1 finish since 启动 there is no run to divide by.
  if (m_.calibStamp <= m_.startStamp)
    return {QStringLiteral("检校不能完成，启动后没有收到1号计时信号，请重新检校！"), {}};
  const double readings = double(m_.calibStamp - m_.startStamp) / 10000.0;
  m_.corrFactor = float(double(seconds) / readings);
  timing_.times.fill(QStringLiteral("0"));
  timing_.laneRed.fill(false);
  return {QStringLiteral("计时校正已完成！可以关闭本校正窗口。"), {}};
}

CalibrationAnswer Calibration::close() const {
  if (m_.corrFactor != 0.0f) return {coefficientText(m_.corrFactor), QStringLiteral("当前校正系数")};
  return {QStringLiteral("计时检校尚未完成，请重新进行。"), {}};
}

}  // namespace reravi
