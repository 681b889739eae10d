#pragma once
// The unit client's logic without a window: what 初始化 keeps of the entry
// options, the password test, the checks and tallies of a submission, and the
// rows that the server's copy and a local file give the entry grid.
#include <QString>
#include <QStringList>
#include <QVector>

#include "common/network_entry_files.h"

namespace teamentry {

// One entry row of the grid: event code, athlete's name, group code.
struct SheetRow {
  QString event;
  QString name;
  QString group;
  bool operator==(const SheetRow&) const = default;
};

// What a successful 初始化 keeps of the options file.
struct OptionsInHand {
  QString strNet;       // the whole text, name pools included
  QString shown;        // the text before the password part
  QString school;       // the "[校名]" the chair composed the tokens with
  QString bmMM;         // the password part
  QStringList ArrXM;    // event codes
  QStringList ArrFZ;    // group codes
  QStringList units;
  double xmRSmax = 0;   // most entries of a unit in one event
  double xmRSmin = 0;   // fewest entries in an event a unit enters
  int nameXSmax = 0;    // most events of one athlete
};
// `text` must be an options file (common::isEntryOptionsText).
OptionsInHand readOptionsInHand(const QString& text);

// The unit as the client names it: blanks trimmed, CR LF pairs removed.
QString unitOf(const QString& comboText);

// The unit names the local file: refused when it holds "/", "\", ".." or a
// control character. The message, or empty when the name will do.
QString unitNameRefusal(const QString& unit);

// Every blank, CR and LF removed; a full-width blank stays.
QString cleanCell(const QString& text);

// The password test of opening and submitting: the typed password's token,
// salted with the options' school and the unit, must stand on a line of the
// password part. False before 初始化 (no password part).
bool passwordAccepted(const OptionsInHand& options, const QString& unit, const QString& typedPassword);

// ---- submission ----

struct SubmissionCheck {
  QString refusal;          // the first failed check's message; empty when all pass
  int refusedRow = 0;       // 1-based row of a row refusal, 0 otherwise
  int refusedColumn = 0;    // 1 for an event, 3 for a group
  QVector<SheetRow> rows;   // the rows with the cells checked so far cleaned
  QVector<common::UnitEntry> written;  // rows with all three cells filled
  int blankRows = 0;        // rows checked and not written
  bool ok() const { return refusal.isEmpty(); }
};
// Row checks in grid order (event and group must be among the options' codes;
// an empty code passes only when the list holds an empty entry), then the
// limits over the written rows: events per athlete, then the most and the
// fewest entries per event.
SubmissionCheck checkSubmission(const QVector<SheetRow>& rows, const OptionsInHand& options);

// The confirmation asked before anything is written or sent.
QString confirmationQuestion(int writtenRows, int blankRows);
// The message after a successful upload.
QString submittedMessage(const QString& unit);
// The message after a failed upload.
QString uploadFailedMessage(const QString& unit, const QString& reason);
// The message after a failed write of the local file: `reason` tells what
// failed, naming the file.
QString writeFailedMessage(const QString& reason);

inline const QString kNoRowsRefusal = QStringLiteral("报名表内没有报名行，不能提交！");
inline const QString kUnitAndPasswordRequired = QStringLiteral("单位名称和报名密码都不能为空！");
inline const QString kWrongPassword =
    QStringLiteral("单位名称或报名密码不正确！请向运动会组织者索要你单位的网络报名密码！");

// ---- local save ----

struct SavedSheet {
  QVector<SheetRow> rows;                // every row, cleaned
  QVector<common::UnitEntry> written;    // rows with all three cells filled
};
SavedSheet cleanForSave(const QVector<SheetRow>& rows);

// ---- filling the grid ----

// The rows of the unit's entries in the server's reply: one per entry item;
// an item without "," ends the loading and leaves its row and the ones after
// it empty; an item of two fields fills two cells.
QVector<SheetRow> serverSheetRows(const QString& reply, const QString& unit);

// A local unit entry file read back. The first line, up to a first comma and
// trimmed, must be "[" + a unit of the list + "]"; every further line that
// holds ";" is a row of the fields before its first ";" (missing fields
// empty).
// A file of more rows, or more bytes, than a whole meet of 200,000 entries
// brings (a row takes some 30 bytes) is no unit's, and is refused unread.
struct LocalSheet {
  QString refusal;
  QVector<SheetRow> rows;
};
constexpr qsizetype kLocalSheetMaxRows = 200000;
constexpr qint64 kLocalSheetMaxBytes = qint64(16) << 20;
LocalSheet readLocalSheet(const QString& text, const QStringList& units, qsizetype maxRows = kLocalSheetMaxRows);
// The same of the file at `path` (GBK); a refusal but the format's names
// the file.
LocalSheet readLocalSheetFile(const QString& path, const QStringList& units,
                              qsizetype maxRows = kLocalSheetMaxRows);

inline const QString kOpenFormatRefusal = QStringLiteral("文件格式不符 或者 没有经过初始化操作。");

}  // namespace teamentry
