// The main window's commands on the statistics table: delete, sort, column
// widths, the bib pop-up and the edit lock.
#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

#include <QApplication>
#include <QLineEdit>

#include "chair/entries/FrmApply.h"
#include "chair/entries/entry_exports.h"
#include "chair/mainwindow/heat_merge.h"
#include "chair/mainwindow/heat_print.h"
#include "chair/mainwindow/name_conversion.h"
#include "chair/mainwindow/row_checks.h"
#include "chair/mainwindow/sheet_rows.h"
#include "chair/netentry/sheet_import.h"
#include "platform/workbook/sheet_pick.h"
#include "platform/workbook/workbook.h"
#include "chair/mainwindow/table_export.h"
#include "chair/meet/catalogue.h"
#include "chair/vozer_module.h"
#include "platform/print/print_choice.h"
#include "platform/text/basic.h"
#include "platform/ui/prompter.h"
#include "chair/forms.h"
#include "chair/mainwindow/FrmChair.h"
#include "chair/mainwindow/grid_tools.h"
#include "chair/mainwindow/heat_row.h"
#include "platform/db/recordset_model.h"
#include "common/window_util.h"

namespace chair {

namespace {
// Hands every key typed into the grid to DGdm_KeyPress, which may replace it.
class GridKeyFilter : public QObject {
 public:
  explicit GridKeyFilter(FrmChair* w) : QObject(w), w_(w) {}

 protected:
  // Returning false lets the typed key go on to the grid; returning true swallows it. A key that
  // DGdm_KeyPress leaves alone passes as it came; one that it changes is swallowed, and a new key
  // press with the changed code is sent instead.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || replacing_) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Backspace is given as 8 outright; other keys count by their first character, so a typed A is
    // 65. Arrows and other keys without text give 0 and go straight to the grid.
    int ascii = key->key() == Qt::Key_Backspace ? 8 : key->text().isEmpty() ? 0 : key->text().at(0).unicode();
    if (ascii == 0) return false;
    const int typed = ascii;
    w_->DGdm_KeyPress(ascii);
    if (ascii == typed) return false;
    // The replacement reaches the grid in place of the typed key.
    QKeyEvent enter(QEvent::KeyPress, ascii == 13 ? Qt::Key_Return : 0, Qt::NoModifier,
                    QString(QChar(ascii)));
    // sendEvent runs this same filter again before it returns. The flag lets the replacement
    // through; without it the new key would be handed to DGdm_KeyPress as well.
    replacing_ = true;
    QCoreApplication::sendEvent(watched, &enter);
    replacing_ = false;
    return true;
  }

 private:
  FrmChair* w_;
  bool replacing_ = false;
};
}  // namespace

// buildIntake calls this last, once its buttons exist. The grid and the menu action aren't made
// there, so they have to be ready before it runs.
void FrmChair::connectTableTools() {
  connect(CmdDel, &QPushButton::clicked, this, &FrmChair::CmdDel_Click);
  connect(CmdPaixu, &QPushButton::clicked, this, &FrmChair::CmdPaixu_Click);
  connect(CmdXiao, &QPushButton::clicked, this, &FrmChair::CmdXiao_Click);
  connect(DGdm, &QTableView::doubleClicked, this, &FrmChair::DGdm_DblClick);
  connect(mnuMToid, &QAction::triggered, this, &FrmChair::mnuMToid_Click);
  connect(CmdAdd, &QPushButton::clicked, this, &FrmChair::CmdAdd_Click);
  connect(CmdDao, &QPushButton::clicked, this, &FrmChair::CmdDao_Click);
  connect(Command7, &QPushButton::clicked, this, &FrmChair::Command7_Click);
  DGdm->installEventFilter(new GridKeyFilter(this));
}

void FrmChair::CmdDel_Click() {
  if (AdcMModel) deleteHeatRow(AdcM, *AdcMModel);
}

void FrmChair::CmdPaixu_Click() { sortHeatTable(AdcM); }

// The button's caption is the state: it names what the next click does. Narrowing multiplies the
// width each column has now, so at a factor of 0.5 a 90-pixel column becomes 45; going back asks
// the model to reset its widths and doesn't divide again.
void FrmChair::CmdXiao_Click() {
  if (!AdcMModel) return;
  if (CmdXiao->text() == QStringLiteral("收缩")) {
    CmdXiao->setText(QStringLiteral("放大"));
    for (int c = 0; c < AdcM.fieldCount(); ++c)
      AdcMModel->setColumnWidth(c, qRound(DGdm->columnWidth(c) * narrowFactor(c)));
  } else {
    CmdXiao->setText(QStringLiteral("收缩"));
    AdcMModel->resetColumnWidths();
  }
}

void FrmChair::DGdm_DblClick() {
  FrmApply* entries = loadedForm<FrmApply>();
  const QModelIndex cell = DGdm->currentIndex();
  if (!entries || !cell.isValid()) return;
  // The heat comes from the recordset's current record, but the column and text from the grid's
  // current cell, so the two must stand on the same row.
  const std::optional<QString> name = bibPopupName(entries->Adodc1, AdcM.value(heatrow::kHeat).toString(),
                                                   cell.column(), cell.data().toString());
  if (!name) return;
  mnuMToid->setVisible(true);
  // The name travels to mnuMToid_Click in this caption alone. popupChoice takes it out again
  // there, so a change to the prefix has to be matched in that function.
  mnuMToid->setText(QStringLiteral("转换为:") + *name);
  mnuChange->popup(QCursor::pos());
}

void FrmChair::mnuMToid_Click() {
  const QModelIndex cell = DGdm->currentIndex();
  if (!cell.isValid()) return;
  AdcM.setValue(cell.column(), popupChoice(mnuMToid->text()));
}

void FrmChair::DGdm_KeyPress(int& KeyAscii) { KeyAscii = lockedKey(KeyAscii, editAllow); }

void FrmChair::mnuLockTable_Click() {
  editAllow = false;
  mnuLockTable->setEnabled(false);
  mnuUnlock->setEnabled(true);
  // No editor opens while locked, so typing only ever reaches the grid.
  if (DGdm->editTriggers() != QAbstractItemView::NoEditTriggers)
    DGdm->setProperty("unlockedTriggers", int(DGdm->editTriggers()));
  // The earlier triggers were saved just above unless editing was already off; locking twice would
  // otherwise save NoEditTriggers, and unlocking would then bring no editing back.
  DGdm->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void FrmChair::mnuUnlock_Click() {
  editAllow = true;
  mnuUnlock->setEnabled(false);
  mnuLockTable->setEnabled(true);
  // Before the first lock the property isn't set, and the grid then keeps the triggers it has.
  const QVariant triggers = DGdm->property("unlockedTriggers");
  if (triggers.isValid()) DGdm->setEditTriggers(QAbstractItemView::EditTriggers(triggers.toInt()));
}

}  // namespace chair

// ---- export, print, conversions, checks, merge ----

namespace chair {

namespace {
QVariantList currentRow(const db::Recordset& rs) {
  QVariantList row;
  for (int c = 0; c < rs.fieldCount(); ++c) row << rs.value(c);
  return row;
}

// The entries snapshot of a conversion; null with the reason told when it
// cannot be read or holds no row.
bool openEntries(db::Recordset& entries) {
  if (!entries.open(vz().connString, QStringLiteral("运动员"), db::LockMode::ReadOnly)) {
    ui::prompter().message(QStringLiteral("运动员报名表无法读取：") + entries.lastError(), ui::MessageKind::Warning);
    return false;
  }
  if (entries.recordCount() == 0) {
    ui::prompter().message(QStringLiteral("运动员报名表不能为空！请确认当前运动员报名！"));
    return false;
  }
  return true;
}

// The destructor puts the pointer back on every way out of the scope, early returns included.
// Override cursors stack in Qt, so each object undoes just its own.
struct BusyPointer {
  BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};
}  // namespace

void FrmChair::CmdDao_Click() {
  const workbook::Workbook book = heatTableWorkbook(AdcM);
  // The walk leaves the table past its last row, as the grid then shows.
  AdcM.moveLast();
  AdcM.moveNext();
  entries::presentExport(book, kChairTableSheet);
}

// With rows selected, those rows are printed and the user chooses whether the results appear; with
// none, the whole table is printed and results stays false.
void FrmChair::Command7_Click() {
  ui::Prompter& p = ui::prompter();
  if (AdcM.recordCount() == 0) {
    p.message(QStringLiteral("统计表为空！"));
    return;
  }
  const QList<db::Bookmark> selected = AdcMModel ? AdcMModel->selectedBookmarks() : QList<db::Bookmark>{};
  bool results = false;
  if (!selected.isEmpty()) {
    const ui::Answer a =
        p.questionCancel(QStringLiteral("将按所选的行打印出表格,成绩栏内容是否打印?"), QStringLiteral("打印小组表"));
    if (a == ui::Answer::Cancel) return;
    results = a == ui::Answer::Yes;
  } else if (p.question(QStringLiteral("将打印全表内小组！继续吗？")) != ui::Answer::Yes) {
    return;
  }
  // Cancelling the remark gives an empty one and the job goes on; getting no print surface below
  // is what ends it.
  const QString choice = p.input(kRemarkPrompt, QStringLiteral("平均成绩"), QStringLiteral("输入")).value_or(QString());
  std::shared_ptr<platform::PrintSurface> surface = platform::choosePrintSurface(this, QStringLiteral("小组表.pdf"));
  if (!surface) return;
  QList<QVariantList> rows;
  if (selected.isEmpty()) {
    for (int i = 0; i < AdcM.recordCount(); ++i) rows << AdcM.rowValues(i);
    AdcM.moveLast();
    AdcM.moveNext();
  } else {
    for (const db::Bookmark bm : selected) {
      // A selected row whose bookmark has no position in the table is skipped, so three selected
      // rows with one gone print as two.
      const int at = AdcM.positionOf(bm);
      if (at >= 0) rows << AdcM.rowValues(at);
    }
    AdcM.setBookmark(selected.last());
  }
  printHeatTables(*surface, rows, results, choice, vz().heatPrintGrid);
  platform::finishPrintJob(*surface);
}

namespace {
// Reads the current record's eight lanes into LaneIdentity, lets convertLanes work on them with
// the entries, and writes back the unit and the counterpart of the key: the bib when converting by
// name, the name when converting by bib. The key's own column isn't written.
void convertTableRow(FrmChair& w, ConvertBy by) {
  ui::Prompter& p = ui::prompter();
  if (!w.AdcMModel || w.AdcMModel->selectedCount() != 1) {
    p.message(QStringLiteral("须一次选定一行进行转换！"));
    return;
  }
  if (p.question(tableConversionQuestion(by), QStringLiteral("Edit records")) != ui::Answer::Yes) return;
  db::Recordset entries;
  if (!openEntries(entries)) return;
  const QVariant group = w.AdcM.value(heatrow::kGroup);
  if (group.isNull()) {
    p.message(QStringLiteral("当前行组码为空！"));
    return;
  }
  LaneIdentity lanes;
  for (int k = 0; k < 8; ++k) {
    // heatrow counts lanes from 1 and the arrays count from 0, so lanes.name[0] is read from
    // heatrow::name(1).
    lanes.name[k] = w.AdcM.value(heatrow::name(k + 1));
    lanes.unit[k] = w.AdcM.value(heatrow::unit(k + 1));
    lanes.bib[k] = w.AdcM.value(heatrow::bib(k + 1));
  }
  convertLanes(entries, group.toString(), by, lanes);
  for (int k = 0; k < 8; ++k) {
    w.AdcM.setValue(heatrow::unit(k + 1), lanes.unit[k]);
    if (by == ConvertBy::Name)
      w.AdcM.setValue(heatrow::bib(k + 1), lanes.bib[k]);
    else
      w.AdcM.setValue(heatrow::name(k + 1), lanes.name[k]);
  }
  w.DGdm->viewport()->update();
}

// Does the same for the lane boxes, so it needs no selected row and takes the group from TexZu.
// The event must be filled in as well, though convertLanes isn't given it.
void convertPanel(FrmChair& w, ConvertBy by) {
  ui::Prompter& p = ui::prompter();
  if (p.question(panelConversionQuestion(by), QStringLiteral("Edit records")) != ui::Answer::Yes) return;
  const QString group = basic::Trim(w.TexZu->text());
  if (group.isEmpty()) {
    p.message(QStringLiteral("分组不能为空！"));
    w.TexZu->setFocus();
    return;
  }
  if (basic::Trim(w.TexXiang->text()).isEmpty()) {
    p.message(QStringLiteral("项目不能为空！"));
    w.TexXiang->setFocus();
    return;
  }
  db::Recordset entries;
  if (!openEntries(entries)) return;
  LaneIdentity lanes;
  for (int k = 0; k < 8; ++k) {
    lanes.name[k] = w.TexName[k]->text();
    lanes.unit[k] = w.TexUnit[k]->text();
    lanes.bib[k] = w.TexNumb[k]->text();
  }
  convertLanes(entries, group, by, lanes);
  for (int k = 0; k < 8; ++k) {
    w.TexName[k]->setText(lanes.name[k].toString());
    w.TexUnit[k]->setText(lanes.unit[k].toString());
    w.TexNumb[k]->setText(lanes.bib[k].toString());
  }
  w.DGdm->viewport()->update();
}
}  // namespace

void FrmChair::mnuX1_Click() { convertTableRow(*this, ConvertBy::Name); }
void FrmChair::mnuX2_Click() { convertTableRow(*this, ConvertBy::Bib); }
// The panel's pair is numbered the other way round: mnuX4 converts by name and mnuX3 by bib, while
// mnuX1 is name and mnuX2 is bib.
void FrmChair::mnuX4_Click() { convertPanel(*this, ConvertBy::Name); }
void FrmChair::mnuX3_Click() { convertPanel(*this, ConvertBy::Bib); }

// Checks the current record without asking for a selection, and ignores checkHeatRow's answer, so
// no completion message follows as it can in mnuKSel_Click.
void FrmChair::checkOne() {
  EntryIndex entries;
  QString error;
  if (!entries.load(vz().connString, &error)) {
    ui::prompter().message(QStringLiteral("运动员报名表无法读取：") + error, ui::MessageKind::Warning);
    return;
  }
  checkHeatRow(currentRow(AdcM), entries);
}

void FrmChair::mnuKSel_Click() {
  BusyPointer busy;
  if (!AdcMModel || AdcMModel->selectedCount() != 1) {
    ui::prompter().message(QStringLiteral("须一次选定一个小组进行校核！"));
    return;
  }
  EntryIndex entries;
  QString error;
  if (!entries.load(vz().connString, &error)) {
    ui::prompter().message(QStringLiteral("运动员报名表无法读取：") + error, ui::MessageKind::Warning);
    return;
  }
  if (checkHeatRow(currentRow(AdcM), entries)) ui::prompter().message(QStringLiteral("校核完成！"));
}

void FrmChair::mnuKAll_Click() {
  BusyPointer busy;
  EntryIndex entries;
  FinalsCount finals;
  QString error;
  const QSet<QString> looked = finalLookups(AdcM);
  // finals is loaded first and a failure there skips the entries, so error holds the reason of the
  // load that failed. The lookups are gathered beforehand because entries.load is given them.
  if (!finals.load(vz().connString, &error) || !entries.load(vz().connString, &error, &looked)) {
    ui::prompter().message(QStringLiteral("统计表或报名表无法读取：") + error, ui::MessageKind::Warning);
    return;
  }
  checkAllFinals(AdcM, entries, finals);
  ui::prompter().message(QStringLiteral("校核完成！"));
}

// The table isn't written until addNew near the end, so each earlier return leaves its rows
// unchanged. The two source heats are kept; the user deletes them by hand if wanted.
void FrmChair::mnuMerge_Click() {
  ui::Prompter& p = ui::prompter();
  if (!AdcMModel || AdcMModel->selectedCount() != 2) {
    p.message(QStringLiteral("先须指定两个小组，才能进行合并操作！"));
    return;
  }
  const QList<db::Bookmark> picked = AdcMModel->selectedBookmarks();
  const QVariantList heat1 = AdcM.rowValues(AdcM.positionOf(picked[0]));
  const QVariantList heat2 = AdcM.rowValues(AdcM.positionOf(picked[1]));
  if (const QString refusal = mergeResultRefusal(heat1, heat2); !refusal.isEmpty()) {
    p.message(refusal);
    return;
  }
  QString stop;
  // The new heat is built with the place order of the first picked heat's event, so without that
  // order nothing is merged.
  const std::optional<common::PlaceOrder> order = placeOrder(
      heat1.value(heatrow::kEvent).toString(), &stop, QStringLiteral("未合并，请在项目窗口中改正后再合并！"));
  if (!order) {
    p.message(stop);
    return;
  }
  if (p.question(mergeQuestion(heat1, heat2)) != ui::Answer::Yes) return;
  const QString heat = p.input(QStringLiteral("请输入合并新小组的小组号：")).value_or(QString());
  if (heat.isEmpty()) {
    p.message(QStringLiteral("小组序号不能为空，请输新小组的小组号！"));
    return;
  }
  QString error;
  const std::optional<bool> taken = heatNumberInTable(vz().connString, heat, &error);
  // No value means the table couldn't be read, which is not the same as false, a free number.
  // Reading *taken is valid only after this test.
  if (!taken) {
    p.message(QStringLiteral("合并失败，统计表未作改动：") + error, ui::MessageKind::Warning);
    return;
  }
  if (*taken) {
    p.message(QStringLiteral("表内已有该小组序号，请重新输入不重复的小组序号。"));
    return;
  }
  const QString round = p.input(QStringLiteral("请输入新小组的属性（决赛？复赛？）：")).value_or(QString());
  if (round.isEmpty()) {
    p.message(QStringLiteral("属性不能为空，请输新小组的属性！"));
    return;
  }
  const QVariantList row =
      mergedHeatRow(heat1, heat2, heat, round, *order);
  // One failure clears ok, which stops the remaining fields and skips update. Null values aren't
  // set, so those fields stay as addNew left them.
  bool ok = AdcM.addNew();
  for (int c = 0; ok && c < row.size(); ++c)
    if (!row[c].isNull()) ok = AdcM.setValue(c, row[c]);
  if (!ok || !AdcM.update()) {
    // The error text is copied first, so that cancelBatch can't replace it before it is shown.
    const QString why = AdcM.lastError();
    AdcM.cancelBatch();
    p.message(QStringLiteral("合并失败，统计表未作改动：") + why, ui::MessageKind::Warning);
    return;
  }
  common::resyncOrTell(AdcM);
  AdcMModel->resetColumnWidths();
  p.message(QStringLiteral("已按要求完成合并！如要删除被合并的原两个小组请手工进行。"));
}

namespace {
void importFieldSheet(FrmChair& w, workbook::WorkbookReader& reader) {
  ui::Prompter& p = ui::prompter();
  int sheet = 0;
  QString error;
  switch (netentry::pickImportSheet(&w, QStringLiteral("打开赛场成绩表"), reader, &sheet, &error, kImportSheetPrompt)) {
    case workbook::PickOutcome::Cancelled:
    case workbook::PickOutcome::ReadCancelled: return;
    case workbook::PickOutcome::Unreadable:
    case workbook::PickOutcome::NotAWorkbook:
      p.message(QStringLiteral("无法读取该EXCEL文件：") + error, ui::MessageKind::Warning);
      return;
    case workbook::PickOutcome::Picked: break;
  }
  if (p.question(QStringLiteral("您选的是： ") + reader.sheetNames().value(sheet) + QStringLiteral(" 现在导入吗？")) !=
      ui::Answer::Yes)
    return;
  const workbook::CellText cells = workbook::sheetCells(reader, sheet);
  const VozerModule& m = vz();
  // The code lists are read from index 1: with an eventCount of 3, mid(1, 3) gives entries 1 to 3
  // and leaves out entry 0.
  const QString refusal = sheetRefusal(cells, m.eventCodes.mid(1, m.eventCount), m.groupCodes.mid(1, m.groupCount),
                                       m.connString, reader.sheetNames().value(sheet));
  if (!refusal.isEmpty()) {
    p.message(refusal);
    return;
  }
  bool stopped = false;
  int rows = 0;
  {
    BusyPointer busy;
    rows = importSheetRows(w.AdcM, cells, &stopped);
  }
  // A negative count or a stopped import gets no success message here; zero rows without a stop
  // still does.
  if (rows >= 0 && !stopped) p.message(importedMessage(rows));
}
}  // namespace

// Any answer but Yes goes on to the import, where cancelling the sheet choice ends it before a row
// is read.
void FrmChair::CmdAdd_Click() {
  if (ui::prompter().question(QStringLiteral(
          "你可以在统计表手动添加新行，也可以从来自于赛场的比赛结果成绩表EXCEL文件导入到统计表内。"
          "选择手动添加新行则点“是”，导入EXCEL成绩表则点“否”")) == ui::Answer::Yes) {
    if (addHandRow(AdcM) && AdcMModel) AdcMModel->showCurrentRow();
    return;
  }
  netentry::guardedImport([this](workbook::WorkbookReader& reader) { importFieldSheet(*this, reader); });
}

}  // namespace chair
