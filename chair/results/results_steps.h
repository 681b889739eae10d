#pragma once
// The five results steps of the athletes' results window, each a plain
// function over the entries in the order the step walks them: it works out
// what the step writes and where it stopped, and asks its questions and input
// boxes through a Dialogue, so tests can answer them. The window sorts the
// working copy, reads it once, applies the edits and writes them in one batch
// (results_run.h).
#include <QHash>
#include <QPair>
#include <QString>
#include <QVector>

#include <array>
#include <functional>
#include <optional>

#include "chair/entries/entry_rows.h"
#include "common/place_rule.h"
#include "chair/vozer_module.h"

namespace db {
class Recordset;
}
namespace ui {
class Prompter;
}

namespace chair::results {

using entries::EntryRow;
using entries::ResultEdit;
using entries::Value;

// ---- the texts ---------------------------------------------------------------------------

inline const QString kStep1Caption = QStringLiteral("1.填写全能成绩并累计全能分");
inline const QString kStep2Caption = QStringLiteral("2.按全能分计算得分");
inline const QString kStep3Caption = QStringLiteral("3.填写非全能项最后成绩名次得分");
inline const QString kStep4Caption = QStringLiteral("4.破记录加分和奖牌");
inline const QString kStep5Caption = QStringLiteral("5.计算总分");
inline const QString kStep1Tip = QStringLiteral(
    "只对有%的全能子项操作--从主席台汇总表内找出其决赛成绩，写在全能成绩栏，将汇总表名次栏的评分，"
    "写在全能分栏目。并累加计算出各运动员的全能总项的全能分，写入该一栏。");
inline const QString kStep2Tip =
    QStringLiteral("将运动员的汇总全能分写为最后成绩,并依此排名,写出得分.");
inline const QString kStep4Tip = QStringLiteral(
    "按历史记录表和加分规则，给最后成绩破记录的运动员加分，统计前三名运动员并标定奖牌。");

inline const QString kStep1Done = QStringLiteral("第一步操作结束！");
inline const QString kStep2Done = QStringLiteral("第二步操作结束！");
inline const QString kStep3Done = QStringLiteral("第三步操作结束！");
inline const QString kStep4Done = QStringLiteral("第四步操作结束！");
inline const QString kStep5Done = QStringLiteral("第五步操作结束！");

inline const QString kNoCombinedEvents = QStringLiteral("当前项目数为0,请打开项目表进行确定.");
inline const QString kNoHeats = QStringLiteral("比赛进程表为空！");
inline const QString kNoEntries = QStringLiteral("运动员表为空！");
inline const QString kNoSubEntries = QStringLiteral(
    "表中未发现全能项目的子项报名，请在报名表内进行检查和扩展子项报名！");
inline const QString kScoringNotConfirmed = QStringLiteral(
    "尚未确定计分规则，请先打开“计分规定”菜单并在“设定计分规则”窗口里做相应的确认处理！");
inline const QString kFailurePrefix = QStringLiteral("过程中出错！");

inline const QString kRecordQuestion = QStringLiteral(
    "提示：电脑判定是否破记录是以第一名成绩和该项历史记录值为依据进行比较的，‘比大’  还是 "
    "‘比小’是按照所输入的项目表内的‘小组容量’值来确定的。如小组容量为0值则按田赛处理进行‘大于记录则为破"
    "记录’，如小组容量为非0值，则按径赛处理进行‘小于记录则为破记录’!假如800米以上等径赛项目在编排检录表"
    "时是按不分组处理已输入为0值，则现在进行破记录加分之前请重新打开项目输入表，将其小组容量改为非0值。"
    "继续吗？");
inline const QString kNoRecords = QStringLiteral("历史记录表为空！");
inline const QString kNoEvents = QStringLiteral("项目表为空！");
inline const QString kSchemePrompt = QStringLiteral(
    "可以选择三种方案给破记录运动员加分：方案1：加分为统一的分值并自动完成；方案2：加分为自身得分的倍值并"
    "自动完成；方案3：逐个项目按记录值不同指定加分。选方案1 输入“1”，选方案2输入“2”，选方案3输入“3” "
    "请选择输入。");
inline const QString kSchemeRefused = QStringLiteral("输入错误，只能是1，2，3");
inline const QString kFixedBonusPrompt = QStringLiteral(
    "请输入给破记录的运动员加分的统一分值：（如果加分值不统一，则请先输入一个统一的基本值完成本操作，"
    "之后在加分栏再自行输入加分值。自行输入前可以先做排序以便于操作）");
inline const QString kFactorPrompt = QStringLiteral(
    "请输入给破记录的运动员加分的分值：（如果加分为得分的1倍，则请输入1。2倍则输入2，类推：");
inline const QString kBonusRefused = QStringLiteral("加分值不合法 请重输");

// The working copy's sort each step walks in ("" for its current order).
inline const QString kByNameAndEvent = QStringLiteral("姓名,项目码");
inline const QString kByEventAndGroup = QStringLiteral("项目码,组码");

// ---- what the steps read besides the entries ---------------------------------------------

// Event and group, both trimmed: results and records belong to the pair.
using EventGroup = QPair<QString, QString>;

// ---- stored values that are no number ---------------------------------------------------

// A result, record or points value a step reads is read whole or not at all:
// by its first digits "2:10.00" would be 2 and break a record of 120.00, and
// "１２８.４" would count silently as no result. A step that finds one stops
// before it writes anything and says where each one stands.
enum class ValueKind { Result, Record, Points };
struct StoredFault {
  // Where it stands with the field's name: "张三（800米 甲组）的最后成绩",
  // "历史记录中800米 甲组的记录", "第006小组第1道名次栏的全能分".
  QString where;
  QString value;
  ValueKind kind = ValueKind::Result;
  // The entry it belongs to (position in the rows the step was given), -1
  // for a value of another table.
  int row = -1;
};

// How points are typed, told after a refusal of one.
inline const QString kPointsTypingHint = QStringLiteral("分值只填数字，小数用小数点，如7或2.5；无分值留空或填0。");
// What a step that stopped on such values tells besides them.
inline const QString kStepUnchangedFixFirst = QStringLiteral("本步骤未作任何改动，请改正后再进行本步骤！");
// The same when the values stand in the finals of 比赛进程.
inline const QString kFinalsUnchangedFixFirst =
    QStringLiteral("本步骤未作任何改动，请在主席台统计表中改正后再进行本步骤！");

// One: "<where>“<value>”不是数字，<consequence>"; several: how many, the
// consequence, then the first few one to a line and the count of the others.
// Then how each kind among them is typed, one line each. `found` must not be
// empty.
QString storedFaultsMessage(const QList<StoredFault>& found, const QString& consequence);
// "张三（800米 甲组）的" + field, from the entry's trimmed name, event and group.
QString entryWhere(const EntryRow& r, const QString& field);
// A numeric field of an entry that the steps read as a number: Null, a
// number, blank text or text that is wholly a plain number.
bool isPlainCell(const QVariant& v);

// One lane of a final: its name trimmed ("" for Null), its result and place
// columns as stored.
struct FinalLane {
  QString name;
  Value result, place;
};
// One "决赛" row of 比赛进程, in table order.
struct FinalRow {
  QString event, group;  // trimmed
  std::array<FinalLane, 8> lanes;
  QString heat;  // trimmed; names the heat when one of its results is refused
};

// The finals of 比赛进程, found by their event and group.
class Finals {
 public:
  Finals() = default;
  // `heatRows` counts every row of the table, finals or not.
  Finals(int heatRows, const QVector<FinalRow>& finals);
  int heatRows() const { return heatRows_; }
  // The finals of the trimmed event and group, in table order.
  const QVector<FinalRow>& of(const QString& event, const QString& group) const;
  // The results of lanes with a name that the place rule cannot read
  // ("2:10.00", which would count as 2), heat and lane, in table order: of
  // the combined events' sub-event finals (a "%" in the event code), or of
  // the other finals the steps read (no "%", not a combined total).
  const QList<common::UnreadableResult>& unreadable(bool subEvents) const {
    return subEvents ? unreadableSub_ : unreadableOther_;
  }
  // The place columns of the sub-event finals' lanes with a name that are no
  // number: there they hold the lane's combined-event points, which step 1
  // copies into 全能分.
  const QList<StoredFault>& unreadableSubPoints() const { return unreadableSubPoints_; }

 private:
  int heatRows_ = 0;
  QHash<EventGroup, QVector<FinalRow>> byPair_;
  QList<common::UnreadableResult> unreadableSub_, unreadableOther_;
  QList<StoredFault> unreadableSubPoints_;
};

// The message a step stops with, before writing anything, when its finals
// hold results that are not numbers.
QString unreadableFinalsMessage(const QList<common::UnreadableResult>& found);
// The whole table, read once.
Finals readFinals(const db::Recordset& heats);

// The standing records of 历史记录: the trimmed 记录 of the first row of each
// event and group ("" when that row's 记录 is Null).
class Records {
 public:
  Records() = default;
  void add(const Value& event, const Value& group, const Value& record);
  int rows() const { return rows_; }
  QString of(const QString& event, const QString& group) const;

 private:
  int rows_ = 0;
  QHash<EventGroup, QString> first_;
};
Records readRecords(const db::Recordset& records);

// ---- talking to the user -----------------------------------------------------------------

// Questions (true for Yes), input boxes (nullopt when cancelled) and the
// messages a step shows while it runs.
struct Dialogue {
  std::function<bool(const QString&)> ask;
  std::function<std::optional<QString>(const QString&)> input;
  std::function<void(const QString&)> tell;
};
Dialogue dialogueOf(ui::Prompter& p);

// ---- what a step gives back ----------------------------------------------------------------

struct StepOutcome {
  // The fields the step wrote, in the order it wrote them (index = position
  // in the rows given). Pending in the working copy however the step ended.
  QVector<ResultEdit> edits;
  // The step reached its own sort of the working copy, which then stays.
  bool sorted = false;
  // Ran to its end: the grid is refreshed, the working copy written in one
  // batch, and then `message` shown.
  bool completed = false;
  // The closing message when completed; otherwise the message the step
  // stopped with (empty when it stopped silently or on a No).
  QString message;
  // The row the walk stopped at; -1 when it did not stop inside the walk.
  int stopIndex = -1;
};

// The fields of an entry each step reads or writes; the working copy gives
// the step only these, as copying every field of a city's entries costs more
// than most steps' own work. A field a step writes is read too, so that a
// value already stored is not written again.
using entries::EntryFields;
inline constexpr EntryFields kNamingFields = entries::kFieldName | entries::kFieldEvent | entries::kFieldGroup;
inline constexpr EntryFields kCombinedResultsFields =
    kNamingFields | entries::kFieldQnResult | entries::kFieldQnPoints | entries::kFieldTotal;
inline constexpr EntryFields kCombinedRankingFields = kNamingFields | entries::kFieldQnPoints |
                                                      entries::kFieldFinalResult | entries::kFieldPlace |
                                                      entries::kFieldPoints;
inline constexpr EntryFields kFinalPlacesFields = kNamingFields | entries::kFieldFinalResult |
                                                  entries::kFieldPlace | entries::kFieldPoints |
                                                  entries::kFieldTotal;
inline constexpr EntryFields kRecordsFields = kNamingFields | entries::kFieldFinalResult | entries::kFieldPlace |
                                              entries::kFieldPoints | entries::kFieldBonus |
                                              entries::kFieldRecord | entries::kFieldMedal | entries::kFieldTotal;
inline constexpr EntryFields kTotalsFields =
    kNamingFields | entries::kFieldPoints | entries::kFieldBonus | entries::kFieldTotal;

// Step 1: every entry's 全能成绩, 全能分 and 总分 cleared, the sub-entries'
// results and points copied from their sub-event finals, each combined-event
// total entry given the sum of its athlete's sub-entries. Rows in 姓名,项目码
// order. Stops before any write when a sub-event final's lane holds a result
// or points that are no number.
StepOutcome combinedResultsStep(QVector<EntryRow> rows, const Finals& finals,
                                const VozerModule& m, const Dialogue& d);

// Step 2: the combined-event total entries of each event and group ranked by
// 全能分, with places, points and final results. Rows in 项目码,组码 order.
// Stops before any write when a total entry's 全能分 is no number.
StepOutcome combinedRankingStep(QVector<EntryRow> rows, const VozerModule& m);

// Step 3: every other entry's final result, place and points from the final
// of its event and group. Rows in the working copy's current order.
StepOutcome finalPlacesStep(QVector<EntryRow> rows, const Finals& finals,
                            const VozerModule& m);

// Step 4: record marks, bonuses, medals; every total cleared. Rows in
// 项目码,组码 order. `refillHeatSizes` refills the module's heat capacities
// from the events table once the records are known to exist and gives the
// message to stop with when it cannot (the table has no rows, a capacity is
// no number), empty when filled. Capacities are then read from `m`. Stops before any
// write when a value it compares is no number: the record of an event and
// group that has one, or a 最后成绩 there; under scheme 2, once the factor is
// confirmed, also the 得分 of a winner who breaks the record.
StepOutcome recordsStep(QVector<EntryRow> rows, const Records& records,
                        const std::function<QString()>& refillHeatSizes, const VozerModule& m,
                        const Dialogue& d);

// Step 5: 总分 = 得分 + 加分 on every row, in the current order. Stops before
// any write when some 得分 or 加分 is no number.
StepOutcome totalsStep(QVector<EntryRow> rows);

// ---- conversions the steps share -------------------------------------------------------------

// Null, or blank after trimming.
bool isBlank(const Value& v);
bool isBlank(const QVariant& v);
// A result or total that counts: its numeric value is above 0.
bool hasResult(const QVariant& v);
// Medal of a trimmed place: 金牌, 银牌, 铜牌 or "".
QString medalOf(const QString& place);

}  // namespace chair::results
