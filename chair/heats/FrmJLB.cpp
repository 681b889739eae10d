/*
 * Shows the heat lists of the first round (预备进程) and of later rounds (后续进程) on two frames that
 * share one place behind a tab bar. First-round work runs in steps: compose through FrmBP, draw
 * lanes, separate athletes of one unit, then exchange single lanes by hand. The steps share the
 * recordset AdcM, whose sort order and current row they change, and the selection of its grid
 * model, which carries both flagged heats and the row to work on. Either list can also hand one
 * heat to the clipboard as a message.
 */
#include "chair/heats/FrmJLB.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>


#include "chair/data_control_bar.h"
#include "chair/forms.h"
#include "chair/heats/FrmBP.h"
#include "chair/heats/heat_table.h"
#include "chair/heats/lane_draw.h"
#include "chair/heats/lane_swap.h"
#include "chair/messaging/checkin_messages.h"
#include "chair/vozer_module.h"
#include "chair/window_util.h"
#include "common/heat_list_message.h"
#include "platform/db/database.h"
#include "platform/db/recordset_model.h"
#include "platform/text/basic.h"
#include "platform/ui/prompter.h"

namespace chair {

using namespace heats;

namespace {

const QString kFirstRoundTable = QStringLiteral("预备进程");
const QString kLaterRoundTable = QStringLiteral("后续进程");
// Keeps the heats of one event and group together; the lane draw sets this order before it reads
// the table.
const QString kByEventAndGroup = QStringLiteral("项目码,组码");

}  // namespace

FrmJLB::FrmJLB() {
  setWindowTitle(QStringLiteral("检录进程表"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  resize(tw(15240), tw(8700));

  Label1 = label(
      this, "Label1",
      QStringLiteral("注：在报名工作全部完成且经多方检查（如：查证各分类统计表，运行报名窗口的各项检查菜单等）之后，"
                     "确信报名无误的情况下，才可以进行本窗口检录表的编辑。第一步：点‘编排。。。’；第二步：点分配赛道；"
                     "第三步：同单位交换道次 。也可以清除后重复这三步。但须注意：秩序册生成是以本检录表最后版本为依据的。"
                     "如果重编了本检录表则也须在赛前重新生成秩序册！！  后续赛次的操作则是在赛中获得多小组成绩后进行录取时使用的。"),
      {90, 180, 15045, 645}, kNotice);

  TabStrip1 = namedChild<QTabBar>(this, "TabStrip1");
  TabStrip1->addTab(QStringLiteral("初始赛次"));
  TabStrip1->addTab(QStringLiteral("后续赛次"));
  TabStrip1->setExpanding(false);
  const int tabHeight = TabStrip1->sizeHint().height();
  // The tab bar takes its natural height in pixels and the page below takes the rest. The extra
  // pixel overlaps the two borders, while the page's bottom edge stays at tw(900) + tw(7485)
  // whatever the tab height.
  TabStrip1->setGeometry(tw(90), tw(900), tw(15105), tabHeight);
  auto* page = namedChild<QFrame>(this, "TabPage");
  page->setFrameShape(QFrame::StyledPanel);
  TabPage = page;
  TabPage->setGeometry(tw(90), tw(900) + tabHeight - 1, tw(15105), tw(7485) - tabHeight + 1);

  Frame1 = frame(this, "Frame1", QStringLiteral("检录表（初赛预备进程表）"), {330, 1350, 14490, 6615});
  DGdm = control<QTableView>(Frame1, "DGdm", {225, 270, 14025, 5835});
  AdcMBar = control<DataControlBar>(Frame1, "AdcM", {210, 6180, 1875, 330}, &AdcM, QStringLiteral("进程表"));
  CmdSJ = button(Frame1, "CmdSJ", QStringLiteral("分配赛道"), {2160, 6180, 975, 315});
  Cmd1 = button(Frame1, "Cmd1", QStringLiteral("排 序"), {3090, 6180, 915, 315});
  CmdDel = button(Frame1, "CmdDel", QStringLiteral("清 除"), {3960, 6180, 915, 315});
  CmdBP = button(Frame1, "CmdBP", QStringLiteral("编 排..."), {4890, 6180, 1125, 315});
  Command1 = button(Frame1, "Command1", QStringLiteral("复制赛次数据"), {6000, 6180, 1245, 315});
  CmdPrint = button(Frame1, "CmdPrint", QStringLiteral("打 印 "), {7260, 6180, 705, 315});
  CmdEXCEL = button(Frame1, "CmdEXCEL", QStringLiteral("导出EXCEL表.."), {7980, 6180, 1365, 315});
  Command4 = button(Frame1, "Command4", QStringLiteral("同单位交换道次"), {9360, 6180, 1455, 315});
  Command5 = button(Frame1, "Command5", QStringLiteral("打印检录表"), {12375, 6165, 1365, 330});

  // Lies over Frame1 at the same position, so bringToFront has to hide one of the two.
  Frame2 = frame(this, "Frame2", QStringLiteral("后续赛次进程表"), {330, 1350, 14490, 6645});
  DataGrid1 = control<QTableView>(Frame2, "DataGrid1", {120, 240, 14235, 5565});
  Adodc1Bar = control<DataControlBar>(Frame2, "Adodc1", {120, 6000, 2355, 330}, &Adodc1, QStringLiteral("进程表"));
  Command3 = button(Frame2, "Command3", QStringLiteral("删   除"), {2640, 6000, 1455, 315});
  Command2 = button(Frame2, "Command2", QStringLiteral("复制赛次数据"), {4200, 6000, 2115, 315});
  Command6 = button(Frame2, "Command6", QStringLiteral("将所选行打印成检录表"), {6480, 6000, 2295, 315});

  // The signal comes with -1 for a click beside the tabs, and it also comes for the tab already in
  // front. The index is set here first because TabStrip1_Click reads it back from the bar.
  connect(TabStrip1, &QTabBar::tabBarClicked, this, [this](int index) {
    if (index < 0) return;
    TabStrip1->setCurrentIndex(index);
    TabStrip1_Click();
  });
  connect(CmdSJ, &QPushButton::clicked, this, &FrmJLB::CmdSJ_Click);
  connect(Cmd1, &QPushButton::clicked, this, &FrmJLB::Cmd1_Click);
  connect(CmdDel, &QPushButton::clicked, this, &FrmJLB::CmdDel_Click);
  connect(CmdBP, &QPushButton::clicked, this, &FrmJLB::CmdBP_Click);
  connect(Command1, &QPushButton::clicked, this, &FrmJLB::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &FrmJLB::Command2_Click);
  connect(Command3, &QPushButton::clicked, this, &FrmJLB::Command3_Click);
  connect(Command4, &QPushButton::clicked, this, &FrmJLB::Command4_Click);
  connectCheckinOutput();
  reportWriteErrors(AdcM, this);
  reportWriteErrors(Adodc1, this);
  growWrappedLabels(this);
}

FrmJLB::~FrmJLB() = default;

// Each recordset is opened before its model is attached to a grid. A failed open is reported and
// the window still loads, with the first-round frame in front.
void FrmJLB::Form_Load() {
  centreOnScreen(this);
  openFirstRound();
  AdcMModel = new db::RecordsetModel(&AdcM, this);
  AdcMModel->attach(DGdm);
  if (!Adodc1.open(vz().connString, kLaterRoundTable)) ui::prompter().message(Adodc1.lastError());
  Adodc1Model = new db::RecordsetModel(&Adodc1, this);
  Adodc1Model->attach(DataGrid1);
  bringToFront(Frame1);
}

// Also called after CmdDel_Click, whose delete goes straight to the database and past this
// recordset.
void FrmJLB::openFirstRound() {
  if (!AdcM.open(vz().connString, kFirstRoundTable)) ui::prompter().message(AdcM.lastError());
}

// Expects Frame1 or Frame2: any frame other than Frame1 makes Frame1 the one to hide.
void FrmJLB::bringToFront(QGroupBox* frame) {
  QGroupBox* other = frame == Frame1 ? Frame2 : Frame1;
  other->hide();
  frame->show();
  frame->raise();
  front_ = frame;
}

void FrmJLB::TabStrip1_Click() {
  switch (TabStrip1->currentIndex()) {
    case 0:
      bringToFront(Frame1);
      TabStrip1->setTabText(0, QStringLiteral("初赛赛次"));
      break;
    case 1:
      bringToFront(Frame2);
      TabStrip1->setTabText(1, QStringLiteral("后续赛次"));
      break;
    default:
      break;
  }
}

// Shares out the grid width by whole-number division: at 1400 the first four columns get 116, 116,
// 107 and 87 and the next eight get 100 each, 1226 in all.
void FrmJLB::gridSetWidth() {
  const int w = DGdm->width();
  const int widths[4] = {w / 12, w / 12, w / 13, w / 16};
  for (int c = 0; c < 4; ++c) AdcMModel->setColumnWidth(c, widths[c]);
  for (int c = 4; c < 12; ++c) AdcMModel->setColumnWidth(c, w / 14);
}

// All three answers sort: cancel isn't a way out but selects the order by event and group.
void FrmJLB::Cmd1_Click() {
  const ui::Answer a = ui::prompter().questionCancel(
      QStringLiteral("请选择按什么排序:点'是'按小组序号,点'否'按组码,点'取消'按项目码."));
  AdcM.setSort(a == ui::Answer::Yes  ? QStringLiteral("小组序号")
               : a == ui::Answer::No ? QStringLiteral("组码,项目码")
                                     : kByEventAndGroup);
}

void FrmJLB::CmdDel_Click() {
  if (ui::prompter().question(QStringLiteral("确实要删除所有行吗？")) != ui::Answer::Yes) return;
  QString error;
  if (!db::Database::execute(vz().connString, QStringLiteral("delete from 预备进程"), {}, &error))
    ui::prompter().message(QStringLiteral("清除检录表失败，表内各行保持不变：") + error);
  // Reopened after a failure as well, so the grid shows what the table really holds.
  openFirstRound();
}

void FrmJLB::Command3_Click() {
  deleteSelectedRows(*Adodc1Model, Adodc1, QStringLiteral("个记录"), kLaterRoundTable);
}

void FrmJLB::CmdBP_Click() {
  auto& p = ui::prompter();
  if (p.question(QStringLiteral("在编排检录进程表之前请确认,已在报名窗口对运动会名单进行了全面检查,"
                                "特别是运动员姓名的同名检查,否则不能编出正确的检录表和秩序册.现在继续吗?")) !=
      ui::Answer::Yes)
    return;
  // Stops early, before the rules window opens. FrmBP checks again through appendToEmptyTable when
  // it writes, since rows may have been added by then.
  if (AdcM.recordCount() >= 1) {
    p.message(QStringLiteral("初赛检录表内已有内容，如果添加编排内容可能会造成编号冲突，请先清空后，再进行编排。"));
    return;
  }
  gridSetWidth();
  showForm<FrmBP>();
}

// Stores rows against a separate copy of their old values; the bookmarks in before tell which
// records they belong to, so the order of after must match it. On failure the database error is
// put behind the caller's text.
bool FrmJLB::store(const HeatTable& before, const QVector<HeatRow>& after, const QString& failure) {
  QString error;
  if (storeChangedRows(AdcM, before, after, &error)) return true;
  ui::prompter().message(failure + error);
  return false;
}

// Stores against the recordset's present values instead of a copy. The rows have to be the whole
// table in the recordset's current order, so the sort must not change between reading and storing.
bool FrmJLB::store(const QVector<HeatRow>& after, const QString& failure) {
  QString error;
  if (storeChangedRows(AdcM, after, &error)) return true;
  ui::prompter().message(failure + error);
  return false;
}

// Draws lanes for the whole first-round list, stores them, and on request rearranges the heats to
// part athletes of one unit. Draw and rearrangement are stored separately, so a failure in the
// second leaves the drawn lanes in place.
void FrmJLB::CmdSJ_Click() {
  if (AdcM.recordCount() <= 0) return;
  AdcM.setSort(kByEventAndGroup);
  // The rows are changed where they were read and set against the grid's own
  // values when stored: thousands of heats are not copied to be compared.
  QVector<HeatRow> rows = readHeatTable(AdcM).rows;
  // A random source set on the window takes precedence, which makes a draw repeatable; otherwise a
  // freshly seeded one is used.
  drawLanes(rows, random ? random : seededRandomSource());
  // Without a stored draw the separation would start from lanes the table doesn't hold, so the run
  // ends here.
  if (!store(rows, QStringLiteral("分配赛道失败，检录表没有改动：")))
    return;

  if (ui::prompter().question(QStringLiteral("抽签分配赛道工作已完成！接下来是否继续进行“避免同单位选手出现在同一小组”"
                                             "的调整工作？")) == ui::Answer::Yes) {
    // Stored as drawn: the recordset's rows are these rows now.
    separateUnits(rows);
    // The result isn't needed: the check below reads the table again and so reports on what was
    // stored, whether this succeeded or not.
    store(rows, QStringLiteral("同单位调整失败，检录表保持抽签后的结果："));
  }
  sameUnitCheck();
}

// Selects the heats that still hold two athletes of one unit and tells how many there are. The
// flagged numbers index the rows just read, and bookmarks run parallel to those rows, so flagged
// row 5 is selected through bookmark 5. With none flagged it stays silent.
void FrmJLB::sameUnitCheck() {
  const HeatTable table = readHeatUnits(AdcM);
  const QVector<int> flagged = sameUnitRows(table.rows);
  QList<db::Bookmark> heats;
  heats.reserve(flagged.size());
  for (int i : flagged) heats.append(table.bookmarks[i]);
  AdcMModel->addToSelection(heats);
  if (flagged.isEmpty()) return;
  ui::prompter().message(QStringLiteral("经检查，仍有 ") + basic::Str(flagged.size()) +
                         QStringLiteral(" 小组存在同单位的选手，见表内高亮显示部分！可以进行人工调整"
                                        "（使用“同单位交换道次”按钮）。"));
}

// Exchanges a lane of the selected heat with a lane of another heat, given as a row distance. All
// input and both heats are checked first, and the exchange is made on a copy, so a refusal leaves
// the table as it was.
void FrmJLB::Command4_Click() {
  auto& p = ui::prompter();
  if (p.question(QStringLiteral("需要先自动查找有相同单位的小组吗？如果已有指定的一行则可回答“否”。")) ==
      ui::Answer::Yes) {
    // Walks the list from the top and selects each heat found. Stopping at a heat leaves it
    // selected as the row for the exchange below.
    for (bool on = AdcM.moveFirst(); on; on = AdcM.moveNext()) {
      const HeatRow row = readHeatRow(AdcM, AdcM.absolutePosition());
      if (!hasSameUnitPair(row)) continue;
      AdcMModel->addToSelection(AdcM.bookmark());
      if (p.question(QStringLiteral("找到一个小组包含相同单位运动员！在 ") + trimmed(row.heatNumber()) +
                     QStringLiteral(" 小组。还要继续向下检查吗？")) != ui::Answer::Yes)
        break;
    }
  }

  const QList<db::Bookmark> selected = AdcMModel->selectedBookmarks();
  // Rows selected before the search count too; the exchange starts from exactly one row.
  if (selected.size() != 1) {
    p.message(QStringLiteral("本操作要求选中表内一行，方可对其有相同单位的数据进行赛道交换！"));
    return;
  }
  const QString badLane = QStringLiteral("输入的赛道不正确.");
  const QString badOffset = QStringLiteral("输入的目标行间隔不正确.");
  const std::optional<int> s = parseLane(p.input(QStringLiteral("请输入拟调换本行的第几赛道：（1-8）")));
  if (!s) return p.message(badLane);
  // The distance counts in the grid's current sort order, negative upwards.
  const std::optional<int> d = parseRowOffset(
      p.input(QStringLiteral("请输入拟与本行调换的目标行间隔值（上一行输入-1；上面第二行输入-2；"
                             "下一行输入1，下面第二行输入2；依次类推）：")));
  if (!d) return p.message(badOffset);
  const std::optional<int> t = parseLane(p.input(QStringLiteral("请输入拟与本行调换的目标行的第几赛道（1-8）：")));
  if (!t) return p.message(badLane);

  AdcM.setBookmark(selected.front());
  const int sourcePos = AdcM.absolutePosition();
  // Positions count from 0: from position 4 an offset of -2 leads to 2. In a table of 10 rows, -1
  // from position 0 and 1 from position 9 both fall outside and are refused below.
  const int targetPos = sourcePos + *d;
  // An offset that leads off the table names no row.
  if (targetPos < 0 || targetPos >= AdcM.recordCount()) return p.message(badOffset);
  AdcM.setAbsolutePosition(targetPos);
  HeatTable before;
  // Index 0 is the source heat and index 1 the target, in the rows and the bookmarks alike; store
  // pairs them by index.
  before.rows = {readHeatRow(AdcM, sourcePos), readHeatRow(AdcM, targetPos)};
  before.bookmarks = {selected.front(), AdcM.bookmarkAt(targetPos)};
  // Both heats must have the same key, so an athlete can't be moved into a different race by a
  // wrong distance.
  if (!(keyOf(before.rows[0]) == keyOf(before.rows[1])))
    return p.message(QStringLiteral("指定的目标行不属于同一赛次，不能调换！"));
  if (unitAlreadyInTarget(before.rows[0], *s, before.rows[1]))
    return p.message(QStringLiteral("拟交换的运动员在目标行有相同单位运动员，不能交换。"));

  // Works on a copy because store needs the old values in before to see what changed.
  QVector<HeatRow> after = before.rows;
  exchangeLanes(after[0], *s, after[1], *t);
  if (!store(before, after, QStringLiteral("交换道次失败，两行都没有改动：")))
    return;
  // Reading the target moved the current row, so it is put back on the heat the user had selected.
  AdcM.setBookmark(selected.front());
  p.message(QStringLiteral("已完成交换！"));
}

// Copies one selected heat to the clipboard as text, for either list; tableWord names the list in
// the closing message. The message is built and accepted before the clipboard is cleared, so a
// refusal leaves the user's earlier clipboard content alone.
void FrmJLB::copyHeat(db::Recordset& rs, db::RecordsetModel* model, const QString& tableWord) {
  auto& p = ui::prompter();
  const QList<db::Bookmark> selected = model->selectedBookmarks();
  if (selected.size() != 1) {
    p.message(QStringLiteral("一次必须且只能选择复制一个小组记录！"));
    return;
  }
  // The values below are read from the recordset's current row, so it must stand on the selected
  // heat first.
  if (!rs.setBookmark(selected.front())) {
    p.message(QStringLiteral("无法读取所选的小组记录，没有复制：") + rs.lastError());
    return;
  }
  const common::HeatListValues values = messaging::heatListValuesOf(rs);
  const common::HeatListWrite message = common::writeChairHeatList(values);
  if (!message.ok()) {
    p.message(message.refusal);
    return;
  }
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(message.text);
  // QClipboard::setText returns no result, so reading the text back is how a failed write is
  // noticed.
  if (clipboard->text() != message.text) {
    p.message(QStringLiteral("无法写入剪切板，赛次数据没有复制，请重试。"));
    return;
  }
  p.message(tableWord + QStringLiteral("的第 ") + basic::Trim(values.heatNumber) +
            QStringLiteral(" 小组复制完成。请到主窗口发送信息框内粘贴。"));
}

// Recordset and model have to belong to the same list, since a bookmark from the model is applied
// to the recordset.
void FrmJLB::Command1_Click() { copyHeat(AdcM, AdcMModel, QStringLiteral("初赛进程")); }
void FrmJLB::Command2_Click() { copyHeat(Adodc1, Adodc1Model, QStringLiteral("后续进程")); }

// Unlike the rules window, this one has a close box, and closing it also unloads the form.
void FrmJLB::closeEvent(QCloseEvent* event) {
  event->accept();
  unloadForm<FrmJLB>();
}

}  // namespace chair
