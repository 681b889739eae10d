/*
 * Builds and drives the window in which an operator times a heat of eight lanes and keeps the
 * table of heats. Hand clicks and reads from the timing port go to the `timing` object, and
 * showTiming() then copies its state to the lamps, times, places and buttons, so a handler that
 * changes `timing` calls it afterwards. The edit boxes and labels mirror the current row of AdcM,
 * the heat table, through bindBox() and showCurrentRow(). The constructor makes the controls,
 * while Form_Load() opens the table and ports and must succeed before the table commands have rows
 * to work on. CommandsBusy locks the commands during longer work, and Form_Unload() ends the
 * program.
 */
#include "reravi/FrmAutoTimer.h"

#include <new>

#include <QApplication>
#include <QFileInfo>
#include <QCloseEvent>
#include <QEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QTime>

#include <utility>
#include <vector>

#include "common/checkin_list_file.h"
#include "common/forms.h"
#include "common/heat_row.h"
#include "common/proportional_layout.h"
#include "common/window_util.h"
#include "platform/db/recordset_model.h"
#include "platform/print/print_choice.h"
#include "platform/print/print_surface.h"
#include "platform/serial/serial_port.h"
#include "platform/text/basic.h"
#include "platform/ui/app_setup.h"
#include "platform/ui/prompter.h"
#include "platform/ui/settings_store.h"
#include "platform/workbook/present.h"
#include "reravi/FrmCOM.h"
#include "reravi/FrmQchk.h"
#include "reravi/checkin_import.h"
#include "reravi/field_print.h"
#include "reravi/field_workbook.h"
#include "reravi/heat_table.h"
#include "reravi/reravi_module.h"

namespace reravi {

namespace hr = common::heatrow;
using common::control;
using common::namedChild;
using common::placeTw;
using common::tw;
using common::TwRect;

namespace {

// Lane columns: the first at kLaneLeft, each 1320 twips right of the one before.
constexpr int kLaneLeft = 1560;
// A step of 1320 less a width of 1200 leaves 120 twips between lanes. The eighth lane starts at
// 1560 + 7 * 1320 = 10800 and ends at 12000, beyond the designed window width of 11880, so a
// change here also changes the opening size worked out in the constructor.
constexpr int kLaneStep = 1320;
constexpr int kLaneWidth = 1200;
constexpr int kCaptionLeft = 120;
constexpr int kCaptionWidth = 1320;

// Gives the members of a control array their object names: base "LabDao" and k = 3 make
// "LabDao(3)". The index counts from 0, although the lane number shown to the operator is one
// higher.
QString arrayName(const char* base, int k) {
  return QStringLiteral("%1(%2)").arg(QLatin1String(base)).arg(k);
}

// Starts from the application's font, so the family stays the program's own and only size, weight
// and slant are set. The size is a double because the place labels use 14.25 points.
QFont designFont(double points, bool bold, bool italic = false) {
  QFont f = QApplication::font();
  f.setPointSizeF(points);
  f.setBold(bold);
  f.setItalic(italic);
  return f;
}

// Puts the text in the caption column at the left edge. A caption that belongs further right in a
// row is made here too and then moved by its caller, which keeps the font, size and alignment
// alike.
QLabel* caption(QWidget* body, const char* name, const QString& text, int top, int height) {
  auto* l = control<QLabel>(body, name, {kCaptionLeft, top, kCaptionWidth, height}, text);
  l->setFont(designFont(15, false));
  l->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
  return l;
}

// The height of 15 twips is one pixel at 96 dots per inch. The byte array made from the name lives
// until the end of the call it is passed to, so its pointer must not be kept beyond that.
QFrame* separator(QWidget* body, const QString& name, int top) {
  auto* line = namedChild<QFrame>(body, name.toLatin1().constData());
  line->setFrameShape(QFrame::HLine);
  placeTw(line, kCaptionLeft, top, 11400, 15);
  return line;
}

// Used by layoutSave() in the constructor and by layoutApply() in Form_Resize(), so both work from
// the same lists. The separators are named in both skip lists because placeSeparators() places
// them from their neighbours after each layout.
common::LayoutSettings timerLayout() {
  common::LayoutSettings s;
  s.recordSkip = {QStringLiteral("Mnu"), QStringLiteral("MSComm"), QStringLiteral("MNU"), QStringLiteral("CDg"),
                  QStringLiteral("Line")};
  s.applySkip = {QStringLiteral("Line"), QStringLiteral("Time"), QStringLiteral("mnu"), QStringLiteral("MSComm"),
                 QStringLiteral("MNU"),  QStringLiteral("CDg")};
  s.noHeight = {QStringLiteral("Cmb"), QStringLiteral("Comb")};
  return s;
}

// Half the shorter side as corner radius gives the lamp round ends: 48 by 32 pixels gets a radius
// of 16. The size is read at the time of the call.
void lampColour(QFrame* lamp, const char* colour) {
  lamp->setStyleSheet(QStringLiteral("QFrame { background: %1; border: 1px solid black; border-radius: %2px; }")
                          .arg(QLatin1String(colour))
                          .arg(qMin(lamp->width(), lamp->height()) / 2));
}

// A straight line between two points of its parent, drawn over what lies
// below it (a lamp's hand): it covers the line's bounding box and lets
// clicks through.
class LineShape : public QWidget {
 public:
  LineShape(QWidget* parent, const char* name) : QWidget(parent) {
    setObjectName(QLatin1String(name));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
  }
  // Takes both points in the parent's coordinates. The box grows by one pixel on each side, so
  // that a level line still has room for its pen: from (100, 50) to (109, 50) the bare box is 10
  // by 1, and the widget becomes 12 by 3 at (99, 49).
  void setEnds(QPoint from, QPoint to) {
    from_ = from;
    to_ = to;
    setGeometry(QRect(from, to).normalized().adjusted(-1, -1, 1, 1));
    raise();
    update();
  }

 protected:
  // The ends are kept in the parent's coordinates, while the painter counts from the widget's own
  // corner, hence the subtraction of pos(). For a widget at (99, 49) the end (100, 50) is painted
  // at (1, 1).
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(from_ - pos(), to_ - pos());
  }

 private:
  QPoint from_, to_;
};

// The notices of the red line under the heat table.
QString priorityNotice(const QString& refusal) {
  return QStringLiteral("计时端口未能使用实时优先级（%1），电脑繁忙时计时可能晚几十毫秒。"
                        "请用有此权限的用户运行本程序（见说明），或比赛时关闭其他程序。")
      .arg(refusal);
}
QString floodNotice(const QTime& at) {
  return at.toString(QStringLiteral("HH:mm:ss")) +
         QStringLiteral(" 计时端口收到的数据过多，已丢弃一部分，其中的计时信号可能丢失。"
                        "请检查计时设备及其连线，必要时用手工计时。");
}

}  // namespace

QString corrFactorLabelText(float corrFactor) { return basic::Str(corrFactor); }

// Locks the window's commands for as long as an object of it lives, and puts them back on each way
// out of the scope, early returns included. Each button's earlier state is remembered and not
// assumed to be enabled, so guards may nest: the inner one finds the buttons disabled and leaves
// them so, and the outer one restores them.
class FrmAutoTimer::CommandsBusy {
 public:
  explicit CommandsBusy(FrmAutoTimer& w) : w_(w) {
    for (QPushButton* b : {w.CmdOut, w.CmdPrint, w.CmdClear, w.CmdDaoru, w.CmdAdd, w.CmdDel}) {
      buttons_.push_back({b, b->isEnabled()});
      b->setEnabled(false);
    }
    // The message window, maximise and minimise entries are not in this list and remain usable
    // while a command runs.
    for (QAction* a : {w.mnuCOMset, w.mnuPchk, w.mnuQchk, w.mnuClose}) {
      actions_.push_back({a, a->isEnabled()});
      a->setEnabled(false);
    }
    // Raised before showTiming(), which reads the count to decide whether the timing buttons and
    // the grid may be enabled.
    ++w_.busy_;
    w_.showTiming();
  }
  ~CommandsBusy() {
    for (const auto& [b, on] : buttons_) b->setEnabled(on);
    for (const auto& [a, on] : actions_) a->setEnabled(on);
    // Lowered before the closing showTiming(). In the other order the count would still be above
    // zero and the timing buttons would stay disabled until the next change of the heat.
    --w_.busy_;
    // A device code may have moved the heat on meanwhile: the buttons follow
    // the heat as it is now, not as it was.
    w_.showTiming();
  }
  CommandsBusy(const CommandsBusy&) = delete;
  CommandsBusy& operator=(const CommandsBusy&) = delete;

 private:
  FrmAutoTimer& w_;
  std::vector<std::pair<QPushButton*, bool>> buttons_;
  std::vector<std::pair<QAction*, bool>> actions_;
};

// The build order matters: buildButtons() installs event filters on the lane labels that
// buildLanes() makes, and the window's size is measured from the children once they all exist. No
// database or port is touched here; that is left to Form_Load(), which can fail.
FrmAutoTimer::FrmAutoTimer() {
  setObjectName(QStringLiteral("FrmAutoTimer"));
  setWindowTitle(kMainCaption);
  // Closed, maximised and minimised through the menu bar only.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
  auto* body = namedChild<QWidget>(this, "FrmAutoTimerBody");
  setCentralWidget(body);
  buildMenus();
  buildLanes(body);
  buildButtons(body);
  buildCalibrationPanel(body);
  common::clearHeatGrid(printGrid);
  // The designed size cuts off the eighth lane's boxes and the side buttons
  // below the menu bar; the window opens large enough to show every control,
  // and the layout keeps that fit at any later size.
  const QRect used = body->childrenRect();
  // The widest row is the eighth lane, ending at 12000 twips, so the width opens at about 12000 +
  // 120 = 12120 and not at 11880. The calibration panel is hidden by now and does not count in
  // childrenRect().
  common::setAreaSize(this, qMax(tw(11880), used.right() + tw(120)), qMax(tw(8310), used.bottom() + tw(120)));
  // Comes last, when the controls exist and the window has its opening size, because the later
  // layoutApply() works from what is recorded here.
  common::layoutSave(this, timerLayout());
}

// Undoes the registration made in Form_Load(), and only if it was this window that registered. The
// callback is cleared first, since it would load the message window again if the heat list changed
// while that window is being unloaded.
FrmAutoTimer::~FrmAutoTimer() {
  if (FrmCOM::timingWindow() == this) {
    rv().heatListChanged = nullptr;
    common::unloadForm<FrmCOM>();
  }
}

void FrmAutoTimer::buildMenus() {
  QMenuBar* bar = menuBar();
  // A caller gives either a menu or the bar and null for the other; the menu is used when there is
  // one. `slot` refers to the member itself, so the members are set before the connect() calls
  // below use them.
  auto item = [this](QMenu* menu, QMenuBar* top, QAction*& slot, const char* name, const QString& text) {
    slot = menu ? menu->addAction(text) : top->addAction(text);
    slot->setObjectName(QLatin1String(name));
  };
  item(nullptr, bar, mnuCOMset, "mnuCOMset", QStringLiteral("串口设置"));
  item(nullptr, bar, mnuCOM, "mnuCOM", QStringLiteral("通迅和传输(&T)"));
  MnuTimerChk = bar->addMenu(QStringLiteral("计时器检校(&C)"));
  MnuTimerChk->setObjectName(QStringLiteral("MnuTimerChk"));
  item(MnuTimerChk, nullptr, mnuPchk, "mnuPchk", QStringLiteral("普通校正"));
  MnuTimerChk->addSeparator();
  item(MnuTimerChk, nullptr, mnuQchk, "mnuQchk", QStringLiteral("加权校正"));
  item(nullptr, bar, mnuClose, "mnuClose", QStringLiteral("关闭(&E)"));
  item(nullptr, bar, mnuMax, "mnuMax", QStringLiteral("最大化(&M)"));
  item(nullptr, bar, mnuMin, "mnuMin", QStringLiteral("最小化(&N)"));
  connect(mnuCOMset, &QAction::triggered, this, [this] { mnuCOMset_Click(); });
  connect(mnuCOM, &QAction::triggered, this, [this] { mnuCOM_Click(); });
  connect(mnuClose, &QAction::triggered, this, [this] { mnuClose_Click(); });
  connect(mnuMax, &QAction::triggered, this, [this] { mnuMax_Click(); });
  connect(mnuMin, &QAction::triggered, this, [this] { mnuMin_Click(); });
  connect(mnuPchk, &QAction::triggered, this, [this] { mnuPchk_Click(); });
  connect(mnuQchk, &QAction::triggered, this, [this] { mnuQchk_Click(); });
}

void FrmAutoTimer::buildLanes(QWidget* body) {
  // Row tops in twips, top to bottom.
  constexpr int kDao = 120, kLamp = 840, kTime = 1440, kSort = 1980, kName = 2460, kNumb = 2940, kUnit = 3420,
                kHeatRow = 3960, kState = 4500;
  caption(body, "Label1", QStringLiteral("赛 道"), kDao, 600);
  caption(body, "Label2", QStringLiteral("标 志"), kLamp, 480);
  Label13 = caption(body, "Label13", QStringLiteral("成 绩"), kTime, 420);
  caption(body, "Label3", QStringLiteral("名 次"), kSort, 375);
  caption(body, "Label4", QStringLiteral("姓 名"), kName, 375);
  caption(body, "Label5", QStringLiteral("编 码"), kNumb, 375);
  caption(body, "Label6", QStringLiteral("单 位"), kUnit, 375);
  for (int k = 0; k < 8; ++k) {
    const int left = kLaneLeft + k * kLaneStep;
    LabDao[k] = control<QLabel>(body, arrayName("LabDao", k).toLatin1().constData(), {left, kDao, kLaneWidth, 600},
                                QString::number(k + 1));
    LabDao[k]->setFont(designFont(24, true));
    LabDao[k]->setAlignment(Qt::AlignCenter);
    ShpLamp[k] = control<QFrame>(body, arrayName("ShpLamp", k).toLatin1().constData(),
                                 {left + 240, kLamp, kLaneWidth - 480, 480});
    lampColour(ShpLamp[k], "lime");
    LabTime[k] = control<QLabel>(body, arrayName("LabTime", k).toLatin1().constData(),
                                 {left, kTime, kLaneWidth, 420}, QStringLiteral("00-00-00.00"));
    LabTime[k]->setAlignment(Qt::AlignCenter);
    LabTime[k]->setFont(designFont(12, true));
    LabSort[k] = control<QLabel>(body, arrayName("LabSort", k).toLatin1().constData(),
                                 {left, kSort, kLaneWidth, 375}, QStringLiteral("0"));
    LabSort[k]->setAlignment(Qt::AlignCenter);
    LabSort[k]->setFont(designFont(14.25, true, true));
    LabSort[k]->setStyleSheet(QStringLiteral("color: red;"));
    TexName[k] = control<QLineEdit>(body, arrayName("TexName", k).toLatin1().constData(),
                                    {left, kName, kLaneWidth, 375});
    TexName[k]->setFont(designFont(12, true));
    TexName[k]->setStyleSheet(QStringLiteral("color: blue;"));
    TexName[k]->setAlignment(Qt::AlignCenter);
    TexNumb[k] = control<QLineEdit>(body, arrayName("TexNumb", k).toLatin1().constData(),
                                    {left, kNumb, kLaneWidth, 375});
    TexNumb[k]->setAlignment(Qt::AlignCenter);
    // This text stands only until Form_Load() clears the box, after which the box shows the unit
    // column of the current row.
    TexUnit[k] = control<QLineEdit>(body, arrayName("TexUnit", k).toLatin1().constData(),
                                    {left, kUnit, kLaneWidth, 375}, QStringLiteral("00-00-00.00"));
    TexUnit[k]->setAlignment(Qt::AlignCenter);
  }
  caption(body, "Label7", QStringLiteral("分 组"), kHeatRow, 375);
  LabZu = control<QLabel>(body, "LabZu", {kLaneLeft, kHeatRow, 2400, 375});
  caption(body, "Label8", QStringLiteral("项 目"), kHeatRow, 375)->move(tw(kLaneLeft + 2520), tw(kHeatRow));
  LabXiang = control<QLabel>(body, "LabXiang", {kLaneLeft + 3840, kHeatRow, 2400, 375});
  caption(body, "Label9", QStringLiteral("属 性"), kHeatRow, 375)->move(tw(kLaneLeft + 6360), tw(kHeatRow));
  LabLei0 = control<QLabel>(body, "LabLei(0)", {kLaneLeft + 7680, kHeatRow, 2400, 375});

  caption(body, "Label10", QStringLiteral("当前小组:"), kState, 420);
  TexXZ = control<QLineEdit>(body, "TexXZ", {kLaneLeft, kState, 1200, 420});
  TexXZ->setFont(designFont(12, true));
  caption(body, "Label11", QStringLiteral("计时器："), kState, 420)->move(tw(kLaneLeft + 1440), tw(kState));
  Shp0 = control<QFrame>(body, "Shp0", {kLaneLeft + 2760, kState - 60, 720, 540});
  lampColour(Shp0, "lime");
  // The two hands have no ends yet; placeSeparators() sets them once the lamp has its place. It
  // casts both members to LineShape, so another kind of widget must not be put here.
  Line5 = new LineShape(body, "Line5");
  Line6 = new LineShape(body, "Line6");
  caption(body, "Label12", QStringLiteral("当前状态:"), kState, 420)->move(tw(kLaneLeft + 3720), tw(kState));
  // Both state labels lie on the same spot, and showTiming() makes exactly one of them visible:
  // index 0 while the timer runs, index 1 while it waits.
  for (int k = 0; k < 2; ++k) {
    ImgState[k] = control<QLabel>(body, arrayName("ImgState", k).toLatin1().constData(),
                                  {kLaneLeft + 5040, kState, 1200, 420},
                                  k == 0 ? QStringLiteral("计时中") : QStringLiteral("待命"));
    ImgState[k]->setAlignment(Qt::AlignCenter);
  }
  Label15 = control<QLabel>(body, "Label15", {kLaneLeft + 6480, kState, 3600, 420});

  // Double separators: a line, and one in the window's colour just below.
  const int tops[7] = {(kDao + 600 + kLamp) / 2, (kTime + 420 + kSort) / 2, (kSort + 375 + kName) / 2,
                       (kName + 375 + kNumb) / 2, (kNumb + 375 + kUnit) / 2, (kUnit + 375 + kHeatRow) / 2,
                       (kHeatRow + 375 + kState) / 2};
  // Each top is the middle of the gap between two rows. The first is (120 + 600 + 840) / 2 = 780,
  // halfway between the lane numbers' end at 720 and the lamps' start at 840. placeSeparators()
  // later works the same middles out from the real widgets.
  for (int k = 0; k < 7; ++k) {
    Line1[k] = separator(body, arrayName("Line1", k), tops[k]);
    Line2[k] = separator(body, arrayName("Line2", k), tops[k] + 15);
    // A plain frame is drawn in its foreground colour, which the style sheet below sets to the
    // window's colour. A sunken or raised frame would use the shading colours instead.
    Line2[k]->setFrameShadow(QFrame::Plain);
    Line2[k]->setStyleSheet(QStringLiteral("color: palette(window);"));
  }
  Line3 = separator(body, QStringLiteral("Line3"), (kLamp + 480 + kTime) / 2);
  Line4 = separator(body, QStringLiteral("Line4"), (kLamp + 480 + kTime) / 2 + 15);
  Line4->setFrameShadow(QFrame::Plain);
  Line4->setStyleSheet(QStringLiteral("color: palette(window);"));
}

void FrmAutoTimer::buildButtons(QWidget* body) {
  constexpr int kTop = 5160, kWidth = 1560, kHeight = 480, kStep = 1740;
  const QFont font = designFont(12, true);
  // Within this method `timing` is this helper and hides the member of that name, so the heat's
  // state can't be reached here without `this->`.
  auto timing = [&](const char* name, const QString& text, int k) {
    auto* b = control<QPushButton>(body, name, {kLaneLeft + k * kStep, kTop, kWidth, kHeight}, text);
    b->setFont(font);
    return b;
  };
  CmdLoad = timing("CmdLoad", QStringLiteral("就 位"), 0);
  CmdSet0 = timing("CmdSet0", QStringLiteral("预 备"), 1);
  CmdStart = timing("CmdStart", QStringLiteral("开 始"), 2);
  CmdStop = timing("CmdStop", QStringLiteral("停 止"), 3);
  CmdSave = timing("CmdSave", QStringLiteral("存 档"), 4);
  Command1 = timing("Command1", QStringLiteral("清 零"), 5);

  constexpr int kGridTop = 5820, kGridHeight = 2400;
  DGdm = control<QTableView>(body, "DGdm", {kCaptionLeft, kGridTop, 10320, kGridHeight});
  auto side = [&](const char* name, const QString& text, int k) {
    return control<QPushButton>(body, name, {10560, kGridTop + k * 400, 1200, 360}, text);
  };
  CmdOut = side("CmdOut", QStringLiteral("导出"), 0);
  CmdPrint = side("CmdPrint", QStringLiteral("打印"), 1);
  CmdClear = side("CmdClear", QStringLiteral("清空"), 2);
  CmdDaoru = side("CmdDaoru", QStringLiteral("导入"), 3);
  CmdAdd = side("CmdAdd", QStringLiteral("添加"), 4);
  CmdDel = side("CmdDel", QStringLiteral("删除"), 5);
  LabPort = common::label(body, "LabPort", QString(), {kCaptionLeft, kGridTop + kGridHeight + 60, 11640, 480},
                          common::kNotice | common::kTopLeft);
  // The red line is as tall as every notice shown at once needs with the
  // program's font (a refusal for want of the right the longest), so none is
  // cut at the window's opening size; the window opens with room for it.
  LabPort->setText(QStringList{priorityNotice(platform::SerialPort::noRealTimeRight()), floodNotice(QTime(0, 0))}
                       .join(QLatin1Char('\n')));
  LabPort->resize(LabPort->width(), qMax(LabPort->height(), LabPort->heightForWidth(LabPort->width())));
  // The text was set only to measure the label. From here showPortNotice() decides what it says.
  LabPort->clear();
  connect(CmdLoad, &QPushButton::clicked, this, [this] { CmdLoad_Click(); });
  connect(CmdSet0, &QPushButton::clicked, this, [this] { CmdSet0_Click(); });
  connect(CmdStart, &QPushButton::clicked, this, [this] { CmdStart_Click(); });
  connect(CmdStop, &QPushButton::clicked, this, [this] { CmdStop_Click(); });
  connect(CmdSave, &QPushButton::clicked, this, [this] { CmdSave_Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  for (int k = 0; k < 8; ++k) {
    // A QLabel has no clicked signal, so presses on the lane numbers and times are caught in
    // eventFilter(), which hands them on by lane index.
    LabDao[k]->installEventFilter(this);
    LabTime[k]->installEventFilter(this);
  }
  connect(CmdAdd, &QPushButton::clicked, this, [this] { CmdAdd_Click(); });
  connect(CmdDel, &QPushButton::clicked, this, [this] { CmdDel_Click(); });
  connect(CmdClear, &QPushButton::clicked, this, [this] { CmdClear_Click(); });
  connect(CmdDaoru, &QPushButton::clicked, this, [this] { CmdDaoru_Click(); });
  connect(CmdOut, &QPushButton::clicked, this, [this] { CmdOut_Click(); });
  connect(CmdPrint, &QPushButton::clicked, this, [this] { CmdPrint_Click(); });
}

// Lays the calibration steps over the lane area in two columns. It covers 600 to 4320 twips from
// the top, which leaves the row with the timer's state, from 4440 down, in view. The index of a
// Label14 is not its place in the reading order: index 1 is the heading, 0 the first step and 4
// the red warning.
void FrmAutoTimer::buildCalibrationPanel(QWidget* body) {
  constexpr int kLeft = 1560, kTop = 600, kWidth = 9960, kHeight = 3720;
  Frame0 = control<QFrame>(body, "Frame0", {kLeft, kTop, kWidth, kHeight});
  // The selector names the frame itself. A QLabel is also a QFrame, so a bare QFrame rule would
  // draw the border and background around each step as well.
  Frame0->setStyleSheet(
      QStringLiteral("QFrame#Frame0 { background: #FFFFE1; border: 1px solid #C0C0A0; border-radius: 16px; }"));
  const int half = kWidth / 2;
  auto step = [&](int k, const QString& text, const TwRect& r) {
    Label14[k] = control<QLabel>(Frame0, arrayName("Label14", k).toLatin1().constData(), r, text);
    Label14[k]->setWordWrap(true);
    Label14[k]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  };
  step(1, QStringLiteral("检校方法："), {240, 120, half - 360, 300});
  step(0, QStringLiteral("1、关闭一切其他程序"), {240, 480, half - 360, 300});
  step(2, QStringLiteral("2、点击下面启动按钮的同时按下秒表启动开关"), {240, 840, half - 360, 540});
  // Centred in the left column: half is 4980, the column is 4980 - 360 = 4620 wide, and the button
  // starts at 240 + (4620 - 1200) / 2 = 1950.
  CmdBegin = control<QPushButton>(Frame0, "CmdBegin", {240 + (half - 360 - 1200) / 2, 1440, 1200, 420},
                                  QStringLiteral("启 动"));
  step(3, QStringLiteral("3、等待若干时间后，分别接通若干个计时按钮（除1号按钮外），最后同时按下1号计时按钮和秒表暂停开关"),
       {240, 1980, half - 360, 1080});
  step(5, QStringLiteral("4、将秒表内的时间以秒为单位输入到下面框中"), {half + 120, 120, half - 360, 540});
  TexJJ = control<QLineEdit>(Frame0, "TexJJ", {half + 120, 720, 1800, 375});
  step(6, QStringLiteral("5、点击确定按钮完成检校"), {half + 120, 1260, 2640, 420});
  CmdOk = control<QPushButton>(Frame0, "CmdOk", {half + 2880, 1200, 1320, 420}, QStringLiteral(" 确  定 "));
  step(7, QStringLiteral("6、结束本次检校"), {half + 120, 1800, 2640, 420});
  CmdClose = control<QPushButton>(Frame0, "CmdClose", {half + 2880, 1740, 1320, 420}, QStringLiteral("关 闭"));
  step(4, QStringLiteral("注意：从启动到停止的时间应大致等于项目比赛的运动员平均用时。不同长度的项目比赛前都应进行检校。"),
       {half + 120, 2400, half - 360, 900});
  Label14[4]->setStyleSheet(QStringLiteral("color: red;"));
  connect(CmdBegin, &QPushButton::clicked, this, [this] { CmdBegin_Click(); });
  connect(CmdOk, &QPushButton::clicked, this, [this] { CmdOk_Click(); });
  connect(CmdClose, &QPushButton::clicked, this, [this] { CmdClose_Click(); });
  Frame0->hide();
}

bool FrmAutoTimer::heatInProgress() const { return timing.heatInProgress(); }

// Used for all three ports and for a candidate that mnuCOMset_Click() is trying out. The handlers
// compare with MSComm1 when the signal arrives, not when it is connected, so signals of the
// contact ports and of a candidate not yet adopted do nothing. The window becomes the port's
// parent and thereby its owner.
void FrmAutoTimer::connectPort(platform::SerialPort* port) {
  port->setParent(this);
  port->setDeviceResolver(platform::SerialPort::settingsResolver(kProgram));
  connect(port, &platform::SerialPort::received, this,
          [this, port](const QByteArray& bytes, const QVector<qint64>& stamps) {
            if (port == MSComm1) MSComm1_OnComm(bytes, stamps);
          });
  // A timing device pulled out mid-heat: the heat keeps what it has timed,
  // and the operator must know that no more finishes can come in.
  connect(port, &platform::SerialPort::failed, this, [this, port] {
    if (port == MSComm1) MSComm1_PortLost();
  });
  connect(port, &platform::SerialPort::overflowed, this, [this, port] {
    if (port == MSComm1) MSComm1_Flooded();
  });
}

// Asks for the real-time reader before opening, and returns false with the notices untouched when
// the port won't open. On success the priority notice follows what was granted to this port, and a
// flood notice left by the earlier one is dropped.
bool FrmAutoTimer::openTimingPort(platform::SerialPort* port) {
  port->setRealTimeReader(true);
  if (!port->setPortOpen(true)) return false;
  priorityNotice_ = port->realTimeGranted() ? QString() : priorityNotice(port->realTimeRefusal());
  floodNotice_.clear();
  showPortNotice();
  return true;
}

// Shows the notices that apply, one to a line; with both empty the label becomes blank.
void FrmAutoTimer::showPortNotice() {
  QStringList lines;
  for (const QString& l : {priorityNotice_, floodNotice_})
    if (!l.isEmpty()) lines << l;
  LabPort->setText(lines.join(QLatin1Char('\n')));
}

// Takes one snapshot of nine contact lines, three for each port in the order CD, DSR, CTS. Port p
// fills entries p * 3 to p * 3 + 2, so CTS of MSComm3 lands in entry 8. Entries start as false and
// stay so for a port that is null or can't be read.
ContactLines FrmAutoTimer::readContactLines() {
  ContactLines lines{};
  platform::SerialPort* ports[3] = {MSComm1, MSComm2, MSComm3};
  for (int p = 0; p < 3; ++p) {
    platform::ModemLines l;
    if (!ports[p] || !ports[p]->readLines(&l)) continue;  // an unreadable port asserts nothing
    lines[p * 3] = l.cd;
    lines[p * 3 + 1] = l.dsr;
    lines[p * 3 + 2] = l.cts;
  }
  return lines;
}

// Copies the whole state of `timing` to the panel and may be called at any time, as it computes
// nothing that depends on the state shown before. It also keeps timedRow, the heat table row the
// results belong to, in step with the pin, so a handler that skips this call leaves more than the
// picture out of date.
void FrmAutoTimer::showTiming() {
  for (int k = 0; k < 8; ++k) {
    LabTime[k]->setText(timing.times[k]);
    LabSort[k]->setText(timing.places[k]);
    lampColour(ShpLamp[k], timing.laneRed[k] ? "red" : "lime");
  }
  lampColour(Shp0, timing.startRed ? "red" : "lime");
  ImgState[0]->setVisible(timing.runningPicture);
  ImgState[1]->setVisible(!timing.runningPicture);
  // While any CommandsBusy lives, the buttons and the grid stay disabled whatever the heat allows.
  const bool free = busy_ == 0;
  CmdLoad->setEnabled(free && timing.buttons.load);
  CmdSet0->setEnabled(free && timing.buttons.set0);
  CmdStart->setEnabled(free && timing.buttons.start);
  CmdStop->setEnabled(free && timing.buttons.stop);
  CmdSave->setEnabled(free && timing.buttons.save);
  // 清零 is there in every state of a heat: the way out of any of them.
  Command1->setEnabled(free);
  DGdm->setEnabled(free && timing.gridEnabled);
  // The first call after the pin is set remembers the row that is current then. Later calls find
  // timedRow filled and leave it, so moving through the table during a heat does not change where
  // the results go. Once the pin is released the bookmark is forgotten, ready for the next heat.
  if (timing.pinned && timedRow == db::kNoBookmark) timedRow = AdcM.isOpen() ? AdcM.bookmark() : db::kNoBookmark;
  if (!timing.pinned) timedRow = db::kNoBookmark;
}

void FrmAutoTimer::CmdLoad_Click() {
  std::array<bool, 8> named{};
  for (int k = 0; k < 8; ++k) named[k] = !TexName[k]->text().trimmed().isEmpty();
  // isHidden() tells whether the panel itself was hidden, regardless of whether the main window is
  // visible. It is the sign that a calibration is not under way, and CmdClose_Click() sets it.
  const QString text = timing.arm(readContactLines(), named, !Frame0->isHidden());
  showTiming();
  ui::prompter().message(text);
}

void FrmAutoTimer::CmdSet0_Click() {
  const QString refusal = timing.getSet();
  showTiming();
  if (!refusal.isEmpty()) ui::prompter().message(refusal);
}

void FrmAutoTimer::CmdStart_Click() {
  // The counter is read as the argument, before anything is redrawn, so the time taken to paint is
  // not part of the recorded start.
  timing.startByHand(counter());
  showTiming();
}

// Stops one lane by hand. Index counts from 0, so the label showing 1 arrives as 0; the counter is
// again read before the redraw.
void FrmAutoTimer::LabDao_Click(int Index) {
  timing.finishByHand(Index, counter());
  showTiming();
}

void FrmAutoTimer::LabTime_Click(int Index) {
  timing.clickTime(Index);
  showTiming();
}

void FrmAutoTimer::MSComm1_OnComm(const QByteArray& bytes, const QVector<qint64>& stampsNs) {
  // Only a code taken changes the panel; a babbling device's reads must not
  // each redraw it.
  if (timing.deviceRead(bytes, stampsNs)) showTiming();
}

void FrmAutoTimer::MSComm1_Flooded() {
  // Timing goes on: no message box, the notice stays until the port is
  // opened again.
  floodNotice_ = floodNotice(QTime::currentTime());
  showPortNotice();
}

void FrmAutoTimer::MSComm1_PortLost() {
  ui::prompter().message(QStringLiteral("计时端口已关闭（计时设备断开），已记录的时间仍保留。"
                                        "请接好设备后，用“串口设置”重新打开计时端口。"),
                         ui::MessageKind::Warning);
}

// A lane counts as occupied when any of its name, unit or number boxes holds more than blanks.
// This is wider than in CmdLoad_Click(), which looks at the name alone: a lane with only a number
// is occupied here but not named there.
void FrmAutoTimer::CmdStop_Click() {
  std::array<bool, 8> person{};
  for (int k = 0; k < 8; ++k)
    person[k] = !(TexName[k]->text().trimmed().isEmpty() && TexUnit[k]->text().trimmed().isEmpty() &&
                  TexNumb[k]->text().trimmed().isEmpty());
  timing.stop(person);
  showTiming();
}

// Writes times and places into the heat's row and reports to `timing` whether that worked. The row
// is settled first, because saved() and the showTiming() after it may release the pin and clear
// timedRow. Both a missing row and a failed write count as not saved, and each has its own
// message.
void FrmAutoTimer::CmdSave_Click() {
  // With the pin released by an earlier failure, the row the operator picked.
  const db::Bookmark row = timedRow != db::kNoBookmark ? timedRow
                           : (AdcM.isOpen() && !AdcM.bof() && !AdcM.eof()) ? AdcM.bookmark()
                                                                            : db::kNoBookmark;
  std::array<QString, 8> results, places;
  for (int k = 0; k < 8; ++k) {
    results[k] = timing.resultText(k);
    places[k] = timing.placeText(k);
  }
  QString error;
  const SaveOutcome outcome = saveHeatResults(AdcM, row, results, places, &error);
  timing.saved(outcome == SaveOutcome::Written);
  showTiming();
  if (outcome == SaveOutcome::NoRow)
    ui::prompter().message(QStringLiteral("当前赛程表为空或不可用，请先编辑赛程表！"));
  else if (outcome == SaveOutcome::Failed)
    ui::prompter().message(QStringLiteral("成绩存档失败，计时结果仍保留，请重新存档！") + QLatin1Char('\n') + error,
                           ui::MessageKind::Critical);
}

void FrmAutoTimer::Command1_Click() {
  if (ui::prompter().question(QStringLiteral("提示:有效的比赛结果在清零前请先存挡,现在确定要清零吗?")) !=
      ui::Answer::Yes)
    return;
  timing.clear();
  showTiming();
}

// Acts on the press and not on the release, so a finish timed by hand is taken the moment the
// button goes down. Any mouse button counts. The event is still passed on to the base class
// afterwards.
bool FrmAutoTimer::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    for (int k = 0; k < 8; ++k) {
      if (watched == LabDao[k]) LabDao_Click(k);
      if (watched == LabTime[k]) LabTime_Click(k);
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// Opens the heat table, then the ports, and binds the controls to the table. It returns false only
// when the table can't be opened, and at that point no port exists and the window is not yet
// registered with the message window. The signals are connected before the table is sorted and
// positioned, so the boxes follow those moves.
bool FrmAutoTimer::Form_Load() {
  ReraviModule& m = rv();
  AdcMModel = new db::RecordsetModel(&AdcM, this);
  if (!AdcM.open(m.connString, QStringLiteral("比赛进程"))) {
    ui::prompter().message(QStringLiteral("无法打开赛场数据库 vozevezo.db，程序将结束：") + AdcM.lastError(),
                           ui::MessageKind::Critical);
    return false;
  }
  // The message window reaches the heat table through the main window, and
  // is loaded (hidden) when the heat list changes, so messages gather.
  FrmCOM::setTimingWindow(this);
  m.heatListChanged = [](const QStringList& heatNumbers) {
    // Loaded now, the window fills its list from the heat table itself: a
    // city's heats are not put in twice.
    if (FrmCOM* com = common::loadedForm<FrmCOM>())
      com->refillHeatList(heatNumbers);
    else
      common::loadForm<FrmCOM>();
  };
  // Each load starts from the default factor, and no stored one is read here. It must be set
  // before showCorrFactor() below displays it.
  m.corrFactor = kDefaultCorrFactor;

  MSComm1 = new platform::SerialPort(this);
  connectPort(MSComm1);
  MSComm1->setCommPort(1);
  timingPortNo = 1;
  if (!MSComm1->portOpen()) openTimingPort(MSComm1);  // a port that will not open stays closed
  // The contact ports are only read, each on a COM number of its own: the
  // SMS device holds COM2.
  ui::SettingsStore settings(kProgram);
  MSComm2 = new platform::SerialPort(this);
  connectPort(MSComm2);
  // With no stored settings the two contact ports are numbers 3 and 4. Only the timing port is
  // opened through openTimingPort().
  MSComm2->setCommPort(settings.value(QStringLiteral("Ports/ContactLanes4to6"), 3).toInt());
  MSComm3 = new platform::SerialPort(this);
  connectPort(MSComm3);
  MSComm3->setCommPort(settings.value(QStringLiteral("Ports/ContactLanes7to8Start"), 4).toInt());

  timing.reset();
  showTiming();
  for (int k = 0; k < 8; ++k) {
    TexUnit[k]->clear();
    TexName[k]->clear();
  }
  common::centreOnScreen(this);

  AdcMModel->attach(DGdm);
  const int standard = DGdm->horizontalHeader()->defaultSectionSize();
  for (int c = 0; c < AdcM.fieldCount(); ++c) {
    // Columns get 0.6 of the standard width, and columns 35 to 42 get 1.4 times that: a standard
    // of 100 gives 60 and 84.
    int w = qRound(standard * 0.6);
    if (c >= 35 && c <= 42) w = qRound(w * 1.4);
    AdcMModel->setColumnWidth(c, w);
  }
  // The column functions count lanes from 1 while the control arrays count from 0, hence k + 1.
  // showCurrentRow() uses the same pairing, and the two must agree or edits would go to another
  // lane's column than the one displayed.
  for (int k = 0; k < 8; ++k) {
    bindBox(TexName[k], hr::name(k + 1));
    bindBox(TexNumb[k], hr::bib(k + 1));
    bindBox(TexUnit[k], hr::unit(k + 1));
  }
  bindBox(TexXZ, hr::kHeat);
  connect(&AdcM, &db::Recordset::currentChanged, this, [this] { showCurrentRow(); });
  connect(&AdcM, &db::Recordset::reset, this, [this] { showCurrentRow(); });
  // A change in another row leaves the boxes alone, as they show only the current row.
  connect(&AdcM, &db::Recordset::valueChanged, this, [this](int position, int) {
    if (position == AdcM.absolutePosition()) showCurrentRow();
  });
  showCorrFactor();

  m.curHeatNo = ui::SettingsStore(kProgram).getSetting(QStringLiteral("CurXZ"), QStringLiteral("1"));
  if (AdcM.recordCount() > 0) {
    // Sorted before the stored heat is looked up and before the heat list is taken, so the rows
    // are already in heat order for both. An empty table skips all of this and keeps the heat
    // number read from the settings.
    AdcM.setSort(db::Sort{{QStringLiteral("小组序号"), false}});
    // The stored heat is current after loading when there is one, else the first.
    if (!AdcM.find(QStringLiteral("小组序号"), m.curHeatNo, db::FindStart::First)) AdcM.moveFirst();
    m.heatNoList = heatNoListOf(AdcM);
  }
  showCurrentRow();
  return true;
}

// Sends what the user types into the column of the current row at each keystroke. textEdited is
// not emitted by setText(), so filling the box from showCurrentRow() does not write back into the
// table. With no current row the typing is not stored.
void FrmAutoTimer::bindBox(QLineEdit* box, int column) {
  connect(box, &QLineEdit::textEdited, this, [this, column](const QString& text) {
    if (!AdcM.bof() && !AdcM.eof()) AdcM.setValue(column, text);
  });
  box->setProperty("boundColumn", column);
}

// Refreshes the boxes and labels from the current row. With the table closed or no row current,
// each value is an empty string and the display goes blank, so no earlier heat's names remain on
// screen.
void FrmAutoTimer::showCurrentRow() {
  const bool onRow = AdcM.isOpen() && !AdcM.bof() && !AdcM.eof();
  auto value = [&](int column) { return onRow ? AdcM.value(column).toString() : QString(); };
  auto fill = [&](QLineEdit* box, int column) {
    const QString v = value(column);
    // setText() moves the cursor to the end. A keystroke changes the table, whose signal can lead
    // back here, so rewriting an unchanged box would throw the cursor out of the middle of a word
    // being corrected.
    if (box->text() != v) box->setText(v);
  };
  for (int k = 0; k < 8; ++k) {
    fill(TexName[k], hr::name(k + 1));
    fill(TexNumb[k], hr::bib(k + 1));
    fill(TexUnit[k], hr::unit(k + 1));
  }
  fill(TexXZ, hr::kHeat);
  LabZu->setText(value(hr::kGroup));
  LabXiang->setText(value(hr::kEvent));
  LabLei0->setText(value(hr::kRound));
}

void FrmAutoTimer::showCorrFactor() {
  Label15->setText(QStringLiteral("当前计时校正系数：") + corrFactorLabelText(rv().corrFactor));
}

// Passes placeSeparators() as the step to run after the layout, because it reads positions the
// layout has to settle first.
void FrmAutoTimer::Form_Resize() {
  common::LayoutSettings s = timerLayout();
  s.after = [this](QWidget*) { placeSeparators(); };
  common::layoutApply(this, s);
}

// Works in a fixed order: the times are centred under their lamps, the separators take their
// places from the rows around them, the timer lamp's hands are redrawn, and last the times are
// pushed down if they ended up above Line4.
void FrmAutoTimer::placeSeparators() {
  QWidget* body = centralWidget();
  const int W = body->width();
  for (int k = 0; k < 8; ++k) {
    QLabel* t = LabTime[k];
    t->move(ShpLamp[k]->x() + (ShpLamp[k]->width() - t->width()) / 2, Label13->y());
  }
  // Puts the pair in the middle between two rows, the second line one pixel lower. With a bottom
  // of 48 above and a top of 56 below, the lines lie at 52 and 53. The right end is at 24/25 of
  // the body's width: for 1000 pixels and a left edge of 8 the width is 960 - 8 = 952.
  auto pair = [&](QFrame* a, QFrame* b, QWidget* above, QWidget* below) {
    const int y = (above->geometry().bottom() + below->y()) / 2;
    a->setGeometry(a->x(), y, W * 24 / 25 - a->x(), a->height());
    b->setGeometry(b->x(), y + 1, W * 24 / 25 - b->x(), b->height());
  };
  pair(Line1[0], Line2[0], LabDao[0], ShpLamp[0]);
  pair(Line3, Line4, ShpLamp[0], LabTime[0]);
  pair(Line1[1], Line2[1], LabTime[0], LabSort[0]);
  pair(Line1[2], Line2[2], LabSort[0], TexName[0]);
  pair(Line1[3], Line2[3], TexName[0], TexNumb[0]);
  pair(Line1[4], Line2[4], TexNumb[0], TexUnit[0]);
  pair(Line1[5], Line2[5], TexUnit[0], LabZu);
  pair(Line1[6], Line2[6], LabZu, TexXZ);
  const QRect lamp = Shp0->geometry();
  const QPoint centre(lamp.x() + lamp.width() / 2, lamp.y() + lamp.height() / 2);
  // The hands start at the lamp's centre. In a lamp of 48 by 36 pixels, one runs level from (24,
  // 18) to (33, 18) and the other up to the left to (12, 9), measured from the lamp's corner.
  static_cast<LineShape*>(Line5)->setEnds(centre, centre + QPoint(lamp.width() / 5, 0));
  static_cast<LineShape*>(Line6)->setEnds(centre, lamp.topLeft() + QPoint(lamp.width() / 4, lamp.height() / 4));
  // Must follow the placing of Line4, which itself depends on where the first time label was.
  for (int k = 0; k < 8; ++k)
    if (LabTime[k]->y() < Line4->y()) LabTime[k]->move(LabTime[k]->x(), Line4->y() + tw(50));
}

void FrmAutoTimer::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  Form_Resize();
}

// ---- menus ----

void FrmAutoTimer::mnuCOMset_Click() {
  const QString answer = ui::prompter().input(QStringLiteral("请输入用来进行终点计时的端口号："), QString(),
                                              QStringLiteral("1")).value_or(QString());
  // Accepts a single digit from 1 to 9. A cancelled prompt gives an empty string and is refused
  // like "0" or "10". If the timing port is open, the refusal is silent and that port simply goes
  // on.
  const bool valid = answer.size() == 1 && answer[0] >= QLatin1Char('1') && answer[0] <= QLatin1Char('9');
  if (!valid) {
    if (!MSComm1->portOpen()) ui::prompter().message(QStringLiteral("输入不合法！用于计时的串口未打开。"));
    return;
  }
  const int n = answer.toInt();
  CommandsBusy busy(*this);
  // Choosing the number already open leaves the port as it is and only confirms it. The same
  // number with the port closed goes through the full opening, which is how a disconnected device
  // is taken back into use.
  if (!(MSComm1->portOpen() && MSComm1->commPort() == n)) {
    // The new port opens before the old one is let go, so a port that will
    // not open leaves the timing where it was.
    auto* port = new platform::SerialPort(this);
    connectPort(port);
    port->setCommPort(n);
    if (!openTimingPort(port)) {
      delete port;
      ui::prompter().message(QStringLiteral("端口无法打或被占用!"));
      return;
    }
    // The candidate becomes the timing port only by this assignment: from then on its signals pass
    // the comparison in connectPort(). Deleting the old port also ends its connections.
    delete MSComm1;
    MSComm1 = port;
  }
  timingPortNo = n;
  ui::prompter().message(QStringLiteral("已打开 ") + basic::Str(n) + QStringLiteral(" 号端口用于电脑计时。"));
}

void FrmAutoTimer::mnuCOM_Click() {
  if (heatInProgress()) {
    ui::prompter().message(
        QStringLiteral("比赛进行中，不能进行远程通迅！请在小组赛结束（成绩存档后）进行通信。"));
    return;
  }
  common::showForm<FrmCOM>();
}

// True means that closing may go on. The question is put only when `ask` is set and a heat is in
// progress; any answer other than yes keeps the window open.
bool FrmAutoTimer::settleBeforeClose(bool ask) {
  return !ask || !heatInProgress() ||
         ui::prompter().question(QStringLiteral("本组计时结果尚未存档，关闭后将丢失，确定要关闭吗？")) == ui::Answer::Yes;
}

void FrmAutoTimer::mnuClose_Click() {
  if (settleBeforeClose(true)) Form_Unload();
}

void FrmAutoTimer::mnuMax_Click() { setWindowState(Qt::WindowMaximized); }
void FrmAutoTimer::mnuMin_Click() { setWindowState(Qt::WindowMinimized); }

// Each check that can refuse comes before unloading_ is set, so a refused close leaves the window
// working and able to be closed later. Unloading the message window may not succeed, which is why
// its presence is checked again afterwards. Then the timing port is closed, pending edits of the
// table are written, and the event loop is told to end.
void FrmAutoTimer::Form_Unload() {
  // The message window may be sending: the program stays then, as it says.
  if (unloading_ || ui::refusedWhileHeld()) return;
  common::unloadForm<FrmCOM>();
  if (common::loadedForm<FrmCOM>()) return;
  unloading_ = true;
  if (MSComm1 && MSComm1->portOpen()) MSComm1->setPortOpen(false);
  AdcM.update();
  ui::removeSkin();
  hide();
  QCoreApplication::exit(0);
}

void FrmAutoTimer::closeEvent(QCloseEvent* event) {
  // The window system's close acts as 关闭.
  event->ignore();
  // Form_Unload() sets unloading_ when the close goes through, so testing it again below tells
  // whether the operator agreed. A close event arriving after that is accepted without a second
  // question.
  if (!unloading_) mnuClose_Click();
  if (unloading_) event->accept();
}

// ---- heat table ----

void FrmAutoTimer::CmdAdd_Click() {
  if (ui::prompter().question(QStringLiteral("添加新行后，必须自行负责输入小组序号、项目码、组码等，继续吗？")) !=
      ui::Answer::Yes)
    return;
  if (!AdcM.isOpen()) return;
  CommandsBusy busy(*this);
  // The number is taken from the table as it stands, before the new row is in it. Event and group
  // get a placeholder text for the operator to replace.
  const QString heatNo = nextHeatNo(AdcM);
  const QStringList names{AdcM.fieldName(hr::kHeat), AdcM.fieldName(hr::kEvent), AdcM.fieldName(hr::kGroup)};
  // Either step can fail, and both end in the same message. The error text is read before the
  // requery, as that is itself an operation on the same table.
  if (!AdcM.addNew(names, {heatNo, QStringLiteral("待定"), QStringLiteral("待定")}) || !AdcM.update()) {
    ui::prompter().message(QStringLiteral("添加新行失败：") + AdcM.lastError(), ui::MessageKind::Critical);
    common::requeryOrTell(AdcM);
    return;
  }
  // The new row stays current for the user to complete.
  common::requeryOrTell(AdcM);
  rebuildHeatNoList(AdcM);
}

void FrmAutoTimer::CmdDel_Click() {
  const QList<db::Bookmark> selected = AdcMModel ? AdcMModel->selectedBookmarks() : QList<db::Bookmark>();
  // Also covers a model not yet created, which counts as nothing selected. The selection is read
  // before the confirming question, so the row deleted is the one selected when the button was
  // pressed.
  if (selected.size() != 1) {
    ui::prompter().message(QStringLiteral("一次选定一行删除！"));
    return;
  }
  if (ui::prompter().question(QStringLiteral("确认要删除所选的行吗?"), QStringLiteral("Edit records")) !=
      ui::Answer::Yes)
    return;
  CommandsBusy busy(*this);
  // The delete runs only if the move to the selected row succeeded; otherwise the row that
  // happened to be current would go. The requery and the new heat list follow in either case, so
  // the display matches what is stored.
  if (!AdcM.setBookmark(selected.first()) || !AdcM.deleteCurrent()) {
    ui::prompter().message(QStringLiteral("删除失败：") + AdcM.lastError(), ui::MessageKind::Critical);
  }
  common::requeryOrTell(AdcM);
  rebuildHeatNoList(AdcM);
}

void FrmAutoTimer::CmdClear_Click() {
  if (ui::prompter().question(QStringLiteral("真的要清空当前进程表的全部内容吗？")) != ui::Answer::Yes) return;
  if (!AdcM.isOpen() || AdcM.recordCount() == 0) return;
  CommandsBusy busy(*this);
  QString error;
  if (!clearHeatTable(AdcM, &error))
    ui::prompter().message(QStringLiteral("清空进程表失败，未删除任何行：") + error, ui::MessageKind::Critical);
}

// Imports a check-in list, but only into an empty table, so rows already there are not mixed with
// imported ones. The wait cursor is an override that Qt keeps on a stack, so each path after it is
// set must restore it exactly once.
void FrmAutoTimer::CmdDaoru_Click() {
  const std::optional<QString> path =
      ui::prompter().openFile(QStringLiteral("将文本文件内容输入到预备进程,请指定文本文件路径和文件名:"),
                              QStringLiteral("文本文件(*.txt)"));
  if (!path || path->isEmpty()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (!AdcM.isOpen() || AdcM.recordCount() > 0) {
    QApplication::restoreOverrideCursor();
    ui::prompter().message(QStringLiteral("先清空当前赛程表才能进行导入！"));
    return;
  }
  common::CheckInListImport outcome;
  {
    // The guards of this block end in reverse order: the progress dialog goes first, then the hold
    // on the window, then the lock on the buttons. The result is told after the block, with the
    // commands usable again.
    CommandsBusy busy(*this);
    // The dialog paints while the list is read and committed: the field
    // stays until the import ends.
    const ui::WindowHold work(common::workRefusal(QStringLiteral("导入")));
    // Shown while the list is read, its rows read back and put in order with
    // their heat list, so that the windows paint until the import ends; its
    // 取消, offered up to the commit, takes nothing.
    std::unique_ptr<ui::Progress> shown;
    // The list is written as it is read and its rows read back, but memory
    // may still run out on a crowded computer: the import then ends with a
    // message, the program goes on.
    try {
      shown = ui::prompter().progress(QStringLiteral("正在读取“%1”……").arg(QFileInfo(*path).fileName()));
      outcome = importCheckInList(AdcM, *path, shown.get());
    } catch (const std::bad_alloc&) {
      // Starts from a fresh outcome, so nothing half filled before memory ran out is reported as a
      // count. The requery then brings the grid back to the stored rows.
      outcome = common::CheckInListImport();
      outcome.refusal = QStringLiteral("内存不足，无法导入检录文件：") + *path + QStringLiteral("，未导入任何记录。");
      common::requeryOrTell(AdcM);
    }
    const auto paint = [&] {
      // `shown` is null when memory ran out before the dialog was made.
      if (shown && outcome.ok()) shown->step(0, 0);
    };
    // The imported rows are in the grid as stored; otherwise it shows the
    // table as it is.
    paint();
    sortByHeatNo(AdcM);
    paint();
    if (outcome.ok()) rebuildHeatNoList(AdcM);
  }
  QApplication::restoreOverrideCursor();
  if (outcome.cancelled) return;
  if (outcome.ok()) {
    ui::prompter().message(checkInImportDoneText(outcome.records));
    return;
  }
  const common::CheckInImportMessage told = common::checkInImportMessage(outcome, *path, QStringLiteral("赛程表"));
  ui::prompter().message(told.text, told.refusal ? ui::MessageKind::Warning : ui::MessageKind::Critical);
}

// Exports the whole table or only the heats typed in, separated by "/". Cancelling either prompt,
// or leaving the list empty, ends without a document. Rows are copied by position, which leaves
// the current row, and with it the boxes, where they are.
void FrmAutoTimer::CmdOut_Click() {
  const ui::Answer way = ui::prompter().questionCancel(QStringLiteral(
      "接下来将赛程表转换成EXCEL文档输出,也可以指定赛程表内某些小组导出EXCEL，点“是”则导出全表，点“否”则导出指定小组，点“取消”则退出。"));
  if (way == ui::Answer::Cancel) return;
  QString typed;
  if (way == ui::Answer::No) {
    typed = ui::prompter().input(QStringLiteral("请输入要导入的小组号，中间以 / 符分隔：")).value_or(QString());
    if (typed.isEmpty()) return;
  }
  if (!AdcM.isOpen()) return;
  CommandsBusy busy(*this);
  // Rows of its own, in the grid's order: the timed heat stays current.
  AdcM.update();
  QList<QVariantList> rows;
  rows.reserve(AdcM.recordCount());
  for (int r = 0; r < AdcM.recordCount(); ++r) rows << AdcM.rowValues(r);
  const QStringList names = AdcM.fieldNames();
  const workbook::Workbook book =
      way == ui::Answer::Yes ? wholeTableWorkbook(names, rows) : typedHeatsWorkbook(names, rows, typed);
  workbook::presentToUser(book, rv().appPath, way == ui::Answer::Yes ? QStringLiteral("赛场全部小组表")
                                                                      : QStringLiteral("指定小组表"));
}

void FrmAutoTimer::CmdPrint_Click() {
  const ui::Answer answer = ui::prompter().questionCancel(
      QStringLiteral("将按所选的行打印出表格,成绩栏内容是否打印?"), QStringLiteral("打印小组表"));
  if (answer == ui::Answer::Cancel) return;
  // Cancelling this prompt does not stop the printing: it passes on an empty remark. Only the
  // first question can call the job off.
  const QString typed =
      ui::prompter()
          .input(QStringLiteral("请输入备注内容:(默认情况下打印小组平均成绩作为备注,如果不需要打印备注则输入一个空格,如果需要打印总成绩则键入:总成绩)"),
                 kAverageRemark, QStringLiteral("输入"))
          .value_or(QString());
  const QList<db::Bookmark> selected = AdcMModel ? AdcMModel->selectedBookmarks() : QList<db::Bookmark>();
  QList<QVariantList> rows;
  for (const db::Bookmark bm : selected) {
    const int position = AdcM.positionOf(bm);
    // A selected bookmark that no longer has a position in the table is left out.
    if (position >= 0) rows << AdcM.rowValues(position);
  }
  if (rows.isEmpty()) return;
  CommandsBusy busy(*this);
  const std::shared_ptr<platform::PrintSurface> surface = platform::choosePrintSurface(this, QStringLiteral("小组表.pdf"));
  if (!surface) return;
  // Borrowed only while printFieldHeats() runs. It makes the printb() callback draw each heat onto
  // this one surface, so the selection becomes a single job. It is cleared before the job is
  // finished, so that a later call to printb() does not use a surface that is gone.
  printSurface_ = surface.get();
  printFieldHeats(*surface, rows, answer == ui::Answer::Yes, typed, printGrid, printRemark,
                  [this](float x0, float y0, float Wb, float Hb) { printb(x0, y0, Wb, Hb); });
  printSurface_ = nullptr;
  platform::finishPrintJob(*surface);
  // The last heat printed becomes current, except while a heat is timed:
  // 存档 writes into the current row then.
  if (timing.pinned && timedRow != db::kNoBookmark) {
    AdcM.setBookmark(timedRow);
  } else {
    AdcM.setBookmark(selected.last());
  }
}

// Draws the contents of printGrid and printRemark, which must be filled beforehand. During a print
// command it adds to the surface already open and leaves finishing the job to CmdPrint_Click().
void FrmAutoTimer::printb(float x0, float y0, float Wb, float Hb) {
  if (printSurface_) {
    common::printb(*printSurface_, printGrid, x0, y0, Wb, Hb, printRemark);
    return;
  }
  // Called on its own, outside 打印: one table is a job of its own.
  const std::shared_ptr<platform::PrintSurface> surface = platform::choosePrintSurface(this, QStringLiteral("小组表.pdf"));
  if (!surface) return;
  common::printb(*surface, printGrid, x0, y0, Wb, Hb, printRemark);
  platform::finishPrintJob(*surface);
}

// ---- calibration ----

void FrmAutoTimer::mnuPchk_Click() {
  Frame0->show();
  Frame0->raise();
}

void FrmAutoTimer::mnuQchk_Click() {
  // The new window has no parent and deletes itself when closed. It receives the label that shows
  // the correction factor, so that label must outlive it.
  auto* w = new FrmQchk(Label15);
  w->setAttribute(Qt::WA_DeleteOnClose);
  w->Form_Load();
  w->show();
}

void FrmAutoTimer::CmdBegin_Click() {
  // The counter is read before the redraw and the message, because the operator starts a stopwatch
  // with the same press and a delay here would enter the comparison.
  const CalibrationAnswer a = calibration.begin(counter());
  showTiming();
  if (!a.text.isEmpty()) ui::prompter().message(a.text, ui::MessageKind::Plain, a.title);
}

void FrmAutoTimer::CmdOk_Click() {
  // The typed seconds are passed on as raw text, and judging them is left to confirm(). An answer
  // without text shows no message.
  const CalibrationAnswer a = calibration.confirm(TexJJ->text());
  showTiming();
  if (!a.text.isEmpty()) ui::prompter().message(a.text, ui::MessageKind::Plain, a.title);
}

// Ends the calibration and reads the correction factor afresh into its label. Hiding the panel
// also matters to CmdLoad_Click(), which takes a panel that is not hidden as a calibration still
// open.
void FrmAutoTimer::CmdClose_Click() {
  const CalibrationAnswer a = calibration.close();
  ui::prompter().message(a.text, ui::MessageKind::Plain, a.title);
  showCorrFactor();
  Frame0->hide();
}

}  // namespace reravi
