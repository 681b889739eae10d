#pragma once
// The check-in desk and the field of the rehearsed meet, with the simulated
// SMS network and the simulated timing device.
//
// Check and Reravi each keep one module object per process, read their
// folders, ports and settings from the process's environment, and a real
// station has the computer to itself. So each runs here as a process of its
// own: the test executable started again with "--station check" or
// "--station reravi", with its own program folder, settings folder and COM
// mapping, and driven line by line over its standard input and output. What
// a command does in the station is what a button or menu of its window
// does: the station's handlers with their prompts answered by script. The
// chair stays in the test's process, its SMS device on its COM1.
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class QPlainTextEdit;

namespace chair {
class FrmChair;
}
namespace testservers {
class SmsNetworkProcess;
}
namespace tools {
class TimingDevice;
}

// One finish as the timing device's script gives it; lanes not listed get no finish.
struct ScriptedFinish {
  int lane;
  double seconds;
};

// What one heat left at each station on its way, for the checks.
struct HeatAtStations {
  QString chairSent;              // the chair's send box as sent (CR LF line ends)
  QStringList chairPrompts;       // from the copy command to the send
  QString deskReceived;           // the message as the desk's device took it
  QStringList deskTakePrompts;    // what 添入检录表 said (a heat already held is refused, and shown)
  QStringList deskRow;            // the desk's current heat afterwards, 28 fields
  QStringList called;             // the enlarged display: heading, then lanes 1 to 8
  QString calledCaption;          // its window title
  bool calledFullScreen = false;  // it covered the screen
  bool deskTypedRound = false;    // the round box was empty: the official typed the heat's round
  QString deskSent;               // the desk's send box as sent
  QStringList deskSendPrompts;
  QString fieldReceived;          // the message as the field's device took it
  QStringList fieldTakePrompts;   // 收入 and 添加 (a heat already held from the file is refused, and shown)
  QStringList fieldRow;           // the field's row of the heat after saving (its 比赛进程 fields)
  QStringList armPrompts;         // 清 零, 就 位 and 预 备
  QStringList laneTimes;          // the eight lane times as the field shows them after 停止
  QVector<double> sentTimes;      // lanes 1 to 8: seconds from the device's write of the start to the write
                                  // of the lane's finish, as the device recorded them; 0 without a finish
  QVector<double> stampLagMs;     // the start, then lanes 1 to 8: the field's stamp less the time of the
                                  // write its byte came in (ms); 0 for a lane without a finish or excluded
  QStringList places;             // the eight places
  int excludedLane = 0;           // as runHeat was given it
  // Lane 1 to 8: the interval the field stamped from the start to the lane's
  // finish (s): what the device sent, each code as late as it reached the
  // field. 0 without a finish or excluded.
  double stampedSeconds(int lane) const {
    if (lane == excludedLane || sentTimes.value(lane - 1) == 0) return 0;
    return sentTimes.value(lane - 1) + (stampLagMs.value(lane) - stampLagMs.value(0)) / 1000;
  }
  QString fieldSent;              // the result sheet as the field's send box held it
  QStringList fieldSendPrompts;
  QStringList chairReceived;      // the texts as the chair's device received them, in order
};

class RehearsalStations {
 public:
  // The field's counter steps by 320 ns; the device takes its time just
  // before the write: a stamp more than this before it came too early.
  static constexpr double kEarliestMs = 0.05;
  // The field shows the interval between its stamps rounded to the
  // hundredth by way of three decimals: up to 0.0055 s off it.
  static constexpr double kRounding = 0.0055 + 1e-5;

  // The stations' phone numbers on the simulated network.
  static const QString kChairNumber;
  static const QString kDeskNumber;
  static const QString kFieldNumber;

  RehearsalStations();
  ~RehearsalStations();
  RehearsalStations(const RehearsalStations&) = delete;
  RehearsalStations& operator=(const RehearsalStations&) = delete;

  // Starts the simulators and the desk and field stations on `root` (their own folders),
  // the chair's SMS device on COM1 of the chair in this process.
  bool start(const QString& root, QString* error);
  void stop();

  // Step 4: the desk imports the hand-carried check-in list file `checkInListFile`;
  // the field imports the same file (it names the athletes of every heat the
  // field times, also of the later rounds that come by SMS). Returns the
  // desk's prompts, then the field's (each station's last one says how many
  // rows went in); empty on failure.
  QStringList importCheckInList(const QString& checkInListFile, QString* error);

  // Step 3 end + 4 + 5 for one heat: the chair sends heat `heatNo` by SMS, the desk receives,
  // calls and forwards it, the field receives it, times it with `finishes` (and `excludedLane`,
  // 0 for none), saves, and sends its result sheet; returns the result sheet text(s) exactly as
  // the chair's message box received them (empty on failure, `error` says why). Fails when
  // a lane time the field shows is off its stamps by more than kRounding, or a stamp came
  // before its write or out of the order of the writes.
  // The heat is copied from the chair's check-in table window (first round or later rounds).
  QStringList runHeat(chair::FrmChair& chair, const QString& heatNo, const QVector<ScriptedFinish>& finishes,
                      int excludedLane, QString* error);
  // The chair operator's edit before selecting a result sheet that came in
  // two parts: in the receive box `box`, everything from the "//" that ends
  // the last first-part line up to and including the "//" after the next
  // line's number is deleted, so the message stands whole. False when the
  // box holds no such pair.
  static bool joinTwoParts(QPlainTextEdit* box);

  // Everything the last runHeat saw at each station (also after a failure, as far as it got).
  const HeatAtStations& lastHeat() const { return heat_; }

  // Every message the station's SMS device took in so far, as [number, text].
  QList<QStringList> received(const QString& station, QString* error);

  // The stations' program folders.
  QString deskFolder() const { return deskFolder_; }
  QString fieldFolder() const { return fieldFolder_; }
  testservers::SmsNetworkProcess& network() { return *net_; }

  // One command to a station ("check" or "reravi"): the reply, or an empty
  // object with *error set.
  QJsonObject command(const QString& station, const QJsonObject& request, QString* error, int timeoutMs = 30000);

 private:
  struct Station;
  Station* station(const QString& name);
  bool startStation(Station& s, const QString& root, const QStringList& env, QString* error);

  std::unique_ptr<testservers::SmsNetworkProcess> net_;
  std::unique_ptr<tools::TimingDevice> timing_;
  std::unique_ptr<Station> desk_;
  std::unique_ptr<Station> field_;
  QString deskFolder_, fieldFolder_;
  HeatAtStations heat_;
};
