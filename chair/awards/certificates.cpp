/*
 * Picks the athletes of one place from the entries table and lays out a certificate sheet for
 * each. placeAnswer checks the operator's answer, placedEntries copies the matching rows, and
 * certificateWorkbook groups them by event and has fillCertificate write each sheet. The place is
 * compared as text in both filtering steps, so certificateWorkbook also accepts rows that were not
 * filtered before.
 */
#include "chair/awards/certificates.h"

#include <QHash>

#include "platform/db/recordset.h"
#include "platform/text/basic.h"

namespace chair::awards {

using entries::EntryRow;
using workbook::CellRange;
using workbook::Sheet;

std::optional<int> placeAnswer(const std::optional<QString>& answer) {
  if (!answer) return std::nullopt;
  const QString a = basic::Trim(*answer);
  // Exactly one character from 1 to 6 is accepted after trimming: " 3 " gives 3, while "10", "0"
  // and an empty answer are refused.
  if (a.size() != 1 || a[0] < QLatin1Char('1') || a[0] > QLatin1Char('6')) return std::nullopt;
  return a[0].unicode() - '0';
}

QString placePhrase(int place) {
  static const QString numbers[] = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                    QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六")};
  // Guards the array index below; place 3 reads numbers[2] and gives "第三名。".
  if (place < 1 || place > 6) return {};
  return QStringLiteral("第") + numbers[place - 1] + QStringLiteral("名。");
}

QVector<EntryRow> placedEntries(const db::Recordset& rs, int place) {
  const QString placeText = QString::number(place);
  const int cName = rs.fieldIndex(entries::kColName), cGroup = rs.fieldIndex(entries::kColGroup),
            cEvent = rs.fieldIndex(entries::kColEvent), cPlace = rs.fieldIndex(entries::kColPlace);
  auto text = [&rs](int pos, int col) -> entries::Value {
    // A column missing from the recordset reads as no value, just like a Null cell.
    if (col < 0) return std::nullopt;
    const QVariant v = rs.valueAt(pos, col);
    if (v.isNull() || !v.isValid()) return std::nullopt;
    return v.toString();
  };
  QVector<EntryRow> rows;
  // Without a place or event column no row can qualify, so the result is empty; a missing name or
  // group column only leaves that field unset.
  if (cPlace < 0 || cEvent < 0) return rows;
  for (int pos = 0, n = rs.recordCount(); pos < n; ++pos) {
    const QVariant placed = rs.valueAt(pos, cPlace);
    if (entries::trimmedCell(placed) != placeText || rs.valueAt(pos, cEvent).isNull()) continue;
    EntryRow e;
    e.name = text(pos, cName);
    e.group = text(pos, cGroup);
    e.event = text(pos, cEvent);
    // The cell is kept as stored, not as the number asked for, so certificateWorkbook can repeat
    // the comparison on it.
    e.place = placed;
    rows.append(std::move(e));
  }
  return rows;
}

namespace {

void write(Sheet& s, int row, int col, const QString& text, const QString& font, double size) {
  s.setText(row, col, text);
  // An empty font name leaves the cell's font alone, while the size is still set.
  if (!font.isEmpty()) s.setFontName(CellRange(row, col), font);
  s.setFontSize(CellRange(row, col), size);
}

void fillCertificate(Sheet& s, const EntryRow& e, const QString& phrase, const CertificateWording& w) {
  s.setFontSize(CellRange(1, 1, 4, 1), 20);
  // The title lies in row 5, outside rows 9 to 20, so it needs its own font and size.
  write(s, 5, 9, w.title, w.font, 60);
  // The certificate's rows carry the chosen font as whole rows, so a text
  // the official adds in any of their cells has it too.
  if (!w.font.isEmpty()) s.setRowsFontName(9, 20, w.font);
  s.setRowsFontSize(9, 20, 24);
  // The texts lie in those rows, which give them their font and size.
  if (e.name) s.setText(9, 4, basic::Trim(*e.name) + QLatin1Char(':'));
  s.setText(11, 5,
            QStringLiteral("在") + w.meetName + QStringLiteral(" 获得  ") + e.event.value_or(QString()) +
                QStringLiteral("  ") + e.group.value_or(QString()) + QStringLiteral("  ") + phrase);
  s.setText(13, 4, w.closing);
  s.setText(16, 11, w.signature);
  s.setText(17, 11, w.date);
}

}  // namespace

workbook::Workbook certificateWorkbook(const QVector<EntryRow>& rows, const QStringList& eventCodes, int place,
                                       const CertificateWording& wording) {
  // One pass over the rows: the athletes of the place, by event code, in table order.
  const QString placeText = QString::number(place);
  // Holds indices into rows, not copies, so rows must stay unchanged until the sheets are written.
  QHash<QString, QVector<int>> byEvent;
  for (int i = 0; i < rows.size(); ++i) {
    const EntryRow& e = rows[i];
    if (!e.event || entries::trimmedCell(e.place) != placeText) continue;
    byEvent[*e.event].append(i);
  }
  const QString phrase = placePhrase(place);
  workbook::Workbook book;
  // Each code gets a sheet of its own, even when no athlete holds the place in that event. Rows
  // whose event matches no code get no certificate.
  for (const QString& raw : eventCodes) {
    const QString code = basic::Trim(raw);
    // A name the workbook cannot take gets a valid, unique one of its own.
    book.insertSheet(0, code);
    const auto it = byEvent.constFind(code);
    if (it == byEvent.cend()) continue;
    // Sheets go in at index 0, so later ones stand before earlier ones: athletes x and then y of
    // event A end up as y, x, A.
    for (int i : *it) {
      const EntryRow& e = rows[i];
      Sheet& s = book.insertSheet(0, e.name ? basic::Trim(*e.name) : QString());
      fillCertificate(s, e, phrase, wording);
    }
  }
  return book;
}

}  // namespace chair::awards
