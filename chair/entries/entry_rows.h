#pragma once
// The entries table 运动员 as the entry tools read it: one plain row per entry
// in the working copy's current order, Null kept apart from empty text, so
// the tools can be tested without a window and walk 20,000 rows quickly.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <initializer_list>
#include <optional>

#include "platform/db/recordset.h"

namespace chair::entries {

// A text column's value; nullopt stands for Null.
using Value = std::optional<QString>;

// Names of the columns the tools read, in table order.
inline const QString kColID = QStringLiteral("ID");
inline const QString kColName = QStringLiteral("姓名");
inline const QString kColSex = QStringLiteral("性别");
inline const QString kColUnit = QStringLiteral("单位");
inline const QString kColGroup = QStringLiteral("组码");
inline const QString kColEvent = QStringLiteral("项目码");
inline const QString kColQnResult = QStringLiteral("全能成绩");
inline const QString kColQnPoints = QStringLiteral("全能分");
inline const QString kColFinalResult = QStringLiteral("最后成绩");
inline const QString kColPlace = QStringLiteral("名次");
inline const QString kColPoints = QStringLiteral("得分");
inline const QString kColBonus = QStringLiteral("加分");
inline const QString kColRecord = QStringLiteral("记录");
inline const QString kColMedal = QStringLiteral("奖牌");
inline const QString kColTotal = QStringLiteral("总分");
// The result columns after the six entry columns, in table order.
inline const QStringList kResultColumns{
    QStringLiteral("全能成绩"), QStringLiteral("全能分"), QStringLiteral("最后成绩"),
    QStringLiteral("名次"),     QStringLiteral("得分"),   QStringLiteral("加分"),
    QStringLiteral("记录"),     QStringLiteral("奖牌"),   QStringLiteral("总分")};

struct EntryRow {
  Value id, name, sex, unit, group, event;
  // The result fields as the working copy holds them: a null QVariant for
  // Null, a number in the numeric columns, a text in the text columns (an
  // empty text is not Null). Kept as they are, so 20,000 rows read quickly.
  QVariant qnResult, qnPoints, finalResult, place, points, bonus, record, medal, total;
};

// One row's new values (index = position in walk order). Cleaned values are
// given only where they differ from the stored ones; `id` is empty when the
// row keeps its ID.
struct RowEdit {
  int index = -1;
  std::optional<QString> id, name, unit, sex;
};

// The result fields, in table order.
enum class ResultColumn : quint8 { QnResult, QnPoints, FinalResult, Place, Points, Bonus, Record, Medal, Total };
// One result field of one row (index = position in walk order) set to a value:
// a number as a number, a text as a text. Later edits of the same field win.
struct ResultEdit {
  int index = -1;
  ResultColumn column = ResultColumn::QnResult;
  QVariant value;
};

}  // namespace chair::entries

// Moved as bytes when a list of them grows: a step's rows and edits run to
// hundreds of thousands.
Q_DECLARE_TYPEINFO(chair::entries::EntryRow, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(chair::entries::ResultEdit, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(chair::entries::RowEdit, Q_RELOCATABLE_TYPE);

namespace chair::entries {

// A row for tests and the generator: every field given as text, Null as nullopt.
EntryRow makeEntry(Value id, Value name, Value sex, Value unit, Value group, Value event,
                   Value qnPoints = std::nullopt);

// The value trimmed of blanks; Null reads as empty text.
QString trimmed(const Value& v);
// A result field's text (a number as its shortest digits, 12.5 as "12.5")
// trimmed of blanks; Null reads as empty text.
QString trimmedCell(const QVariant& v);
// The value with every line feed and carriage return removed, then trimmed.
QString cleaned(const Value& v);
// Null, or blank after cleaning.
bool blank(const Value& v);

// The fields of a row that a tool reads, one bit each. A tool over a whole
// city's entries reads only its own few: copying the other fields of every
// row costs more than most tools' own work.
using EntryFields = unsigned;
inline constexpr EntryFields kFieldId = 1u << 0, kFieldName = 1u << 1, kFieldSex = 1u << 2,
                             kFieldUnit = 1u << 3, kFieldGroup = 1u << 4, kFieldEvent = 1u << 5,
                             kFieldQnResult = 1u << 6, kFieldQnPoints = 1u << 7,
                             kFieldFinalResult = 1u << 8, kFieldPlace = 1u << 9, kFieldPoints = 1u << 10,
                             kFieldBonus = 1u << 11, kFieldRecord = 1u << 12, kFieldMedal = 1u << 13,
                             kFieldTotal = 1u << 14;
// The six entry fields, and every field.
inline constexpr EntryFields kEntryFields = (1u << 6) - 1;
inline constexpr EntryFields kAllFields = (1u << 15) - 1;

// Every row of the recordset's current view, in view order (the index of a
// row is its position in the view). Does not move the current row. Only the
// `fields` asked for are read; the others are left Null.
QVector<EntryRow> readEntries(const db::Recordset& rs, EntryFields fields = kAllFields);

// The rows as the entry tools walk them (the index of a row is its position
// in walk order): rows given in code, or the working copy's current view read
// as the tool asks for each field, so that a city's entries are never copied
// out first. The recordset must stay as it is while the view is used.
class EntryView {
 public:
  EntryView(const QVector<EntryRow>& rows);  // NOLINT: rows given in code convert
  EntryView(std::initializer_list<EntryRow> rows) : EntryView(QVector<EntryRow>(rows)) {}
  explicit EntryView(const db::Recordset& rs);

  int size() const { return size_; }
  Value id(int i) const { return text(Id, i); }
  Value name(int i) const { return text(Name, i); }
  Value sex(int i) const { return text(Sex, i); }
  Value unit(int i) const { return text(Unit, i); }
  Value group(int i) const { return text(Group, i); }
  Value event(int i) const { return text(Event, i); }
  QVariant qnPoints(int i) const;

 private:
  enum Field { Id, Name, Sex, Unit, Group, Event, QnPoints, FieldCount };
  Value text(Field f, int i) const;
  int size_ = 0;
  const db::Recordset* rs_ = nullptr;
  int column_[FieldCount] = {};
  QVector<EntryRow> rows_;
};

// Largest number after "新" over the trimmed IDs that begin with "新" (the
// leading number of the rest, 0 when it has none); 0 when there is none.
double largestTemporaryNumber(const QVector<EntryRow>& rows);
// The temporary ID that comes `k` after `largest`: "新" + the number without
// blanks ("新13").
QString nextTemporaryId(double largest, int k);

// The number of rows asked for in the add-rows box: the answer's leading
// number rounded half to even into 16 bits (0 when empty, cancelled, not a
// number or out of range). Rows are added for 1..100; other non-zero counts
// are refused.
int addRowsAnswer(const std::optional<QString>& answer);

// A row is counted by the limit checks unless its event code holds "*" (a
// relay) or "%" (a sub-entry).
bool isCountedForLimits(const Value& event);

}  // namespace chair::entries
