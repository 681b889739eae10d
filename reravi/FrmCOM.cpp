/*
 * Carries heats between message text and the main window's heat table, with the boxes of two
 * frames as the place in between. Incoming, a selection from the receive box is parsed into the
 * upper frame, and from there a confirmed heat is appended to the table. Outgoing, the order is
 * unlock, pick, prepare: CmdAdd_Click saves the table's row and enables the combo, CmbXiaoZu_Click
 * fills the lower frame, and CmdPass_Click writes the send box, puts the row back and locks the
 * combo. The table is the main window's own recordset, so a row moved here moves there too, which
 * is why the handlers test the timing state first.
 */
#include "reravi/FrmCOM.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringListModel>
#include <QTextCursor>

#include "common/GSMControl.h"
#include "common/MessagePanel.h"
#include "common/forms.h"
#include "common/message_panel_texts.h"
#include "common/proportional_layout.h"
#include "common/window_util.h"
#include "platform/text/basic.h"
#include "platform/ui/prompter.h"
#include "reravi/FrmAutoTimer.h"
#include "reravi/heat_table.h"
#include "reravi/reravi_module.h"

namespace reravi {

using common::control;
using common::namedChild;
using common::tw;


namespace {

// Gives the object name of one box of a row, such as "jlTexname(0)" for lane 1: the index counts
// from 0, the lane numbers on screen from 1.
QByteArray arrayName(const char* base, int k) { return QStringLiteral("%1(%2)").arg(QLatin1String(base)).arg(k).toLatin1(); }

// The constructor's layoutSave and Form_Resize's layoutApply both take their settings from here,
// so that saving and applying go by the same lists. "Line" stands in applySkip because
// placeSeparators places the two separator lines itself.
common::LayoutSettings comLayout() {
  common::LayoutSettings s;
  s.recordSkip = {QStringLiteral("Mnu"), QStringLiteral("MSComm"), QStringLiteral("MNU"), QStringLiteral("CDg")};
  s.applySkip = {QStringLiteral("Line"), QStringLiteral("Time"), QStringLiteral("mnu"), QStringLiteral("MSComm"),
                 QStringLiteral("MNU"),  QStringLiteral("CDg")};
  s.noHeight = {QStringLiteral("Cmb"), QStringLiteral("Comb")};
  return s;
}

QLabel* caption(QWidget* parent, const char* name, const QString& text, const common::TwRect& r) {
  return control<QLabel>(parent, name, r, text);
}

// A lane row: a caption and eight boxes under the lane numbers.
void laneRow(QWidget* frame, const char* base, const char* captionName, const QString& text, int top,
             QLineEdit* (&boxes)[8], int left, int step, bool yellow = false) {
  // The caption ends 30 twips before the first box: with left 720 it starts at 60, is 630 wide and
  // ends at 690.
  caption(frame, captionName, text, {60, top + 30, left - 90, 270});
  for (int k = 0; k < 8; ++k) {
    // With left 720 and step 840 the eighth box starts at 720 + 7 * 840 = 6600 and ends at 7410,
    // inside the group box of 7575. A wider step must be checked against that width.
    boxes[k] = control<QLineEdit>(frame, arrayName(base, k).constData(), {left + k * step, top, step - 30, 330});
    if (yellow) boxes[k]->setStyleSheet(QStringLiteral("QLineEdit { background-color: rgb(255, 255, 192); }"));
  }
}

// Takes the same left and step as the laneRow calls below it; with other values the numbers would
// no longer stand over their boxes.
void laneNumbers(QWidget* frame, const char* base, int top, int left, int step) {
  for (int k = 0; k < 8; ++k) {
    auto* l = control<QLabel>(frame, arrayName(base, k).constData(), {left + k * step, top, step - 30, 270},
                              QString::number(k + 1));
    l->setAlignment(Qt::AlignCenter);
  }
}

}  // namespace

FrmCOM::FrmCOM() {
  setObjectName(QStringLiteral("FrmCOM"));
  setWindowTitle(QStringLiteral("通迅与传输"));
  // No close, minimise or maximise box: the menus close and minimise it.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
  auto* body = namedChild<QWidget>(this, "FrmCOMBody");
  setCentralWidget(body);
  mnuClose = menuBar()->addAction(QStringLiteral("关闭(&E)"));
  mnuClose->setObjectName(QStringLiteral("mnuClose"));
  mnuMIn = menuBar()->addAction(QStringLiteral("最小化"));
  mnuMIn->setObjectName(QStringLiteral("mnuMIn"));
  connect(mnuClose, &QAction::triggered, this, [this] { mnuClose_Click(); });
  connect(mnuMIn, &QAction::triggered, this, [this] { mnuMIn_Click(); });
  buildPanel(body);
  buildHeatListFrame(body);
  buildResultSheetFrame(body);
  // The widgets are built before the size is set and recorded: a resize runs Form_Resize, which
  // reads both frames and both lines. The coordinates in the build methods are written for this
  // area of 12180 by 9030 twips, so it has to be in force when layoutSave runs.
  common::setAreaSizeTw(this, 12180, 9030);
  common::layoutSave(this, comLayout());
}

FrmCOM::~FrmCOM() = default;

void FrmCOM::buildPanel(QWidget* body) {
  common::MessagePanelPlaces p;
  p.portFrame = {"Frame3", {120, 0, 11595, 735}};
  p.telCaption = {"Label13", {120, 420, 1320, 255}};
  p.tel = {"txtTel", {1200, 360, 2055, 264}};
  p.port = {"cmbComm", {3780, 360, 825, 300}};
  p.portButton = {"btnOpenComm", {4680, 360, 1095, 285}};
  p.portState = {"lbCommState", {6000, 420, 1050, 225}};
  p.receiveCaption = {"Label2", {120, 750, 735, 255}};
  // Room under the caption for the taller line of Noto Sans CJK.
  p.receiveBox = {"TexAccept", {150, 1035, 3675, 3150}};
  p.clearReceiveButton = {"Command6", {1590, 4200, 675, 375}};
  p.sendCaption = {"jlLabel1", {120, 5010, 915, 255}};
  p.phrases = {"Combo1", {780, 4980, 2025, 300}};
  p.timeButton = {"Command5", {2880, 5010, 945, 300}};
  p.sendBox = {"TexSend", {150, 5430, 3645, 2745}};
  p.sendButton = {"Command2", {30, 8280, 675, 400}};
  p.clearSendButton = {"Command4", {690, 8280, 675, 400}};
  p.sendCaptionText = QStringLiteral("发送区:");
  p.receiveCaptionText = QStringLiteral("接收区:");
  p.sendBoxScrollBar = true;
  using Part = common::MessagePanelPlaces::Part;
  p.order = {Part::Port, Part::Receive, Part::Send};
  msgPanel = new common::MessagePanel(body, common::MessagePanelConfig::field(), p);
  msgPanel->settingsProgram = kProgram;
  // The timing device holds its port: the SMS device is not tried there.
  msgPanel->portRefusal = [this](int port) {
    // The port number is read at the time of asking, so a timing port changed in the main window
    // counts at once. Without a main window, or for another port, the empty text means no
    // objection.
    const FrmAutoTimer* t = timer();
    if (!t || port != t->timingPortNo) return QString();
    return basic::Str(port) + QStringLiteral(" 号端口已用于电脑计时，请重选新的端口号。或者 改变电脑计时的端口号！");
  };
  // The window stays open while the first half of a long text is out.
  connect(msgPanel, &common::MessagePanel::sendingChanged, this, [this](bool on) { mnuClose->setEnabled(!on); });

  jlCmdPass = control<QPushButton>(body, "jlCmdPass", {150, 4200, 1425, 375}, QStringLiteral("接收小组名单"));
  jlCmdPass->setToolTip(QStringLiteral(
      "先在接收消息框内选择小组名单内容(从ZHU至END),再点击本按钮即可将名单收入下表内."));
  // The button is created after the whole panel and would come last in the tab order; this puts it
  // right after the receive box whose selection it takes.
  QWidget::setTabOrder(msgPanel->TexAccept, jlCmdPass);
  connect(jlCmdPass, &QPushButton::clicked, this, [this] { jlCmdPass_Click(); });

  // Two lines make one grooved separator: a dark one and, 15 twips lower (one pixel at 96 dpi), a
  // white one. Line2 is created second and so lies on top where they overlap.
  Line1 = control<QFrame>(body, "Line1", {0, 4800, 12180, 30});
  Line1->setFrameShape(QFrame::HLine);
  Line1->setFrameShadow(QFrame::Plain);
  Line1->setLineWidth(2);
  Line1->setStyleSheet(QStringLiteral("color: rgb(64, 64, 64);"));
  Line2 = control<QFrame>(body, "Line2", {0, 4815, 12180, 30});
  Line2->setFrameShape(QFrame::HLine);
  Line2->setFrameShadow(QFrame::Plain);
  Line2->setLineWidth(2);
  Line2->setStyleSheet(QStringLiteral("color: white;"));
}

// The boxes themselves hold the incoming heat; there is no copy behind them. What is typed or
// corrected here before jlCmdAdd is pressed is what goes into the table.
void FrmCOM::buildHeatListFrame(QWidget* body) {
  jlFrame1 = control<QGroupBox>(body, "jlFrame1", {3900, 840, 7815, 3525}, QStringLiteral("输入通讯"));
  auto* inner = control<QGroupBox>(jlFrame1, "jlFrame2", {120, 240, 7575, 2580},
                                   QStringLiteral("来自于检录处(或主席台)的小组名单"));
  caption(inner, "jlLabel2", QStringLiteral("当前小组"), {60, 330, 780, 270});
  jlTexXz = control<QLineEdit>(inner, "jlTexXz", {840, 300, 900, 330});
  caption(inner, "jlLabel3", QStringLiteral("项目"), {1860, 330, 480, 270});
  jlTexXiang = control<QLineEdit>(inner, "jlTexXiang", {2340, 300, 1500, 330});
  caption(inner, "jlLabel4", QStringLiteral("分组"), {3960, 330, 480, 270});
  jlTexZu = control<QLineEdit>(inner, "jlTexZu", {4440, 300, 1380, 330});
  caption(inner, "jlLabel5", QStringLiteral("属性"), {5940, 330, 480, 270});
  jlTexLei = control<QLineEdit>(inner, "jlTexLei", {6420, 300, 1050, 330});
  constexpr int kLeft = 720, kStep = 840;
  laneNumbers(inner, "jlLabLane", 840, kLeft, kStep);
  laneRow(inner, "jlTexname", "jlLabel6", QStringLiteral("姓名"), 1170, jlTexname, kLeft, kStep);
  laneRow(inner, "jlTexUnit", "jlLabel7", QStringLiteral("单位"), 1620, jlTexUnit, kLeft, kStep);
  laneRow(inner, "jlTexNumb", "jlLabel8", QStringLiteral("编码"), 2070, jlTexNumb, kLeft, kStep);
  jlCmdAdd = control<QPushButton>(jlFrame1, "jlCmdAdd", {1500, 2940, 1800, 420}, QStringLiteral("添入比赛进程"));
  jlCmdCls = control<QPushButton>(jlFrame1, "jlCmdCls", {4500, 2940, 1200, 420}, QStringLiteral("清  除"));
  connect(jlCmdAdd, &QPushButton::clicked, this, [this] { jlCmdAdd_Click(); });
  connect(jlCmdCls, &QPushButton::clicked, this, [this] { jlCmdCls_Click(); });
}

void FrmCOM::buildResultSheetFrame(QWidget* body) {
  Frame2 = control<QGroupBox>(body, "Frame2", {3900, 4920, 7815, 3885}, QStringLiteral("输出通迅"));
  auto* inner = control<QGroupBox>(Frame2, "Frame1", {120, 240, 7575, 3000},
                                   QStringLiteral("将发往主席台的小组成绩单"));
  caption(inner, "Label1", QStringLiteral("选当前小组:"), {60, 330, 1020, 270});
  CmbXiaoZu = control<QComboBox>(inner, "CmbXiaoZu", {1080, 300, 960, 300});
  CmbXiaoZu->setEditable(true);
  // A typed number stays typed: it is not added to the list.
  CmbXiaoZu->setInsertPolicy(QComboBox::NoInsert);
  // The heat numbers are handed over as one list: a city's heats put in one
  // by one would keep the windows from painting for a second.
  heatNumbers_ = new QStringListModel(CmbXiaoZu);
  CmbXiaoZu->setModel(heatNumbers_);
  caption(inner, "Label3", QStringLiteral("项目"), {2160, 330, 480, 270});
  TexXiang = control<QLineEdit>(inner, "TexXiang", {2640, 300, 1440, 330});
  caption(inner, "Label4", QStringLiteral("分组"), {4200, 330, 480, 270});
  TexZu = control<QLineEdit>(inner, "TexZu", {4680, 300, 1260, 330});
  caption(inner, "Label5", QStringLiteral("属性"), {6000, 330, 480, 270});
  TexXx = control<QLineEdit>(inner, "TexXx", {6480, 300, 1020, 330});
  constexpr int kLeft = 720, kStep = 840;
  laneNumbers(inner, "LabLane", 720, kLeft, kStep);
  laneRow(inner, "Texname", "Label6", QStringLiteral("姓名"), 1020, Texname, kLeft, kStep);
  laneRow(inner, "TexUnit", "Label7", QStringLiteral("单位"), 1410, TexUnit, kLeft, kStep, true);
  laneRow(inner, "TexNumb", "Label8", QStringLiteral("编码"), 1800, TexNumb, kLeft, kStep);
  laneRow(inner, "TexScode", "Label9", QStringLiteral("成绩"), 2190, TexScode, kLeft, kStep, true);
  laneRow(inner, "TexSort", "Label10", QStringLiteral("名次"), 2580, TexSort, kLeft, kStep);
  CmdAdd = control<QPushButton>(Frame2, "CmdAdd", {600, 3360, 1800, 420}, QStringLiteral("允许选择小组"));
  CmdPass = control<QPushButton>(Frame2, "CmdPass", {2700, 3360, 2100, 420}, QStringLiteral("准备发送当前小组"));
  CmdCls = control<QPushButton>(Frame2, "CmdCls", {5100, 3360, 1200, 420}, QStringLiteral("清  除"));
  connect(CmdAdd, &QPushButton::clicked, this, [this] { CmdAdd_Click(); });
  connect(CmdPass, &QPushButton::clicked, this, [this] { CmdPass_Click(); });
  connect(CmdCls, &QPushButton::clicked, this, [this] { CmdCls_Click(); });
  // The activated signal comes from the user's choice, not from setCurrentIndex, so refillHeatList
  // can reset the combo without running the handler and its messages.
  connect(CmbXiaoZu, &QComboBox::activated, this, [this] { CmbXiaoZu_Click(); });
}

// ---------------------------------------------------------------- life

namespace {
// The QPointer turns null by itself when the main window is destroyed, so timer() then gives null
// instead of a dangling pointer. Callers must test for it.
QPointer<FrmAutoTimer>& timingSlot() {
  static QPointer<FrmAutoTimer> window;
  return window;
}
}  // namespace

void FrmCOM::setTimingWindow(FrmAutoTimer* window) { timingSlot() = window; }
FrmAutoTimer* FrmCOM::timingWindow() { return timingSlot().data(); }

FrmAutoTimer* FrmCOM::timer() const { return timingWindow(); }

// Without a main window the callers get a shared recordset that is not opened here, so their
// isOpen() test covers that case as well. Ask again in each handler instead of keeping the
// reference, which lives no longer than the main window.
db::Recordset& FrmCOM::heats() const {
  static db::Recordset none;
  FrmAutoTimer* t = timer();
  return t ? t->AdcM : none;
}

// Reads the state from the main window's buttons. It decides whether a heat may be chosen at all;
// rowPinned decides whether the table's row may be moved.
bool FrmCOM::heatBeingTimed() const {
  const FrmAutoTimer* t = timer();
  return t && (t->CmdStop->isEnabled() || t->CmdSave->isEnabled());
}

// Reaches further than heatBeingTimed: timing.pinned also covers a heat that is set up but not yet
// started. Moving the row then would take the main window off the heat about to be timed.
bool FrmCOM::rowPinned() const {
  const FrmAutoTimer* t = timer();
  return t && (t->timing.pinned || t->heatInProgress());
}

void FrmCOM::Form_Load() {
  common::centreOnScreen(this);
  const QStringList& list = rv().heatNoList;
  // The first and last entries of heatNoList are not offered: from 12 entries mid(1, 10) takes
  // those at 1 to 10, and a list of two or fewer gives an empty combo. An unopened or empty table
  // also gives an empty combo, whatever the list still holds.
  const bool any = heats().isOpen() && heats().recordCount() > 0 && list.size() > 2;
  refillHeatList(any ? list.mid(1, list.size() - 2) : QStringList());
  // The combo stays locked until CmdAdd_Click has saved the row to return to.
  CmbXiaoZu->setEnabled(false);
  msgPanel->load();
}

void FrmCOM::Form_Unload() {
  // The port is let go now, not when the window is destroyed later, so the
  // next load can open it again.
  msgPanel->GSMControl1->ClosePort();
}

void FrmCOM::mnuClose_Click() {
  // While the second half of a long text is still to go the panel holds the
  // window: the unload is refused and told.
  common::unloadForm<FrmCOM>();
}

// Adding the flag to the present state keeps a maximised window maximised when it is restored.
void FrmCOM::mnuMIn_Click() { setWindowState(windowState() | Qt::WindowMinimized); }

void FrmCOM::closeEvent(QCloseEvent* event) {
  // The window system's close acts as 关闭(&E).
  event->ignore();
  // The event is refused beforehand, so Qt does not close the window on its own when the unload is
  // refused.
  mnuClose_Click();
}

void FrmCOM::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  Form_Resize();
}

void FrmCOM::Form_Resize() {
  common::LayoutSettings s = comLayout();
  // The lines are placed after the layout pass because their position comes from the frames' new
  // geometry.
  s.after = [this](QWidget*) { placeSeparators(); };
  common::layoutApply(this, s);
}

void FrmCOM::placeSeparators() {
  // Halfway between the frames, both being children of the same body. With the upper frame's
  // bottom at 290 and the lower one's top at 328, y is 309; a Line1 two pixels high then goes to
  // 308 and Line2 to 309.
  const int y = (jlFrame1->geometry().bottom() + Frame2->y()) / 2;
  Line1->move(Line1->x(), y - Line1->height() / 2);
  Line2->move(Line2->x(), Line1->y() + 1);
}

void FrmCOM::refillHeatList(const QStringList& heatNumbers) {
  heatNumbers_->setStringList(heatNumbers);
  // A new list must not leave a heat chosen from the old one. After a heat is added, the number
  // for a result sheet therefore has to be picked again.
  CmbXiaoZu->setCurrentIndex(-1);
}

// ---------------------------------------------------------------- heat lists in

HeatListFrame FrmCOM::heatListFrame() const {
  // Texts are taken as they stand, untrimmed, with lane 1 at index 0. Handlers read the boxes into
  // this value, let a function change it and show it again, so whatever the function leaves alone
  // keeps its text.
  HeatListFrame f;
  f.heatNo = jlTexXz->text();
  f.event = jlTexXiang->text();
  f.group = jlTexZu->text();
  f.round = jlTexLei->text();
  for (int k = 0; k < 8; ++k) {
    f.names[k] = jlTexname[k]->text();
    f.units[k] = jlTexUnit[k]->text();
    f.bibs[k] = jlTexNumb[k]->text();
  }
  return f;
}

void FrmCOM::showHeatListFrame(const HeatListFrame& f) {
  jlTexXz->setText(f.heatNo);
  jlTexXiang->setText(f.event);
  jlTexZu->setText(f.group);
  jlTexLei->setText(f.round);
  for (int k = 0; k < 8; ++k) {
    jlTexname[k]->setText(f.names[k]);
    jlTexUnit[k]->setText(f.units[k]);
    jlTexNumb[k]->setText(f.bibs[k]);
  }
}

QString FrmCOM::IDtoName(const QString& bib) const { return nameOfBib(heats(), bib); }

void FrmCOM::jlCmdPass_Click() {
  std::optional<QString> selected =
      msgPanel->selectedReceived(common::unknownSenderQuestion(QStringLiteral("收入小组名单")));
  if (!selected) return;
  // A line break inside a selection comes as a paragraph separator.
  selected->replace(QChar(0x2029), QStringLiteral("\r\n"));
  // Starts from the present boxes, not from a blank frame, since receiveHeatList changes the value
  // in place. The result is shown before a refusal is told, so the boxes match what the parser
  // left.
  HeatListFrame f = heatListFrame();
  const QString refusal = receiveHeatList(*selected, heats(), &f);
  showHeatListFrame(f);
  if (!refusal.isEmpty()) {
    ui::prompter().message(refusal);
    return;
  }
  // Dropped on success alone: after a refusal the selection stays and can be corrected and tried
  // again.
  msgPanel->dropSelection();
}

void FrmCOM::jlCmdCls_Click() {
  HeatListFrame f = heatListFrame();
  clearHeatListFrame(&f);
  showHeatListFrame(f);
}

// The boxes are read once, before the question, so the heat that was confirmed is the heat that is
// checked and appended. A refusal or a failed append leaves before the table is read again.
void FrmCOM::jlCmdAdd_Click() {
  auto& p = ui::prompter();
  const HeatListFrame f = heatListFrame();
  if (p.question(addHeatQuestion(f)) != ui::Answer::Yes) return;
  db::Recordset& table = heats();
  if (const QString refusal = addHeatRefusal(f, table); !refusal.isEmpty()) {
    p.message(refusal);
    return;
  }
  QString error;
  // The row is written over the table's connection string, not through the open recordset, which
  // is why the table has to be read again afterwards.
  if (!table.isOpen() || !appendHeatRow(table.connString(), f, &error)) {
    p.message(QStringLiteral("小组添加失败，比赛进程表未改变：") + error, ui::MessageKind::Critical);
    return;
  }
  // Read again with the current row kept by its rowid: a heat being timed
  // stays the main window's row.
  common::requeryOrTell(table);
  // Has to follow the requery: the numbers are taken from the rows now in the recordset, and the
  // new heat would otherwise be missing from the combo.
  rebuildHeatNoList(table);
  p.message(QStringLiteral("已将 ") + basic::Trim(f.heatNo) + QStringLiteral(" 小组添加到比赛进程表内！"));
}

// ---------------------------------------------------------------- result sheets out

ResultSheetFrame FrmCOM::resultSheetFrame() const {
  // The heat number is not read here; CmdPass_Click takes it from the combo and hands it on beside
  // this value.
  ResultSheetFrame f;
  f.event = TexXiang->text();
  f.group = TexZu->text();
  f.round = TexXx->text();
  for (int k = 0; k < 8; ++k) {
    f.names[k] = Texname[k]->text();
    f.units[k] = TexUnit[k]->text();
    f.bibs[k] = TexNumb[k]->text();
    f.results[k] = TexScode[k]->text();
    f.places[k] = TexSort[k]->text();
  }
  return f;
}

void FrmCOM::showResultSheetFrame(const ResultSheetFrame& f) {
  TexXiang->setText(f.event);
  TexZu->setText(f.group);
  TexXx->setText(f.round);
  for (int k = 0; k < 8; ++k) {
    Texname[k]->setText(f.names[k]);
    TexUnit[k]->setText(f.units[k]);
    TexNumb[k]->setText(f.bibs[k]);
    TexScode[k]->setText(f.results[k]);
    TexSort[k]->setText(f.places[k]);
  }
}

void FrmCOM::CmdAdd_Click() {
  auto& p = ui::prompter();
  db::Recordset& table = heats();
  if (!table.isOpen() || table.recordCount() == 0) {
    p.message(QStringLiteral("尚无比赛小组!"));
    return;
  }
  if (p.question(QStringLiteral("如果正在小组比赛中,请等到该一小组完成后的间歇时段,再选择和发送小组数据!现在可以允许进行吗?")) !=
      ui::Answer::Yes)
    return;
  // Tested after the answer because a heat can start while the question is open.
  if (heatBeingTimed()) {
    p.message(QStringLiteral("比赛进行中，不能选择或变更小组！"));
    return;
  }
  // Before the first or past the last row there is no row to remember. The table is known to have
  // rows here, so moveFirst finds one.
  if (table.bof() || table.eof()) table.moveFirst();
  savedTimingBookmark = table.bookmark();
  CmbXiaoZu->setEnabled(true);
}

void FrmCOM::CmbXiaoZu_Click() {
  auto& p = ui::prompter();
  // Tested again although CmdAdd_Click did so: the combo stays enabled afterwards, and a heat may
  // have started since.
  if (heatBeingTimed()) {
    p.message(QStringLiteral("比赛进行中，不能选择或变更小组！"));
    return;
  }
  const QString n = basic::Trim(CmbXiaoZu->currentText());
  if (n.isEmpty()) {
    p.message(QStringLiteral("请先在当前小组栏内输入要发送的小组号!"));
    return;
  }
  ResultSheetFrame f = resultSheetFrame();
  // The lanes are emptied before the search, so a number that is not found does not leave another
  // heat's results standing under it.
  clearResultSheetLanes(&f);
  showResultSheetFrame(f);
  db::Recordset& table = heats();
  if (!table.isOpen() || table.recordCount() == 0) {
    p.message(QStringLiteral("赛场比赛进程表内无内容!"));
    return;
  }
  const int row = findHeatRow(table, n);
  // A heat set for timing keeps the main window on its row: the boxes are
  // filled from the picked row without moving there.
  if (!rowPinned()) {
    if (row >= 0) {
      table.setBookmark(table.bookmarkAt(row));
    } else {
      // Steps past the last row, so that no heat is current when the number is not in the table.
      // CmdAdd_Click copes with that position by going to the first row.
      table.moveLast();
      table.moveNext();
    }
  }
  if (row < 0) {
    p.message(QStringLiteral("已比赛进程范围无指定的小组号!"));
    return;
  }
  // Filled by row number, not from the current row, so it works the same when the row is pinned
  // and was not moved.
  fillResultSheetFrame(table, row, &f);
  showResultSheetFrame(f);
}

void FrmCOM::CmdPass_Click() {
  auto& p = ui::prompter();
  const ResultSheetFrame f = resultSheetFrame();
  const QString heatNo = CmbXiaoZu->currentText();
  // A refusal at this point leaves the choice open: the combo stays enabled and the saved row is
  // kept, so the boxes can be completed and the button pressed again. A refusal by
  // resultSheetMessage further down ends the choice.
  if (const QString refusal = resultSheetRefusal(heatNo, f); !refusal.isEmpty()) {
    p.message(refusal);
    return;
  }
  const common::HeatListWrite message = resultSheetMessage(heatNo, f);
  if (message.ok()) {
    // This fills the send box and sends nothing; the sending is a separate step in the panel.
    msgPanel->setSendText(message.text);
    p.message(QStringLiteral("准备完毕，数据已经写到发送区，请进行发送。"));
  } else {
    p.message(message.refusal);
  }
  // The choice ends here either way. A heat being timed keeps its row.
  if (savedTimingBookmark != db::kNoBookmark && !rowPinned() && !heats().setBookmark(savedTimingBookmark))
    p.message(QStringLiteral("通讯错误!"));
  // The next result sheet begins with CmdAdd_Click again, which saves the row current at that
  // time.
  CmbXiaoZu->setEnabled(false);
}

// Empties the boxes without ending the choice: the combo's lock and the saved row stay as they
// are.
void FrmCOM::CmdCls_Click() {
  ResultSheetFrame f = resultSheetFrame();
  clearResultSheetFrame(&f);
  showResultSheetFrame(f);
}

}  // namespace reravi
