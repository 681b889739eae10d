#pragma once
// The base of the chair's test fixtures: a meet database of its own for each
// test, the scripted prompter, and every window unloaded afterwards, with the
// few database reads and writes the tests share.
#include <gtest/gtest.h>

#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>

#include "platform/ui/prompter.h"

class ChairTest : public ::testing::Test {
 protected:
  // Which delivered databases a test starts with.
  enum class Databases {
    Chair,            // the chair's database only
    ChairAndScoring,  // as the program prepares them at start: the scoring database too
  };
  // `hint` names the test's folder.
  ChairTest(const char* hint, Databases databases) : hint_(hint), databases_(databases) {}

  void SetUp() override;
  void TearDown() override;

  // Appends one row with the given columns.
  void insert(const QString& table, const QStringList& columns, const QVariantList& values);
  // The columns of every row, in table order.
  QList<QVariantList> rows(const QString& table, const QStringList& columns);
  // The same as texts, Null as "<null>".
  QList<QStringList> rowTexts(const QString& table, const QStringList& columns);
  // Only the given column, as texts (Null as "<null>").
  QStringList column(const QString& table, const QString& col);
  // Runs deferred deletions, so unloaded windows are gone.
  static void settle();

  ui::ScriptedPrompter& prompts() { return prompter_->get(); }

  QString folder;

 private:
  const char* hint_;
  Databases databases_;
  std::unique_ptr<ui::ScopedPrompter> prompter_;
};

namespace db {
class Recordset;
}
namespace workbook {
class WorkbookReader;
}
class QLabel;
// Makes the row of an event and group (项目码, 组码) current and sets one of
// its fields, as typed into a grid.
void setAt(db::Recordset& rs, const QString& event, const QString& group, const QString& field,
           const QVariant& value);

// The program folder's exports, where workbooks are written.
QDir exportsDir();
// The newest workbook written there; empty when none.
QString newestExport();

// Whether a wrapped notice shows every line of its text with the program's
// fonts: its place holds the text and no control below it covers a line.
bool wholeNotice(const QLabel* notice);

// A number cell as the spreadsheet shows it: with the decimals of a format
// "0.00" (or "0", "0.0", ...), else in its shortest form.
QString shownNumber(const workbook::WorkbookReader& r, int sheet, int row, int col);
// A workbook sheet's used cells read back, row by row: numbers as "#" and
// their shown text, everything else as text.
QList<QStringList> sheetRows(const workbook::WorkbookReader& r, int sheet);
