#pragma once
// Points per place for every event and group: reading the points strings of
// 计分值表 ("9/7/6/5/4/3/2/1/"), the rows the scoring rules window makes, and
// the confirmation that builds the score table from the stored rows.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <optional>

#include "chair/vozer_module.h"

namespace db {
class Recordset;
}

namespace chair::results {

inline const QString kScoringTable = QStringLiteral("计分值表");
inline const QString kColPoints = QStringLiteral("pointsString");
inline constexpr int kPointsColumn = 3;  // the points string is addressed by position
inline const QString kDefaultPoints = QStringLiteral("7/5/4/3/2/1/");
inline const QString kAllEvents = QStringLiteral("所有项目");
inline const QString kAllGroups = QStringLiteral("所有分组");

inline const QString kScoringEmptyTable = QStringLiteral("本表所列的项目数=0，请处理！建议[关闭]后再打开。");
inline const QString kScoringAllDone = QStringLiteral("计分设置全部完成!");
inline const QString kScoringCloseQuestion = QStringLiteral("现在关闭窗口吗?");
inline const QString kNoRowSelected = QStringLiteral("表内尚无指定行!");
inline const QString kNoRowSelectedToEmpty = QStringLiteral("表内并无指定行");
inline const QString kBadFillText =
    QStringLiteral("填入分值不能为空 并且不能以 / 符开头,但必须以 / 符结尾!");
inline const QString kEmptySelectedQuestion = QStringLiteral("将计分值设置表的计分栏所有指定行清空吗？");
inline const QString kRefillQuestion = QStringLiteral("将计分值设置表的计分栏全部清空吗？");
inline const QString kScoringWriteFailed = QStringLiteral("计分值表写入失败，表内各行保持不变：");

// The eleven strings offered in the window's drop-down, in list order.
QStringList pointsPresets();

// One points string read: `entry` holds the number of "/" and the points of
// places 1..15. `faulty` when a value is empty (a leading "/" or "//") or no
// plain number ("3x", "３", "2,5"); the entry then holds the values read
// before it.
struct PointsReading {
  ScoreTableEntry entry;
  bool faulty = false;
};
PointsReading readPointsString(const QString& text);

// The text a fill may write: not empty, not beginning with "/", ending with "/".
bool isFillablePointsText(const QString& text);

// The stored points string of an event and group, looked up by code; nullopt
// when no row has that pair. A Null points string is a null QVariant.
using PointsLookup = std::function<std::optional<QVariant>(const QString& event, const QString& group)>;

// Looks pairs up in a snapshot of 计分值表 with the catalogue filter (values
// compared as values); the first matching row counts.
PointsLookup snapshotLookup(db::Recordset& snapshot);

struct ScoringConfirmation {
  // Complete: `table` replaces the module's table and the flag is set.
  bool complete = false;
  QVector<QVector<ScoreTableEntry>> table;  // [event 0..eventCount][group 0..groupCount]
  // The message shown: the fault of the first faulty row, or the completion
  // message with the event-groups that award no points.
  QString message;
};

// Reads every event and group of the catalogue, in catalogue order.
ScoringConfirmation confirmScoring(const VozerModule& m, const PointsLookup& lookup);

// The rows the window makes for an empty table: every event (outer) with
// every group (inner), as {项目码, 组码}.
QVector<QPair<QString, QString>> catalogueRowCodes(const VozerModule& m);

// Whether a row's codes match the window's "指 定" choice (codes compared
// exactly; a Null code matches only the "all" entries).
bool matchesSelection(const QVariant& event, const QVariant& group, const QString& eventChoice,
                      const QString& groupChoice);

// Writes: each in one transaction, nothing changed on failure (false, `error`).
// Sets the points string of the rows whose 行号 are given.
bool writePointsStrings(const QString& connString, const QList<qint64>& rowKeys, const QVariant& value,
                        QString* error);
// Adds the catalogue's rows; with `deleteFirst` every existing row goes first.
bool fillScoringRows(const QString& connString, const VozerModule& m, bool deleteFirst, QString* error);

}  // namespace chair::results
