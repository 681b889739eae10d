/*
 * Builds a window of five stacked steps and runs them against the local tables, an options file on
 * disk and a server. A handler checks its input first, copies what the work needs into a lambda
 * for runInBackground, and a second lambda takes the result and fills the boxes. Composing writes
 * the options file, and uploading sends that file rather than the text on screen. Collecting fills
 * Text1, and both adding to the entry table and exporting to a workbook parse that box again. The
 * server address and login sit in the shared netServer() object, so an address given in one step
 * serves the later reads.
 */
#include "chair/netentry/FrmNetS.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>

#include <algorithm>

#include "chair/entries/FrmApply.h"
#include "chair/forms.h"
#include "chair/netentry/net_entry.h"
#include "chair/vozer_module.h"
#include "chair/window_util.h"
#include "common/network_entry_files.h"
#include "common/proportional_layout.h"
#include "common/window_util.h"
#include "platform/files/reading.h"
#include "platform/files/whole_file.h"
#include "platform/text/basic.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/prompter.h"
#include "platform/ui/settings_store.h"
#include "platform/workbook/present.h"
#include "platform/workbook/workbook.h"

namespace chair {

using namespace netentry;

namespace {

// Both the path of the options file and the folder handed over with the exported workbook are
// asked for under this one name.
const QString kProgram = QStringLiteral("Vozer");

// With wrap off a long line stays on one row and is reached by the horizontal bar, which is then
// shown permanently like the vertical one.
QPlainTextEdit* textBox(QWidget* parent, const char* name, bool wrap, const TwRect& r) {
  auto* t = control<QPlainTextEdit>(parent, name, r);
  t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  if (!wrap) {
    t->setLineWrapMode(QPlainTextEdit::NoWrap);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  }
  return t;
}

// Built anew from a SettingsStore on each call, with nothing cached here. A handler that needs
// several values takes one copy, which a worker lambda can then capture by value.
common::NetEntrySettings settings() { return common::netEntrySettings(ui::SettingsStore()); }

// The file name is derived from the school name, so CmdEdit_Click and upload meet at the same file
// only when both are given the same name.
QString localOptionsPath(const QString& school) {
  return ui::programFile(kProgram, common::localOptionsFileName(school));
}

// The five step captions do not fit side by side on one line at the window's
// width, so each tab shows its caption on two lines: the step ("第一步：")
// above what it does. The captions themselves stay whole.
class StepTabBar : public QTabBar {
 public:
  // Scroll arrows and elided captions are both switched off, so nothing here absorbs a caption
  // that is too wide; the fit rests on fitFont.
  explicit StepTabBar(QWidget* parent) : QTabBar(parent) {
    setExpanding(true);
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideNone);
    setDrawBase(false);
  }

  // Cuts after the first full-width colon, which stays on the upper line: "第四步：开启报名" gives "第四步："
  // above "开启报名". A caption without a colon, or with nothing behind it, comes back whole, so there
  // is no empty second line.
  static QString twoLines(const QString& caption) {
    const qsizetype colon = caption.indexOf(QChar(0xFF1A));  // "："
    if (colon < 0 || colon + 1 >= caption.size()) return caption;
    return caption.left(colon + 1) + QLatin1Char('\n') + caption.mid(colon + 1);
  }

  // The largest font, no larger than the window's, at which two lines fit
  // the strip's height and all five tabs its width.
  void fitFont() {
    QFont f = font();
    // Goes down half a point at a time and stops at the first size that fits: from 9 it tries 9,
    // 8.5, 8 and so on to 6. If none fits, the last size tried is used. A font set in pixels
    // reports a point size of -1, so the loop is skipped and the font stays as it is.
    for (qreal size = f.pointSizeF(); size >= 6.0; size -= 0.5) {
      f.setPointSizeF(size);
      const QFontMetrics fm(f);
      int total = 0;
      // The same sum as in tabSizeHint, text plus padding on both sides, so the total tested here
      // is the width the tabs will ask for.
      for (int i = 0; i < count(); ++i) total += textWidth(fm, i) + 2 * kPad;
      if (2 * fm.height() + 2 <= height() && total <= width()) break;
    }
    setFont(f);
  }

 protected:
  // The width comes from the wider of the two lines, not from the whole caption, and the height is
  // the strip's own, so a tab fills it from top to bottom.
  QSize tabSizeHint(int index) const override {
    return QSize(textWidth(fontMetrics(), index) + 2 * kPad, height());
  }
  // Equal to the normal hint, so that the layout has no smaller width to squeeze a tab into.
  QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }

  // The caption is taken out of the style option before the style draws the tab, which leaves an
  // empty tab shape; the two lines are then drawn centred over it. Clearing the text only after
  // drawing would show the caption twice.
  void paintEvent(QPaintEvent*) override {
    QStylePainter p(this);
    for (int i = 0; i < count(); ++i) {
      QStyleOptionTab opt;
      initStyleOption(&opt, i);
      const QString caption = twoLines(opt.text);
      opt.text.clear();
      p.drawControl(QStyle::CE_TabBarTab, opt);
      p.setPen(opt.palette.color(isTabEnabled(i) ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
      p.drawText(opt.rect, Qt::AlignCenter, caption);
    }
  }

 private:
  static constexpr int kPad = 6;
  // Takes the metrics as an argument so that fitFont can measure with a candidate font that has
  // not yet been set on the bar.
  int textWidth(const QFontMetrics& fm, int index) const {
    int w = 0;
    for (const QString& line : twoLines(tabText(index)).split(QLatin1Char('\n')))
      w = std::max(w, fm.horizontalAdvance(line));
    return w;
  }
};

}  // namespace

// Creates the controls and connects them, but places only the first frame. Form_Load gives the
// other four the same rectangle and brings the first to the front, so it has to run before the
// window is used.
FrmNetS::FrmNetS() {
  setWindowTitle(QStringLiteral("网络报名"));
  // No close box and no minimise or maximise button: "关 闭" hides the window.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  resize(tw(9600), tw(7560));

  LabXiaoMing = label(this, "LabXiaoMing", QStringLiteral("校名（运动会名称）："), {120, 200, 2000, 300}, kWrap);
  TxtXiaoMing = control<QLineEdit>(this, "TxtXiaoMing", {2160, 150, 2600, 380});
  LabHint = label(this, "LabHint",
                  QStringLiteral("开启报名后要把各单位报名密码通知各单位报名主管。报名密码可在‘输入’-‘单位’窗口打印后保密分发。"
                                 "进行或曾经进行过“开启报名”之后只须直接操作第五步，收集报名结果。"),
                  {4900, 30, 4560, 840}, kNotice);
  // The hint is four lines at the window's usual font; a smaller one keeps it
  // whole in the strip above the tabs.
  {
    QFont small = LabHint->font();
    small.setPointSizeF(8);
    LabHint->setFont(small);
  }

  // Kept in a variable of its own type because fitFont is not reachable through TabStrip1, which
  // is a plain QTabBar pointer.
  auto* steps = control<StepTabBar>(this, "TabStrip1", {120, 900, 9360, 420});
  TabStrip1 = steps;
  for (const char* caption : {"第一步：输入报名限制", "第二步：本站拟定报名选项并上传", "第三步：查看已上传公布的报名选项",
                              "第四步：开启报名", "第五步：报名结果处理"}) {
    TabStrip1->addTab(QString::fromUtf8(caption));
  }
  // Needs the strip's size and its captions, so it comes after the strip has been placed and the
  // tabs added.
  steps->fitFont();
  for (int i = 0; i < 5; ++i) {
    FrmNetBM[i] = new QFrame(this);
    FrmNetBM[i]->setObjectName(QStringLiteral("FrmNetBM%1").arg(i));
    FrmNetBM[i]->setFrameShape(QFrame::StyledPanel);
    // The frames lie on top of each other: the one in front must hide the others.
    FrmNetBM[i]->setAutoFillBackground(true);
  }
  placeTw(FrmNetBM[0], 120, 1320, 9360, 5460);

  // Step 1: the limits.
  QFrame* f = FrmNetBM[0];
  // The three limits are read from their boxes only when CmdEdit_Click composes, so a changed
  // limit takes effect with the next composing. They go to checkLimits untrimmed.
  Label3 = label(f, "Label3", QStringLiteral("各单位每个项目报名人数上限："), {600, 600, 3600, 300}, kWrap);
  Text3 = control<QLineEdit>(f, "Text3", {4300, 560, 1200, 380});
  Label4 = label(f, "Label4", QStringLiteral("各单位每个项目报名人数下限："), {600, 1400, 3600, 300}, kWrap);
  Text4 = control<QLineEdit>(f, "Text4", {4300, 1360, 1200, 380});
  Label5 = label(f, "Label5", QStringLiteral("每个运动员报名项目数上限："), {600, 2200, 3600, 300}, kWrap);
  Text5 = control<QLineEdit>(f, "Text5", {4300, 2160, 1200, 380});

  // Step 2: compose and upload.
  f = FrmNetBM[1];
  LabLocal = label(f, "LabLocal", QStringLiteral("本地数据："), {120, 160, 1500, 300}, kWrap);
  CmdEdit = button(f, "CmdEdit", QStringLiteral("编  汇"), {5400, 60, 1500, 420});
  CmdUP = button(f, "CmdUP", QStringLiteral("上 传"), {7080, 60, 1500, 420});
  // Text typed here would not reach the server: CmdUP_Click only tests whether the box is empty,
  // and upload reads the file on disk.
  TxtLocal = textBox(f, "TxtLocal", true, {120, 600, 9060, 4700});
  TxtLocal->setToolTip(QStringLiteral("本栏内容由电脑自动编汇，请不要使用键盘修改。"));

  // Step 3: read back.
  f = FrmNetBM[2];
  LabNet = label(f, "LabNet", QStringLiteral("网络数据："), {120, 160, 1500, 300}, kWrap);
  CmdView = button(f, "CmdView", QStringLiteral("刷新显示"), {7080, 60, 1500, 420});
  TxtNet = textBox(f, "TxtNet", true, {120, 600, 9060, 4200});
  LabNetNote = label(f, "LabNetNote", QStringLiteral("注：请注意本框的网络数据是否和前页的本地数据相符，否则须重新上传！"),
                     {120, 4900, 9060, 400}, kNotice);

  // Step 4: instructions only.
  f = FrmNetBM[3];
  LabOpen = label(f, "LabOpen",
                  QStringLiteral("开启报名：\n"
                                 "当在本主席台软件里完成了三个基本表： 项目 分组 单位 的输入并成功上传了报名选项数据，"
                                 "打印出各单位报名密码（随密码也可附报名细则等）一并交给报名负责人，即可以开始报名工作。\n"
                                 "如果使用自有的服务器，则需将该服务器地址、FTP用户名、FTP密码 三项内容一并告诉各单位报名主管，"
                                 "各单位才能据此进行报名操作。\n\n"
                                 "报名操作：\n"
                                 "各单位报名主管须先取得并安装单位网络报名程序 Teamentry，运行该程序即可开始本单位的网络报名。"),
                  {360, 360, 8640, 4600}, kWrap | kTopLeft);

  // Step 5: collect.
  f = FrmNetBM[4];
  LabCollect = label(f, "LabCollect", QStringLiteral("收集数据："), {120, 160, 1500, 300}, kWrap);
  // Unlike TxtLocal, this box is itself the data: CmdAddBM_Click and Command3_Click parse whatever
  // it holds when they are clicked, changes made by hand included.
  Text1 = textBox(f, "Text1", false, {120, 600, 6600, 4700});
  Command4 = button(f, "Command4", QStringLiteral("汇总显示"), {6960, 900, 2200, 480});
  CmdAddBM = button(f, "CmdAddBM", QStringLiteral("加入报名表"), {6960, 1800, 2200, 480});
  Command3 = button(f, "Command3", QStringLiteral("保存到EXCEL表。。。"), {6960, 2700, 2200, 480});

  Command1 = button(this, "Command1", QStringLiteral("关 闭"), {4050, 6900, 1500, 450});

  // Switching the buttons is left to the run object through this callback, so the handlers never
  // call setBusy themselves. The end of a run is passed on as the window's own transferDone
  // signal.
  run_ = new common::BackgroundRun(this, [this](bool on) { setBusy(on); });
  connect(run_, &common::BackgroundRun::done, this, &FrmNetS::transferDone);

  // Connected after the tabs were added: adding the first tab makes it current and emits
  // currentChanged, which would otherwise already call TabStrip1_Click.
  connect(TabStrip1, &QTabBar::currentChanged, this, [this] { TabStrip1_Click(); });
  connect(CmdEdit, &QPushButton::clicked, this, &FrmNetS::CmdEdit_Click);
  connect(CmdUP, &QPushButton::clicked, this, &FrmNetS::CmdUP_Click);
  connect(CmdView, &QPushButton::clicked, this, &FrmNetS::CmdView_Click);
  connect(Command4, &QPushButton::clicked, this, &FrmNetS::Command4_Click);
  connect(CmdAddBM, &QPushButton::clicked, this, &FrmNetS::CmdAddBM_Click);
  connect(Command3, &QPushButton::clicked, this, &FrmNetS::Command3_Click);
  connect(Command1, &QPushButton::clicked, this, &FrmNetS::Command1_Click);
}

FrmNetS::~FrmNetS() = default;

bool FrmNetS::busy() const { return run_->busy(); }

// The frames take their final rectangle before layoutSave is called; called earlier, it would meet
// four frames that had not been placed yet.
void FrmNetS::Form_Load() {
  // The five frames lie on top of each other over the tab strip.
  const QRect r = FrmNetBM[0]->geometry();
  for (int i = 1; i < 5; ++i) FrmNetBM[i]->setGeometry(r);
  FrmNetBM[0]->raise();
  common::LayoutSettings layout;
  layout.recordSkip << QStringLiteral("Inet");
  common::layoutSave(this, layout);
}

// Only the stacking order changes. The other frames stay in place underneath and keep their
// contents, and the opaque background of the front one hides them. The range test covers -1, which
// QTabBar returns when no tab is current.
void FrmNetS::TabStrip1_Click() {
  const int i = TabStrip1->currentIndex();
  if (i >= 0 && i < 5) FrmNetBM[i]->raise();
}

// The event is ignored, so Qt does not close the window; hiding it instead keeps the limits, the
// collected text and the other boxes for the next showing.
void FrmNetS::closeEvent(QCloseEvent* event) {
  event->ignore();
  hide();
}

QString FrmNetS::trimSP(const QString& s) { return netentry::trimSP(s); }

// Command1 is in the list too, so the window cannot be hidden by its button during a run. The tabs
// and text boxes stay usable. A new button that starts a transfer or uses its result has to be
// added here.
void FrmNetS::setBusy(bool on) {
  for (QPushButton* b : {CmdEdit, CmdUP, CmdView, Command4, CmdAddBM, Command3, Command1}) b->setEnabled(!on);
}

// The result is trimmed whether or not it is written back; composing and uploading pass true, the
// two reading steps pass false. The message has been shown by the time an empty string is
// returned, so callers simply stop.
QString FrmNetS::schoolForStep(bool writeBack) {
  const QString school = basic::Trim(TxtXiaoMing->text());
  if (writeBack) TxtXiaoMing->setText(school);
  if (school.isEmpty()) {
    ui::prompter().message(kSchoolEmpty);
    return QString();
  }
  const QString refusal = common::schoolNameRefusal(school);
  if (!refusal.isEmpty()) {
    ui::prompter().message(refusal);
    return QString();
  }
  return school;
}

// An address already set in this run, by an upload or an earlier read, settles the matter without
// a question. Otherwise the answer is trimmed, and no answer or a blank one selects the default
// server from the settings. False means the message has been shown.
bool FrmNetS::chooseReadServer(bool forCollect) {
  NetServer& server = netServer();
  if (!server.ftpDomain.isEmpty()) return true;
  const QString prompt =
      forCollect ? QStringLiteral("请输入你的服务器地址：（运动会使用自有服务器的，须输入该服务器的地址；留空则使用默认服务器）")
                 : QStringLiteral("请输入你的服务器地址：（留空则使用默认服务器）");
  const QString answer = basic::Trim(ui::prompter().input(prompt).value_or(QString()));
  server.ftpDomain = answer.isEmpty() ? settings().defaultServer : answer;
  // A refused address stays: the next read takes it without asking.
  const QString refusal = common::serverAddressRefusal(server.ftpDomain);
  if (!refusal.isEmpty()) {
    ui::prompter().message(refusal);
    return false;
  }
  return true;
}

// Reads go to the HTTP port, whereas upload builds its own Transfer for the same address with the
// FTP port. Call chooseReadServer first, since it is what fills an empty address. The result is a
// value, so a worker can hold its own copy.
Transfer FrmNetS::readTransfer() const {
  const common::NetEntrySettings s = settings();
  return Transfer{common::serverWithPort(netServer().ftpDomain, s.httpPort), s.pathEncoding, s.timeoutSec};
}

// The box is emptied before anything else, so a declined question, a refused limit or a failed
// write all leave it empty, and CmdUP_Click then refuses to go on. The text appears only after it
// has been composed, encoded and written.
void FrmNetS::CmdEdit_Click() {
  auto& p = ui::prompter();
  TxtLocal->clear();
  if (p.question(QStringLiteral("本操作将主席台已设定的项目 分组 单位 以及报名限制等选项数据编汇到下框内，继续吗？")) !=
      ui::Answer::Yes) {
    return;
  }
  const QString school = schoolForStep(true);
  if (school.isEmpty()) return;
  const LimitsCheck limits = checkLimits(Text3->text(), Text4->text(), Text5->text());
  if (!limits.refusal.isEmpty()) {
    p.message(limits.refusal);
    return;
  }
  // Lists, limits and tables are all gathered into options before the worker starts. The worker
  // gets a copy and needs neither vz() nor the database.
  const VozerModule& m = vz();
  common::EntryOptions options;
  options.school = school;
  options.eventCodes = catalogueList(m.eventCodes, m.eventCount);
  options.groupCodes = catalogueList(m.groupCodes, m.groupCount);
  options.unitNames = catalogueList(m.unitNames, m.unitCount);
  options.upperLimit = limits.upper;
  options.lowerLimit = limits.lower;
  options.eventsPerAthlete = limits.eventsPerAthlete;
  QString error;
  if (!readComposeTables(m.connString, &options, &error)) {
    p.message(QStringLiteral("读取单位表和名单失败：") + error);
    return;
  }
  // The password tokens take a moment each: composed off the window thread.
  runInBackground<common::ComposedFile>(
      [options] { return common::composeEntryOptions(options); },
      [this, school](const common::ComposedFile& composed) {
        auto& p = ui::prompter();
        if (!composed.ok()) {
          p.message(composed.refusal);
          return;
        }
        QByteArray bytes;
        QString error;
        // Encoding comes before the write, so a text that cannot be encoded leaves an existing
        // file untouched.
        if (!common::encodeEntryFile(composed.text, &bytes, &error)) {
          p.message(QStringLiteral("报名选项数据不能写成文件：") + error);
          return;
        }
        // The upload sends the file: the box shows only what the file holds,
        // so a failed write leaves nothing to upload in its name.
        if (!files::writeWhole(localOptionsPath(school), bytes, &error)) {
          p.message(QStringLiteral("报名选项文件写入失败：") + error);
          return;
        }
        TxtLocal->setPlainText(composed.text);
      },
      QStringLiteral("正在编汇报名选项数据，请等编汇结束后再关闭。"));
}

// Meets with a server of their own are asked for address, user and password and go straight to
// upload; the default server is probed first. Both ways overwrite netServer(), so later reads go
// to the server chosen here, even if the upload itself is then declined.
void FrmNetS::CmdUP_Click() {
  auto& p = ui::prompter();
  const QString school = schoolForStep(true);
  if (school.isEmpty()) return;
  if (TxtLocal->toPlainText().isEmpty()) {
    p.message(QStringLiteral("本地数据不能为空!请先编汇。"));
    return;
  }
  NetServer& server = netServer();
  const common::NetEntrySettings s = settings();
  if (p.question(QStringLiteral("运动会是否有自有的网站服务器？如果没有，可以使用默认服务器提供的免费上传服务（选“否”）。")) ==
      ui::Answer::Yes) {
    server.ftpDomain = basic::Trim(
        p.input(QStringLiteral("请输入你的网站域名-服务器地址(请以www开头并至少包含两个‘.’符号)：")).value_or(QString()));
    server.ftpUserName = basic::Trim(p.input(QStringLiteral("请输入你的FTP用户名：")).value_or(QString()));
    server.ftpPassWord = basic::Trim(p.password(QStringLiteral("请输入你的FTP密码：")).value_or(QString()));
    upload(school);
    return;
  }
  server.ftpDomain = s.defaultServer;
  server.ftpUserName = s.defaultFtpUser;
  server.ftpPassWord = s.defaultFtpPassword;
  // The callback calls upload, which starts a background run of its own, so run_ has to accept a
  // new run from inside the callback of the previous one.
  runInBackground<ProbeResult>([s] { return probeDefaultServer(s); },
                               [this, school](const ProbeResult& probe) {
                                 if (!probe.ok) {
                                   ui::prompter().message(
                                       QStringLiteral("目前尚未能连接网络，请检查以下必要条件：1--本机已连接互联网  "
                                                      "2--运动会主站已拟定并发布报名选项数据") +
                                       QLatin1Char('\n') + probe.error);
                                   return;
                                 }
                                 upload(school);
                               });
}

// The file is read before the confirmation, so an unreadable file is reported without a needless
// question, and the bytes read then are the ones sent. The worker holds copies of the bytes, the
// login and the address, so later changes to netServer() do not affect a running upload.
void FrmNetS::upload(const QString& school) {
  auto& p = ui::prompter();
  // What the upload sends is the local file as the last composing wrote it.
  const QString path = localOptionsPath(school);
  QByteArray bytes;
  QString error;
  if (!files::readWhole(path, &bytes, &error)) {
    p.message(QStringLiteral("读取本地报名选项文件失败：") + error);
    return;
  }
  if (p.question(QStringLiteral("报名选项数据已准备好，网上的报名选项将以最新的上传为准，以前若有上传则其内容被此次上传内容覆盖。"
                                "确认现在开始上传吗？")) != ui::Answer::Yes) {
    return;
  }
  const common::NetEntrySettings s = settings();
  const NetServer server = netServer();
  const Transfer t{common::serverWithPort(server.ftpDomain, s.ftpPort), s.pathEncoding, s.timeoutSec};
  runInBackground<QString>(
      [t, server, school, bytes] { return uploadOptions(t, server.ftpUserName, server.ftpPassWord, school, bytes); },
      [](const QString& error) {
        // The error text is the only outcome handed back; an empty one counts as success.
        if (!error.isEmpty()) {
          ui::prompter().message(QStringLiteral("报名选项上传失败！") + QLatin1Char('\n') + error);
          return;
        }
        ui::prompter().message(QStringLiteral(
            "提示：报名选项内容已完成网上提交！根据网速和服务器的情况不同，上传过程从提交到完成所需时间也会有所不同。"
            "请等待一定时间（一到数分钟）后，在第三步查看已上传情况。如果未成功上传可重复进行。"));
      });
}

// The box is cleared before the question, so an older copy cannot be mistaken for what the server
// holds now.
void FrmNetS::CmdView_Click() {
  auto& p = ui::prompter();
  TxtNet->clear();
  if (p.question(QStringLiteral("本操作将已上传的（如果上传成功的话）报名选项数据显示在下框，可验证选项数据是否正确完整，"
                                "否则不能开启报名。继续吗？")) != ui::Answer::Yes) {
    return;
  }
  const QString school = schoolForStep(false);
  if (school.isEmpty() || !chooseReadServer(false)) return;
  const Transfer t = readTransfer();
  runInBackground<ReadResult>([t, school] { return readOptionsFile(t, school); },
                              [this](const ReadResult& r) {
                                // The text is shown even if it is not a proper options text, so
                                // the user can see what came back. After a failed read it is empty
                                // and the error is shown; the missing flag is not consulted here.
                                TxtNet->setPlainText(r.text);
                                if (!r.error.isEmpty()) {
                                  ui::prompter().message(QStringLiteral("读取网络数据失败！") + QLatin1Char('\n') + r.error);
                                } else if (!common::isEntryOptionsText(r.text)) {
                                  ui::prompter().message(QStringLiteral("网络报名选项还未准备就绪！"));
                                }
                              });
}

// The unit check, the school name and the confirmation all come before Text1 is cleared, so
// stopping at one of them keeps an earlier collection. Stopping at the server address leaves the
// box empty.
void FrmNetS::Command4_Click() {
  auto& p = ui::prompter();
  const VozerModule& m = vz();
  if (m.unitCount == 0) {
    p.message(QStringLiteral("单位没有输入。"));
    return;
  }
  const QString school = schoolForStep(false);
  if (school.isEmpty()) return;
  if (p.question(QStringLiteral("当前校名为：") + school + QStringLiteral(" ，确认正确吗？")) != ui::Answer::Yes) return;
  Text1->clear();
  if (!chooseReadServer(true)) return;
  const Transfer t = readTransfer();
  const QStringList units = catalogueList(m.unitNames, m.unitCount);
  runInBackground<CollectResult>([t, school, units] { return collectUnitFiles(t, school, units); },
                                 [this](const CollectResult& r) {
                                   // A partial result is kept: the text of the units that could be
                                   // read is shown first, then the message names the others.
                                   Text1->setPlainText(r.text);
                                   const QString failed = collectFailureMessage(r);
                                   if (!failed.isEmpty()) ui::prompter().message(failed);
                                 });
}

// Only a text with neither bracket is refused at once; one of the two is enough to go on to
// readCollected, which does the actual parsing. The entries go into the recordset of the entry
// form, which is loaded for this if need be.
void FrmNetS::CmdAddBM_Click() {
  auto& p = ui::prompter();
  const QString text = Text1->toPlainText();
  if (!text.contains(QLatin1Char('[')) && !text.contains(QLatin1Char(']'))) {
    p.message(QStringLiteral("下表未正确显示各单位报名数据！检查是否已开启报名，各单位是否进行了报名？"));
    return;
  }
  const VozerModule& m = vz();
  // The box shows line ends as LF; the files' CR LF pairs are what the
  // reading rules remove.
  QString collected = text;
  // Folding CR LF to LF first keeps the second replacement from doubling a CR: "a", CR LF, "b", LF
  // becomes LF twice and then CR LF twice.
  collected.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  const CollectedEntries read = readCollected(collected, catalogueList(m.unitNames, m.unitCount));
  FrmApply& apply = loadForm<FrmApply>();
  QString error;
  if (!appendEntries(apply.Adodc1, read.entries, &error)) {
    p.message(QStringLiteral("报名资料加入报名表失败，报名表未作改动：") + error);
    return;
  }
  apply.showRowCount();
  p.message(addedMessage(int(read.entries.size()), read.skipped));
}

// Parses the box the same way as CmdAddBM_Click but leaves the entry table alone. Only a blank
// text is refused, so a text that yields no entries gives a sheet with just its header row.
void FrmNetS::Command3_Click() {
  auto& p = ui::prompter();
  const QString text = Text1->toPlainText();
  if (basic::Trim(text).isEmpty()) {
    p.message(QStringLiteral("报名内容为空，请先点“汇总显示”"));
    return;
  }
  const VozerModule& m = vz();
  QString collected = text;
  collected.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  workbook::Workbook book;
  fillNetEntrySheet(book, readCollected(collected, catalogueList(m.unitNames, m.unitCount)).entries);
  workbook::presentToUser(book, ui::programFolder(kProgram), QStringLiteral("网络报名表"));
}

void FrmNetS::Command1_Click() { hide(); }

}  // namespace chair
