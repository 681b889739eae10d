#pragma once
// The standing records of 历史记录: the rows the record window makes from the
// catalogue, the tests of its "确  定", and its export sheet.
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

#include "chair/vozer_module.h"
#include "platform/db/recordset_model.h"
#include "platform/workbook/workbook.h"

namespace db {
class Recordset;
}

namespace chair::results {

inline const QString kRecordsTable = QStringLiteral("历史记录");
inline const QString kRecordsSheet = QStringLiteral("历史记录表");
inline const QString kColRecord = QStringLiteral("记录");

inline const QString kRecordsNotice = QStringLiteral(
    "注意：输入记录值时，径赛以秒为单位（1分=60秒），田赛以米为单位(记录栏内不能包含汗汉字，“秒”和“米”字样也不能写入)。"
    "其他类比如跳绳 掷准等可不设定单位。表内可能有些项目分组并无报名，只要不输入其记录值 即可。导出时只导出有记录值的内容。");
inline const QString kRecordsClearQuestion = QStringLiteral("确认清空全表吗?请再确认一次.");
inline const QString kBlankUnitName = QStringLiteral("提示：尚有空白的单位名称！");
inline const QString kBlankEventCode = QStringLiteral("提示：尚有空白的项目码！");
inline const QString kUnitWordInRecord = QStringLiteral("表内记录值不能包含‘米’‘秒’等汉字！");
inline const QString kZeroRecordsNotice = QStringLiteral("提示：记录数为零！");
inline const QString kRecordsWriteFailed = QStringLiteral("历史记录表写入失败，表内各行保持不变：");
// How a record is typed, told after every refusal of one that is no number.
inline const QString kRecordTypingHint = QStringLiteral(
    "记录只填数字，小数用小数点：径赛以秒计，如2:10.50填130.5；田赛以米计，如8.20；无记录留空。");

// A row to add: 项目码, 组码 and 性别 by the sex rule of the records table.
struct RecordRow {
  QString event, group, sex;
  bool operator==(const RecordRow&) const = default;
};

// Every event (outer) with every group (inner) of the catalogue.
QVector<RecordRow> catalogueRecordRows(const VozerModule& m);
// The pairs of the catalogue that no row of the snapshot holds yet, looked up
// with the catalogue filter (values compared as values).
QVector<RecordRow> missingRecordRows(const VozerModule& m, db::Recordset& snapshot);

// Each in one transaction; false with `error` and nothing changed on failure.
bool addRecordRows(const QString& connString, const QVector<RecordRow>& rows, QString* error);
bool deleteAllRecords(const QString& connString, QString* error);

// A row of the table as "确  定" tests it.
struct StoredRecord {
  QString event, group;
  QVariant record;
};
// The tests of "确  定", in order: blank unit names, blank event codes, a
// record value holding "秒" or "米", then a record value that is no plain
// number ("2分10.5", "2:10.50", "130,5", "１３０.５"), which the record step
// could not compare. The position in `rows` of an offending record goes to
// `offendingRow`. Empty when every test passes.
QString recordsFault(const VozerModule& m, const QVector<StoredRecord>& rows, int* offendingRow = nullptr);

// The refusal of `value` typed as the record of `event` and `group`: empty
// when it is empty or a plain number.
QString typedRecordRefusal(const QString& event, const QString& group, const QString& value);

// The records grid's model: a record typed that is no number is told and
// left unwritten, so the table holds only records the record step can read.
class RecordsGridModel : public db::RecordsetModel {
 public:
  using db::RecordsetModel::RecordsetModel;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
};
// "系统已接受 <n>个历史记录的设定，现在要关闭历史记录窗口吗？"
QString recordsCloseQuestion(int rows);

// Header of the field names, then each row of the view that holds a record
// value, framed with thin lines. A record that is a plain decimal is a number
// shown with its written decimals ("11.80").
workbook::Workbook recordsWorkbook(const db::Recordset& rs);

}  // namespace chair::results
