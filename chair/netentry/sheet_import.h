#pragma once
// The two workbook imports of the entries: a unit's entry sheet (one row per
// entry, checked against the catalogue before any row is taken) and the
// name-pool sheet (unit and athlete name per row). Cells are read as text
// through a CellText, so the checks run the same on any sheet.
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

#include "chair/netentry/new_entries.h"
#include "common/network_entry_files.h"

#include "platform/workbook/sheet_pick.h"

class QWidget;

namespace chair::netentry {

// The cell reading and sheet picking of workbook imports.
using workbook::CellText;
using workbook::cellText;
using workbook::PickOutcome;
using workbook::sheetCells;

// workbook::pickWorkbookSheet for an import of `window`: its dialog paints
// while the file is read, and the window stays until the read ends
// (ui::WindowHold).
PickOutcome pickImportSheet(QWidget* window, const QString& dialogTitle, workbook::WorkbookReader& reader,
                            int* sheet, QString* error,
                            const QString& sheetPrompt = QStringLiteral("请选择工作表："));

// Runs a workbook import handler so that nothing it throws (an allocation for
// a huge sheet above all) leaves the button: the wait cursor is restored, the
// user is told what failed, naming the workbook the handler read with the
// reader it is given, and the program goes on. The reader and what it holds
// are gone before the user is told.
void guardedImport(const std::function<void(workbook::WorkbookReader& reader)>& handler);

// What an import tells of a workbook it could not read (Unreadable or
// NotAWorkbook): the reader's sentence, which names the file and what
// failed, alone; behind the window's own `notExcel` heading only where the
// file is no workbook at all.
QString unreadableWorkbook(const QString& notExcel, PickOutcome outcome, const QString& error);

// ---- entry sheet ----

// Blanks trimmed, then every CR and LF removed.
QString cleanedCell(const QString& text);

// The catalogue's lists (without their unused position 0).
struct EntrySheetCatalogue {
  QStringList units;
  QStringList groups;
  QStringList events;
};

// The message for an empty catalogue list (events, then groups, then units).
QString catalogueRefusal(int eventCount, int groupCount, int unitCount);

// The message for the first header cell of A1..F1 that is wrong, or empty.
QString headerRefusal(const CellText& cells);

// Data rows from row 2 down to the row before the first whose trimmed B is empty.
int countDataRows(const CellText& cells);
QString rowCountMessage(int n);

struct RowFault {
  int row = 0;
  int col = 0;
  QString message;
};
// The first fault of rows 2..n+1: name, sex, unit, group, event in this order.
std::optional<RowFault> firstRowFault(const CellText& cells, int n, const EntrySheetCatalogue& catalogue);

// The entries of rows 2..n+1, cleaned, in sheet order.
QVector<NewEntry> sheetEntries(const CellText& cells, int n);

// ---- name pool sheet ----

// At most rows 2 to 4999 are read.
inline constexpr int kNamePoolLastRow = 4999;

struct NamePoolPlan {
  QString refusal;                      // a unit that the catalogue lacks
  QVector<common::NamePoolRow> rows;    // trimmed unit and name, in sheet order
  int endRow = 0;                       // the first row with an empty cell; 0 when none
};
NamePoolPlan planNamePool(const CellText& cells, const QStringList& units);
QString namePoolEndMessage(int row);

// Appends the rows to 名单 in one transaction: all or none.
bool appendNamePool(const QString& connString, const QVector<common::NamePoolRow>& rows, QString* error);

}  // namespace chair::netentry
