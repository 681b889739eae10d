/*
 * Turns the cells of a workbook sheet into rows for the database, in two ways that share the
 * reading and cleaning of cells. For an entry sheet, headerRefusal fixes the columns,
 * countDataRows gives n, and firstRowFault and sheetEntries both work on that same n, so a fault
 * has to be looked for before the entries are taken. For a name-pool sheet, planNamePool checks
 * and collects in one pass and appendNamePool stores the result in one transaction. Apart from
 * that last step and the two helpers that read a file, the functions here only compute values or
 * messages.
 */
#include "chair/netentry/sheet_import.h"

#include <QApplication>
#include <QDir>
#include <QSet>
#include <QVariant>

#include <cmath>
#include <memory>
#include <new>

#include "common/forms.h"
#include "platform/db/database.h"
#include "platform/text/basic.h"
#include "platform/ui/prompter.h"
#include "platform/workbook/workbook.h"

namespace chair::netentry {

// The reader is created outside the try block, so that its path can still be asked for after the
// handler has thrown. A handler that returns normally leaves at once, without a message.
void guardedImport(const std::function<void(workbook::WorkbookReader& reader)>& handler) {
  auto reader = std::make_unique<workbook::WorkbookReader>();
  bool outOfMemory = false;
  try {
    handler(*reader);
    return;
  } catch (const std::bad_alloc&) {
    // Just a flag is set here. The message needs memory itself, so its text is put together after
    // the reader is gone.
    outOfMemory = true;
  } catch (...) {
  }
  // The workbook read whole is let go first: the memory it held is what
  // telling the user needs.
  const QString file = QDir::toNativeSeparators(reader->path());
  // The path had to be copied before this line, because the reader cannot be asked for it
  // afterwards.
  reader.reset();
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  const QString what = outOfMemory ? QStringLiteral("时内存不足") : QStringLiteral("时程序出错");
  // With a file name, both markers are filled by one arg call, so a "%2" within the name is not
  // taken for a marker.
  ui::prompter().message(file.isEmpty() ? QStringLiteral("导入工作簿%1，未能导入。").arg(what)
                                        : QStringLiteral("导入工作簿“%1”%2，未能导入。").arg(file, what));
}

QString unreadableWorkbook(const QString& notExcel, PickOutcome outcome, const QString& error) {
  return outcome == PickOutcome::NotAWorkbook ? notExcel + QLatin1Char('\n') + error : error;
}

PickOutcome pickImportSheet(QWidget* window, const QString& dialogTitle, workbook::WorkbookReader& reader,
                            int* sheet, QString* error, const QString& sheetPrompt) {
  // The hold is a local object and ends with the return, so it covers the whole of
  // pickWorkbookSheet.
  const ui::WindowHold work(common::workRefusal(QStringLiteral("导入")));
  return workbook::pickWorkbookSheet(dialogTitle, reader, sheet, error, sheetPrompt);
}

// Parts on either side of a removed break are joined without a blank: "李\n明" becomes "李明".
QString cleanedCell(const QString& text) {
  QString s = basic::Trim(text);
  s.remove(QLatin1Char('\n'));
  s.remove(QLatin1Char('\r'));
  return s;
}

// One message at a time: with all three counts at 0 the user is sent to the event list first.
QString catalogueRefusal(int eventCount, int groupCount, int unitCount) {
  if (eventCount == 0) return QStringLiteral("当前项目数为0，请到输入菜单下确定项目表！");
  if (groupCount == 0) return QStringLiteral("当前分组数为0，请到输入菜单下确定分组表！");
  if (unitCount == 0) return QStringLiteral("当前单位数为0，请到输入菜单下确定单位表！");
  return QString();
}

// A1 only has to begin with "序", so "序号" passes, while B1 to F1 must equal their header after
// trimming. Index i stands for column i + 2: 0 is 姓名 in B1 and 4 is 项目 in F1.
QString headerRefusal(const CellText& cells) {
  if (!basic::Trim(cells(1, 1)).startsWith(QStringLiteral("序"))) {
    return QStringLiteral("起始格:“序” 必须定位于A1单元格！请修改存盘后再导入。");
  }
  const QString headers[] = {QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("单位"),
                             QStringLiteral("分组"), QStringLiteral("项目")};
  for (int i = 0; i < 5; ++i) {
    const int col = i + 2;
    if (basic::Trim(cells(1, col)) != headers[i]) {
      return QStringLiteral("表头“") + headers[i] + QStringLiteral("” 必须定位于") +
             workbook::cellName(1, col) + QStringLiteral("单元格！请修改存盘后再导入。");
    }
  }
  return QString();
}

// Names in B2 to B4 and a blank B5 give 3. Rows below the first gap are not counted, and so are
// neither checked nor imported.
int countDataRows(const CellText& cells) {
  int n = 0;
  while (!basic::Trim(cells(n + 2, 2)).isEmpty()) ++n;
  return n;
}

QString rowCountMessage(int n) {
  return QStringLiteral("拟报表中有运动员： ") + basic::Str(n) + QStringLiteral("  人次。");
}

std::optional<RowFault> firstRowFault(const CellText& cells, int n, const EntrySheetCatalogue& c) {
  const QSet<QString> units(c.units.begin(), c.units.end());
  const QSet<QString> groups(c.groups.begin(), c.groups.end());
  const QSet<QString> events(c.events.begin(), c.events.end());
  const QString tail = QStringLiteral("行内容！请修改存盘后再导入。");
  // Data begins in row 2, so n = 3 covers rows 2, 3 and 4, and n = 0 finds no fault.
  for (int row = 2; row <= n + 1; ++row) {
    const QString r = basic::Str(row) + tail;
    const QString name = cleanedCell(cells(row, 2));
    // The length is in UTF-16 units: five common Chinese characters pass, a sixth is refused.
    if (name.isEmpty() || name.size() > 5) {
      return RowFault{row, 2, QStringLiteral("姓名不能为空，也不能超过长度！请改正 2列") + r};
    }
    const QString sex = cleanedCell(cells(row, 3));
    if (sex != QStringLiteral("男") && sex != QStringLiteral("女")) {
      return RowFault{row, 3, QStringLiteral("性别只能为男，或者为女！请改正 3列") + r};
    }
    if (!units.contains(cleanedCell(cells(row, 4)))) {
      return RowFault{row, 4, QStringLiteral("单位名称超出规定的范围！请对照单位表改正 4列") + r};
    }
    if (!groups.contains(cleanedCell(cells(row, 5)))) {
      return RowFault{row, 5, QStringLiteral("分组名称超出规定的范围！请对照分组表的组码改正 5列") + r};
    }
    // The event is compared after Trim alone, so a line break inside the cell counts against the
    // match, whereas the columns before it have breaks removed first.
    if (!events.contains(basic::Trim(cells(row, 6)))) {
      return RowFault{row, 6, QStringLiteral("项目名称超出规定的范围！请对照项目表的项目码改正 6列") + r};
    }
  }
  return std::nullopt;
}

// Nothing is checked here; call it once firstRowFault has found nothing for the same n. The braces
// fill NewEntry by position, so the columns B to F must stay in the order of its fields.
QVector<NewEntry> sheetEntries(const CellText& cells, int n) {
  QVector<NewEntry> out;
  out.reserve(n);
  for (int row = 2; row <= n + 1; ++row) {
    out.push_back({cleanedCell(cells(row, 2)), cleanedCell(cells(row, 3)), cleanedCell(cells(row, 4)),
                   cleanedCell(cells(row, 5)), cleanedCell(cells(row, 6))});
  }
  return out;
}

// There are three ways out. An empty cell ends the reading and keeps the rows so far: rows 2 and 3
// filled and row 4 empty give two rows and endRow 4. An unknown unit refuses the sheet. Reading
// through to the last permitted row leaves endRow at 0.
NamePoolPlan planNamePool(const CellText& cells, const QStringList& units) {
  const QSet<QString> known(units.begin(), units.end());
  NamePoolPlan plan;
  for (int row = 2; row <= kNamePoolLastRow; ++row) {
    const QString unit = basic::Trim(cells(row, 1));
    const QString name = basic::Trim(cells(row, 2));
    // Tested before the catalogue lookup, so that an empty unit cell ends the list instead of
    // being refused as unknown.
    if (unit.isEmpty() || name.isEmpty()) {
      plan.endRow = row;
      break;
    }
    if (!known.contains(unit)) {
      // The good rows above are dropped too, so a refused plan has nothing that could be appended
      // in part.
      plan.rows.clear();
      plan.refusal = QStringLiteral("当前系统单位表中没有找到第 ") + basic::Str(row) +
                     QStringLiteral(" 行的单位： ") + unit +
                     QStringLiteral(" ,单位名称不在单位表内则不能导入！须检查文本是否写错或格式不对,请改正存盘后再重新导入。");
      return plan;
    }
    plan.rows.push_back({unit, name});
  }
  return plan;
}

QString namePoolEndMessage(int row) {
  return QStringLiteral("导入结束在空行:第 ") + basic::Str(row) + QStringLiteral(" 行。");
}

// `error` is written without a null test, so the caller must pass a valid pointer.
bool appendNamePool(const QString& connString, const QVector<common::NamePoolRow>& rows, QString* error) {
  db::Database d;
  if (!d.open(connString) || !d.transaction()) {
    *error = d.lastError();
    return false;
  }
  for (const common::NamePoolRow& r : rows) {
    if (!d.exec(QStringLiteral("insert into 名单 (单位, 姓名) values (?, ?)"), {r.unit, r.name})) {
      *error = d.lastError();
      // The error text is taken before the rollback, which is a database call of its own and might
      // replace it.
      d.rollback();
      return false;
    }
  }
  if (!d.commit()) {
    *error = d.lastError();
    d.rollback();
    return false;
  }
  return true;
}

}  // namespace chair::netentry
