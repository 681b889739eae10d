/*
 * Builds the chair's main window with its menus, prepares the program's working state, and sends
 * menu commands to other windows, notices or exports. The constructor only makes and places the
 * widgets; Form_Load then opens the statistics table, loads other windows hidden and fills the
 * event and group lists. A failure on the way clears loadOk_, which decides later whether closing
 * asks about unwritten work, whether settings are saved and which exit status is given. Closing
 * runs through closeEvent, which may still refuse, and then Form_Unload, which ends the event
 * loop.
 */
#include "chair/mainwindow/FrmChair.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>

#include "chair/awards/FrmGG.h"
#include "chair/awards/FrmJiangZhang.h"
#include "chair/booklet/FrmCE.h"
#include "chair/booklet/FrmSaiXu.h"
#include "chair/data_control_bar.h"
#include "chair/entries/FrmApply.h"
#include "chair/entries/entry_exports.h"
#include "chair/field_sheets/FrmTSaiBiao.h"
#include "chair/field_sheets/score_sheet.h"
#include "chair/entries/FrmJX.h"
#include "chair/forms.h"
#include "chair/heats/FrmJLB.h"
#include "chair/mainwindow/grid_tools.h"
#include "chair/meet/FrmHelp.h"
#include "chair/meet/FrmUnit.h"
#include "chair/meet/FrmXiang.h"
#include "chair/meet/FrmZu.h"
#include "chair/meet/catalogue.h"
#include "chair/netentry/FrmINname.h"
#include "chair/netentry/FrmNetS.h"
#include "chair/qualification/FrmSaici.h"
#include "chair/reports/FrmPJL.h"
#include "chair/reports/FrmQurry.h"
#include "chair/reports/FrmRS.h"
#include "chair/reports/FrmRsUnit.h"
#include "chair/reports/FrmUZ.h"
#include "chair/reports/FrmXiangZu.h"
#include "chair/reports/FrmZF.h"
#include "chair/results/FrmHisJL.h"
#include "chair/results/FrmJFset.h"
#include "chair/results/frmBaoming.h"
#include "chair/vozer_module.h"
#include "chair/window_util.h"
#include "common/proportional_layout.h"
#include "platform/db/recordset_model.h"
#include "platform/text/basic.h"
#include "platform/ui/app_setup.h"
#include "platform/ui/prompter.h"
#include "platform/ui/settings_store.h"

namespace chair {

namespace {
// The new separator is stored in the caller's member through `slot` as well as returned. The menu
// owns it, so the member is only a reference to it.
QAction* separator(QMenu* menu, QAction*& slot, const char* name) {
  slot = menu->addSeparator();
  slot->setObjectName(QString::fromUtf8(name));
  return slot;
}

// A top-level menu passes `bar` and a nested one passes `into`, with null for the other. The menu
// belongs to `parent`, because addMenu does not take ownership. The menu and the action that
// stands for it carry the same object name.
QMenu* submenu(QWidget* parent, QMenuBar* bar, QMenu* into, const char* name, const char* caption) {
  auto* m = new QMenu(QString::fromUtf8(caption), parent);
  m->setObjectName(QString::fromUtf8(name));
  m->menuAction()->setObjectName(QString::fromUtf8(name));
  if (bar) bar->addMenu(m);
  if (into) into->addMenu(m);
  return m;
}

// The main window records its layout with "Tim" as one more skip word, and
// keeps the height of its drop-down lists.
common::LayoutSettings chairLayout(QWidget* self) {
  // Built afresh on each call, so the recording in the constructor and every later application in
  // Form_Resize work with the same settings. A change here affects both.
  common::LayoutSettings s;
  s.recordSkip = {"mnu", "MSComm", "MNU", "CDg", "Tim"};
  s.applySkip = {"Tim", "mnu", "MSComm", "MNU", "CDg"};
  s.noHeight = {"Cmb", "Comb", "cmb"};
  s.guarded = true;
  s.guard = self;
  return s;
}
}  // namespace

FrmChair::FrmChair() {
  setWindowTitle(QStringLiteral("Tarvex 运动会自动化系统--------主席台工作站"));
  setObjectName("FrmChair");
  auto* central = namedChild<QWidget>(this, "FrmChairBody");
  setCentralWidget(central);
  buildMenus();

  // The bar is tied to the AdcM member, which is not open yet; Form_Load opens it.
  AdcMBar = control<DataControlBar>(central, "AdcM", {60, 60, 1800, 360}, &AdcM, QStringLiteral("统计表"));
  // The grid starts at 1920, which is 60 past the bar's right edge at 60 + 1800. It ends at 1920 +
  // 13380 = 15300, 60 short of the area width of 15360 set below.
  DGdm = control<QTableView>(central, "DGdm", {1920, 60, 13380, 4300});
  // Questions open over the grid: the lane panel below stays in view while
  // the official answers.
  ui::setPromptArea(this, DGdm);

  buildIntake(central);

  buildMessagePanel(central);

  common::setAreaSizeTw(this, 15360, 10800);
  reportWriteErrors(AdcM, this);
  setMainWindow(this);
  // This comes last because it records the widgets as they are placed now, and Form_Resize applies
  // that record. A widget placed after this call would not be recorded in its position.
  common::layoutSave(this, chairLayout(this));
}

FrmChair::~FrmChair() = default;

// Items appear in the order of the calls, so moving a line moves the item on screen. The menu and
// action members have no value until this has run, which is why the constructor calls it before
// anything else uses them.
void FrmChair::buildMenus() {
  QMenuBar* bar = menuBar();

  MNUFILE = submenu(this, bar, nullptr, "MNUFILE", "文件(&F)");
  menuItem(MNUFILE, mnuIN, "mnuIN", "导入名单");
  separator(MNUFILE, mnubm, "mnubm");
  menuItem(MNUFILE, mnuNetBM, "mnuNetBM", "网络报名");
  menuItem(MNUFILE, mnudzbm, "mnudzbm", "电子报名");
  separator(MNUFILE, mnuNet, "mnuNet");
  menuItem(MNUFILE, MNUOUT, "MNUOUT", "导出检录进程表(&O)");
  separator(MNUFILE, mnuspace, "mnuspace");
  menuItem(MNUFILE, MNUEXIT, "MNUEXIT", "退出(&X)");

  mnuInput = submenu(this, bar, nullptr, "mnuInput", "输入(&I)");
  menuItem(mnuInput, mnuUnit, "mnuUnit", "单位");
  separator(mnuInput, mnuspace1, "mnuspace1");
  menuItem(mnuInput, mnuXiang, "mnuXiang", "项目");
  separator(mnuInput, mnuspace2, "mnuspace2");
  menuItem(mnuInput, mnuZU, "mnuZU", "分组");
  separator(mnuInput, mnuspace5, "mnuspace5");
  menuItem(mnuInput, mnuJF, "mnuJF", "计分规定");
  separator(mnuInput, mnuSpace4, "mnuSpace4");
  menuItem(mnuInput, mnuHisJL, "mnuHisJL", "历史记录");
  separator(mnuInput, mnuus, "mnuus");
  menuItem(mnuInput, mnuApply, "mnuApply", "报名(&M)");

  mnuEdit = submenu(this, bar, nullptr, "mnuEdit", "编辑(&E)");
  menuItem(mnuEdit, mnuCount, "mnuCount", "查询(&C)");
  // No bar is passed, so this menu hangs inside mnuEdit, between the query item above and the
  // separator added after its own items.
  MNUTJ = submenu(this, nullptr, mnuEdit, "MNUTJ", "统计(&S)");
  menuItem(MNUTJ, mnuJX, "mnuJX", "运动员兼项");
  separator(MNUTJ, mnusss, "mnusss");
  menuItem(MNUTJ, mnuFZ, "mnuFZ", "报名人次-按项目分组");
  menuItem(MNUTJ, mnuRs, "mnuRs", "报名人次-按单位项目");
  menuItem(MNUTJ, mnuUZ, "mnuUZ", "报名人次-按单位分组");
  separator(MNUTJ, mnuline, "mnuline");
  menuItem(MNUTJ, mnuRsUnit, "mnuRsUnit", "运动员人数—按单位");
  separator(mnuEdit, mnus10, "mnus10");
  menuItem(mnuEdit, mnuSaici, "mnuSaici", "录取(&L)");
  separator(mnuEdit, mnuss, "mnuss");
  menuItem(mnuEdit, mnuBrush, "mnuBrush", "检录进程表");

  mnuShuru = submenu(this, bar, nullptr, "mnuShuru", "输出(&O)");
  menuItem(mnuShuru, mnuZhiXuCe, "mnuZhiXuCe", "秩序册和日程[赛前]");
  separator(mnuShuru, mnuloo, "mnuloo");
  mnuBank = submenu(this, nullptr, mnuShuru, "mnuBank", "田赛空白表[赛前]");
  menuItem(mnuBank, mnuTou, "mnuTou", "投掷类");
  menuItem(mnuBank, mnuYuan, "mnuYuan", "跳远类");
  menuItem(mnuBank, mnuGao, "mnuGao", "跳高类");
  separator(mnuShuru, mnuBline1, "mnuBline1");
  menuItem(mnuShuru, mnubmb, "mnubmb", "运动员编码表[赛前]");
  menuItem(mnuShuru, mnuYDY, "mnuYDY", "运动员记录表-田赛和不分道径赛[赛前]");
  menuItem(mnuShuru, mnujsj, "mnujsj", "径赛检录表[赛前]");
  separator(mnuShuru, mnus1, "mnus1");
  menuItem(mnuShuru, mnuSC, "mnuSC", "赛程进度[赛中]");
  separator(mnuShuru, mnuSPace3, "mnuSPace3");
  menuItem(mnuShuru, mnuBaoming, "mnuBaoming", "总成绩表[赛后]");
  separator(mnuShuru, mnuS2, "mnuS2");
  menuItem(mnuShuru, mnuJLtj, "mnuJLtj", "新记录及奖牌统计[赛后]");
  separator(mnuShuru, mnus4, "mnus4");
  menuItem(mnuShuru, mnuZF, "mnuZF", "团体总分表[赛后]");

  mnuReport = submenu(this, bar, nullptr, "mnuReport", "公告(&G)");
  menuItem(mnuReport, mnuJSfen, "mnuJSfen", "比赛成绩");

  // This item sits on the bar itself and not in a menu. Walking the menus does not reach it, so
  // enableMenus adds it by name, as it does for mnuMerge and mnuHelp.
  menuItem(bar, mnuAward, "mnuAward", QStringLiteral("奖状证书(&A)"));

  mnuX = submenu(this, bar, nullptr, "mnuX", "转换(&X)");
  menuItem(mnuX, mnuX1, "mnuX1", "按姓名转换单位和编码(对统计表操作)");
  menuItem(mnuX, mnuX2, "mnuX2", "按编码转换姓名和单位(对统计表操作)");
  separator(mnuX, mnul, "mnul");
  menuItem(mnuX, mnuX4, "mnuX4", "按姓名转换单位和编码(对栏目组操作)");
  menuItem(mnuX, mnuX3, "mnuX3", "按编码转换姓名和单位(对栏目组操作)");

  mnuK = submenu(this, bar, nullptr, "mnuK", "校核(&K)");
  menuItem(mnuK, mnuKSel, "mnuKSel", "校核选定的小组");
  menuItem(mnuK, mnuKAll, "mnuKAll", "校核所有决赛小组");

  mnuLock = submenu(this, bar, nullptr, "mnuLock", "锁定(&L)");
  menuItem(mnuLock, mnuLockTable, "mnuLockTable", "禁止编辑统计表");
  menuItem(mnuLock, mnuUnlock, "mnuUnlock", "允许编辑统计表");

  menuItem(bar, mnuMerge, "mnuMerge", QStringLiteral("合并(&H)"));
  menuItem(bar, mnuHelp, "mnuHelp", QStringLiteral("帮助(&H)"));

  // The menu is a child of the window but is not added to the bar. Its item is neither in the
  // handler table below nor among the menus that enableMenus walks, so neither of them connects or
  // greys it.
  mnuChange = namedChild<QMenu>(this, "mnuChange", QString());
  menuItem(mnuChange, mnuMToid, "mnuMToid", QStringLiteral("转换为:"));

  // The table copies the action pointers, so it has to stand after the menuItem calls that set
  // them. A new command needs a row here to be connected and an entry in workingMenus to be
  // enabled.
  const std::pair<QAction*, void (FrmChair::*)()> handlers[] = {
      {mnuIN, &FrmChair::mnuIN_Click},           {mnuNetBM, &FrmChair::mnuNetBM_Click},
      {mnudzbm, &FrmChair::mnudzbm_Click},       {MNUOUT, &FrmChair::MNUOUT_Click},
      {MNUEXIT, &FrmChair::MNUEXIT_Click},       {mnuUnit, &FrmChair::mnuUnit_Click},
      {mnuXiang, &FrmChair::mnuXiang_Click},     {mnuZU, &FrmChair::mnuZU_Click},
      {mnuJF, &FrmChair::mnuJF_Click},           {mnuHisJL, &FrmChair::mnuHisJL_Click},
      {mnuApply, &FrmChair::mnuApply_Click},     {mnuCount, &FrmChair::mnuCount_Click},
      {mnuJX, &FrmChair::mnuJX_Click},           {mnuFZ, &FrmChair::mnuFZ_Click},
      {mnuRs, &FrmChair::mnuRs_Click},           {mnuUZ, &FrmChair::mnuUZ_Click},
      {mnuRsUnit, &FrmChair::mnuRsUnit_Click},   {mnuSaici, &FrmChair::mnuSaici_Click},
      {mnuBrush, &FrmChair::mnuBrush_Click},     {mnuZhiXuCe, &FrmChair::mnuZhiXuCe_Click},
      {mnuTou, &FrmChair::mnuTou_Click},         {mnuYuan, &FrmChair::mnuYuan_Click},
      {mnuGao, &FrmChair::mnuGao_Click},         {mnubmb, &FrmChair::mnubmb_Click},
      {mnuYDY, &FrmChair::mnuYDY_Click},         {mnujsj, &FrmChair::mnujsj_Click},
      {mnuSC, &FrmChair::mnuSC_Click},           {mnuBaoming, &FrmChair::mnuBaoming_Click},
      {mnuJLtj, &FrmChair::mnuJLtj_Click},       {mnuZF, &FrmChair::mnuZF_Click},
      {mnuJSfen, &FrmChair::mnuJSfen_Click},     {mnuAward, &FrmChair::mnuAward_Click},
      {mnuX1, &FrmChair::mnuX1_Click},           {mnuX2, &FrmChair::mnuX2_Click},
      {mnuX4, &FrmChair::mnuX4_Click},           {mnuX3, &FrmChair::mnuX3_Click},
      {mnuKSel, &FrmChair::mnuKSel_Click},       {mnuKAll, &FrmChair::mnuKAll_Click},
      {mnuLockTable, &FrmChair::mnuLockTable_Click}, {mnuUnlock, &FrmChair::mnuUnlock_Click},
      {mnuMerge, &FrmChair::mnuMerge_Click},     {mnuHelp, &FrmChair::mnuHelp_Click},
  };
  for (const auto& [action, handler] : handlers) connect(action, &QAction::triggered, this, handler);
}

QList<QAction*> FrmChair::workingMenus() const {
  // A window built later adds its menu item here when it arrives.
  return {mnuIN,    mnuNetBM, mnudzbm, MNUEXIT, mnuUnit, mnuXiang, mnuZU,
          mnuApply, mnuJX,    mnubmb,  mnujsj,  mnuHelp, mnuBrush, mnuSaici,
          // statistics-table commands
          mnuLockTable, mnuUnlock, mnuX1, mnuX2, mnuX4, mnuX3, mnuKSel, mnuKAll, mnuMerge,
          mnuJF,    mnuHisJL, mnuBaoming,
          // results board and certificates
          mnuJSfen, mnuAward,
          // reports
          mnuZF, mnuJLtj, mnuCount, mnuFZ, mnuRs, mnuUZ, mnuRsUnit,
          // programme booklet and schedule progress
          mnuZhiXuCe, mnuSC,
          // field score sheets and recording sheets
          mnuTou, mnuYuan, mnuGao, mnuYDY};
}

// Greys every command that workingMenus does not name. Separators and the titles of nested menus
// are passed over; the commands inside a nested menu are reached because that menu is in the list
// itself. A new menu has to be added to the list, or its items keep the state they were made with.
void FrmChair::enableMenus() {
  const QList<QAction*> working = workingMenus();
  QList<QAction*> leaves;
  for (QMenu* m : {MNUFILE, mnuInput, mnuEdit, MNUTJ, mnuShuru, mnuBank, mnuReport, mnuX, mnuK, mnuLock})
    for (QAction* a : m->actions())
      if (!a->isSeparator() && !a->menu()) leaves << a;
  leaves << mnuAward << mnuMerge << mnuHelp;
  for (QAction* a : leaves) a->setEnabled(working.contains(a));
}

// Only records the failure and shows the message. It does not end the load, so the caller has to
// return right after it.
void FrmChair::fail(const QString& detail) {
  loadOk_ = false;
  ui::prompter().message(QStringLiteral("数据库无法打开，程序将结束！") + QLatin1Char('\n') + detail,
                         ui::MessageKind::Critical);
}

// Runs in a fixed order: stored counts, module tables, menus, message panel, statistics table,
// hidden windows, then the two lists. When a table cannot be opened it returns early, leaving
// editAllow false and the lists unfilled.
void FrmChair::Form_Load() {
  VozerModule& m = vz();
  {
    ui::SettingsStore settings;
    // Both counts fall back to 1 when nothing is stored yet. Form_Unload writes them back under
    // the same two keys, so a renamed key has to change in both places.
    m.eventCount = settings.getSetting(QStringLiteral("Xiangs"), 1);
    m.groupCount = settings.getSetting(QStringLiteral("Zus"), 1);
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Needs the counts read just above, since the tables are sized by them.
  sizeModuleTables(m, m.eventCount, m.groupCount);
  enableMenus();
  // MNUOUT is missing from workingMenus, so enableMenus has greyed it already. This line keeps it
  // grey even if it is listed there one day; mnuBrush_Click is what enables it.
  MNUOUT->setEnabled(false);

  messagePanelLoad();

  if (!AdcM.open(m.connString, QStringLiteral("比赛进程"))) {
    // The wait cursor is put back before the message, so that the box does not open under it. The
    // other failure path below comes after the regular restore and needs none of its own.
    QApplication::restoreOverrideCursor();
    fail(AdcM.lastError());
    return;
  }
  // The model is made only once the table is open, so AdcMModel stays null when opening failed.
  AdcMModel = new HeatTableModel(&AdcM, this);
  AdcMModel->attach(DGdm);
  const int columns = AdcM.fieldCount();
  const int standard = DGdm->horizontalHeader()->defaultSectionSize();
  // All columns but the last eight get 70% of the standard width, and the first of them then 10%
  // more. With a standard width of 100 that gives 70, and 77 for column 0. With eight columns or
  // fewer, neither step changes anything.
  for (int c = 0; c < columns - 8; ++c) AdcMModel->setColumnWidth(c, qRound(standard * 0.7));
  if (columns > 8) AdcMModel->setColumnWidth(0, qRound(AdcMModel->columnWidth(0) * 1.1));

  // Hidden loads, in this order; each relies on the ones before it.
  FrmXiang& xiang = loadForm<FrmXiang>();
  FrmZu& zu = loadForm<FrmZu>();
  FrmUnit& unit = loadForm<FrmUnit>();
  FrmApply& entries = loadForm<FrmApply>();
  loadForm<frmBaoming>();
  loadForm<FrmXiangZu>();
  loadForm<FrmHisJL>();
  loadForm<FrmZF>();
  loadForm<FrmNetS>();

  QApplication::restoreOverrideCursor();
  // The loads above report no result here, so the recordsets are checked afterwards. They are
  // tested in load order, so the message names the earliest failure and not one that may have
  // followed from it.
  for (db::Recordset* rs : {&xiang.Adodc1, &zu.Adodc1, &unit.Adodc1, &entries.Adodc1}) {
    if (!rs->isOpen()) {
      fail(rs->lastError());
      return;
    }
  }
  centreOnScreen(this);
  editAllow = true;
  // Editing starts out allowed, so the command that allows it is greyed. This has to come after
  // enableMenus, which enables it as one of the working menus.
  mnuUnlock->setEnabled(false);

  CmbZu->clear();
  const int groups = zu.Adodc1.recordCount();
  zu.Adodc1.moveFirst();
  // The row count taken beforehand limits the walk, and eof ends it sooner if the rows run out.
  // The walk moves the current row of the group window's own recordset, not of a copy.
  for (int i = 0; i < groups && !zu.Adodc1.eof(); ++i, zu.Adodc1.moveNext()) {
    const QVariant code = zu.Adodc1.value(QStringLiteral("组码"));
    // Trimming serves the blank test only; the code goes into the list as stored, spaces included.
    if (!basic::Trim(code.toString()).isEmpty()) CmbZu->addItem(code.toString());
  }
  CmbXiang->clear();
  const int events = xiang.Adodc1.recordCount();
  // Taken from the events window's own recordset in the same way, so the list shows the events as
  // they stood at load.
  xiang.Adodc1.moveFirst();
  for (int i = 0; i < events && !xiang.Adodc1.eof(); ++i, xiang.Adodc1.moveNext()) {
    const QVariant code = xiang.Adodc1.value(QStringLiteral("项目码"));
    if (!code.toString().isEmpty()) CmbXiang->addItem(code.toString());
  }
}

void FrmChair::Form_Resize() { common::layoutApply(this, chairLayout(this)); }

void FrmChair::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  Form_Resize();
}

void FrmChair::Form_Unload() {
  // A second entry does nothing. The flag is set before anything is torn down, so a call that
  // comes back here while unloadAllForms is running returns at once, and closeEvent asks no more
  // questions.
  if (unloading_) return;
  unloading_ = true;
  // After a failed load the stored counts are left as they are.
  if (loadOk_) {
    ui::SettingsStore settings;
    settings.saveSetting(QStringLiteral("Xiangs"), vz().eventCount);
    settings.saveSetting(QStringLiteral("Zus"), vz().groupCount);
    // A failed save is only reported; the program goes on closing.
    if (!settings.sync())
      ui::prompter().message(QStringLiteral("程序设置未能保存：") + settings.failureText(), ui::MessageKind::Warning);
  }
  ui::removeSkin();
  unloadAllForms();
  // main turns off quitting with the last window, so closing windows does not end the event loop
  // and this call has to. The status is 1 when the load failed, 0 otherwise.
  QCoreApplication::exit(loadOk_ ? 0 : 1);
}

void FrmChair::closeEvent(QCloseEvent* event) {
  // Entries not yet written are never dropped without asking.
  if (loadOk_ && !unloading_ && !settleBeforeExit(true)) {
    // Refusing the event keeps the window open with nothing unloaded, so the user can go on
    // working. The question is left out after a failed load and when the unload is already under
    // way.
    event->ignore();
    return;
  }
  event->accept();
  // When this window is the one held as the loaded form, it is released through unloadForm.
  // Otherwise that call would not concern this object, so its unload step is run directly.
  if (loadedForm<FrmChair>() == this)
    unloadForm<FrmChair>();
  else
    Form_Unload();
}

// Entries are settled before the booklet. With `ask`, a refusal at the entries returns at once and
// the booklet question is not put.
bool settleBeforeExit(bool ask) {
  const bool entries = settleEntriesBeforeExit(ask);
  if (!entries && ask) return false;
  // The booklet call stands to the left of && so that it runs whatever became of the entries. With
  // `ask` false and a failed entries write, the booklet is still written and the result is false;
  // the other way round, && would skip it.
  return settleBookletBeforeExit(ask) && entries;
}

// Only asks and then calls close(). Unwritten work is settled in closeEvent, so closing the window
// by its frame takes the same path without this first question.
void FrmChair::MNUEXIT_Click() {
  if (ui::prompter().question(QStringLiteral("退出主席台软件之前，建议先手工关闭其他已打开的窗口，防止某些数据没有保存！"
                                             "现在确认要退出吗？")) != ui::Answer::Yes)
    return;
  close();
}

void FrmChair::mnuUnit_Click() { showForm<FrmUnit>(); }
void FrmChair::mnuXiang_Click() { showForm<FrmXiang>(); }
void FrmChair::mnuZU_Click() { showForm<FrmZu>(); }
void FrmChair::mnuHelp_Click() { showForm<FrmHelp>(); }

// The first-round page comes to the front; the selected tab stays as it was.
// From now on the check-in list can be exported.
void FrmChair::mnuBrush_Click() {
  FrmJLB& w = showForm<FrmJLB>();
  w.bringToFront(w.Frame1);
  MNUOUT->setEnabled(true);
}

// Opens no window: the text explains how the two kinds of entry differ and points to the menu
// where this one is done.
void FrmChair::mnudzbm_Click() {
  ui::prompter().message(QStringLiteral(
      "电子报名与网络报名是两种模式:网络报名可使用互联网按单位在线提交报名内容.电子报名则是在主席台整体将EXCEL报名表导入系统."
      "电子报名的操作在‘输入’-‘报名’菜单下进行"));
}

void FrmChair::mnuJF_Click() { showForm<FrmJFset>(); }
void FrmChair::mnuHisJL_Click() { showForm<FrmHisJL>(); }

// The statistics table is stored first: the results steps read it.
void FrmChair::mnuBaoming_Click() {
  DGdm->viewport()->update();
  // A failed write warns but does not stop the command; the results window opens either way.
  if (!AdcM.updateBatch())
    ui::prompter().message(QStringLiteral("统计表未能写入数据库：") + AdcM.lastError(), ui::MessageKind::Warning);
  showForm<frmBaoming>();
}

// The columns are hidden after the window is shown, and again each time it is opened from this
// item.
void FrmChair::mnuApply_Click() { showForm<FrmApply>().hideResultColumns(); }

void FrmChair::mnuJX_Click() { showForm<FrmJX>(); }

void FrmChair::mnuSaici_Click() { showForm<FrmSaici>(); }

void FrmChair::mnuZF_Click() { showForm<FrmZF>(); }
void FrmChair::mnuJLtj_Click() { showForm<FrmPJL>(); }
void FrmChair::mnuCount_Click() { showForm<FrmQurry>(); }
void FrmChair::mnuUZ_Click() { showForm<FrmUZ>(); }
void FrmChair::mnuRsUnit_Click() { showForm<FrmRsUnit>(); }

// These two read the entries while they load, which takes a moment on a large meet.
void FrmChair::mnuRs_Click() {
  // Override cursors stack, so each one set needs exactly one restore. An early return added
  // between the two would leave the wait cursor on for the whole program.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  showForm<FrmRS>();
  QApplication::restoreOverrideCursor();
}

void FrmChair::mnuFZ_Click() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  showForm<FrmXiangZu>();
  QApplication::restoreOverrideCursor();
}

void FrmChair::mnuIN_Click() { showForm<FrmINname>(); }

void FrmChair::mnuNetBM_Click() { showForm<FrmNetS>(); }

// A notice only: the code list is exported from the entries window, after the numbering there has
// been done.
void FrmChair::mnubmb_Click() {
  ui::prompter().message(QStringLiteral(
      "点‘输入’-‘报名’菜单进入报名窗口，在完成‘自动编号’操作后，点‘导出’-‘编码表’即可。"
      "（导出前须确信已完成所有报名工作且报名内容全部正确无误。）"));
}

void FrmChair::mnujsj_Click() {
  ui::prompter().message(QStringLiteral("点‘编辑’-‘检录进程表’ 在彻底完成检录表的生成后 点‘打印检录表’即可得。"));
}

// These three open no window of the chair's own. The blank sheet is built first, and its result
// goes to presentExport together with a name for it.
void FrmChair::mnuTou_Click() { entries::presentExport(field_sheets::throwsBlankSheet(), QStringLiteral("投掷")); }
void FrmChair::mnuYuan_Click() { entries::presentExport(field_sheets::longJumpBlankSheet(), QStringLiteral("跳远")); }
void FrmChair::mnuGao_Click() { entries::presentExport(field_sheets::highJumpBlankSheet(), QStringLiteral("跳高")); }

void FrmChair::mnuYDY_Click() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  showForm<FrmTSaiBiao>();
  QApplication::restoreOverrideCursor();
}

// The wait cursor covers the loading and showing of the window and is put back as soon as showForm
// returns.
void FrmChair::mnuZhiXuCe_Click() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  showForm<FrmCE>();
  QApplication::restoreOverrideCursor();
}

void FrmChair::mnuSC_Click() { showForm<FrmSaiXu>(); }

void FrmChair::mnuJSfen_Click() { showForm<FrmGG>(); }

void FrmChair::mnuAward_Click() {
  // Any answer other than Yes leaves without opening the certificate window.
  if (ui::prompter().question(QStringLiteral("以下进行个人或集体单项的奖状证书打印操作！继续吗？"),
                              QStringLiteral("关于奖状证书")) != ui::Answer::Yes)
    return;
  showForm<FrmJiangZhang>();
}

}  // namespace chair
