/*
 * Builds the booklet window, keeps its grid of planned times and turns that grid into the stored
 * times, the planned-time sheet or the booklet workbook. Loading runs in a fixed order: catalogue
 * and heat counts, sub-event rows, entry counts, then the stored times laid over them. The grid's
 * texts are the working data: most methods copy them out, let a booklet helper change the copy and
 * put it back. heatRows_ keeps the heats read at opening, and timesAtOpen_ is the snapshot that
 * tells whether there is anything to store. The capacity list in the shared vz() must be rebuilt
 * before entry counts or booklet sheets are made.
 */
#include "chair/booklet/FrmCE.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include <cmath>

#include "chair/booklet/booklet_workbook.h"
#include "chair/entries/entry_exports.h"
#include "chair/entries/entry_lookups.h"
#include "chair/forms.h"
#include "chair/heats/heat_table.h"
#include "chair/meet/FrmXiang.h"
#include "chair/report_grid.h"
#include "chair/vozer_module.h"
#include "chair/window_util.h"
#include "common/proportional_layout.h"
#include "platform/text/basic.h"
#include "platform/ui/prompter.h"

namespace chair {

using namespace booklet;

namespace {

const QString kNoCombinedEvents =
    QStringLiteral("当前全能项目数为0，若有全能比赛项目，请到项目表窗口重新确认。");
const QString kNoEntries = QStringLiteral("读取运动员表为空.请刷新报名表后再操作！");
const QString kNoEvents = QStringLiteral("项目表为空！");
const QString kBookletQuestion = QStringLiteral(
    "提示:生成检录表之后,才能生成正确的秩序册,如果尚未生成检录表请先生成检录表,现在进行秩序册生成吗?");
const QString kBookletDone = QStringLiteral(
    "提示：已完成秩序册导出，请检查和按需要选编、修饰后打印或保存！如果要再次生成秩序册，则须关闭本主席台软件后重新运行！");
const QString kSheetQuestion = QStringLiteral(
    "提示：接下来将上表内各项目分组及其时间内容输出到EXCEL表，可以保存和备查这些时间。现在开始吗？");
const QString kUnsavedTimes = QStringLiteral("秩序册窗口内的预定时间尚未保存，现在保存吗？");

// Widened by a fifth in formLoad: 3200 * 1.2 = 3840.
constexpr int kGroupColumnTw = 3200;
constexpr int kHeaderColumnTw = 1200;  // before its widening by half

// Both ends are included and one-digit numbers get a leading zero, so 1 to 12 gives "01" to "12".
// The padding matters because bookletOrder sorts planned times as text, where "9" would come after
// "10".
QStringList twoDigits(int from, int to) {
  QStringList out;
  for (int i = from; i <= to; ++i) out << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
  return out;
}

// Editable, since a time may also be the two dashes that Label12 asks for when an event has only a
// final. NoInsert keeps what is typed from joining the list.
QComboBox* timeBox(QWidget* parent, const char* name, const TwRect& r) {
  auto* box = control<QComboBox>(parent, name, r);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  return box;
}

}  // namespace

FrmCE::FrmCE() {
  setWindowTitle(QStringLiteral("秩序册生成"));
  // No close box: only 确定并关闭 (or a finished booklet run) closes it.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  resize(tw(14430), tw(8385));

  TabStrip1 = control<QTabBar>(this, "TabStrip1", {120, 120, 14175, 7155});
  TabStrip1->addTab(QStringLiteral("目录"));
  TabStrip1->addTab(QStringLiteral("封面"));
  TabStrip1->addTab(QStringLiteral("内容"));
  TabStrip1->setExpanding(false);
  TabStrip1->setDrawBase(true);

  // All three frames share this rectangle; TabStrip1_Click decides which one is seen.
  const TwRect page{270, 570, 13875, 6585};
  FramIn = frame(this, "FramIn", QString(), page);
  label(FramIn, "Label9", QStringLiteral("请钩选是否在秩序册中打印运动员编码:"), {240, 480, 6000, 255});
  ChkBM = control<QCheckBox>(FramIn, "ChkBM", {600, 1080, 3600, 315}, QStringLiteral("不打印运动员编码"));

  Framface = frame(this, "Framface", QString(), page);
  label(Framface, "Label1", QStringLiteral("请输入秩序册封面内容:"), {240, 480, 6000, 255});
  const char* coverLabels[] = {"Label2", "Label3", "Label4", "Label5"};
  const QString coverTexts[] = {QStringLiteral("标题："), QStringLiteral("举办单位："), QStringLiteral("比赛日期："),
                                QStringLiteral("比赛地点：")};
  const char* boxNames[] = {"Text1", "Text2", "Text3", "Text4"};
  QLineEdit* boxes[4];
  // Rows lie 600 apart, so the fourth box (i = 3) has its top at 1080 + 1800 = 2880. Each label
  // sits 60 lower than its box, to stand level with the text.
  for (int i = 0; i < 4; ++i) {
    label(Framface, coverLabels[i], coverTexts[i], {600, 1140 + 600 * i, 1200, 255});
    boxes[i] = control<QLineEdit>(Framface, boxNames[i], {1800, 1080 + 600 * i, 9000, 375});
  }
  Text1 = boxes[0];
  Text2 = boxes[1];
  Text3 = boxes[2];
  Text4 = boxes[3];

  FramML = frame(this, "FramML",
                 QStringLiteral("请填写各项目分组比赛的预定时间,单元格内没有输入预定时间的项目组则不能输出到秩序册。"), page);
  MSgd1 = control<ReportGrid>(FramML, "MSgd1", {120, 360, 13635, 4515});
  MSgd1->setSelectionBehavior(QAbstractItemView::SelectItems);
  MSgd1->setSelectionMode(QAbstractItemView::ContiguousSelection);
  label(FramML, "Label6", QStringLiteral("预定开始："), {120, 5055, 1000, 255});
  Combo1 = timeBox(FramML, "Combo1", {1110, 4980, 720, 315});
  label(FramML, "Label7", QStringLiteral("月"), {1860, 5055, 240, 255});
  Combo2 = timeBox(FramML, "Combo2", {2130, 4980, 720, 315});
  label(FramML, "Label8", QStringLiteral("日"), {2880, 5055, 240, 255});
  Combo3 = timeBox(FramML, "Combo3", {3150, 4980, 720, 315});
  label(FramML, "Label10", QStringLiteral("时"), {3900, 5055, 240, 255});
  Combo4 = timeBox(FramML, "Combo4", {4170, 4980, 720, 315});
  label(FramML, "Label13", QStringLiteral("分"), {4920, 5055, 240, 255});
  Label11 = label(FramML, "Label11",
                  QStringLiteral("提示：先在上表选定一个单元格，再在月、日、时、分4个栏内设定时间，"
                                 "然后点击“填入到上表选定栏内初赛时间”或“填入到上表选定栏内决赛时间”。"),
                  {5280, 4950, 8400, 540}, kWrap);  // two lines of Noto Sans CJK
  CmdWrite = button(FramML, "CmdWrite", QStringLiteral("填入到上表选定栏内初赛时间"), {120, 5580, 3000, 375});
  Command4 = button(FramML, "Command4", QStringLiteral("填入到上表选定栏内决赛时间"), {3240, 5580, 3000, 375});
  Command5 = button(FramML, "Command5", QStringLiteral("删除选定区格时间"), {6360, 5580, 2100, 375});
  Command3 = button(FramML, "Command3", QStringLiteral("导出EXCEL"), {8580, 5580, 1500, 375});

  Label12 = label(this, "Label12",
                  QStringLiteral("注：先在上方卡片内输入和设定有关选项:只有在上表加注了预定初赛时间的单元格其项目分组才能生成秩序册。"
                                 "如果只有决赛，也要加注初赛时间：在月 日 时 分4个栏内输入2位中划线“--”做为初赛时间填入，"
                                 "才能生成该项目组秩序册内容。"),
                  {120, 7350, 9600, 900}, kNotice);
  CmdExcelCE = button(this, "CmdExcelCE", QStringLiteral("生成秩序册和日程..."), {9960, 7500, 2250, 375});
  CmdClose = button(this, "CmdClose", QStringLiteral("确定并关闭"), {12360, 7500, 1800, 375});

  // Connected only now, after the tabs were added and the frames made: TabStrip1_Click uses all
  // three frames, and a change of the current tab during the building would reach it too early.
  connect(TabStrip1, &QTabBar::currentChanged, this, [this] { TabStrip1_Click(); });
  connect(CmdWrite, &QPushButton::clicked, this, &FrmCE::CmdWrite_Click);
  connect(Command4, &QPushButton::clicked, this, &FrmCE::Command4_Click);
  connect(Command5, &QPushButton::clicked, this, &FrmCE::Command5_Click);
  connect(Command3, &QPushButton::clicked, this, &FrmCE::Command3_Click);
  connect(CmdExcelCE, &QPushButton::clicked, this, &FrmCE::CmdExcelCE_Click);
  connect(CmdClose, &QPushButton::clicked, this, &FrmCE::CmdClose_Click);

  // Comes after the last control is placed; Form_Resize later calls layoutApply on this same
  // window.
  common::layoutSave(this);
}

FrmCE::~FrmCE() = default;

// The order counts. formLoad sets the grid that the two commands write their rows and counts into,
// and the stored times go in after them, matched by event and group.
void FrmCE::Form_Load() {
  formLoad();
  Command1_Click();
  Command2_Click();
  // The times kept at the last closing, keyed by event and group.
  QString error;
  if (const auto stored = readPlannedTimes(vz().connString, &error)) {
    GridTexts texts = MSgd1->texts();
    restorePlannedTimes(texts, *stored);
    showTexts(texts);
  }
  // Taken after the restore, so the times just read back do not count as changes.
  timesAtOpen_ = currentTimes();
}

namespace {
// The window reads only the entry columns of 运动员 (its counts, its lookups
// and the booklet's rows); a read that fails is told.
bool openEntryColumns(db::Recordset& rs, const QString& connString) {
  // Columns outside this list are not there for later readers of Adodc3; a new look-up or booklet
  // field needs its column added here.
  if (rs.openColumns(connString, QStringLiteral("运动员"),
                     {entries::kColID, entries::kColName, entries::kColSex, entries::kColUnit, entries::kColGroup,
                      entries::kColEvent}))
    return true;
  // The user is told here, so callers need not report the failure again. formLoad carries on
  // without the entries, while CmdExcelCE_Click stops.
  ui::prompter().message(rs.lastError(), ui::MessageKind::Warning);
  return false;
}
}  // namespace

void FrmCE::formLoad() {
  const VozerModule& m = vz();
  setCursor(Qt::WaitCursor);
  // One read of each table serves every count of this opening; the entries
  // are counted as Adodc3 holds them.
  openEntryColumns(Adodc3, m.connString);
  // The heat rows stay in heatRows_ for Command1_Click and the booklet; Adodc2 is not read again
  // in this window.
  if (Adodc2.open(m.connString, QStringLiteral("预备进程"), db::LockMode::ReadOnly))
    heatRows_ = heats::readHeatTable(Adodc2).rows;
  else
    ui::prompter().message(Adodc2.lastError(), ui::MessageKind::Warning);
  centreOnScreen(this);
  Combo1->addItems(twoDigits(1, 12));
  Combo2->addItems(twoDigits(1, 31));
  Combo3->addItems(twoDigits(1, 24));
  Combo4->addItems(twoDigits(1, 60));
  // Filling an empty combo box selects its first item, so without this reset the boxes would start
  // at "01" and look like a chosen time.
  for (QComboBox* box : {Combo1, Combo2, Combo3, Combo4}) {
    box->setCurrentIndex(-1);
    box->setEditText(QString());
  }

  GridTexts texts = catalogueGrid(m);
  fillHeatCounts(texts, HeatCounts(heatRows_), false);
  MSgd1->setTexts(texts);
  MSgd1->setFixedRows(1);
  MSgd1->setFixedCols(1);
  for (int j = 1; j < MSgd1->cols(); ++j) MSgd1->setColWidth(j, int(std::lround(kGroupColumnTw * 1.2)));
  MSgd1->setColWidth(0, int(std::lround(kHeaderColumnTw * 1.5)));
  // With an empty catalogue there is no cell beyond the headings, so no selection is made.
  if (MSgd1->rows() > 1 && MSgd1->cols() > 1) MSgd1->selectCells(1, 1, 1, 1);
  TabStrip1->setCurrentIndex(0);
  // Called directly because setCurrentIndex sends no signal when the tab is already 0, and the
  // frames would then all stay as they were built.
  TabStrip1_Click();
  unsetCursor();
}

// Without combined events the grid keeps its rows and the user is told. Otherwise the sub-event
// rows are written into a copy of the grid's texts, with counts from the heats read at opening.
void FrmCE::Command1_Click() {
  const VozerModule& m = vz();
  if (m.allRoundCount == 0) {
    ui::prompter().message(kNoCombinedEvents);
    return;
  }
  GridTexts texts = MSgd1->texts();
  setSubEventRows(texts, m.eventCount, subEventCodes(m), HeatCounts(heatRows_));
  showTexts(texts);
}

void FrmCE::Command2_Click() {
  VozerModule& m = vz();
  // Reset before any check, so an early return leaves zeros of the right length and not the counts
  // of an earlier run. The length is one more than the events, 13 for 12, and qMax turns a
  // negative count into a length of 1.
  m.HeatSizeList = QVector<int>(qMax(0, m.eventCount) + 1, 0);
  if (Adodc3.recordCount() < 1) {
    ui::prompter().message(kNoEntries);
    return;
  }
  // An empty answer means the list was rebuilt; any other text is the reason to stop. It has to
  // come before fillEntryCounts, which works from m.
  if (const QString stop = rebuildCapacityList(loadForm<FrmXiang>().Adodc1, m, kNoEvents); !stop.isEmpty()) {
    ui::prompter().message(stop);
    return;
  }
  GridTexts texts = MSgd1->texts();
  fillEntryCounts(texts, EntryCounts::ofTable(Adodc3), m);
  showTexts(texts);
}

void FrmCE::showTexts(const GridTexts& texts) {
  // Read before setTexts, which may move the current cell or change the size of the grid.
  const int r = MSgd1->row(), c = MSgd1->col(), rs = MSgd1->rowSel(), cs = MSgd1->colSel();
  const bool had = MSgd1->currentIndex().isValid();
  MSgd1->setTexts(texts);
  // The old selection is put back only if all four of its bounds still lie inside the new grid; a
  // smaller grid would otherwise be asked for cells it does not have.
  if (had && r < MSgd1->rows() && c < MSgd1->cols() && rs < MSgd1->rows() && cs < MSgd1->cols())
    MSgd1->selectCells(r, c, rs, cs);
}

// Tab 1 shows the cover texts and tab 2 the print option. Any other index, the -1 of no current
// tab included, falls back to the time grid.
void FrmCE::TabStrip1_Click() {
  QGroupBox* front = FramML;
  switch (TabStrip1->currentIndex()) {
    case 1: front = Framface; break;
    case 2: front = FramIn; break;
    default: break;
  }
  // The frames lie on one another: only the front one shows and takes the focus.
  for (QGroupBox* f : {FramML, Framface, FramIn}) f->setVisible(f == front);
  front->raise();
}

void FrmCE::Form_Resize() {
  // Only the tab strip, its frames and the grid follow, and only in width.
  common::LayoutSettings s;
  s.applySkip << QStringLiteral("Label") << QStringLiteral("Combo") << QStringLiteral("Cmd")
              << QStringLiteral("Command") << QStringLiteral("Text") << QStringLiteral("Chk");
  s.applyLeft = s.applyTop = s.applyHeight = false;
  common::layoutApply(this, s);
}

void FrmCE::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Form_Resize();
}

// A close request can come from the keyboard or the desktop even without a close box. It is
// refused here; confirmAndClose leaves through unloadWindow instead, once the times are stored.
void FrmCE::closeEvent(QCloseEvent* event) { event->ignore(); }

// With no current cell the default selection is returned, so the grid is not asked for a row and
// column it does not have.
CellSelection FrmCE::selection() const {
  if (!MSgd1->currentIndex().isValid()) return {};
  return {MSgd1->row(), MSgd1->col(), MSgd1->rowSel(), MSgd1->colSel()};
}

TimeParts FrmCE::timeParts() const {
  return {Combo1->currentText(), Combo2->currentText(), Combo3->currentText(), Combo4->currentText()};
}

// Serves both time buttons. The new cell text is made from the old one, so a first-round and a
// final time can stand in the same cell, and a refusal leaves the cell as it was.
void FrmCE::setTime(bool final) {
  const CellSelection sel = selection();
  // Row 0 and column 0 are headings: for them the text is left empty, and timeRefusal judges by
  // the selection itself.
  const QString text = sel.row >= 1 && sel.col >= 1 ? MSgd1->text(sel.row, sel.col) : QString();
  const TimeParts parts = timeParts();
  const QString refusal = timeRefusal(sel, text, parts);
  if (!refusal.isEmpty()) {
    ui::prompter().message(refusal);
    return;
  }
  MSgd1->setText(sel.row, sel.col, final ? withFinalTime(text, parts) : withFirstRoundTime(text, parts));
}

void FrmCE::CmdWrite_Click() { setTime(false); }
void FrmCE::Command4_Click() { setTime(true); }

// The times are cleared in a copy, which is then compared with the grid. Writing only the cells
// that differ avoids resetting the whole grid, so the selection need not be restored as showTexts
// does.
void FrmCE::Command5_Click() {
  if (ui::prompter().question(kClearQuestion) != ui::Answer::Yes) return;
  const CellSelection sel = selection();
  GridTexts texts = MSgd1->texts();
  clearTimes(texts, sel);
  for (int r = 0; r < texts.size(); ++r)
    for (int c = 0; c < texts[r].size(); ++c)
      if (texts[r][c] != MSgd1->text(r, c)) MSgd1->setText(r, c, texts[r][c]);
}

// Works on a copy because plannedTimeRows takes the order marks out of the texts it is given; a
// mere query must not change what the grid shows.
QVector<PlannedTimeRow> FrmCE::currentTimes() const {
  GridTexts texts = MSgd1->texts();
  return plannedTimeRows(texts);
}

// Compares values and not edits: a time that was changed and then set back counts as unchanged.
bool FrmCE::timesChanged() const { return currentTimes() != timesAtOpen_; }

// The grid is shown without its order marks before the store is tried. If the store fails,
// timesAtOpen_ keeps its old value, so timesChanged still reports the times as unsaved and a later
// try can store them.
bool FrmCE::confirmAndClose() {
  GridTexts texts = MSgd1->texts();
  const QVector<PlannedTimeRow> rows = plannedTimeRows(texts);  // order marks dropped
  showTexts(texts);
  QString error;
  if (!storePlannedTimes(vz().connString, rows, &error)) {
    ui::prompter().message(kStoreFailed + error, ui::MessageKind::Warning);
    return false;
  }
  // Moved on before unloading, so timesChanged answers false from here on.
  timesAtOpen_ = rows;
  unloadWindow(this);
  return true;
}

void FrmCE::CmdClose_Click() { confirmAndClose(); }

// Calls are not counted: one setBusy(false) enables everything again. Each way out of a method
// that set it true, early returns included, has to set it false.
void FrmCE::setBusy(bool busy) {
  for (QPushButton* b : {CmdWrite, Command4, Command5, Command3, CmdExcelCE, CmdClose}) b->setEnabled(!busy);
  if (busy)
    setCursor(Qt::WaitCursor);
  else
    unsetCursor();
}

void FrmCE::Command3_Click() {
  if (ui::prompter().question(kSheetQuestion) != ui::Answer::Yes) return;
  setBusy(true);
  const workbook::Workbook book = plannedTimeWorkbook(MSgd1->texts(), vz().groupCount);
  // The wait ends before the finished workbook is presented, so the user is not met by a wait
  // cursor and dead buttons.
  setBusy(false);
  entries::presentExport(book, kPlannedTimeSheet);
}

// The steps build on one another: fresh entries, then the order with its marks, then the
// capacities, then the workbook. Each early return restores the buttons first.
void FrmCE::CmdExcelCE_Click() {
  if (ui::prompter().question(kBookletQuestion) != ui::Answer::Yes) return;
  VozerModule& m = vz();
  setBusy(true);
  // The entries as they are now; the heats stay those of the opening. No
  // booklet is made of tables that could not be read.
  const bool read = Adodc3.isOpen() ? common::requeryOrTell(Adodc3) : openEntryColumns(Adodc3, m.connString);
  if (!read || !Adodc2.isOpen()) {
    setBusy(false);
    // A failed read of the entries was already reported, so only the heat table's error is told
    // here.
    if (read) ui::prompter().message(Adodc2.lastError(), ui::MessageKind::Warning);
    return;
  }
  const QVector<entries::EntryRow> entryRows = entries::readEntries(Adodc3, entries::kEntryFields);
  GridTexts texts = MSgd1->texts();
  // bookletOrder adds the order mark to the cells it takes. The same texts, marks included, must
  // go on to bookletWorkbook, whose sheets pass over an unmarked cell.
  const QVector<OrderEntry> order = bookletOrder(texts);
  showTexts(texts);
  // The sheets tell track from field events by the capacities in m, so these are brought up to
  // date before the workbook is made.
  if (const QString stop = rebuildCapacityList(loadForm<FrmXiang>().Adodc1, m, kNoEvents); !stop.isEmpty()) {
    setBusy(false);
    ui::prompter().message(stop);
    return;
  }
  const BookletCover cover{Text1->text(), Text2->text(), Text3->text(), Text4->text()};
  const workbook::Workbook book =
      bookletWorkbook(texts, order, cover, ChkBM->isChecked(), heatRows_, entryRows, m);
  setBusy(false);
  // The closing message depends on presentExport's answer, but the times are stored and the window
  // closed either way.
  if (entries::presentExport(book, kBookletName)) ui::prompter().message(kBookletDone);
  confirmAndClose();
}

// These three look-ups read Adodc3, so they see the entries as last queried and not later changes
// to the table.
QString FrmCE::NameToID(const QString& name) { return entries::nameToId(Adodc3, name); }
QString FrmCE::IDToName(const QString& id) { return entries::idToName(Adodc3, id); }
QString FrmCE::IDToUnit(const QString& id) { return entries::idToUnit(Adodc3, id); }

bool settleBookletBeforeExit(bool ask) {
  FrmCE* w = loadedForm<FrmCE>();
  // With no booklet window loaded, or no changed times, the program may end without a question.
  if (!w || !w->timesChanged()) return true;
  // Without ask the answer is taken as Yes, and the result is then that of the store: a failed one
  // returns false and holds up the exit. No returns true and leaves the changed times unstored.
  switch (ask ? ui::prompter().questionCancel(kUnsavedTimes) : ui::Answer::Yes) {
    case ui::Answer::Yes: return w->confirmAndClose();
    case ui::Answer::No: return true;
    case ui::Answer::Cancel: return false;
  }
  // Reached only by an answer outside the three cases; the program then stays open.
  return false;
}

}  // namespace chair
