#pragma once
// The chair's side of network entry, without a window: the checks before the
// entry options file is composed, what it is composed from, the transfers to
// and from the entry folder on the web server (blocking: the window runs them
// on a worker thread), and reading the collected unit entry files into new
// entries.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include "chair/netentry/new_entries.h"
#include "platform/workbook/workbook.h"
#include "common/entry_folder_transfer.h"
#include "common/network_entry_files.h"

namespace chair::netentry {

// The server of the run: chosen at an upload, or at the first read while none
// is set. Kept in memory only; a typed FTP password is never stored.
struct NetServer {
  QString ftpDomain;
  QString ftpUserName;
  QString ftpPassWord;
};
NetServer& netServer();

// Every space, LF and CR removed; everything else (full-width blanks too) stays.
QString trimSP(const QString& s);

// "男" when the group code holds "男", else "女" when it holds "女", else "".
QString sexOfGroup(const QString& group);

// ---- composing ----

inline const QString kSchoolEmpty = QStringLiteral("校名不能为空！");

// The three limit texts: each exactly one to three ASCII digits, the upper
// limit not below the lower. `refusal` is the first failing check's message.
struct LimitsCheck {
  QString refusal;
  int upper = 0;
  int lower = 0;
  int eventsPerAthlete = 0;
};
LimitsCheck checkLimits(const QString& upper, const QString& lower, const QString& eventsPerAthlete);

// Reads the password rows of 单位 and the rows of 名单 in table order into
// `options` (the catalogue lists, school and limits are the caller's). False
// with *error when the database cannot be read.
bool readComposeTables(const QString& connString, common::EntryOptions* options, QString* error);

// ---- transfers (blocking) ----

// Reads and the default server's probe are shared with the unit client.
using Transfer = common::EntryTransfer;
using common::ProbeResult;
using common::probeDefaultServer;

// Puts `bytes` as "chairDB.txt" into the school's entry folder, creating the
// folder. Empty text on success, else what failed.
QString uploadOptions(const Transfer& t, const QString& user, const QString& password,
                      const QString& school, const QByteArray& bytes);

// Reads "chairDB.txt" of the school's entry folder.
struct ReadResult {
  QString text;    // the reply as GBK text (also the error page of a missing file)
  QString error;   // a transfer that failed outright; empty otherwise
  bool missing = false;  // the server answered that there is no such file
};
ReadResult readOptionsFile(const Transfer& t, const QString& school);

// Reads "<unit>.txt" of every unit (CR LF pairs removed from the name) and
// keeps each reply that holds "[<unit>]", unchanged and in unit order. A
// missing file adds nothing: the unit has not entered. A file that is empty
// or lacks the marker (an upload the server cut short, an error page) adds
// nothing and is listed in `incompleteUnits`, so no unit is left out
// unseen. A unit whose transfer fails outright is listed in `failedUnits`.
// When the server gives no answer at all, the units not yet read are not
// tried (each would wait out the time-out) and are listed as failed too.
struct CollectResult {
  QString text;
  QStringList failedUnits;      // in unit order
  QString firstError;           // what the first failed transfer said
  QStringList incompleteUnits;  // in unit order
};
CollectResult collectUnitFiles(const Transfer& t, const QString& school, const QStringList& units);

// The failed units on one line and the first error once, so that a meet of
// many units still gets a message that fits the screen, then the units whose
// file is empty or without its marker on a line of their own; empty when
// every file present was read.
QString collectFailureMessage(const CollectResult& r);

// ---- collected entries ----

// The entries of the collected text, unit by unit of the catalogue: event,
// name (trimSP), group, the sex from the group and the catalogue's unit name.
struct CollectedEntries {
  QVector<NewEntry> entries;
  int skipped = 0;  // items with fewer than three fields
};
CollectedEntries readCollected(const QString& text, const QStringList& units);

QString addedMessage(int count, int skipped);

// The entries as the sheet "网络报名表": a header row, then one row each.
void fillNetEntrySheet(workbook::Workbook& book, const QVector<NewEntry>& entries);

}  // namespace chair::netentry
