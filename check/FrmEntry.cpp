/*
 * The check-in desk's window: it shows the heat table in a grid, edits the current heat through
 * eight columns of lane boxes, and imports, deletes, prints and passes on heats. The recordset
 * AdcM is the shared state: the bound boxes write typed text into it, and its signals call
 * showCurrentRow to refill them. The constructor builds the controls and records the design
 * layout; Form_Load must then open the table before there is a row to show. Typed edits stay
 * pending in AdcM until update() is called, which the closing path does through writePendingEdit.
 */
#include "check/FrmEntry.h"

#include <new>

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <QTextCursor>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include "check/FrmShow0.h"
#include "check/check_module.h"
#include "check/desk_heats.h"
#include "common/GSMControl.h"
#include "common/data_control_bar.h"
#include "common/forms.h"
#include "common/heat_list_print.h"
#include "common/heat_row.h"
#include "common/message_panel_texts.h"
#include "common/MessagePanel.h"
#include "common/proportional_layout.h"
#include "common/window_util.h"
#include "platform/db/recordset_model.h"
#include "platform/ui/app_setup.h"
#include "platform/ui/prompter.h"

namespace check {

namespace lr = common::heatlistrow;
using common::control;
using common::namedChild;
using common::placeTw;
using common::tw;


namespace {

constexpr int kDesignWidth = 12120;
constexpr int kDesignHeight = 8715;

QString arrayName(const char* base, int k) { return QStringLiteral("%1(%2)").arg(QLatin1String(base)).arg(k); }

// A face of the design, falling back to the program's own Chinese fonts.
QFont designFont(const QString& family, double points, bool bold = false) {
  QFont f = QApplication::font();
  f.setFamilies(QStringList{family} + QApplication::font().families());
  f.setPointSizeF(points);
  f.setBold(bold);
  return f;
}

QLabel* heading(QWidget* parent, const char* name, const QString& text, const common::TwRect& r) {
  auto* l = control<QLabel>(parent, name, r, text);
  l->setFont(designFont(QStringLiteral("楷体_GB2312"), 15));
  l->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
  return l;
}

QPushButton* rowButton(QWidget* parent, const char* name, const QString& caption, const common::TwRect& r) {
  QPushButton* b = common::button(parent, name, caption, r);
  b->setFont(designFont(QStringLiteral("宋体"), 9.75));
  return b;
}

common::LayoutSettings entryLayout() {
  common::LayoutSettings s;
  s.recordSkip = {QStringLiteral("mnu"), QStringLiteral("MSComm"), QStringLiteral("MNU"), QStringLiteral("CDg")};
  s.applySkip = s.recordSkip;
  s.noHeight = {QStringLiteral("Cmb"), QStringLiteral("Comb")};
  return s;
}

}  // namespace

FrmEntry::FrmEntry() {
  setObjectName(QStringLiteral("FrmEntry"));
  setWindowTitle(kMainCaption);
  buildHeat();
  buildTable();
  buildPanel();
  // The resize comes before layoutSave because the tags must describe the controls at the design
  // size; a control built after that call would have no tag.
  resize(tw(kDesignWidth), tw(kDesignHeight));
  // The tags are taken once, at the design size. A line has no place of its
  // own to keep: the rules are laid after every pass.
  common::layoutSave(this, entryLayout());
  for (QFrame* line : Line1)
    if (line) line->setProperty(common::kLayoutTagProperty, QVariant());
  for (QFrame* line : Line2)
    if (line) line->setProperty(common::kLayoutTagProperty, QVariant());
}

FrmEntry::~FrmEntry() = default;

void FrmEntry::buildHeat() {
  Label3 = heading(this, "Label3", QStringLiteral("赛 道"), {90, 75, 855, 375});
  static const int daoLeft[8] = {1650, 2910, 4170, 5430, 6690, 7950, 9090, 10455};
  // The lane numbers start at the window's top edge, not above it: all of
  // each lies in the window, its foot where it was.
  for (int k = 0; k < 8; ++k) {
    LabDao[k] = control<QLabel>(this, arrayName("LabDao", k).toLatin1().constData(), {daoLeft[k], 0, 495, 420},
                                QString::number(k + 1));
    LabDao[k]->setFont(designFont(QStringLiteral("黑体"), 24, true));
    LabDao[k]->setStyleSheet(QStringLiteral("color: red;"));
  }
  Label5 = heading(this, "Label5", QStringLiteral("姓 名"), {90, 525, 855, 345});
  Label7 = heading(this, "Label7", QStringLiteral("单 位"), {90, 1005, 855, 345});
  Label6 = heading(this, "Label6", QStringLiteral("编 码"), {90, 1485, 855, 345});
  for (int k = 0; k < 8; ++k) {
    // A box 1200 wide and a gap of 60 make the step of 1260: lane 1 starts at 1170 and lane 8 at
    // 1170 + 8820 = 9990.
    const int left = 1170 + 1260 * k;
    TexName[k] = control<QLineEdit>(this, arrayName("TexName", k).toLatin1().constData(), {left, 480, 1200, 360});
    TexName[k]->setFont(designFont(QStringLiteral("宋体"), 12, true));
    TexName[k]->setStyleSheet(QStringLiteral("color: blue;"));
    TexName[k]->setAlignment(Qt::AlignCenter);
    TexUnit[k] = control<QLineEdit>(this, arrayName("TexUnit", k).toLatin1().constData(),
                                    {left, k == 6 ? 1020 : 1005, 1200, 280});
    TexNumb[k] = control<QLineEdit>(this, arrayName("TexNumb", k).toLatin1().constData(), {left, 1440, 1200, 350});
  }
  Label8 = heading(this, "Label8", QStringLiteral("分 组"), {90, 1965, 855, 345});
  TexZu = control<QLineEdit>(this, "TexZu", {1170, 1920, 1575, 375});
  Label10 = heading(this, "Label10", QStringLiteral("项 目"), {4290, 1965, 855, 375});
  TexXiang = control<QLineEdit>(this, "TexXiang", {5130, 1920, 1575, 375});
  Label9 = heading(this, "Label9", QStringLiteral("类 别"), {8010, 1965, 855, 375});
  TexLei = control<QLineEdit>(this, "TexLei", {9090, 1920, 1575, 375});
  // Ends where the grid begins, so its line stays clear of it.
  Label4 = heading(this, "Label4", QStringLiteral("当前小组"), {90, 2295, 1335, 465});
  // QLabel has no double-click signal, so the window watches the label's events and eventFilter
  // catches the double click.
  Label4->installEventFilter(this);
  TexXz = control<QLineEdit>(this, "TexXz", {1410, 2400, 855, 315});

  // Each separator is a dark line over a light one, which looks engraved.
  auto rule = [this](int k, int left, int top) {
    Line1[k] = namedChild<QFrame>(this, arrayName("Line1", k).toLatin1().constData());
    Line1[k]->setStyleSheet(QStringLiteral("background: palette(dark);"));
    placeTw(Line1[k], left, top, kDesignWidth * 19 / 20 - left, 15);
    Line2[k] = namedChild<QFrame>(this, arrayName("Line2", k).toLatin1().constData());
    Line2[k]->setStyleSheet(QStringLiteral("background: palette(light);"));
    placeTw(Line2[k], left, top + 15, kDesignWidth * 19 / 20 - left, 15);
  };
  rule(3, 90, 885);
  rule(5, 90, 1365);
  rule(4, 90, 1845);
  rule(0, 0, 6360);
}

void FrmEntry::buildTable() {
  AdcMBar = new common::DataControlBar(&AdcM, QString(), this);
  AdcMBar->setObjectName(QStringLiteral("AdcM"));
  AdcMBar->setVertical();
  placeTw(AdcMBar, 120, 2760, 615, 3045);
  DGdm = control<QTableView>(this, "DGdm", {720, 2760, 11055, 3045});
  CmdDaoru = rowButton(this, "CmdDaoru", QStringLiteral("导 入"), {2250, 5850, 885, 405});
  CmdDel = rowButton(this, "CmdDel", QStringLiteral("删 除"), {3120, 5850, 915, 405});
  Command8 = common::button(this, "Command8", QStringLiteral("打印所选小组"), {5040, 5850, 1575, 405});
  CmdPass = rowButton(this, "CmdPass", QStringLiteral("发送所选小组名单"), {7050, 5850, 1815, 405});
  Command3 = rowButton(this, "Command3", QStringLiteral("关  闭"), {8850, 5850, 1215, 405});
  connect(CmdDaoru, &QPushButton::clicked, this, &FrmEntry::CmdDaoru_Click);
  connect(CmdDel, &QPushButton::clicked, this, &FrmEntry::CmdDel_Click);
  connect(Command8, &QPushButton::clicked, this, &FrmEntry::Command8_Click);
  connect(CmdPass, &QPushButton::clicked, this, &FrmEntry::CmdPass_Click);
  connect(Command3, &QPushButton::clicked, this, &FrmEntry::Command3_Click);
}

// Opens the table, sorts it, attaches the grid and ties the boxes to their columns, in that order,
// then fills the boxes once by hand because the signals were connected after the opening. Returns
// false when the table can't be opened, and none of the later wiring is done then.
bool FrmEntry::Form_Load() {
  common::centreOnScreen(this);
  const CheckModule& m = cm();
  AdcMModel = new db::RecordsetModel(&AdcM, this);
  if (!AdcM.open(m.connString, kHeatTable)) {
    ui::prompter().message(QStringLiteral("无法打开检录数据库 dbCheck.db，程序将结束：") + AdcM.lastError(),
                           ui::MessageKind::Critical);
    return false;
  }
  sortHeats(AdcM);
  AdcMModel->attach(DGdm);
  // The lane boxes are the editing path; the grid only shows and selects.
  AdcMModel->setReadOnly(true);
  for (int k = 0; k < 8; ++k) {
    bindBox(TexName[k], lr::name(k + 1));
    bindBox(TexNumb[k], lr::bib(k + 1));
    bindBox(TexUnit[k], lr::unit(k + 1));
  }
  // Columns 0, 1 and 2 hold the heat, the event and the group, which is why TexZu takes 2 and
  // TexXiang 1. TexLei is bound to no column, so its text stays when the current row changes.
  bindBox(TexXz, 0);
  bindBox(TexZu, 2);
  bindBox(TexXiang, 1);
  connect(&AdcM, &db::Recordset::currentChanged, this, [this] { showCurrentRow(); });
  connect(&AdcM, &db::Recordset::reset, this, [this] { showCurrentRow(); });
  connect(&AdcM, &db::Recordset::valueChanged, this, [this](int position, int) {
    if (position == AdcM.absolutePosition()) showCurrentRow();
  });
  common::reportWriteErrors(AdcM, this);
  showCurrentRow();

  msgPanel->load();
  return true;
}

// Ties typing in a box to a column of the current row. textEdited comes from the user's typing and
// not from setText, so showCurrentRow can refill a box without the text being written back as an
// edit.
void FrmEntry::bindBox(QLineEdit* box, int column) {
  connect(box, &QLineEdit::textEdited, this, [this, column](const QString& text) {
    // Without a current row there is nothing to write to: the typed text stays in the box and AdcM
    // is left alone.
    if (!AdcM.bof() && !AdcM.eof()) AdcM.setValue(column, text);
  });
  box->setProperty("boundColumn", column);
}

void FrmEntry::showCurrentRow() {
  const bool onRow = AdcM.isOpen() && !AdcM.bof() && !AdcM.eof();
  auto fill = [&](QLineEdit* box, int column) {
    const QString v = onRow ? AdcM.value(column).toString() : QString();
    // setText moves the cursor to the end and drops the undo history. Comparing first leaves the
    // box alone when the user's own keystroke comes back through valueChanged.
    if (box->text() != v) box->setText(v);
  };
  for (int k = 0; k < 8; ++k) {
    fill(TexName[k], lr::name(k + 1));
    fill(TexNumb[k], lr::bib(k + 1));
    fill(TexUnit[k], lr::unit(k + 1));
  }
  fill(TexXz, 0);
  fill(TexZu, 2);
  fill(TexXiang, 1);
}

QString FrmEntry::IDtoName(const QString& bib) const { return check::IDtoName(AdcM, bib); }
QString FrmEntry::IDtoUnit(const QString& bib) const { return check::IDtoUnit(AdcM, bib); }

// ---- layout ----

void FrmEntry::Form_Resize() {
  common::LayoutSettings s = entryLayout();
  s.guarded = true;
  s.guard = this;
  // The rules have no layout tags, so they are placed once the pass has moved the controls they
  // are measured from.
  s.after = [this](QWidget*) { placeRules(); };
  common::layoutApply(this, s);
}

// Measures the boxes, the button and the bar where the pass has just put them and lets deskRules
// work out the grid's width and the heights of the rules. Called before the pass, it would use
// stale positions.
void FrmEntry::placeRules() {
  DeskRuleInput in;
  in.width = width();
  in.nameTop = TexName[0]->y();
  in.unitTop = TexUnit[0]->y();
  in.unitHeight = TexUnit[0]->height();
  in.numbTop = TexNumb[0]->y();
  in.numbHeight = TexNumb[0]->height();
  in.zuTop = TexZu->y();
  in.zuHeight = TexZu->height();
  in.buttonTop = CmdDaoru->y();
  in.buttonHeight = CmdDaoru->height();
  in.adcLeft = AdcMBar->x();
  in.adcWidth = AdcMBar->width();
  in.gap = 50.0 / 15;
  const DeskRules r = deskRules(in);
  DGdm->resize(qRound(r.gridWidth), DGdm->height());
  const double heights[6] = {r.y0, 0, 0, r.y3, r.y4, r.y5};
  for (int k : {0, 3, 4, 5}) {
    const int left = k == 0 ? 0 : tw(90);
    const int right = qRound(r.lineRight);
    // int() cuts the height down, so 88.9 puts the dark line on pixel row 88 and the light one on
    // 89, with no gap between them.
    Line1[k]->setGeometry(left, int(heights[k]), right - left, 1);
    Line2[k]->setGeometry(left, int(heights[k]) + 1, right - left, 1);
  }
}

void FrmEntry::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Form_Resize();
}

bool FrmEntry::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Label4 && event->type() == QEvent::MouseButtonDblClick) {
    Label4_DblClick();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void FrmEntry::Label4_DblClick() { common::showForm<FrmShow0>(); }

// ---- closing ----

bool FrmEntry::writePendingEdit() {
  // True means the window may close: nothing was waiting, or it has been written. On false the
  // user has been told of the failure, and both callers keep the window open.
  if (!AdcM.isOpen() || !AdcM.hasPendingChanges()) return true;
  if (AdcM.update()) return true;
  ui::prompter().message(QStringLiteral("当前小组的修改未能写入检录表：") + AdcM.lastError(),
                         ui::MessageKind::Critical);
  return false;
}

void FrmEntry::Command3_Click() {
  if (writePendingEdit()) closeProgram();
}

// closing_ is raised before the forms are unloaded, so that this window's closeEvent neither
// writes again nor unloads the form a second time. If a form refuses to go, the flag is dropped
// and the next close writes pending edits as usual.
void FrmEntry::closeProgram() {
  closing_ = true;
  if (!common::unloadAllForms()) {
    closing_ = false;
    return;
  }
  ui::removeSkin();
  QCoreApplication::exit(0);
}

void FrmEntry::closeEvent(QCloseEvent* event) {
  // closing_ is still false when the window is closed directly rather than through Command3. A
  // failed write then ignores the event and keeps the window open.
  if (!closing_ && !writePendingEdit()) {
    event->ignore();
    return;
  }
  event->accept();
  if (!closing_) common::unloadForm<FrmEntry>();
}

// ---- import and deletion ----

void FrmEntry::CmdDaoru_Click() {
  auto& p = ui::prompter();
  const std::optional<QString> file = p.openFile(kImportDialogTitle, kImportFilter);
  if (!file || file->isEmpty()) return;
  // Override cursors stack, so this one must be matched by one restore: in the early return below,
  // or after the import block.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (AdcM.recordCount() >= 1) {
    QApplication::restoreOverrideCursor();
    p.message(kImportNotEmpty);
    return;
  }
  // The list is written as it is read and its rows read back, but memory
  // may still run out on a crowded computer: the import then ends with a
  // message, the program goes on.
  common::CheckInListImport result;
  {
    // The dialog paints while the list is read and committed: the desk
    // stays until the import ends.
    const ui::WindowHold work(common::workRefusal(QStringLiteral("导入")));
    // Shown while the list is read, its rows read back and put in order, so
    // that the windows paint until the import ends; its 取消, offered up to
    // the commit, takes nothing.
    std::unique_ptr<ui::Progress> shown;
    try {
      shown = p.progress(QStringLiteral("正在读取“%1”……").arg(QFileInfo(*file).fileName()));
      result = importHeatRows(AdcM, *file, shown.get());
    } catch (const std::bad_alloc&) {
      // The import may have stopped while filling the result, so a fresh one carries the refusal,
      // and the table is read again to show what is stored.
      result = common::CheckInListImport();
      result.refusal = QStringLiteral("内存不足，无法导入检录文件：") + *file + QStringLiteral("，未导入任何记录。");
      common::requeryOrTell(AdcM);
    }
    // The imported rows are in the grid as stored; otherwise it shows the
    // table as it is.
    if (result.ok()) {
      if (shown) shown->step(0, 0);
      sortHeats(AdcM);
    }
  }
  QApplication::restoreOverrideCursor();
  if (result.cancelled) return;
  if (result.ok()) {
    p.message(importDoneMessage(result.records));
    return;
  }
  const common::CheckInImportMessage told = common::checkInImportMessage(result, *file, QStringLiteral("检录表"));
  p.message(told.text, told.refusal ? ui::MessageKind::Warning : ui::MessageKind::Critical);
}

void FrmEntry::CmdDel_Click() {
  const QList<db::Bookmark> selected = AdcMModel ? AdcMModel->selectedBookmarks() : QList<db::Bookmark>();
  if (selected.isEmpty()) return;
  if (ui::prompter().question(deletionQuestion(int(selected.size())), kDeleteTitle) != ui::Answer::Yes) return;
  common::deleteRows(AdcM, selected);
}

// ---- printing ----

void FrmEntry::Command8_Click() {
  auto& p = ui::prompter();
  const QList<db::Bookmark> selected = AdcMModel ? AdcMModel->selectedBookmarks() : QList<db::Bookmark>();
  if (selected.isEmpty()) {
    p.message(kPrintNoneSelected);
    return;
  }
  if (p.questionCancel(kPrintQuestion, kPrintTitle) == ui::Answer::Cancel) return;
  // Each heat becomes current in turn; the last one printed stays current.
  QVector<QStringList> rows;
  for (db::Bookmark bm : selected) {
    // A bookmark that can't be reached is skipped, so fewer heats than were selected may be
    // printed.
    if (!AdcM.setBookmark(bm)) continue;
    rows << currentHeatFields(AdcM);
  }
  common::printHeatLists(this, cm().heatPrintGrid, common::HeatListKind::LaterRound, rows, false,
                         QStringLiteral("小组表.pdf"));
}

// ---- heat list messages ----

void FrmEntry::CmdPass_Click() {
  // Works from the boxes, so it is the current heat that goes out, not the rows selected in the
  // grid, and typing not yet stored is included. A refusal leaves the panel's text as it was.
  auto& p = ui::prompter();
  if (p.question(sendQuestion(TexXz->text())) != ui::Answer::Yes) return;
  std::array<QString, 8> bibs;
  for (int k = 0; k < 8; ++k) bibs[k] = TexNumb[k]->text();
  const common::HeatListWrite w = sendText(TexXz->text(), TexXiang->text(), TexZu->text(), TexLei->text(), bibs);
  if (!w.ok()) {
    p.message(w.refusal);
    return;
  }
  msgPanel->setSendText(w.text);
}

// Adds a heat received as a message to the table. The chosen text is read and checked against AdcM
// first, and a refusal adds no row.
void FrmEntry::Command6_Click() {
  auto& p = ui::prompter();
  const std::optional<QString> selected =
      msgPanel->selectedReceived(common::unknownSenderQuestion(kUnknownSenderAction));
  if (!selected) return;
  const ReceivedHeat r = readReceivedHeat(AdcM, *selected);
  if (!r.ok()) {
    // For a duplicate, the row already in the table becomes current, so the user sees it along
    // with the message.
    if (r.duplicatePosition >= 0) AdcM.setAbsolutePosition(r.duplicatePosition);
    p.message(r.refusal);
    return;
  }
  // Remembered so that a failed add can return to the heat that was current; kNoBookmark means
  // there was none.
  const db::Bookmark before = AdcM.bookmark();
  QStringList names;
  for (int k = 0; k < lr::kColumns; ++k) names << AdcM.fieldName(k);
  if (!AdcM.addNew(names, r.row) || !AdcM.update()) {
    // The error text is read before cancelBatch and setBookmark, which work on the same recordset
    // and might replace it. Without the cancel, a refused row could stay pending and be tried
    // again by writePendingEdit on closing.
    const QString error = AdcM.lastError();
    if (AdcM.hasPendingChanges()) AdcM.cancelBatch();
    if (before != db::kNoBookmark) AdcM.setBookmark(before);
    p.message(kAddFailed + error, ui::MessageKind::Critical);
    return;
  }
  // The round is not among the bound columns, so it goes straight into its box; showCurrentRow
  // leaves TexLei alone.
  TexLei->setText(r.round);
  showCurrentRow();
}

}  // namespace check
