/*
 * Lets a unit fill in its meet entry sheet and submit it to the server. 初始化 reads the options file
 * for the school name, 开启报名表编写 checks the unit's password and loads its sheet, and 提交报名表 checks
 * the rows, probes the server, writes a local copy and uploads it. Cells are edited through three
 * drop-downs laid over the grid; the button handlers that read or change the rows call
 * commitDropDown() first, so that typed text is in its cell. Network work goes through run_, with
 * the buttons disabled while it is busy.
 */
#include "teamentry/FrmUpBM.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QTimer>

#include "common/entry_folder_transfer.h"
#include "common/proportional_layout.h"
#include "common/window_util.h"
#include "platform/files/whole_file.h"
#include "platform/net/net.h"
#include "platform/text/basic.h"
#include "platform/ui/prompter.h"
#include "platform/ui/settings_store.h"
#include "teamentry/teamentry_module.h"

namespace teamentry {

using common::control;
using common::tw;

namespace {

// Every row of the grid, the header included, is as high as a drop-down of
// the design.
constexpr int kRowHeightTwips = 300;

// The texts the unit shares with the chair's network entry window.
const QString kSchoolEmpty = QStringLiteral("校名不能为空！");
const QString kServerPrompt =
    QStringLiteral("请输入你的服务器地址：（运动会使用自有服务器的，须输入该服务器的地址；留空则使用默认服务器）");
const QString kConditions = QStringLiteral("请检查以下必要条件：1--本机已连接互联网  2--运动会主站已拟定并发布报名选项数据  "
                                           "3--校名输入准确无误（不能有错别字和空格）");
const QString kOptionsNotObtained = QStringLiteral("网络报名选项还未准备就绪！") + kConditions;
const QString kProbeFailed = QStringLiteral("目前尚未能连接网络，") + kConditions;
const QString kReadFailed = QStringLiteral("读取网络数据失败！");

// Read from the settings store at each call and not kept in the window.
common::NetEntrySettings settings() { return common::netEntrySettings(ui::SettingsStore()); }

QString appPath() {
  // The folder is worked out on the first call that finds none; once it is set, later calls return
  // the stored path.
  if (te().appPath.isEmpty()) {
    QString error;
    setAppPath(&error);
  }
  return te().appPath;
}

QPlainTextEdit* textBox(QWidget* parent, const char* name, const common::TwRect& r) {
  auto* t = control<QPlainTextEdit>(parent, name, r);
  t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  return t;
}

QComboBox* dropDown(QWidget* parent, const char* name, const common::TwRect& r) {
  auto* c = control<QComboBox>(parent, name, r);
  // Editable, so a text that is not in the list can be typed as well as picked.
  c->setEditable(true);
  // Typing into the box fills the cell; it does not grow the list.
  c->setInsertPolicy(QComboBox::NoInsert);
  return c;
}

}  // namespace

FrmUpBM::FrmUpBM() {
  setWindowTitle(QStringLiteral("Tarvex运动会网络报名程序"));
  // No system menu and no buttons in the title bar: "关 闭" ends the program.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  resize(tw(12780), tw(8715));

  Label4 = control<QLabel>(this, "Label4", {240, 120, 2415, 195}, QStringLiteral("校名（运动会名称）："));
  Label6 = control<QLabel>(this, "Label6", {4320, 240, 5955, 435},
                           QStringLiteral("须先在左框内输入校名（运动会名称），初始化后才能按单位进行报名。"
                                          "报名密码由主席台程序生成，由运动会组织者分发。"));
  Label6->setWordWrap(true);
  TexXiaoMing = control<QLineEdit>(this, "TexXiaoMing", {1440, 360, 2655, 270});
  CmdSETUP = control<QPushButton>(this, "CmdSETUP", {10560, 360, 915, 315}, QStringLiteral("初始化"));
  Command6 = control<QPushButton>(this, "Command6", {11640, 360, 975, 315}, QStringLiteral("关 闭"));
  Label1 = control<QLabel>(this, "Label1", {225, 720, 1365, 285}, QStringLiteral("报名选项数据："));
  TxtNet = textBox(this, "TxtNet", {225, 1005, 11895, 1530});
  Command4 = control<QPushButton>(this, "Command4", {8640, 2700, 1635, 330}, QStringLiteral("开启报名表编写"));
  Label3 = control<QLabel>(this, "Label3", {1890, 2790, 915, 240}, QStringLiteral("单位名称:"));
  CmbUnit = dropDown(this, "CmbUnit", {2745, 2745, 2220, 300});
  Label5 = control<QLabel>(this, "Label5", {5160, 2760, 1095, 255}, QStringLiteral("报名密码:"));
  TxtMM = control<QLineEdit>(this, "TxtMM", {6060, 2760, 1935, 255});
  TxtMM->setEchoMode(QLineEdit::Password);
  Label2 = control<QLabel>(this, "Label2", {225, 2835, 1230, 285}, QStringLiteral("当前报名表："));
  MSFlexGrid1 = control<QTableWidget>(this, "MSFlexGrid1", {240, 3060, 11940, 4920});
  MSFlexGrid1->setToolTip(QStringLiteral("在表内各行用鼠标双击可从下拉列表中快选项目、姓名、分组栏目的内容。"));
  CmbXiang = dropDown(this, "CmbXiang", {10710, 2745, 1320, 300});
  CmbXM = dropDown(this, "CmbXM", {9810, 2745, 870, 300});
  CmbZu = dropDown(this, "CmbZu", {9060, 2700, 1230, 300});
  Command2 = control<QPushButton>(this, "Command2", {7200, 7995, 1245, 345}, QStringLiteral("从本地打开"));
  Command1 = control<QPushButton>(this, "Command1", {8400, 7995, 1245, 345}, QStringLiteral("保存到本地"));
  Command5 = control<QPushButton>(this, "Command5", {10440, 7995, 1575, 345}, QStringLiteral("提交报名表"));
  CmdAdd = control<QPushButton>(this, "CmdAdd", {270, 8010, 915, 345}, QStringLiteral("添加新行"));
  Command3 = control<QPushButton>(this, "Command3", {1215, 8010, 1590, 345}, QStringLiteral("删除指定的一行"));
  Label7 = control<QLabel>(this, "Label7", {3000, 8040, 3975, 375},
                           QStringLiteral("注：在表内各行用鼠标双击可从下拉列表中快选项目、姓名、分组栏目的内容。"));
  Label7->setWordWrap(true);
  Label7->setToolTip(QStringLiteral("在表内各行用鼠标双击可从下拉列表中快选项目、性别、分组栏目的内容。"));
  Text2 = textBox(this, "Text2", {240, 8520, 6240, 1335});
  Text2->hide();
  // The three cell editors stay hidden until a double click places one over a cell. The window
  // filters their events to learn when the focus leaves them, which is when their text goes into
  // the cell.
  for (QComboBox* box : {CmbXiang, CmbXM, CmbZu}) {
    box->hide();
    box->installEventFilter(this);
  }

  // Tab order as designed.
  QWidget* order[] = {MSFlexGrid1, TxtNet, Command1, Command2, CmbXiang, CmbZu, CmbUnit,  CmdAdd,   CmbXM,
                      Text2,       TexXiaoMing, CmdSETUP, TxtMM, Command3, Command4, Command5, Command6};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  // run_ has to exist before the connection below and before a button can start a transfer. Its
  // callback switches the buttons off and on around each run.
  run_ = new common::BackgroundRun(this, [this](bool on) { setBusy(on); });
  connect(run_, &common::BackgroundRun::done, this, &FrmUpBM::transferDone);

  connect(CmbUnit, &QComboBox::activated, this, [this] { CmbUnit_Click(); });
  connect(MSFlexGrid1, &QTableWidget::cellDoubleClicked, this, [this] { MSFlexGrid1_DblClick(); });
  connect(CmdAdd, &QPushButton::clicked, this, &FrmUpBM::CmdAdd_Click);
  connect(Command3, &QPushButton::clicked, this, &FrmUpBM::Command3_Click);
  connect(CmdSETUP, &QPushButton::clicked, this, &FrmUpBM::CmdSETUP_Click);
  connect(Command4, &QPushButton::clicked, this, &FrmUpBM::Command4_Click);
  connect(Command5, &QPushButton::clicked, this, &FrmUpBM::Command5_Click);
  connect(Command6, &QPushButton::clicked, this, &FrmUpBM::Command6_Click);
  connect(Command1, &QPushButton::clicked, this, &FrmUpBM::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &FrmUpBM::Command2_Click);

  common::growWrappedLabels(this);
  // Form_Load() comes before layoutSave(), so the layout is saved with the widths the drop-downs
  // are given there.
  Form_Load();
  common::LayoutSettings layout;
  layout.recordSkip = QStringList{"Inet1", "mnu", "MSComm", "MNU", "CDg"};
  common::layoutSave(this, layout);
  TxtNet->setFocus();
}

FrmUpBM::~FrmUpBM() = default;

int FrmUpBM::columnWidth() { return tw(1500); }

bool FrmUpBM::busy() const { return run_->busy(); }

void FrmUpBM::closeWhenIdle() {
  if (!busy()) {
    close();
    return;
  }
  // The single-shot connection drops itself after firing once, so this request to close is
  // answered by the next done signal and is not repeated.
  connect(run_, &common::BackgroundRun::done, this, [this] { close(); }, Qt::SingleShotConnection);
}

void FrmUpBM::Form_Load() {
  common::centreOnScreen(this);
  QTableWidget* g = MSFlexGrid1;
  const int w = columnWidth();
  g->setColumnCount(4);
  g->setHorizontalHeaderLabels({QString(), QStringLiteral("项目"), QStringLiteral("姓名"), QStringLiteral("分组")});
  g->setColumnWidth(0, w);
  // The event column is twice as wide as the others, which makes five widths of 1500 twips: 7500
  // of the grid's 11940.
  g->setColumnWidth(1, 2 * w);
  g->setColumnWidth(2, w);
  g->setColumnWidth(3, w);
  g->verticalHeader()->hide();
  // Qt does not let a row get lower than the header's minimum section size, and the style's
  // default could exceed the height wanted here.
  g->verticalHeader()->setMinimumSectionSize(1);
  g->verticalHeader()->setDefaultSectionSize(tw(kRowHeightTwips));
  g->horizontalHeader()->setFixedHeight(tw(kRowHeightTwips));
  g->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  g->horizontalHeader()->setHighlightSections(false);
  // The drop-downs are the only way into a cell.
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setSelectionMode(QAbstractItemView::ContiguousSelection);
  QFont f = g->font();
  f.setPointSize(9);
  g->setFont(f);
  setEntryRows(1);

  CmbXiang->resize(2 * w, CmbXiang->height());
  CmbXM->resize(w, CmbXM->height());
  CmbZu->resize(w, CmbZu->height());
  // The grid stays disabled until Command4_Click() has accepted a password and the user has
  // confirmed the unit.
  g->setEnabled(false);
}

void FrmUpBM::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  common::LayoutSettings layout;
  layout.recordSkip = QStringList{"Inet1", "mnu", "MSComm", "MNU", "CDg"};
  layout.applySkip = QStringList{"Inet", "mnu", "MSComm", "MNU", "CDg"};
  layout.noHeight = QStringList{"Cmb", "Comb"};
  common::layoutApply(this, layout);
}

void FrmUpBM::Command6_Click() { close(); }

// Only the buttons are switched. The text boxes, the unit list and the grid stay usable during a
// run, which is why the unit and the file's bytes are handed along as copies taken before it
// starts.
void FrmUpBM::setBusy(bool on) {
  for (QPushButton* b : {CmdSETUP, Command6, Command4, Command2, Command1, Command5, CmdAdd, Command3}) {
    b->setEnabled(!on);
  }
}

// ---- the grid ----

void FrmUpBM::setRowHeight(int tableRow) { MSFlexGrid1->setRowHeight(tableRow, tw(kRowHeightTwips)); }

int FrmUpBM::entryRows() const { return MSFlexGrid1->rowCount(); }

// Grows or shrinks the sheet at its end; rows that stay keep their text. Only new rows get items:
// going from 3 to 5 fills table rows 3 and 4. Each new cell needs its item, because setCellText()
// and the drop-downs write into existing items and pass over a cell without one. Column 0 is
// coloured like a button and cannot be selected, so it serves as a row header.
void FrmUpBM::setEntryRows(int n) {
  QTableWidget* g = MSFlexGrid1;
  const int old = g->rowCount();
  g->setRowCount(n);
  for (int r = old; r < n; ++r) {
    for (int c = 0; c < 4; ++c) {
      auto* item = new QTableWidgetItem;
      if (c == 0) {
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(palette().brush(QPalette::Button));
      } else {
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      }
      g->setItem(r, c, item);
    }
    setRowHeight(r);
  }
}

// Entry rows count from 1 here and in setCellText(), table rows from 0, so cellText(1, 1) reads
// the event of table row 0. Columns are numbered alike in both. A cell without an item reads as
// empty text.
QString FrmUpBM::cellText(int r, int c) const {
  const QTableWidgetItem* item = MSFlexGrid1->item(r - 1, c);
  return item ? item->text() : QString();
}

void FrmUpBM::setCellText(int r, int c, const QString& text) {
  if (QTableWidgetItem* item = MSFlexGrid1->item(r - 1, c)) item->setText(text);
}

QVector<SheetRow> FrmUpBM::sheetRows() const {
  QVector<SheetRow> rows;
  rows.reserve(entryRows());
  for (int r = 1; r <= entryRows(); ++r) rows.push_back({cellText(r, 1), cellText(r, 2), cellText(r, 3)});
  return rows;
}

void FrmUpBM::setSheetRows(const QVector<SheetRow>& rows) {
  // Going through zero rows throws the old items away, so the sheet is rebuilt from fresh cells
  // and nothing of the earlier rows remains.
  setEntryRows(0);
  setEntryRows(int(rows.size()));
  for (int r = 1; r <= int(rows.size()); ++r) {
    setCellText(r, 1, rows[r - 1].event);
    setCellText(r, 2, rows[r - 1].name);
    setCellText(r, 3, rows[r - 1].group);
  }
}

void FrmUpBM::CmdAdd_Click() {
  commitDropDown();
  setEntryRows(entryRows() + 1);
}

void FrmUpBM::Command3_Click() {
  commitDropDown();
  // A set, because several selected ranges can touch the same row: three cells of one row count as
  // one. It serves only the refusal below; the row removed is the current one, not the selected
  // one.
  QSet<int> rows;
  for (const QTableWidgetSelectionRange& range : MSFlexGrid1->selectedRanges()) {
    for (int r = range.topRow(); r <= range.bottomRow(); ++r) rows.insert(r);
  }
  if (rows.size() > 1) {
    ui::prompter().message(QStringLiteral("一次只能删除一行！"));
    return;
  }
  const int current = MSFlexGrid1->currentRow();
  // Without a current entry row there is nothing to delete.
  if (entryRows() == 0 || current < 0) return;
  const int column = MSFlexGrid1->currentColumn();
  MSFlexGrid1->removeRow(current);
  // The cursor goes to the last remaining row in the same column: after deleting one of five rows
  // it stands in table row 3. With no rows left there is no cell to go to.
  if (entryRows() > 0) MSFlexGrid1->setCurrentCell(entryRows() - 1, column < 0 ? 1 : column);
}

void FrmUpBM::MSFlexGrid1_DblClick() {
  // The drop-down left for this cell writes into its own cell first.
  commitDropDown();
  const int row = MSFlexGrid1->currentRow();
  const int column = MSFlexGrid1->currentColumn();
  QComboBox* box = nullptr;
  switch (column) {
    case 1: box = CmbXiang; break;
    case 2: box = CmbXM; break;
    case 3: box = CmbZu; break;
    default: return;
  }
  if (row < 0) return;
  // Over the cell as the grid shows it now, scrolled or not.
  const QRect cell = MSFlexGrid1->visualItemRect(MSFlexGrid1->item(row, column));
  const QPoint at = MSFlexGrid1->viewport()->mapTo(this, cell.topLeft());
  box->move(at);
  // These must be set after commitDropDown(), which resets them to -1, and before
  // dropDownGotFocus(), which uses them to find the cell whose text the box starts with.
  editRow_ = row;
  editColumn_ = column;
  dropDownGotFocus(box);
  box->show();
  box->raise();
  box->setFocus(Qt::OtherFocusReason);
}

void FrmUpBM::dropDownGotFocus(QComboBox* box) {
  if (editRow_ < 0) return;
  const QTableWidgetItem* item = MSFlexGrid1->item(editRow_, editColumn_);
  box->setEditText(item ? item->text() : QString());
}

void FrmUpBM::dropDownLostFocus(QComboBox* box) {
  const int row = editRow_;
  const int column = editColumn_;
  // The remembered cell is cleared before anything else happens, so a second call before the next
  // double click has no row and writes nothing.
  editRow_ = editColumn_ = -1;
  // The cell the drop-down was opened over, wherever the focus went.
  if (row >= 0 && !box->isHidden()) {
    if (QTableWidgetItem* item = MSFlexGrid1->item(row, column)) item->setText(box->currentText());
  }
  box->hide();
}

bool FrmUpBM::eventFilter(QObject* watched, QEvent* event) {
  auto* box = qobject_cast<QComboBox*>(watched);
  if (box && event->type() == QEvent::FocusOut && (box == CmbXiang || box == CmbXM || box == CmbZu)) {
    // The drop-down's own list, and another window while this one is
    // inactive, take the focus only for a while: that is no leaving. The
    // list's first opening can report a plain focus change, so the leaving
    // is judged once the focus has settled.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
      // The zero timer runs once the focus events under way have been handled. By then a box that
      // commitDropDown() has closed is hidden and one that got the focus back is still in use;
      // both are left alone. The box is the timer's context object, so the call is dropped if the
      // box is destroyed first.
      QTimer::singleShot(0, box, [this, box] {
        if (!box->isHidden() && !box->hasFocus() && !box->view()->isVisible() &&
            !QApplication::activePopupWidget()) {
          dropDownLostFocus(box);
        }
      });
    }
  }
  // The filter only observes: the focus event still reaches the drop-down, which needs it for its
  // own handling.
  return QWidget::eventFilter(watched, event);
}

// Writes the open drop-down back at once instead of waiting for the focus timer, so a button
// handler sees what was typed just before the click. At most one box is open over a cell, since a
// double click commits the earlier one before it opens the next.
void FrmUpBM::commitDropDown() {
  for (QComboBox* box : {CmbXiang, CmbXM, CmbZu}) {
    if (!box->isHidden()) dropDownLostFocus(box);
  }
}

// Runs when the user activates an item, not when 初始化 refills the list, so the names offered in
// CmbXM change only with a pick. The pools come out of strNet, the text kept from the last options
// file that was accepted.
void FrmUpBM::CmbUnit_Click() {
  const QString unit = unitOf(CmbUnit->currentText());
  if (unit.isEmpty()) return;
  // A unit without a name pool keeps the names of the last pick.
  if (!strNet.contains(common::namePoolMarker(unit))) return;
  CmbXM->clear();
  CmbXM->addItems(common::namePoolOf(strNet, unit));
}

// ---- 初始化 ----

common::EntryTransfer FrmUpBM::readTransfer() const {
  const common::NetEntrySettings s = settings();
  // With no address entered yet, reads go to the default server. The result is a plain value, so
  // each background run can carry its own copy.
  const QString server = ftpDomain.isEmpty() ? s.defaultServer : ftpDomain;
  return common::EntryTransfer{common::serverWithPort(server, s.httpPort), s.pathEncoding, s.timeoutSec};
}

// Stores the trimmed name in TxtXiaoMing even when it is then refused. An empty return means the
// user has already been told why, and the caller just stops. Loading and uploading later use the
// stored name and not the text box.
QString FrmUpBM::schoolName(const QString& emptyMessage) {
  TxtXiaoMing = basic::Trim(TexXiaoMing->text());
  if (TxtXiaoMing.isEmpty()) {
    ui::prompter().message(emptyMessage);
    return QString();
  }
  const QString refusal = common::schoolNameRefusal(TxtXiaoMing);
  if (!refusal.isEmpty()) {
    ui::prompter().message(refusal);
    return QString();
  }
  return TxtXiaoMing;
}

void FrmUpBM::CmdSETUP_Click() {
  commitDropDown();
  auto& p = ui::prompter();
  const QString school = schoolName(kSchoolEmpty);
  if (school.isEmpty()) return;
  if (ftpDomain.isEmpty()) {
    // A cancelled prompt and an empty answer both select the default server. The question comes
    // only while ftpDomain is empty, so an accepted address is used again by the next 初始化.
    const QString answer = basic::Trim(p.input(kServerPrompt).value_or(QString()));
    const QString domain = answer.isEmpty() ? settings().defaultServer : answer;
    // A refused address is not kept: the next 初始化 asks again.
    const QString refusal = common::serverAddressRefusal(domain);
    if (!refusal.isEmpty()) {
      p.message(refusal);
      return;
    }
    ftpDomain = domain;
  }
  const common::EntryTransfer t = readTransfer();
  // The first function works on its captured copies and touches no widget; the second receives the
  // result and updates the window.
  run_->run<common::EntryFolderRead>(
      [t, school] { return common::readEntryFolderFile(t, school, common::kOptionsFileName); },
      [this](const common::EntryFolderRead& r) {
        // The text as received is shown before it is judged, so after a refusal the user can see
        // what the server returned.
        TxtNet->setPlainText(r.text);
        if (!r.error.isEmpty()) {
          ui::prompter().message(kReadFailed + QLatin1Char('\n') + r.error);
          return;
        }
        if (!common::isEntryOptionsText(r.text)) {
          ui::prompter().message(kOptionsNotObtained);
          return;
        }
        // Reached only with a valid options text: a failed or refused read leaves the earlier
        // options, limits and lists in force.
        options_ = readOptionsInHand(r.text);
        strNet = options_.strNet;
        bmMM = options_.bmMM;
        ArrXM = options_.ArrXM;
        ArrFZ = options_.ArrFZ;
        xmRSmax = options_.xmRSmax;
        xmRSmin = options_.xmRSmin;
        nameXSmax = options_.nameXSmax;
        // The password part and the name pools are not for the user's eyes.
        TxtNet->setPlainText(options_.shown);
        CmbXiang->clear();
        CmbXiang->addItems(options_.ArrXM);
        CmbZu->clear();
        CmbZu->addItems(options_.ArrFZ);
        // Clearing the list would also wipe a unit name the user has already typed, so the text is
        // put aside and restored after the refill.
        const QString unitText = CmbUnit->currentText();
        CmbUnit->clear();
        CmbUnit->addItems(options_.units);
        CmbUnit->setEditText(unitText);
      });
}

// ---- 开启报名表编写 ----

void FrmUpBM::Command4_Click() {
  commitDropDown();
  auto& p = ui::prompter();
  // The rows go before the checks, so each refusal below, and a 否 to the question, leaves an empty
  // sheet.
  setEntryRows(0);
  if (basic::Trim(CmbUnit->currentText()).isEmpty()) {
    p.message(QStringLiteral("请输入单位后才能进行初始化！"));
    return;
  }
  const QString unit = unitOf(CmbUnit->currentText());
  const QString password = basic::Trim(TxtMM->text());
  if (password.isEmpty()) {
    p.message(QStringLiteral("请输入单位的报名密码才能进行报名！"));
    return;
  }
  // Compared against the options read by 初始化, without asking the server again. A wrong password
  // also disables the grid, even if it was enabled for an earlier unit.
  if (!passwordAccepted(options_, unit, password)) {
    p.message(kWrongPassword);
    setEntryRows(0);
    MSFlexGrid1->setEnabled(false);
    return;
  }
  if (p.question(QStringLiteral("当前单位是：") + unit + QStringLiteral(" 继续吗？")) != ui::Answer::Yes) return;
  p.message(QStringLiteral("密码正确，请在当前报名表中进行报名内容的编辑（添加新行-鼠标双击空白单元格-选取报名栏目内容），然后提交。"));
  MSFlexGrid1->setEnabled(true);
  setEntryRows(0);
  loadServerSheet(unit);
}

void FrmUpBM::loadServerSheet(const QString& unit) {
  const common::EntryTransfer t = readTransfer();
  // The name last taken by schoolName(), not whatever the text box holds by now.
  const QString school = TxtXiaoMing;
  run_->run<common::EntryFolderRead>(
      [t, school, unit] { return common::readEntryFolderFile(t, school, common::unitEntryFileName(unit)); },
      [this, unit](const common::EntryFolderRead& r) {
        Text2->setPlainText(r.text);
        setEntryRows(0);
        // A failed read is no empty sheet: the user is told what failed.
        if (!r.error.isEmpty()) {
          ui::prompter().message(kReadFailed + QLatin1Char('\n') + r.error);
          return;
        }
        const QString marker = common::unitEntryMarker(unit);
        // A missing file and a file without this unit's marker both mean that nothing has been
        // entered yet. The sheet then stays empty, and rows are added with 添加新行.
        if (r.missing || !r.text.contains(marker)) {
          ui::prompter().message(marker + QStringLiteral("  尚无报名内容。"));
          return;
        }
        const QVector<SheetRow> rows = serverSheetRows(r.text, unit);
        setSheetRows(rows);
        // The cursor goes to the group cell of the last row; table rows count from 0, hence the -
        // 1.
        if (!rows.isEmpty()) MSFlexGrid1->setCurrentCell(int(rows.size()) - 1, 3);
      });
}

// ---- 提交报名表 ----

void FrmUpBM::Command5_Click() {
  commitDropDown();
  auto& p = ui::prompter();
  // The name is taken from the box again, since it may have been changed after 初始化. From here on
  // the first refusal ends the submission, and the network is not used before the user has
  // confirmed.
  const QString school = schoolName(kSchoolEmpty);
  if (school.isEmpty()) return;
  if (basic::Trim(CmbUnit->currentText()).isEmpty() || basic::Trim(TxtMM->text()).isEmpty()) {
    p.message(kUnitAndPasswordRequired);
    return;
  }
  const QString unit = unitOf(CmbUnit->currentText());
  if (!passwordAccepted(options_, unit, basic::Trim(TxtMM->text()))) {
    p.message(kWrongPassword);
    return;
  }
  if (entryRows() == 0) {
    p.message(kNoRowsRefusal);
    return;
  }
  const QString unitRefusal = unitNameRefusal(unit);
  if (!unitRefusal.isEmpty()) {
    p.message(unitRefusal);
    return;
  }
  const SubmissionCheck check = checkSubmission(sheetRows(), options_);
  // The cleaned cells go back into the grid, refused or not.
  for (int r = 1; r <= int(check.rows.size()); ++r) {
    setCellText(r, 1, check.rows[r - 1].event);
    setCellText(r, 2, check.rows[r - 1].name);
    setCellText(r, 3, check.rows[r - 1].group);
  }
  // refusedRow counts from 1, so a refusal in entry row 3 selects table row 2; without a refused
  // row the cursor goes to the last row. Whether the sheet passed is decided by ok() below, not by
  // this number.
  if (check.refusedRow > 0) {
    MSFlexGrid1->setCurrentCell(check.refusedRow - 1, check.refusedColumn);
  } else {
    MSFlexGrid1->setCurrentCell(entryRows() - 1, 2);
  }
  if (!check.ok()) {
    p.message(check.refusal);
    return;
  }
  // Composing and encoding can each refuse the sheet, so both come before the question: the user
  // confirms only a file that could be built. It holds check.written, while the grid was given
  // check.rows.
  const common::ComposedFile composed = common::composeUnitEntryFile(unit, check.written);
  if (!composed.ok()) {
    p.message(composed.refusal);
    return;
  }
  QByteArray bytes;
  QString error;
  if (!common::encodeEntryFile(composed.text, &bytes, &error)) {
    p.message(error);
    return;
  }
  if (p.question(confirmationQuestion(int(check.written.size()), check.blankRows)) != ui::Answer::Yes) return;
  submitChecked(unit, bytes);
}

void FrmUpBM::submitChecked(const QString& unit, const QByteArray& bytes) {
  auto& p = ui::prompter();
  const common::NetEntrySettings s = settings();
  // Asked at each submission. The answer replaces ftpDomain, which readTransfer() uses too, so
  // later reads of options and sheets go to the server chosen here.
  const bool ownServer =
      p.question(QStringLiteral("运动会是否有自有的网站服务器？如果没有，可以使用默认服务器提供的免费上传服务（选“否”）。"
                                "须与运动会主站的选择相同，请按运动会组织者的通知选择。")) == ui::Answer::Yes;
  if (ownServer) {
    ftpDomain = basic::Trim(
        p.input(QStringLiteral("请输入你的网站域名-服务器地址(请以www开头并至少包含两个‘.’符号)：")).value_or(QString()));
    ftpUserName = basic::Trim(p.input(QStringLiteral("请输入你的FTP用户名：")).value_or(QString()));
    ftpPassWord = basic::Trim(p.password(QStringLiteral("请输入你的FTP密码：")).value_or(QString()));
  } else {
    ftpDomain = s.defaultServer;
    ftpUserName = s.defaultFtpUser;
    ftpPassWord = s.defaultFtpPassword;
  }
  const QString school = TxtXiaoMing;
  // The probe uses the HTTP port; the upload later reaches the same ftpDomain through the FTP
  // port.
  const common::EntryTransfer t{common::serverWithPort(ftpDomain, s.httpPort), s.pathEncoding, s.timeoutSec};
  // The default server is known by its index page; a meet's own server by the
  // options file the chair put into its entry folder. A failure says what
  // was read and what failed, as every transfer's does.
  run_->run<common::ProbeResult>(
      [s, t, school, ownServer] {
        return ownServer ? common::probeEntryFolder(t, school) : common::probeDefaultServer(s);
      },
      [this, unit, bytes](const common::ProbeResult& probe) {
        if (!probe.ok) {
          ui::prompter().message(kProbeFailed + QLatin1Char('\n') + probe.error);
          return;
        }
        // The upload is a second run, begun from the result of the first. The bytes were composed
        // before the user confirmed, so changes made in the grid during the probe do not reach the
        // file sent.
        writeAndUpload(unit, bytes);
      });
}

// Writes the unit's file into the program folder and tells the user about a failure itself, so a
// caller only has to stop on false. The path depends on the unit alone: saving and submitting the
// same unit use the same file. *path is set even when the write fails.
bool FrmUpBM::writeLocalFile(const QString& unit, const QByteArray& bytes, QString* path) {
  *path = appPath() + common::unitEntryFileName(unit);
  QString error;
  if (!files::writeWhole(*path, bytes, &error)) {
    ui::prompter().message(writeFailedMessage(error));
    return false;
  }
  return true;
}

void FrmUpBM::writeAndUpload(const QString& unit, const QByteArray& bytes) {
  QString path;
  // The local copy comes first. If it cannot be written nothing is uploaded, and if the upload
  // fails the copy remains for 从本地打开.
  if (!writeLocalFile(unit, bytes, &path)) return;
  const common::NetEntrySettings s = settings();
  const QString server = common::serverWithPort(ftpDomain, s.ftpPort);
  const QString user = ftpUserName;
  const QString password = ftpPassWord;
  const QStringList target = common::entryFilePath(TxtXiaoMing, common::unitEntryFileName(unit));
  platform::net::FtpOptions options;
  options.timeoutSec = s.timeoutSec;
  options.encoding = s.pathEncoding;
  // The chair made the entry folder; a unit never makes one.
  options.createMissingDirs = false;
  run_->run<QString>(
      [server, user, password, target, bytes, options] {
        // Only the error text comes back from the run; an empty one means the upload succeeded.
        return platform::net::ftpUpload(server, user, password, target, bytes, options).error;
      },
      [unit](const QString& error) {
        if (!error.isEmpty()) {
          ui::prompter().message(uploadFailedMessage(unit, error));
          return;
        }
        ui::prompter().message(submittedMessage(unit));
      });
}

// ---- 保存到本地, 从本地打开 ----

void FrmUpBM::Command1_Click() {
  commitDropDown();
  auto& p = ui::prompter();
  if (basic::Trim(CmbUnit->currentText()).isEmpty() || basic::Trim(TxtMM->text()).isEmpty()) {
    p.message(kUnitAndPasswordRequired);
    return;
  }
  const QString unit = unitOf(CmbUnit->currentText());
  const QString unitRefusal = unitNameRefusal(unit);
  if (!unitRefusal.isEmpty()) {
    p.message(unitRefusal);
    return;
  }
  // Saving cleans the rows without consulting the options, so their limits play no part here; they
  // are checked at submission. The cleaned texts go back into the grid, so that it matches what
  // was cleaned for the file.
  const SavedSheet saved = cleanForSave(sheetRows());
  for (int r = 1; r <= int(saved.rows.size()); ++r) {
    setCellText(r, 1, saved.rows[r - 1].event);
    setCellText(r, 2, saved.rows[r - 1].name);
    setCellText(r, 3, saved.rows[r - 1].group);
  }
  const common::ComposedFile composed = common::composeUnitEntryFile(unit, saved.written);
  if (!composed.ok()) {
    p.message(composed.refusal);
    return;
  }
  QByteArray bytes;
  QString error;
  if (!common::encodeEntryFile(composed.text, &bytes, &error)) {
    p.message(error);
    return;
  }
  QString path;
  if (!writeLocalFile(unit, bytes, &path)) return;
  p.message(QStringLiteral("已将报名表内容保存到：") + path +
            QStringLiteral(" 文件里，请记住该文件名和所在目录!以便必要时打开该文件重新上传或编辑。"));
}

void FrmUpBM::Command2_Click() {
  commitDropDown();
  auto& p = ui::prompter();
  const std::optional<QString> path =
      p.openFile(QStringLiteral("将文本文件内容输入到预备进程,请指定文本文件路径和文件名:"),
                 QStringLiteral("文本文件(*.txt)"), appPath());
  // A cancelled dialog and an empty path both end quietly with the sheet unchanged.
  if (!path || path->isEmpty()) return;
  QStringList units;
  // The reader is given the units now in the list, which 初始化 fills from the options file.
  for (int i = 0; i < CmbUnit->count(); ++i) units << CmbUnit->itemText(i);
  const LocalSheet sheet = readLocalSheetFile(*path, units);
  if (!sheet.refusal.isEmpty()) {
    p.message(sheet.refusal);
    return;
  }
  // Replaces the whole sheet, and only after the file was accepted: a refusal above leaves the
  // rows as they were. The unit box and the enabled state of the grid are not changed by opening a
  // file.
  setSheetRows(sheet.rows);
}

}  // namespace teamentry
