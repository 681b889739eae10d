#pragma once
// State that the chair's windows share for one run: connection texts and the
// meet's catalogue. Lists are indexed from 1 (index 0 unused) because every
// window walks them by table position.
#include <QString>
#include <QStringList>
#include <QVector>

namespace chair {

struct AllRoundEntry {
  QString name;              // trimmed code of the combined event
  int subCount = 0;          // 1..10
  QStringList subCodes;      // 1-based: subCodes[1..subCount], each exactly 10 characters
};

struct ScoreTableEntry {
  qint16 placeCount = 0;
  qint16 points[16] = {};    // points of places 0..15
};

struct VozerModule {
  QString connString;        // dbchair database file
  QString qnConnString;      // dbQN database file

  int eventCount = 1;
  QStringList eventCodes{QString()};   // [0] unused
  int groupCount = 1;
  QStringList groupCodes{QString()};
  int unitCount = 0;
  QStringList unitNames{QString()};

  int allRoundCount = 0;
  QVector<AllRoundEntry> AllRoundDef{AllRoundEntry()};  // [0] unused
  QVector<int> HeatSizeList{0};                         // [0] unused

  QVector<QVector<ScoreTableEntry>> ScoreTable;   // [event 0..eventCount][group 0..groupCount]
  bool ScoringConfirmed = false;
  QVector<QVector<double>> entryCountTable; // [event][group]

  QString heatPrintGrid[6][9];              // one heat laid out for printing
  int gridMouseY = 0;
  int rotateSeconds = 0;                    // the results board's rotation, last answer
};

// The one instance for the running program.
VozerModule& vz();

// Positions 1..count of a catalogue list, as far as the list reaches; the
// unused position 0 is left out.
QStringList catalogueList(const QStringList& list, int count);

}  // namespace chair
