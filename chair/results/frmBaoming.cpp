/*
 * Works directly on the recordset owned by FrmApply, so a sort, a cursor move or a cleared result
 * here acts on the same rows that form uses. Form_Load creates the model and must run before the
 * commands that touch columns. Sort actions, step buttons and their layouts are tied together by
 * index, so their lists have to keep the same order. Changes are written as a batch by store(),
 * while clearing may write directly when nothing else is pending. Exports build the workbook
 * first, then park the cursor past the last row and present the book.
 */
#include "chair/results/frmBaoming.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>

#include "chair/entries/FrmApply.h"
#include "chair/entries/entry_exports.h"
#include "chair/forms.h"
#include "chair/results/grid_edit.h"
#include "chair/results/results_table.h"
#include "chair/vozer_module.h"
#include "chair/window_util.h"
#include "platform/db/recordset_model.h"
#include "platform/text/basic.h"
#include "platform/ui/prompter.h"

namespace chair {

using namespace results;

namespace {
// 1440 twips to the inch at 96 pixels to the inch gives 15, so a column of 1500 twips is 100
// pixels wide.
constexpr float kTwipsPerPixel = 15.0f;

// moveNext runs only when moveLast succeeded, so a recordset without a last row is left where it
// is.
void movePastEnd(db::Recordset& rs) {
  if (rs.moveLast()) rs.moveNext();
}
}  // namespace

frmBaoming::frmBaoming() {
  setWindowTitle(kResultsCaption);
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* central = namedChild<QWidget>(this, "frmBaomingClient");
  setCentralWidget(central);
  buildMenus();
  common::setAreaSizeTw(this, 11880, 8430);

  DataGrid1 = control<QTableView>(central, "DataGrid1", {90, 30, 11475, 6900});
  labrs = label(central, "labrs", QString(), {120, 6945, 2295, 345});
  Label6 = label(central, "Label6", kResultsNotice, {60, 7320, 11355, 660}, kNotice | kTopLeft);
  // specs, places and cells are read with one index, so entry i of each must describe the same
  // button, and stepButtons() has to supply at least five entries.
  const QList<StepButton> specs = stepButtons();
  const TwRect places[5] = {{240, 7920, 2580, 350}, {2820, 7920, 1845, 350}, {4635, 7920, 3015, 350},
                            {7635, 7920, 1995, 350}, {9615, 7920, 1155, 350}};
  QPushButton** cells[5] = {&CmdQN, &CmdWriteScode, &CmdWrite, &Command1, &CmdZF};
  for (int i = 0; i < 5; ++i) {
    *cells[i] = button(central, specs[i].name, specs[i].caption, places[i]);
    (*cells[i])->setToolTip(specs[i].toolTip);
    // Kept in left-to-right order, which Form_Resize relies on when it lays the buttons end to
    // end.
    steps_ << *cells[i];
  }
  growWrappedLabels(central);
  connect(CmdQN, &QPushButton::clicked, this, &frmBaoming::CmdQN_Click);
  connect(CmdWriteScode, &QPushButton::clicked, this, &frmBaoming::CmdWriteScode_Click);
  connect(CmdWrite, &QPushButton::clicked, this, &frmBaoming::CmdWrite_Click);
  connect(Command1, &QPushButton::clicked, this, &frmBaoming::Command1_Click);
  connect(CmdZF, &QPushButton::clicked, this, &frmBaoming::CmdZF_Click);
}

frmBaoming::~frmBaoming() = default;

// Asked for on each call rather than kept as a member, so this window holds no reference of its
// own to a recordset that belongs to another form.
db::Recordset& frmBaoming::entries() const { return loadForm<FrmApply>().Adodc1; }

void frmBaoming::buildMenus() {
  QMenuBar* bar = menuBar();
  mnuArg = bar->addMenu(QStringLiteral("排列顺序(&A)"));
  mnuArg->setObjectName(QStringLiteral("mnuArg"));
  // Slot i receives the action for resultsSorts()[i], and the named click methods below pass the
  // same numbers: 4 is mnuAUnit in both. The sort list must not grow beyond these 11 slots without
  // extending the array.
  QAction** sortSlots[11] = {&mnuAXiang, &mnuXZU, &mnuAZu,  &mnuZXU, &mnuAUnit, &mnuUZX,
                             &mnuAName,  &mnuXmX, &mnuASex, &mnuAID, &mnuAScode};
  const QList<ResultsSort> sorts = resultsSorts();
  for (int i = 0; i < sorts.size(); ++i) {
    // Separators after 按项目分组单位, 按分组项目单位, 按单位项目分组, 按姓名项目.
    if (i == 2 || i == 4 || i == 6 || i == 8) mnuArg->addSeparator();
    menuItem(mnuArg, *sortSlots[i], sorts[i].name, sorts[i].caption);
    // i is captured by value, so each action keeps its own sort number after the loop has moved
    // on.
    connect(*sortSlots[i], &QAction::triggered, this, [this, i] { sortBy(i); });
  }
  mnuArg->addSeparator();
  menuItem(mnuArg, mnuStore, "mnuStore", QStringLiteral("恢复原序"));

  menuItem(bar, mnuLook, "mnuLook", QStringLiteral("寻找(&L)"));
  mnuOut = bar->addMenu(QStringLiteral("导出(&O)"));
  mnuOut->setObjectName(QStringLiteral("mnuOut"));
  menuItem(mnuOut, mnuBig, "mnuBig", QStringLiteral("全部"));
  menuItem(mnuOut, mnuFzu, "mnuFzu", QStringLiteral("指定分组"));
  menuItem(mnuOut, mnuXmu, "mnuXmu", QStringLiteral("指定项目"));
  menuItem(mnuOut, mnuDanwei, "mnuDanwei", QStringLiteral("指定单位"));
  menuItem(bar, mnuClear, "mnuClear", QStringLiteral("清除成绩(&C)"));
  menuItem(bar, mnuReset, "mnuReset", QStringLiteral("刷新保存(&R)"));
  menuItem(bar, mnuHelp, "mnuHelp", QStringLiteral("帮助(&H)"));
  menuItem(bar, mnuExit, "mnuExit", QStringLiteral("关闭(&E)"));

  const std::pair<QAction*, void (frmBaoming::*)()> handlers[] = {
      {mnuStore, &frmBaoming::mnuStore_Click}, {mnuLook, &frmBaoming::mnuLook_Click},
      {mnuBig, &frmBaoming::mnuBig_Click},     {mnuFzu, &frmBaoming::mnuFzu_Click},
      {mnuXmu, &frmBaoming::mnuXmu_Click},     {mnuDanwei, &frmBaoming::mnuDanwei_Click},
      {mnuClear, &frmBaoming::mnuClear_Click}, {mnuReset, &frmBaoming::mnuReset_Click},
      {mnuHelp, &frmBaoming::mnuHelp_Click},   {mnuExit, &frmBaoming::mnuExit_Click}};
  for (const auto& [action, handler] : handlers) connect(action, &QAction::triggered, this, handler);
}

// ---- load, widths, layout ---------------------------------------------------

void frmBaoming::Form_Load() {
  db::Recordset& rs = entries();
  model = new db::RecordsetModel(&rs, this);
  model->attach(DataGrid1);
  setColumnWidths();
  centreOnScreen(this);
  // A second pass over the widths just set: they are read back in pixels, turned into twips,
  // narrowed with factor 0.8 and applied again. setColumnWidths must therefore run first.
  QList<float> widths;
  for (int c = 0; c < 11; ++c) widths << model->columnWidth(c) * kTwipsPerPixel;
  narrowColumns(widths, 0.8f);
  applyWidths(widths);
  showRowCount();
  // The recordset is shared, so rows can come and go through FrmApply as well; the signals keep
  // the count right without a call from there.
  connect(&rs, &db::Recordset::reset, this, &frmBaoming::showRowCount);
  connect(&rs, &db::Recordset::rowAppended, this, &frmBaoming::showRowCount);
  connect(&rs, &db::Recordset::rowRemoved, this, &frmBaoming::showRowCount);
}

void frmBaoming::applyWidths(const QList<float>& twips) {
  // A column is never narrower than its heading.
  const QHeaderView* header = DataGrid1->horizontalHeader();
  // Stops at the shorter of the two lists. A width of 600 twips is 40 pixels, but a heading that
  // needs 52 makes the column 52.
  for (int c = 0; c < twips.size() && c < model->columnCount(); ++c)
    model->setColumnWidth(c, std::max(qRound(twips[c] / kTwipsPerPixel), header->sectionSizeHint(c)));
}

void frmBaoming::setColumnWidths() {
  // The qualifier is needed: inside this method the plain name finds the member, which takes no
  // arguments. The width is passed in twips, so a grid of 765 pixels goes in as 11475.
  const std::array<float, 11> w = results::setColumnWidths(float(DataGrid1->width()) * kTwipsPerPixel);
  applyWidths(QList<float>(w.begin(), w.end()));
}

void frmBaoming::showRowCount() { labrs->setText(rowCountText(entries().recordCount())); }

// Only widths and left edges change; heights and tops stay as built. Each button starts where the
// rounded width of the previous one ends, so rounding leaves no gaps: from 16, widths 100.4 and
// 80.6 become 100 and 81, giving left edges 16, 116 and 197.
void frmBaoming::Form_Resize() {
  const StepLayout l = stepLayout(float(width()));
  DataGrid1->resize(qRound(l.gridWidth), DataGrid1->height());
  Label6->resize(qRound(l.gridWidth), Label6->height());
  int left = CmdQN->x();
  for (int i = 0; i < 5; ++i) {
    steps_[i]->setGeometry(left, steps_[i]->y(), qRound(l.buttonWidths[i]), steps_[i]->height());
    left += steps_[i]->width();
  }
}

void frmBaoming::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  Form_Resize();
}

void frmBaoming::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // mnuExit_Click only hides the window, so it can be shown again without Form_Load; the count is
  // brought up to date here.
  showRowCount();
}

void frmBaoming::closeEvent(QCloseEvent* event) {
  // No close box; "关闭(&E)" hides it and the program's exit unloads it.
  event->ignore();
}

// ---- sorting, finding ------------------------------------------------------------

void frmBaoming::sortBy(int which) {
  db::Recordset& rs = entries();
  // An empty recordset keeps its previous sort. which is not range-checked, so callers must pass
  // an index that resultsSorts() has.
  if (rs.recordCount() == 0) return;
  rs.moveFirst();
  rs.setSort(resultsSorts()[which].keys);
  // Puts the cursor on the top row of the new order; the earlier call used the old one.
  rs.moveFirst();
}

void frmBaoming::mnuAXiang_Click() { sortBy(0); }
void frmBaoming::mnuXZU_Click() { sortBy(1); }
void frmBaoming::mnuAZu_Click() { sortBy(2); }
void frmBaoming::mnuZXU_Click() { sortBy(3); }
void frmBaoming::mnuAUnit_Click() { sortBy(4); }
void frmBaoming::mnuUZX_Click() { sortBy(5); }
void frmBaoming::mnuAName_Click() { sortBy(6); }
void frmBaoming::mnuXmX_Click() { sortBy(7); }
void frmBaoming::mnuASex_Click() { sortBy(8); }
void frmBaoming::mnuAID_Click() { sortBy(9); }
void frmBaoming::mnuAScode_Click() { sortBy(10); }

void frmBaoming::mnuStore_Click() {
  db::Recordset& rs = entries();
  // The sort is dropped before the requery so that the rows are read back without it. The widths
  // are then set without the narrowing that Form_Load adds.
  rs.clearSort();
  common::requeryOrTell(rs);
  setColumnWidths();
  // FrmApply shows a count of the same recordset, so it is refreshed along with this one.
  if (FrmApply* w = loadedForm<FrmApply>()) w->showRowCount();
  showRowCount();
}

void frmBaoming::mnuLook_Click() {
  auto& p = ui::prompter();
  // Cancelling yields no value and is treated like a blank name, which ends the command before the
  // sort is changed.
  const QString name = basic::Trim(p.input(kFindPrompt).value_or(QString()));
  if (name.isEmpty()) return;
  db::Recordset& rs = entries();
  // The name order stays in force after the search. It brings equal names together, and searching
  // from the first row then stops at the first of them.
  rs.setSort(QStringLiteral("姓名"));
  if (rs.recordCount() == 0) return;
  const bool found = rs.find(QStringLiteral("姓名"), name, db::FindStart::First);
  p.message(name + (found ? QStringLiteral(" 已找到！") : QStringLiteral(" 没有找到！")));
}

// ---- clearing and storing ----------------------------------------------------------

bool frmBaoming::store() {
  db::Recordset& rs = entries();
  // Failure is reported here, so callers need only the result, as mnuReset_Click does to hold back
  // its success message.
  if (rs.updateBatch()) return true;
  ui::prompter().message(kStoreFailed + QLatin1Char('\n') + rs.lastError(), ui::MessageKind::Warning);
  return false;
}

void frmBaoming::mnuClear_Click() {
  if (ui::prompter().question(kClearQuestion) != ui::Answer::Yes) return;
  commitOpenEdit(DataGrid1);
  db::Recordset& rs = entries();
  // Comes before the pending test, so that the test sees the recordset after the open cell has
  // been handed over.
  rs.update();
  // With nothing else pending the cleared values go straight to the table;
  // a refused write leaves them pending, as the batch write does.
  if (!rs.hasPendingChanges()) {
    if (clearStoredResults(rs)) {
      DataGrid1->viewport()->update();
      return;
    }
    // Copied before clearResults works on the recordset again, so that the message gives the
    // reason for the refused write.
    const QString why = rs.lastError();
    clearResults(rs);
    DataGrid1->viewport()->update();
    ui::prompter().message(kStoreFailed + QLatin1Char('\n') + why, ui::MessageKind::Warning);
    return;
  }
  // Other changes are waiting, so the results are cleared in the working copy and go out in one
  // batch with them.
  clearResults(rs);
  DataGrid1->viewport()->update();
  store();
}

void frmBaoming::mnuReset_Click() {
  commitOpenEdit(DataGrid1);
  // Re-binding gives the columns the grid's own widths, which are then narrowed.
  model->resetColumnWidths();
  DataGrid1->viewport()->update();
  const bool stored = store();
  // The starting point is the grid's default section size for each column: 100 pixels becomes 1500
  // twips before narrowing with factor 0.6, against 0.8 on load.
  QList<float> widths;
  for (int c = 0; c < 11 && c < model->columnCount(); ++c)
    widths << float(DataGrid1->horizontalHeader()->defaultSectionSize()) * kTwipsPerPixel;
  narrowColumns(widths, 0.6f);
  applyWidths(widths);
  if (stored) ui::prompter().message(kStored);
  showRowCount();
}

void frmBaoming::mnuHelp_Click() { ui::prompter().message(resultsHelpText()); }

void frmBaoming::mnuExit_Click() { hide(); }

// ---- exports --------------------------------------------------------------------------

void frmBaoming::mnuBig_Click() {
  auto& p = ui::prompter();
  db::Recordset& rs = entries();
  if (rs.recordCount() == 0) {
    p.message(kTableEmpty);
    return;
  }
  // Yes sorts as mnuAUnit does, No as mnuAXiang does. The sort must precede the workbook, and it
  // stays on the shared recordset after the export.
  sortBy(p.question(kExportOrderQuestion) == ui::Answer::Yes ? 4 : 0);
  const workbook::Workbook book = allResultsWorkbook(rs);
  movePastEnd(rs);
  entries::presentExport(book, kResultsSheet);
}

void frmBaoming::exportSubset(int which) {
  auto& p = ui::prompter();
  db::Recordset& rs = entries();
  if (rs.recordCount() == 0) {
    p.message(kTableEmpty);
    return;
  }
  // which selects both the export settings and the catalogue list below: 0 for groups, 1 for
  // events, otherwise units. The two choices have to stay in step, or the text would be checked
  // against the wrong list.
  const SubsetExport spec = which == 0 ? groupExport() : which == 1 ? eventExport() : unitExport();
  const QString text = p.input(spec.prompt).value_or(QString());
  const VozerModule& m = vz();
  const QStringList list = which == 0   ? catalogueList(m.groupCodes, m.groupCount)
                           : which == 1 ? catalogueList(m.eventCodes, m.eventCount)
                                        : catalogueList(m.unitNames, m.unitCount);
  // The text must equal a list entry exactly, including case, and is not trimmed as mnuLook_Click
  // does. A cancelled prompt is checked in the same way as typed text.
  if (!list.contains(text)) {
    p.message(spec.refusal);
    return;
  }
  const workbook::Workbook book = subsetResultsWorkbook(rs, spec.field, text);
  movePastEnd(rs);
  entries::presentExport(book, kResultsSheet);
}

void frmBaoming::mnuFzu_Click() { exportSubset(0); }
void frmBaoming::mnuXmu_Click() { exportSubset(1); }
void frmBaoming::mnuDanwei_Click() { exportSubset(2); }

}  // namespace chair
