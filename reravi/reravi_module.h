#pragma once
// The run-wide state of Reravi, the field workstation. Nothing of it is
// stored: each start begins from the values below.
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace reravi {

// "Reravi": the program's title, folder and settings store name.
inline const QString kProgram = QStringLiteral("Reravi");
// The main window's caption.
inline const QString kMainCaption = QStringLiteral("Tarvex 运动会自动化系统--------赛场工作站");

// The coefficient that turns a counter reading into seconds.
inline constexpr float kDefaultCorrFactor = 0.0032f;

struct ReraviModule {
  // The program folder with a trailing "/", and the heat table's database.
  QString appPath;
  QString connString;

  float corrFactor = kDefaultCorrFactor;
  QString curHeatNo = QStringLiteral("1");
  bool raceArmed = false;
  // 小组序号 of the table's rows at 1 to n; 0 and n + 1 stay empty. Empty
  // until the table first has rows.
  QStringList heatNoList;
  // Counter readings (see lane_timing.h); 0 is "never".
  qint64 startStamp = 0;
  std::array<qint64, 8> laneStamps{};
  qint64 calibStamp = 0;

  // The message window refreshes its heat list from heatNoList through this
  // when the list is rebuilt; empty while there is no message window.
  std::function<void(const QStringList& heatNoList)> heatListChanged;
};

ReraviModule& rv();

// Sets appPath and connString from the program folder ($RERAVI_FOLDER,
// else $XDG_DATA_HOME/Reravi), creating the folder and a missing
// vozevezo.db. False, with the user's message in *error, when either cannot
// be made.
bool prepareFolder(QString* error);

}  // namespace reravi
