/*
 * Runs the entries window, a grid over the 运动员 table opened in batch mode: changes gather in
 * Adodc1 until mnuReset_Click writes them. Menu handlers work on that one recordset, often through
 * the entries helpers, so a sort set by a check or an export also changes the order the grid
 * shows. Four pick lists float over grid cells, and openPick_ holds the one in use until its text
 * is committed. settlePendingChanges stands before closing, restoring the order and leaving the
 * program: it takes in unfinished typing, then writes or drops the changes, or tells the caller to
 * stop.
 */
#include "chair/entries/FrmApply.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTableView>

#include "chair/data_control_bar.h"
#include "chair/entries/FrmBmCheck.h"
#include "chair/entries/bib_numbering.h"
#include "chair/entries/entry_checks.h"
#include "chair/entries/entry_exports.h"
#include "chair/entries/entry_lookups.h"
#include "chair/entries/entry_rows.h"
#include "chair/entries/sub_entries.h"
#include "chair/entries/working_copy.h"
#include "chair/forms.h"
#include "chair/meet/FrmUnit.h"
#include "chair/meet/catalogue.h"
#include "chair/netentry/FrmDaoRu.h"
#include "chair/results/frmBaoming.h"
#include "chair/vozer_module.h"
#include "chair/window_util.h"
#include "common/proportional_layout.h"
#include "platform/db/recordset_model.h"
#include "platform/text/basic.h"
#include "platform/ui/prompter.h"

namespace chair {

using namespace entries;

namespace {
const QString kTable = QStringLiteral("运动员");
const QString kEntriesEmpty = QStringLiteral("报名表为空！");
const QString kUnsavedQuestion = QStringLiteral("报名表尚有未保存的修改，现在保存吗？");

// Leaves the recordset after its last row, with no row current. moveNext runs only when moveLast
// succeeded.
void movePastEnd(db::Recordset& rs) {
  if (rs.moveLast()) rs.moveNext();
}

// A named menu of the menu bar, or of another menu.
template <class Menu>
QMenu* subMenu(Menu* into, const char* name, const QString& caption) {
  QMenu* menu = into->addMenu(caption);
  menu->setObjectName(QString::fromLatin1(name));
  return menu;
}

// The box takes typed text as well as a listed value, and NoInsert keeps typed text from being
// added to the list. It stays hidden until DataGrid1_DblClick places it over a cell.
QComboBox* pickList(QWidget* parent, const char* name) {
  auto* box = namedChild<QComboBox>(parent, name);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->hide();
  return box;
}
}  // namespace

// Builds the controls and menus only. The table is opened and the model created in Form_Load, so
// nothing here may rely on rows or on the model.
FrmApply::FrmApply() {
  setWindowTitle(QStringLiteral("报名"));
  // Asks for a title bar without the system menu or the minimize, maximize and close buttons. The
  // ordinary way out is mnuExit; closeEvent deals with a close request that arrives some other
  // way.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* central = namedChild<QWidget>(this, "FrmApplyClient");
  setCentralWidget(central);
  central->resize(tw(11520), tw(7800));

  DataGrid1 = control<QTableView>(central, "DataGrid1", {120, 120, 11280, 5700});
  // Double-click is left out of the edit triggers because DataGrid1_DblClick uses it to open a
  // pick list. Typing or the edit key opens the cell's own editor.
  DataGrid1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);

  Text1 = control<QLineEdit>(central, "Text1", {120, 6000, 300, 360});
  Adodc1Bar = control<DataControlBar>(central, "Adodc1", {480, 5980, 3000, 400}, &Adodc1, QStringLiteral("报名表"));
  Label1 = label(central, "Label1", QString(), {480, 6500, 1400, 360});
  Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Label3 = label(central, "Label3", QStringLiteral("人次"), {1960, 6500, 800, 360});
  Label2 = label(central, "Label2",
                 QStringLiteral(
                     "须知:在报名操作之前,先输入单位表、项目表、分组表，则在报名表相应栏目内只须用鼠标双击选择即可。"
                     "建单位表时单位名称不要用字太多,宜用简称.姓名内统一不夹带空格,特别注意两字姓名."
                     "遇有两个或两个以上运动员姓名相同，必须另取别名（可加A、B、C、等字符以区分）,"
                     "全能项目只用总报一次，其子项拆分报名由电脑完成。非全能的项目码中不得使用“%”符号，"
                     "“自动编号”操作为每运动会分配一个ID编码，完成后建议进行一次检查操作。"),
                 {3600, 5960, 7800, 1700}, kNotice | kTopLeft);

  CmbSex = pickList(central, "CmbSex");
  CmbUnit = pickList(central, "CmbUnit");
  CmbZu = pickList(central, "CmbZu");
  CmbXiang = pickList(central, "CmbXiang");
  // The filter lets eventFilter see each box lose the focus, which is when its text goes into the
  // grid.
  for (QComboBox* box : {CmbSex, CmbUnit, CmbZu, CmbXiang}) box->installEventFilter(this);

  buildMenus();
  common::setAreaSizeTw(this, 11520, 7800);
  connect(DataGrid1, &QTableView::doubleClicked, this, [this] { DataGrid1_DblClick(); });
  reportWriteErrors(Adodc1, this);
  common::layoutSave(this);
}

FrmApply::~FrmApply() = default;

void FrmApply::buildMenus() {
  QMenuBar* bar = menuBar();
  menuItem(bar, mnuAdd, "mnuAdd", QStringLiteral("添加(&A)"));
  mnudel = subMenu(bar, "mnudel", QStringLiteral("删除(&D)"));
  menuItem(mnudel, mnudelAll, "mnudelAll", QStringLiteral("全部"));
  menuItem(mnudel, mnudelPart, "mnudelPart", QStringLiteral("指定行"));
  mnuOU = subMenu(bar, "mnuOU", QStringLiteral("导出(&O)"));
  menuItem(mnuOU, mnuOUT, "mnuOUT", QStringLiteral("报名表"));
  menuItem(mnuOU, mnuBMB, "mnuBMB", QStringLiteral("编码表"));
  menuItem(bar, mnuM, "mnuM", QStringLiteral("电子报名(&M)"));
  connect(mnuM, &QAction::triggered, this, [] { showForm<FrmDaoRu>(); });
  menuItem(bar, mnuHAO, "mnuHAO", QStringLiteral("自动编号(&H)"));

  mnuCheck = subMenu(bar, "mnuCheck", QStringLiteral("检查(&C)"));
  menuItem(mnuCheck, mnuRS, "mnuRS", QStringLiteral("名额限制"));
  mnuCheck->addSeparator();
  mnuSame = subMenu(mnuCheck, "mnuSame", QStringLiteral("运动员姓名"));
  menuItem(mnuSame, mnuChkFZ, "mnuChkFZ", QStringLiteral("有否同名及兼项校验"));
  mnuSame->addSeparator();
  menuItem(mnuSame, mnuChkN, "mnuChkN", QStringLiteral("是否有空名"));
  menuItem(mnuSame, mnuXMsort, "mnuXMsort", QStringLiteral("按姓名排序"));
  menuItem(mnuSame, mnuOldSort, "mnuOldSort", QStringLiteral("恢复原序"));
  mnuCheck->addSeparator();
  menuItem(mnuCheck, mnuChkUnit, "mnuChkUnit", QStringLiteral("单位"));
  menuItem(mnuCheck, mnuChkXiang, "mnuChkXiang", QStringLiteral("项目"));
  menuItem(mnuCheck, mnuChkZu, "mnuChkZu", QStringLiteral("分组"));
  menuItem(mnuCheck, mnuChkID, "mnuChkID", QStringLiteral("ID"));
  mnuCheck->addSeparator();
  menuItem(mnuCheck, mnuId, "mnuId", QStringLiteral("修正同名ID"));

  mnuLook = subMenu(bar, "mnuLook", QStringLiteral("寻找(&L)"));
  menuItem(mnuLook, mnuLookName, "mnuLookName", QStringLiteral("姓名"));
  menuItem(mnuLook, mnuLookID, "mnuLookID", QStringLiteral("编码"));

  mnuX = subMenu(bar, "mnuX", QStringLiteral("排序(&S)"));
  menuItem(mnuX, mnuUZX, "mnuUZX", QStringLiteral("按单位分组项目"));
  menuItem(mnuX, mnuXZU, "mnuXZU", QStringLiteral("按项目分组单位"));
  menuItem(mnuX, mnuZXU, "mnuZXU", QStringLiteral("按分组项目单位"));
  menuItem(mnuX, mnuBYID, "mnuBYID", QStringLiteral("按ID"));
  menuItem(mnuX, mnuXmX, "mnuXmX", QStringLiteral("按姓名项目"));
  mnuX->addSeparator();
  menuItem(mnuX, mnuOX, "mnuOX", QStringLiteral("恢复原序"));

  mnuQN = subMenu(bar, "mnuQN", QStringLiteral("全能项目"));
  menuItem(mnuQN, mnuAddZiXiang, "mnuAddZiXiang", QStringLiteral("拆分子项报名"));
  menuItem(mnuQN, mnuCutZiXiang, "mnuCutZiXiang", QStringLiteral("合并一项报名"));

  menuItem(bar, mnuReset, "mnuReset", QStringLiteral("刷新(&R)"));
  menuItem(bar, mnuExit, "mnuExit", QStringLiteral("确认并关闭(&E)"));

  // The action pointers are copied into this table, so it has to stay below the menuItem calls
  // that set them. mnuReset is connected apart because its handler returns bool and does not match
  // the table's pointer type; mnuM opens another window and needs no handler.
  const std::pair<QAction*, void (FrmApply::*)()> handlers[] = {
      {mnuAdd, &FrmApply::mnuAdd_Click},         {mnudelAll, &FrmApply::mnudelAll_Click},
      {mnudelPart, &FrmApply::mnudelPart_Click}, {mnuOUT, &FrmApply::mnuOUT_Click},
      {mnuBMB, &FrmApply::mnuBMB_Click},         {mnuHAO, &FrmApply::mnuHAO_Click},
      {mnuRS, &FrmApply::mnuRS_Click},           {mnuChkFZ, &FrmApply::mnuChkFZ_Click},
      {mnuChkN, &FrmApply::mnuChkN_Click},       {mnuXMsort, &FrmApply::mnuXMsort_Click},
      {mnuOldSort, &FrmApply::mnuOldSort_Click}, {mnuChkUnit, &FrmApply::mnuChkUnit_Click},
      {mnuChkXiang, &FrmApply::mnuChkXiang_Click}, {mnuChkZu, &FrmApply::mnuChkZu_Click},
      {mnuChkID, &FrmApply::mnuChkID_Click},     {mnuId, &FrmApply::mnuId_Click},
      {mnuLookName, &FrmApply::mnuLookName_Click}, {mnuLookID, &FrmApply::mnuLookID_Click},
      {mnuUZX, &FrmApply::mnuUZX_Click},         {mnuXZU, &FrmApply::mnuXZU_Click},
      {mnuZXU, &FrmApply::mnuZXU_Click},         {mnuBYID, &FrmApply::mnuBYID_Click},
      {mnuXmX, &FrmApply::mnuXmX_Click},         {mnuOX, &FrmApply::mnuOX_Click},
      {mnuAddZiXiang, &FrmApply::mnuAddZiXiang_Click},
      {mnuCutZiXiang, &FrmApply::mnuCutZiXiang_Click}, {mnuExit, &FrmApply::mnuExit_Click}};
  for (const auto& [action, handler] : handlers)
    connect(action, &QAction::triggered, this, handler);
  connect(mnuReset, &QAction::triggered, this, [this] { mnuReset_Click(); });
}

// ---- load, layout, closing --------------------------------------------------

void FrmApply::Form_Load() {
  // A table that cannot be opened is reported by the main window, which ends the program.
  static_cast<void>(Adodc1.open(vz().connString, kTable, db::LockMode::Batch));
  model = new db::RecordsetModel(&Adodc1, this);
  model->attach(DataGrid1);
  centreOnScreen(this);
  hideResultColumns();
  fillPickLists();
  showRowCount();
}

// Each list is cleared before it is filled, so the method can run again after the units, groups or
// events change. The unit names come from the units window's recordset, the codes from the arrays
// and counts in vz(), and the same unit list is handed to setUnitCatalogue.
void FrmApply::fillPickLists() {
  CmbSex->clear();
  CmbSex->addItems({QStringLiteral("男"), QStringLiteral("女")});
  const QStringList units = unitPickList(loadForm<FrmUnit>().Adodc1);
  CmbUnit->clear();
  CmbUnit->addItems(units);
  const VozerModule& m = vz();
  CmbZu->clear();
  CmbZu->addItems(catalogueList(m.groupCodes, m.groupCount));
  CmbXiang->clear();
  CmbXiang->addItems(catalogueList(m.eventCodes, m.eventCount));
  setUnitCatalogue(units);
}

void FrmApply::hideResultColumns() {
  if (!model) return;
  // The first six columns, 0 to 5, stay visible. The pick lists serve columns 2 to 5 of them, and
  // mnuOUT_Click exports the same six.
  for (int c = 6; c < Adodc1.fieldCount(); ++c) model->setColumnHidden(c, true);
}

void FrmApply::showRowCount() { Label1->setText(QString::number(Adodc1.recordCount())); }

void FrmApply::Form_Resize() {
  common::LayoutSettings settings;
  settings.guarded = true;
  settings.guard = mainWindow();
  common::layoutApply(this, settings);
}

void FrmApply::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  Form_Resize();
}

// Takes in both kinds of unfinished input, the text of an open pick list and the text of an open
// cell editor.
void FrmApply::commitOpenEdits() {
  if (openPick_) commitPickList(openPick_);
  // A cell still being typed in is a change like any other: a menu command
  // does not take the focus from the grid, so its editor would never commit.
  const QModelIndex index = DataGrid1->currentIndex();
  // indexWidget gives the open editor of the current cell, or null when there is none.
  // setModelData copies its text into the model without closing it, so the user can go on typing
  // if the command is then cancelled.
  if (QWidget* editor = index.isValid() ? DataGrid1->indexWidget(index) : nullptr)
    DataGrid1->itemDelegateForIndex(index)->setModelData(editor, model, index);
}

// True means the caller may go on: nothing was pending, or the changes were written or dropped.
// False means they are still pending, because the user cancelled or the write failed. With ask
// false the changes are written without a question.
bool FrmApply::settlePendingChanges(bool ask) {
  if (!Adodc1.isOpen()) return true;
  // Comes before the pending test, which would otherwise miss text still in an editor and let the
  // caller discard it.
  commitOpenEdits();
  if (!Adodc1.hasPendingChanges()) return true;
  switch (ask ? ui::prompter().questionCancel(kUnsavedQuestion) : ui::Answer::Yes) {
    case ui::Answer::Yes:
      return mnuReset_Click();
    case ui::Answer::No:
      // Dropping the batch also takes back added rows, so the count is shown again.
      Adodc1.cancelBatch();
      showRowCount();
      return true;
    case ui::Answer::Cancel:
      return false;
  }
  return false;
}

void FrmApply::closeEvent(QCloseEvent* event) {
  // The window lives for the whole run: closing only hides it.
  event->ignore();
  // A cancelled question or a failed write leaves the window open with its changes.
  if (settlePendingChanges()) hide();
}

// A window that was never loaded has nothing to settle, so the answer is true and the window is
// not built just to ask.
bool settleEntriesBeforeExit(bool ask) {
  FrmApply* w = loadedForm<FrmApply>();
  return !w || w->settlePendingChanges(ask);
}

// ---- lookups -----------------------------------------------------------------

QString FrmApply::IDToUnit(const QString& strID) { return idToUnit(Adodc1, strID); }
QString FrmApply::NameToID(const QString& strName) { return nameToId(Adodc1, strName); }
QString FrmApply::uDaiHao(const QString& Unit) {
  return unitCodeOf(loadForm<FrmUnit>().Adodc1, Unit);
}

// ---- pick lists ------------------------------------------------------------------

void FrmApply::DataGrid1_DblClick() {
  const QModelIndex index = DataGrid1->currentIndex();
  if (!index.isValid()) return;
  QComboBox* box = nullptr;
  // Only these four columns have a list; a double-click in another column does nothing.
  switch (index.column()) {
    case 2: box = CmbSex; break;
    case 3: box = CmbUnit; break;
    case 4: box = CmbZu; break;
    case 5: box = CmbXiang; break;
    default: return;
  }
  if (openPick_ && openPick_ != box) commitPickList(openPick_);
  const QRect cell = DataGrid1->visualRect(index);
  // The cell's rectangle is in viewport coordinates, while the box is a child of the central
  // widget, so the corner has to be mapped before the move.
  const QPoint topLeft = DataGrid1->viewport()->mapTo(centralWidget(), cell.topLeft());
  box->move(topLeft);
  box->resize(DataGrid1->columnWidth(index.column()), box->sizeHint().height());
  // The box starts with the cell's present text, so leaving it without a choice writes the same
  // value back.
  box->setEditText(Adodc1.recordCount() > 0 ? index.data(Qt::EditRole).toString() : QString());
  openPick_ = box;
  box->show();
  box->raise();
  box->setFocus();
}

void FrmApply::commitPickList(QComboBox* box) {
  if (openPick_ != box) return;
  // Cleared before hide(), because hiding a box that has the focus sends a focus-out event that
  // comes back here through eventFilter. The test above then ends that second call, and the value
  // is written once.
  openPick_ = nullptr;
  const QModelIndex index = DataGrid1->currentIndex();
  if (Adodc1.recordCount() > 0 && index.isValid())
    model->setData(index, box->currentText(), Qt::EditRole);
  box->hide();
}

// Commits a pick list when the focus really leaves it. The event is still passed to the base
// class, so the box does its own focus handling.
bool FrmApply::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    // Opening the box's own list or switching windows is not leaving it. The
    // first opening of a list also hands the focus to the list itself.
    const auto* box = qobject_cast<QComboBox*>(watched);
    // The drop-down list sits in a window of its own, so focus inside it has to be recognised by
    // that window and its children.
    const QWidget* list = box ? box->view()->window() : nullptr;
    const QWidget* now = QApplication::focusWidget();
    const bool intoOwnList = list && now && (now == list || list->isAncestorOf(now));
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !intoOwnList) {
      if (watched == CmbSex) CmbSex_Validate();
      if (watched == CmbUnit) CmbUnit_Validate();
      if (watched == CmbZu) CmbZu_Validate();
      if (watched == CmbXiang) CmbXiang_Validate();
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void FrmApply::CmbSex_Validate() { commitPickList(CmbSex); }
void FrmApply::CmbUnit_Validate() { commitPickList(CmbUnit); }
void FrmApply::CmbZu_Validate() { commitPickList(CmbZu); }
void FrmApply::CmbXiang_Validate() { commitPickList(CmbXiang); }

// ---- adding, deleting, finding, sorting ----------------------------------------

void FrmApply::mnuAdd_Click() {
  // Read once, before rows are added; each new row then takes its offset k from this same number.
  // With 7 as the largest and three rows asked for, nextTemporaryId gets (7, 1), (7, 2) and (7,
  // 3).
  const double largest = largestTemporaryNumber(readEntries(Adodc1));
  const int n = addRowsAnswer(ui::prompter().input(
      QStringLiteral("可一次添加多行报名，请输入你需要的行数，默认值为 1 行！"), QStringLiteral("1"),
      QStringLiteral("添加报名行")));
  // Zero ends without a word, while a negative number or one above 100 gets the message. So 1 to
  // 100 rows can be added at a time.
  if (n == 0) return;
  if (n < 0 || n > 100) {
    ui::prompter().message(QStringLiteral("行数不合理或太多，请重输！"));
    return;
  }
  for (int k = 1; k <= n; ++k) Adodc1.addNew({kColID}, {nextTemporaryId(largest, k)});
  Adodc1.update();
  hideResultColumns();
  showRowCount();
  model->showCurrentRow();
}

void FrmApply::mnudelAll_Click() {
  auto& p = ui::prompter();
  if (p.question(QStringLiteral("确认删除全表所有报名运动员吗?")) != ui::Answer::Yes) return;
  if (p.question(QStringLiteral("确认删除全表所有报名运动员吗?请再确认一次.")) != ui::Answer::Yes)
    return;
  if (Adodc1.recordCount() == 0) return;
  // The bookmarks of the whole table are gathered before the first deletion, so the walk over the
  // rows is not disturbed by rows going away.
  const QVector<db::Bookmark> marks = bookmarksOf(Adodc1);
  deleteEntryRows(Adodc1, QList<db::Bookmark>(marks.begin(), marks.end()));
  showRowCount();
}

void FrmApply::mnudelPart_Click() {
  const QList<db::Bookmark> marks = model->selectedBookmarks();
  if (marks.isEmpty()) return;
  if (!confirmDeletion(marks.size(), QStringLiteral("行运动员"))) return;
  deleteEntryRows(Adodc1, marks);
  // The selection still refers to the rows just deleted, so it is cleared.
  model->clearSelection();
  showRowCount();
}

void FrmApply::find(const QString& prompt, const QString& field) {
  // Cancel and a blank answer both become an empty string here and end the search without a
  // message.
  const QString answer = basic::Trim(ui::prompter().input(prompt).value_or(QString()));
  if (answer.isEmpty() || Adodc1.recordCount() == 0) return;
  // The search starts at the first row wherever the current row is, so it does not step on to a
  // further match when repeated.
  const bool found = Adodc1.find(field, answer, db::FindStart::First);
  ui::prompter().message(answer + (found ? QStringLiteral(" 已找到！") : QStringLiteral(" 没有找到！")));
}

void FrmApply::mnuLookName_Click() { find(QStringLiteral("输入要寻找的运动员姓名:"), kColName); }
void FrmApply::mnuLookID_Click() { find(QStringLiteral("输入要寻找的运动员编码:"), kColID); }

// The text lists column names, the most significant first: "单位,组码,项目码" orders by unit, then by
// group within a unit, then by event within a group. An empty table keeps the sort it had.
void FrmApply::sortBy(const QString& text) {
  if (Adodc1.recordCount() == 0) return;
  Adodc1.moveFirst();
  Adodc1.setSort(text);
}

void FrmApply::mnuUZX_Click() { sortBy(QStringLiteral("单位,组码,项目码")); }
void FrmApply::mnuXZU_Click() { sortBy(QStringLiteral("项目码,组码,单位")); }
void FrmApply::mnuZXU_Click() { sortBy(QStringLiteral("组码,项目码,单位")); }
void FrmApply::mnuBYID_Click() { sortBy(QStringLiteral("ID")); }
void FrmApply::mnuXmX_Click() { sortBy(QStringLiteral("姓名,项目码")); }
void FrmApply::mnuXMsort_Click() { sortBy(QStringLiteral("姓名")); }

// Reading the table again would silently drop typed, unwritten entries, so
// both restoring commands settle the pending changes first.
void FrmApply::mnuOX_Click() {
  if (Adodc1.recordCount() == 0) return;
  // On false the table is not read again and the sort stays, so the pending changes survive.
  if (!settlePendingChanges()) return;
  Adodc1.moveFirst();
  Adodc1.clearSort();
  common::requeryOrTell(Adodc1);
  showRowCount();
}

// Does the same as mnuOX_Click, except that it also reads the table again when no rows are shown.
void FrmApply::mnuOldSort_Click() {
  if (!settlePendingChanges()) return;
  Adodc1.clearSort();
  common::requeryOrTell(Adodc1);
  showRowCount();
}

// ---- numbering --------------------------------------------------------------------

void FrmApply::mnuHAO_Click() {
  auto& p = ui::prompter();
  const auto rule = numberingRuleOf(p.input(numberingRulePrompt(), QStringLiteral("1"),
                                            kNumberingRuleTitle));
  // An answer that gives no rule stops here, before a row is touched.
  if (!rule) {
    p.message(QStringLiteral("选择错误，只能输入1 或者 2！"));
    return;
  }
  if (Adodc1.recordCount() == 0) return;
  const VozerModule& m = vz();
  p.message(numberingCountsMessage(m.unitCount, m.groupCount, m.eventCount));
  // The counts are shown first, so the user sees the unit count that this test refuses.
  if (m.unitCount < 1) {
    p.message(QStringLiteral("请确定单位数不少于一！"));
    return;
  }
  const NumberingOutcome out = numberEntries(Adodc1, loadForm<FrmUnit>().Adodc1, *rule);
  // numberEntries hands its messages back instead of showing them, so they appear after the
  // numbering has ended.
  for (const QString& text : out.messages) p.message(text);
}

void FrmApply::mnuId_Click() {
  if (Adodc1.recordCount() == 0) return;
  if (ui::prompter().question(kCorrectionQuestion) != ui::Answer::Yes) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const CorrectionOutcome out = correctEntries(Adodc1);
  // Override cursors stack, so each set needs one restore. It comes before the message, which
  // would otherwise appear under the wait cursor.
  QApplication::restoreOverrideCursor();
  if (!out.stopMessage.isEmpty()) ui::prompter().message(out.stopMessage);
}

// ---- sub-entries ----------------------------------------------------------------------

void FrmApply::mnuAddZiXiang_Click() {
  auto& p = ui::prompter();
  if (p.question(kSplitQuestion) != ui::Answer::Yes) return;
  const VozerModule& m = vz();
  // An empty text means the catalogue can be used. The test comes before splitEntries, so a fault
  // leaves the entries as they were.
  const QString fault = combinedCatalogueFault(m);
  if (!fault.isEmpty()) {
    p.message(fault);
    return;
  }
  // With no entries there is nothing to split; only the sort order is set, and no completion
  // message follows.
  if (Adodc1.recordCount() == 0) {
    Adodc1.setSort(QStringLiteral("姓名,项目码"));
    return;
  }
  splitEntries(Adodc1, m);
  p.message(splitDoneMessage(m.allRoundCount));
  showRowCount();
}

void FrmApply::mnuCutZiXiang_Click() {
  auto& p = ui::prompter();
  if (p.question(kMergeQuestion) != ui::Answer::Yes) return;
  if (Adodc1.recordCount() == 0) return;
  // The plan is made before the second question so that the question can give the exact number of
  // rows. The same list is deleted below, so Adodc1 must not be sorted or changed in between.
  const MergePlan plan = planMerge(EntryView(Adodc1));
  // A row number of 0 or more means the plan found a row that forbids merging, and the command
  // ends with nothing deleted.
  if (plan.pointsRow >= 0) {
    p.message(kMergePointsPresent);
    return;
  }
  if (p.question(mergeCountQuestion(plan.subRows.size())) != ui::Answer::Yes) return;
  // This message only informs; the last chance to refuse is the question before it.
  p.message(kMergeWarning);
  deleteEntryRowsAt(Adodc1, plan.subRows);
  showRowCount();
}

// ---- checks -----------------------------------------------------------------------------

void FrmApply::check(const CheckPlan& plan) {
  // Only the rows a check can stop at need their bookmarks kept.
  const QHash<int, db::Bookmark> marks = stopBookmarks(Adodc1, plan);
  // The bookmarks are taken before the check runs, keyed by the row number that stoppedAt will
  // give.
  const CheckRun run = entries::runCheck(plan);
  // A check that stopped leaves its row current, so the user can correct it at once. A negative
  // number means it ran through, and then no row is current.
  if (run.stoppedAt >= 0)
    Adodc1.setBookmark(marks.value(run.stoppedAt));
  else
    movePastEnd(Adodc1);
}

void FrmApply::mnuChkFZ_Click() {
  if (Adodc1.recordCount() == 0) return;
  // Sorting brings equal names into neighbouring rows. It has to come before the EntryView is
  // made, so that row numbers in the plan match the order of the table. The sort stays on
  // afterwards; mnuOldSort_Click removes it.
  Adodc1.setSort(QStringLiteral("姓名"));
  check(sameNameCheck(EntryView(Adodc1)));
}

void FrmApply::mnuChkN_Click() {
  if (Adodc1.recordCount() == 0) return;
  check(blankNameCheck(EntryView(Adodc1)));
}

// The unit, event and group checks share this path. They set no sort, so rows are checked in the
// order the grid shows.
void FrmApply::checkCatalogue(CatalogueField field) {
  if (Adodc1.recordCount() == 0) return;
  check(catalogueCheck(EntryView(Adodc1), field, vz()));
}

void FrmApply::mnuChkUnit_Click() { checkCatalogue(CatalogueField::Unit); }
void FrmApply::mnuChkXiang_Click() { checkCatalogue(CatalogueField::Event); }
void FrmApply::mnuChkZu_Click() { checkCatalogue(CatalogueField::Group); }

void FrmApply::mnuChkID_Click() {
  if (Adodc1.recordCount() == 0) return;
  // Rows with one ID come together and are ordered by name within it, so a second name under the
  // same ID lies next to the first.
  Adodc1.setSort(QStringLiteral("ID,姓名"));
  check(idCheck(EntryView(Adodc1)));
}

void FrmApply::mnuRS_Click() { showForm<FrmBmCheck>(); }

// ---- exports --------------------------------------------------------------------------------

void FrmApply::mnuOUT_Click() {
  auto& p = ui::prompter();
  if (Adodc1.recordCount() == 0) {
    p.message(kEntriesEmpty);
    return;
  }
  const bool byUnit =
      p.question(QStringLiteral("按单位排序吗？点“是”按单位排序，“否”则按项目排序。")) == ui::Answer::Yes;
  // Set before readEntries, so that the workbook gets its rows in the chosen order. The grid keeps
  // this order after the export.
  Adodc1.setSort(byUnit ? QStringLiteral("单位,组码,项目码") : QStringLiteral("项目码,组码,单位"));
  QStringList header;
  for (int c = 0; c < 6 && c < Adodc1.fieldCount(); ++c) header << Adodc1.fieldName(c);
  const workbook::Workbook book = entryTableWorkbook(header, readEntries(Adodc1));
  movePastEnd(Adodc1);
  presentExport(book, kEntrySheet);
}

void FrmApply::mnuBMB_Click() {
  if (Adodc1.recordCount() == 0) {
    ui::prompter().message(QStringLiteral("运动员表为空！"));
    return;
  }
  // The sort has to precede readEntries here too: rows reach the workbook by unit, then by name.
  Adodc1.setSort(QStringLiteral("单位,姓名"));
  const workbook::Workbook book = bibTableWorkbook(readEntries(Adodc1));
  movePastEnd(Adodc1);
  presentExport(book, kBibSheet);
}

// ---- writing and closing ------------------------------------------------------------------

bool FrmApply::mnuReset_Click() {
  // The results window is built again on the stored rows.
  unloadForm<frmBaoming>();
  // Comes before updateBatch, so that the row in hand is settled before the gathered changes are
  // written.
  Adodc1.update();
  const bool written = Adodc1.updateBatch();
  // A failure is reported but does not end the method: the grid and the count are refreshed and
  // the results window is loaded again either way. The caller learns of it from the return value.
  if (!written)
    ui::prompter().message(entries::writeFailureMessage(Adodc1), ui::MessageKind::Warning);
  DataGrid1->viewport()->update();
  showRowCount();
  loadForm<frmBaoming>();
  return written;
}

void FrmApply::mnuExit_Click() {
  if (openPick_) commitPickList(openPick_);
  // Taking the focus from the grid makes an open cell editor commit, as Qt's item delegates do
  // when focus is lost. That has to happen before mnuReset_Click writes the batch.
  Text1->setFocus();
  for (QComboBox* box : {CmbSex, CmbUnit, CmbZu, CmbXiang}) {
    // isHidden tells whether the box itself was hidden, whatever the state of its window. A box
    // still showing holds a value not yet written, so the window stays open.
    if (!box->isHidden()) {
      ui::prompter().message(QStringLiteral("仍然有可见的选项下拉表值未确定！"));
      return;
    }
  }
  // The window goes away only after a successful write. hide() is called directly, so closeEvent
  // and its question about unsaved changes are not involved.
  if (mnuReset_Click()) hide();
}

}  // namespace chair
