#pragma once
// The certificate workbook: one empty sheet per catalogue event and one
// certificate sheet per athlete of the chosen place, each sheet put in front
// of the others, so the tabs read right to left in the order they were made.
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

#include "chair/entries/entry_rows.h"
#include "platform/workbook/workbook.h"

namespace db {
class Recordset;
}

namespace chair::awards {

inline const QString kEmptyFont =
    QStringLiteral("当前选择的打印字体为空值！将使用默认字体，可能会影响版面的布置。");
inline const QString kPlacePrompt = QStringLiteral("请输入要打印的名次：选择 1 2 3 4 5 6 ");
inline const QString kPlaceRefused = QStringLiteral("名次超出范围！");
inline const QString kNoEntries = QStringLiteral("运动员表为空！");
inline const QString kCertificateBook = QStringLiteral("奖状");

// The window's six fields, each trimmed of ASCII blanks.
struct CertificateWording {
  QString title, closing, meetName, signature, date;
  QString font;  // empty: the spreadsheet's default font
};

// "1" to "6" after trimming; anything else (Cancel too) is nullopt.
std::optional<int> placeAnswer(const std::optional<QString>& answer);
// "第一名。" .. "第六名。".
QString placePhrase(int place);

// The rows of 运动员 (as the recordset holds them, in table order) with an
// event and the place (名次 compared as text), each with its name, group,
// event and place: the only rows and fields the certificates read, taken
// without making a row of every athlete first.
QVector<entries::EntryRow> placedEntries(const db::Recordset& rs, int place);

// `eventCodes` in catalogue order (untrimmed, as the catalogue holds them);
// rows in table order. 名次 is compared as text with the place.
workbook::Workbook certificateWorkbook(const QVector<entries::EntryRow>& rows, const QStringList& eventCodes,
                                       int place, const CertificateWording& wording);

}  // namespace chair::awards
