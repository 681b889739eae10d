/*
 * Keeps the pool of athlete names: shows the table in a grid, empties it, imports rows from a
 * workbook and checks its units on leaving. Clearing and importing write straight to the database
 * through the connection text, not through Adodc1, so each is followed by a requery to bring the
 * grid up to date. Form_Load must run first, since it opens Adodc1 and attaches the model. The
 * unit names used for the import and for the final check come from the shared vz() module.
 */
#include "chair/netentry/FrmINname.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTableView>

#include <new>

#include "chair/data_control_bar.h"
#include "chair/forms.h"
#include "chair/netentry/sheet_import.h"
#include "chair/vozer_module.h"
#include "chair/window_util.h"
#include "common/import_read_back.h"
#include "platform/db/database.h"
#include "platform/db/recordset_model.h"
#include "platform/ui/prompter.h"
#include "platform/workbook/workbook.h"

namespace chair {

using namespace netentry;

FrmINname::FrmINname() {
  setWindowTitle(QStringLiteral("导入名单"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  resize(tw(7395), tw(8760));

  // The bar gets the address of Adodc1 here, although the recordset is opened only in Form_Load.
  Adodc1Bar = control<DataControlBar>(this, "Adodc1", {480, 120, 4155, 330}, &Adodc1, QString());
  DataGrid1 = control<QTableView>(this, "DataGrid1", {480, 480, 4185, 7965});
  Label1 = label(
      this, "Label1",
      QStringLiteral("注：如果要想在网络报名端程序里可选运动员姓名，则须先在此导入姓名库（参赛或可能参赛的运动员备用名单）。"
                     "只接受EXCEL格式文件导入，可先制做EXCEL表：至少有两列数据-单位名称 和 姓名。"
                     "（其中单位名称必须是先在本系统单位表内已输入存在的名称）"),
      {4800, 480, 2415, 3255}, kNotice | kTopLeft);
  cmdDel = button(this, "cmdDel", QStringLiteral("清 空"), {5160, 5760, 1140, 465});
  CMDIN = button(this, "CMDIN", QStringLiteral("导 入"), {5160, 6480, 1140, 465});
  Command1 = button(this, "Command1", QStringLiteral("确 定"), {5160, 7920, 1140, 465});

  connect(cmdDel, &QPushButton::clicked, this, &FrmINname::cmdDel_Click);
  connect(CMDIN, &QPushButton::clicked, this, &FrmINname::CMDIN_Click);
  connect(Command1, &QPushButton::clicked, this, &FrmINname::Command1_Click);
  reportWriteErrors(Adodc1, this);
}

FrmINname::~FrmINname() = default;

// Close requests are ignored; the window is left through Command1_Click, which checks the names
// first.
void FrmINname::closeEvent(QCloseEvent* event) { event->ignore(); }

void FrmINname::Form_Load() {
  // A failed open is reported and the load goes on, so the model and the grid are set up in either
  // case.
  if (!Adodc1.open(vz().connString, QStringLiteral("名单"))) {
    ui::prompter().message(QStringLiteral("名单表无法打开：") + Adodc1.lastError());
  }
  model = new db::RecordsetModel(&Adodc1, this);
  model->attach(DataGrid1);
  centreOnScreen(this);
  // Zero width hides the first column but leaves it in the model, so the column numbers still
  // match the table. This has to follow attach, which gives the model its grid.
  model->setColumnWidth(0, 0);
}

void FrmINname::cmdDel_Click() {
  auto& p = ui::prompter();
  if (p.question(QStringLiteral("确实要删除所有行吗？")) != ui::Answer::Yes) return;
  QString error;
  if (!db::Database::execute(vz().connString, QStringLiteral("delete from 名单"), {}, &error)) {
    p.message(QStringLiteral("清空名单失败：") + error);
  }
  // Run after a failed delete too, so the grid shows what the table really holds.
  common::requeryOrTell(Adodc1);
}

void FrmINname::CMDIN_Click() {
  netentry::guardedImport([this](workbook::WorkbookReader& reader) { importNamePool(reader); });
}

void FrmINname::importNamePool(workbook::WorkbookReader& reader) {
  auto& p = ui::prompter();
  int sheet = 0;
  QString error;
  // Cancelling the choice or the read ends the import without a message; only a file that cannot
  // be read is explained.
  switch (const PickOutcome picked = pickImportSheet(this, QStringLiteral("打开名单文件"), reader, &sheet, &error)) {
    case PickOutcome::Cancelled:
    case PickOutcome::ReadCancelled:
      return;
    case PickOutcome::NotAWorkbook:
    case PickOutcome::Unreadable:
      p.message(unreadableWorkbook(QStringLiteral("打开你选定的文件出错，可能不是Excel格式！"), picked, error));
      return;
    case PickOutcome::Picked:
      break;
  }
  if (p.question(QStringLiteral(
          "接下来按EXCEL名单文件的内容进行导入,要求第一列为单位名称,第二列为姓名，单位和姓名的内容从第2行开始不能有空行"
          "（遇空行则忽略空行后的内容，只导入自第2行到空行前一行的内容）,目前文件符合这些要求吗？如符合则继续导入，"
          "如不符合则请按要求修改保存后再重新导入!现在导入吗?")) != ui::Answer::Yes) {
    p.message(QStringLiteral("按照您的选择将暂不进行报名文件的导入,请自行关闭名单文件的EXCEL表!"));
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const VozerModule& m = vz();
  // The plan is worked out in full before anything is written, so a refusal leaves the pool
  // unchanged.
  const NamePoolPlan plan =
      planNamePool(sheetCells(reader, sheet), catalogueList(m.unitNames, m.unitCount));
  if (!plan.refusal.isEmpty()) {
    QApplication::restoreOverrideCursor();
    p.message(plan.refusal);
    return;
  }
  // The result is kept, not acted on at once, because the grid is read again and the cursor
  // restored in both cases. It also decides below whether an exception may be absorbed.
  const bool written = appendNamePool(m.connString, plan.rows, &error);
  // Past the commit the rows are in the pool: what fails or is thrown while
  // the grid reads the table again (memory run out above all) may not say
  // that nothing was imported.
  QString notShown;
  try {
    if (!Adodc1.requery()) notShown = Adodc1.lastError();
  } catch (const std::bad_alloc&) {
    // Without a successful write there is no import to confirm, so the exception is passed on.
    // After one it becomes the text of notShown.
    if (!written) throw;
    notShown = QStringLiteral("内存不足。");
  } catch (...) {
    if (!written) throw;
    notShown = QStringLiteral("程序出错。");
  }
  QApplication::restoreOverrideCursor();
  if (!written) {
    p.message(QStringLiteral("名单导入失败，名单未作改动：") + error);
    return;
  }
  if (!notShown.isEmpty())
    p.message(common::importedNotReadBack(
                  QStringLiteral("工作簿“%1”").arg(QDir::toNativeSeparators(reader.path())), QStringLiteral("名单表"),
                  notShown),
              ui::MessageKind::Critical);
  if (plan.endRow > 0) p.message(namePoolEndMessage(plan.endRow));
  p.message(QStringLiteral("请自行关闭名单文件的EXCEL表! \""));
}

// Checks the unit of every row against the unit table and then closes the window. Unknown units
// are only reported; no row is changed or removed.
void FrmINname::Command1_Click() {
  auto& p = ui::prompter();
  const VozerModule& m = vz();
  const QStringList list = catalogueList(m.unitNames, m.unitCount);
  // Names are compared exactly: a stored name with a trailing blank does not match the same name
  // without it.
  const QSet<QString> units(list.begin(), list.end());
  const int col = Adodc1.fieldIndex(QStringLiteral("单位"));
  const int n = Adodc1.recordCount();
  for (int pos = 0; pos < n; ++pos) {
    // Exactly as stored: a row whose unit is empty or Null is no unit of the table.
    const QString unit = Adodc1.valueAt(pos, col).toString();
    if (units.contains(unit)) continue;
    // Positions start at 0 and the message counts from 1, so position 0 is told as row 1.
    if (p.question(QStringLiteral("名单中第 ") + QString::number(pos + 1) + QStringLiteral(" 行的单位“") + unit +
                   QStringLiteral("”不在单位表已输入的单位之中！继续检测吗？（选“否”将立即关闭本窗口）")) !=
        ui::Answer::Yes) {
      // Stopping leaves the remaining rows unchecked. The return must follow at once, because the
      // loop reads Adodc1, a member of the form just unloaded.
      unloadForm<FrmINname>();
      return;
    }
  }
  p.message(QStringLiteral("名单全表已检测完毕，除已提示的以外，各单位名称均在单位表中。"));
  unloadForm<FrmINname>();
}

}  // namespace chair
