// The chair's message panel: its port, sending and receiving through the
// simulated SMS network, every check-in heat sent, and the check-in list file.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <vector>

#include "chair/forms.h"
#include "chair/heats/FrmJLB.h"
#include "chair/mainwindow/FrmChair.h"
#include "chair/meet/start_up.h"
#include "chair/messaging/checkin_messages.h"
#include "chair/messaging/result_sheet_lanes.h"
#include "chair/messaging/send_box.h"
#include "chair/vozer_module.h"
#include "common/GSMControl.h"
#include "common/FrmDL.h"
#include "common/MessagePanel.h"
#include "common/forms.h"
#include "meet_fixture.h"
#include "platform/text/gbk.h"
#include "platform/ui/app_setup.h"
#include "platform/ui/settings_store.h"
#include "sms_network_process.h"
#include "test_env.h"
#include "text_fit.h"

using namespace chair;
using common::GSMControl;

namespace {

const QString kChair = "13900000001";
const QString kField = "13900000002";
const QString kStranger = "13700000009";

const QStringList kHeatColumns = [] {
  QStringList c = {"小组序号", "项目码", "组码", "属性"};
  for (const char* kind : {"姓名", "单位", "编码"})
    for (int i = 1; i <= 8; ++i) c << QString::fromUtf8(kind) + QString::number(i);
  return c;
}();

class MessagePanelTest : public MeetTest {
 protected:
  void SetUp() override {
    MeetTest::SetUp();
    // A catalogue, so that the start has nothing to say about it; 100米 is
    // run in lanes.
    insert("项目", {"项目码", "小组容量"}, {"100米", "8"});
    insert("分组", {"组码"}, {"少年男子"});
    for (int n : {1, 6}) saved_[n] = qgetenv(QStringLiteral("MEET_COM%1").arg(n).toLatin1().constData());
  }
  void TearDown() override {
    field_.reset();
    for (auto [n, v] : saved_) qputenv(QStringLiteral("MEET_COM%1").arg(n).toLatin1().constData(), v);
    MeetTest::TearDown();
  }

  // The network with the chair and the field on it; COM1 is the chair's device,
  // and a second device control on COM6 stands for the field.
  void startNetwork(const QStringList& extra = {}) {
    ASSERT_TRUE(net_.start(QStringList{kChair, kField} + extra)) << net_.output().toStdString();
    net_.mapCom(1, kChair);
    net_.mapCom(6, kField);
    field_ = std::make_unique<GSMControl>();
    field_->setCommPortName(6);
    ASSERT_TRUE(field_->OpenPort());
    QObject::connect(field_.get(), &GSMControl::HaveShortMessageIn,
                     [this] { atField_ << field_->RecivedString(); });
  }

  // A first-round heat row: heat number, event, and the bibs given.
  void addHeat(const QString& number, const QString& event, const QStringList& bibs) {
    QVariantList v = {number, event, "男子甲组", "初赛"};
    for (int i = 0; i < 16; ++i) v << QVariant();
    for (int i = 0; i < 8; ++i) v << (i < bibs.size() ? QVariant(bibs[i]) : QVariant());
    insert("预备进程", kHeatColumns, v);
  }

  bool waitForField(int count) {
    return QTest::qWaitFor([&] { return atField_.size() >= count; }, 8000);
  }

  testservers::SmsNetworkProcess net_;
  std::unique_ptr<GSMControl> field_;
  QStringList atField_;
  std::map<int, QByteArray> saved_;
};

}  // namespace

TEST_F(MessagePanelTest, LoadOpensCom1OrSaysItCannot) {
  qputenv("MEET_COM1", (testenv::root() + "/no-device").toLocal8Bit());
  FrmChair& w = loadForm<FrmChair>();
  EXPECT_EQ(prompts().texts(), QStringList{"端口无法打或被占用"});
  EXPECT_EQ(w.msgPanel->btnOpenComm->text(), "打开串口");
  EXPECT_EQ(w.msgPanel->lbCommState->text(), "串口已关闭");
  EXPECT_FALSE(w.msgPanel->GSMControl1->PortIsOpen());
  EXPECT_TRUE(w.optUnicode->isChecked());
  EXPECT_EQ(w.msgPanel->cmbComm->currentText(), "COM1");
  EXPECT_EQ(w.msgPanel->cmbComm->count(), 9);
  EXPECT_EQ(w.msgPanel->messID(), 0);
  EXPECT_EQ(w.msgPanel->Combo1->currentText(), "通迅常用语");
  EXPECT_EQ(w.msgPanel->Combo1->count(), 11);
  EXPECT_FALSE(w.MNUOUT->isEnabled());

  // With the device there, the switch opens and closes it; a device that
  // goes away leaves the panel closed.
  startNetwork();
  w.msgPanel->btnOpenComm_Click();
  EXPECT_EQ(w.msgPanel->btnOpenComm->text(), "关闭串口");
  EXPECT_EQ(w.msgPanel->lbCommState->text(), "串口已打开");
  EXPECT_TRUE(w.msgPanel->GSMControl1->PortIsOpen());
  w.msgPanel->btnOpenComm_Click();
  EXPECT_EQ(w.msgPanel->btnOpenComm->text(), "打开串口");
  EXPECT_EQ(w.msgPanel->lbCommState->text(), "串口已关闭");
  EXPECT_FALSE(w.msgPanel->GSMControl1->PortIsOpen());
  w.msgPanel->btnOpenComm_Click();
  ASSERT_TRUE(w.msgPanel->GSMControl1->PortIsOpen());
  net_.stop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.msgPanel->btnOpenComm->text() == "打开串口"; }, 5000));
  EXPECT_EQ(w.msgPanel->lbCommState->text(), "串口已关闭");
  EXPECT_EQ(prompts().texts().size(), 1);
}

TEST_F(MessagePanelTest, ComposesSendsAndShowsWhatArrives) {
  startNetwork();
  FrmChair& w = loadForm<FrmChair>();
  EXPECT_TRUE(prompts().texts().isEmpty());
  EXPECT_EQ(w.msgPanel->lbCommState->text(), "串口已打开");

  // A phrase, then the time; the send goes to the number typed.
  w.msgPanel->Combo1_Click(0);
  w.msgPanel->Combo1_Click(7);
  w.msgPanel->timeButton_Click();
  EXPECT_TRUE(QRegularExpression("^测试通道，收到请回复\n收到，谢谢\\d\\d:\\d\\d:\\d\\d$")
                  .match(w.msgPanel->TexSend->toPlainText())
                  .hasMatch())
      << w.msgPanel->TexSend->toPlainText().toStdString();
  w.msgPanel->Command2_Click();
  EXPECT_EQ(prompts().texts(), QStringList{"在对方号码中输入手机号才能‘发送’。"});
  w.msgPanel->txtTel->setText(" " + kField + " ");
  w.msgPanel->Command2_Click();
  EXPECT_EQ(prompts().texts().last(), "已成功发送。");
  ASSERT_TRUE(waitForField(1));
  EXPECT_TRUE(atField_[0].startsWith("测试通道，收到请回复\r\n收到，谢谢"));

  // What arrives: the known number plain, any other number marked.
  ASSERT_EQ(field_->SendShortMessage(false, kChair, "unicode", "收到", "000"), "OK");
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.msgPanel->TexAccept->toPlainText().contains("收到"); }, 5000));
  const QStringList lines = w.msgPanel->TexAccept->toPlainText().split('\n');
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], "");
  EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d来自\\[" + kField + "\\]收到$").match(lines[1]).hasMatch())
      << lines[1].toStdString();
  net_.type(kStranger + "," + kChair + ",Z,1,E");
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.msgPanel->TexAccept->toPlainText().contains("Z,1,E"); }, 5000));
  EXPECT_TRUE(w.msgPanel->TexAccept->toPlainText().endsWith("来自[" + kStranger + "]（未登记号码）Z,1,E"));
  w.msgPanel->txtTel->clear();
  ASSERT_EQ(field_->SendShortMessage(false, kChair, "unicode", "再见", "000"), "OK");
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.msgPanel->TexAccept->toPlainText().contains("再见"); }, 5000));
  EXPECT_TRUE(w.msgPanel->TexAccept->toPlainText().endsWith("来自[" + kField + "]（未登记号码）再见"));
  EXPECT_EQ(w.msgPanel->TexAccept->toPlainText().split('\n').size(), 4);

  w.msgPanel->Command4_Click();
  w.msgPanel->clearReceiveButton_Click();
  EXPECT_EQ(w.msgPanel->TexSend->toPlainText(), "");
  EXPECT_EQ(w.msgPanel->TexAccept->toPlainText(), "");
}

// The known stations as the README writes them: by hand, unquoted, which the
// settings file reads as a list.
TEST_F(MessagePanelTest, KnownNumbersWrittenByHandUnquotedMarkNoKnownStation) {
  const QString file = ui::SettingsStore().fileName();
  ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("\n[Stations]\nKnownNumbers=13900000009," + kField.toLatin1() + ",13900000008\n");
  }
  startNetwork();
  FrmChair& w = loadForm<FrmChair>();
  ASSERT_EQ(field_->SendShortMessage(false, kChair, "unicode", "收到", "000"), "OK");
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.msgPanel->TexAccept->toPlainText().contains("收到"); }, 5000));
  EXPECT_TRUE(w.msgPanel->TexAccept->toPlainText().endsWith("来自[" + kField + "]收到"))
      << w.msgPanel->TexAccept->toPlainText().toStdString();
  ui::SettingsStore().remove("Stations/KnownNumbers");
}

// Every text of the panel shows whole with the program's fonts, in each
// state of the port, no frame line runs through a control, and the grown
// sizes survive a resize.
TEST_F(MessagePanelTest, PanelTextsShowWholeWithTheProgramsFonts) {
  EXPECT_EQ(testenv::stationPanelFitFaults<FrmChair>(), "");
}

// The keyboard goes through the panel as the chair's window lays it out:
// the send side with its own button, the receive side with its own, then
// the port.
TEST_F(MessagePanelTest, KeyboardOrderThroughThePanel) {
  FrmChair w;
  QStringList order;
  QWidget* c = w.msgPanel->Combo1;
  for (int i = 0; i < 60 && order.size() < 13; ++i, c = c->nextInFocusChain())
    if ((c->focusPolicy() & Qt::TabFocus) && !c->objectName().isEmpty()) order << c->objectName();
  EXPECT_EQ(order, (QStringList{"Combo1", "Command1", "CmdNext", "TexSend", "Command2", "Command4", "Command9",
                                "TexAccept", "Command5", "CmdPas", "txtTel", "cmbComm", "btnOpenComm"}))
      << order.join(' ').toStdString();
}

TEST_F(MessagePanelTest, PastesAHeatAndSendsALongTextInTwoParts) {
  startNetwork();
  FrmChair& w = loadForm<FrmChair>();
  w.msgPanel->txtTel->setText(kField);
  QGuiApplication::clipboard()->setText("");
  w.msgPanel->CmdNext_Click();
  EXPECT_EQ(prompts().texts(), QStringList{"当前剪切板没有复制任何赛次的数据，请到检录表窗口先进行准备！"});
  const QString heat = "Z,012,100米,男子甲组,决赛,0101,0102,0103,0104,0105,0106,0107,0108,E";
  QGuiApplication::clipboard()->setText(heat);
  w.msgPanel->CmdNext_Click();
  EXPECT_EQ(w.msgPanel->TexSend->toPlainText(), heat);
  w.msgPanel->Command2_Click();
  ASSERT_TRUE(waitForField(1));
  EXPECT_EQ(atField_[0], heat);

  prompts().clear();
  prompts().answerYes();
  w.msgPanel->TexSend->setPlainText(QString(40, u'甲') + QString(40, u'乙'));
  w.msgPanel->Command2_Click();
  EXPECT_EQ(prompts().texts(),
            (QStringList{"数据超长!将以//符做间隔，分两封发送。", "现在分两封发送吗？",
                         "已成功发送前半内容，接着发送后后半内容。", "已成功发送。"}));
  ASSERT_TRUE(waitForField(3));
  EXPECT_EQ(atField_[1], QString(40, u'甲') + "//");
  EXPECT_EQ(atField_[2], "//" + QString(40, u'乙'));
}

TEST_F(MessagePanelTest, SendAllPausesBeforeEveryEleventhAndSkipsWhatCannotTravel) {
  for (int i = 1; i <= 25; ++i)
    addHeat(QString(" %1 ").arg(i, 3, 10, QChar('0')), i == 5 ? "100,米" : "100米", {"0101", "0102"});
  db::Recordset& rs = loadForm<FrmJLB>().AdcM;
  QStringList sent;
  QList<int> pausedBefore;
  const int handed = messaging::sendCheckInHeats(
      rs, [&](const QString& m) { sent << m; }, [&](int ms) {
        EXPECT_EQ(ms, 200);
        // The row about to go: one more than those sent, and heat 5 went by unsent.
        pausedBefore << int(sent.size()) + 1 + 1;
      });
  EXPECT_EQ(handed, 24);
  EXPECT_EQ(pausedBefore, (QList<int>{11, 22}));
  EXPECT_EQ(sent[0], "Z,001,100米,男子甲组,初赛,0101,0102,,,,,,,E");
  EXPECT_EQ(prompts().texts(), QStringList{common::cannotTravelMessage("100,米")});
  EXPECT_TRUE(rs.eof());

  // Ten heats: no pause.
  int pauses = 0;
  db::Recordset ten;
  ASSERT_TRUE(ten.openQuery(rs.connString(), "select * from 预备进程 where rowid <= 10"));
  messaging::sendCheckInHeats(ten, [](const QString&) {}, [&](int) { ++pauses; });
  EXPECT_EQ(pauses, 0);
}

// The chair stays while it sends every check-in heat, through the pause
// before every eleventh and the two halves of a long text, and so does the
// check-in table whose rows it reads: a close, an unload or the session's
// end asked in the pause is refused and told, and every heat goes.
TEST_F(MessagePanelTest, TheChairStaysWhileItSendsEveryHeat) {
  testenv::letEventLoopsRun();
  startNetwork();
  for (int i = 1; i <= 11; ++i) addHeat(QString("%1").arg(i, 3, 10, QChar('0')), "100米", {"0101"});
  FrmChair& w = loadForm<FrmChair>();
  w.show();
  FrmJLB& heats = showForm<FrmJLB>();
  QApplication::setActiveWindow(&w);
  const QPointer<FrmChair> alive(&w);
  const QPointer<FrmJLB> heatsAlive(&heats);
  w.msgPanel->txtTel->setText(kField);
  // Lets the chair go from a timer once the tenth heat is out: it fires in
  // the pause before the eleventh.
  class LetGoAfterTenth : public ui::ScriptedPrompter {
   public:
    explicit LetGoAfterTenth(std::function<void()> act) : act_(std::move(act)), previous_(ui::setPrompter(this)) {}
    ~LetGoAfterTenth() override { ui::setPrompter(previous_); }
    void message(const QString& text, ui::MessageKind kind, const QString& title) override {
      ScriptedPrompter::message(text, kind, title);
      if (text == "已成功发送。" && ++sent_ == 10) QTimer::singleShot(0, act_);
    }

   private:
    std::function<void()> act_;
    ui::Prompter* previous_;
    int sent_ = 0;
  };
  struct Way {
    const char* what;
    std::function<void()> letGo;
  };
  const std::vector<Way> ways = {
      {"its close", [&] { w.close(); }},
      {"its unload", [] { unloadForm<FrmChair>(); }},
      {"the check-in table's close", [&] { heats.close(); }},
      {"the check-in table's unload", [] { unloadForm<FrmJLB>(); }},
      {"every window unloaded", [] { common::unloadAllForms(); }},
      {"the session's end", [] { QApplication::closeAllWindows(); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    atField_.clear();
    LetGoAfterTenth sp(way.letGo);
    w.Command9_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(alive.isNull());
    ASSERT_FALSE(heatsAlive.isNull());
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(heats.isVisible());
    EXPECT_EQ(loadedForm<FrmJLB>(), &heats);
    QStringList told = {"确实要发送全部检录表的第 001到第011 小组名单吗？"};
    for (int i = 1; i <= 11; ++i) told << "已成功发送。";
    told.insert(11, "正在发送，请等发送结束后再关闭。");
    told << "发送完毕！";
    EXPECT_EQ(sp.texts(), told);
    ASSERT_TRUE(waitForField(11));
  }
}

namespace {
// The chair started as its program starts it (its start-up, the splash's
// enter), its counts set as 项目 and 分组 set them, sending every check-in
// heat with 发送检录表, which is answered Yes; SIGTERM arrives as the first
// heat goes. Once it has ended it prints what it told, one line each.
class TermAtFirstHeat : public ui::ScriptedPrompter {
 public:
  void message(const QString& text, ui::MessageKind kind, const QString& title) override {
    ScriptedPrompter::message(text, kind, title);
    if (text == "已成功发送。" && ++sent_ == 1) ::kill(::getpid(), SIGTERM);
  }

 private:
  int sent_ = 0;
};

int chairStation(const QString&) {
  ui::setupApplication(*qApp, "Vozer");
  TermAtFirstHeat told;
  ui::setPrompter(&told);
  common::FrmDL* splash = chair::Main();
  if (!splash || !chair::enterMainWindow()) return 3;
  splash->close();
  FrmChair& w = *loadedForm<FrmChair>();
  vz().eventCount = 7;
  vz().groupCount = 3;
  w.msgPanel->txtTel->setText(kField);
  QTimer::singleShot(0, &w, [&w] { w.Command9_Click(); });
  const int code = QApplication::exec();
  for (const QString& t : told.texts()) std::printf("%s\n", t.toUtf8().constData());
  std::fflush(stdout);
  ui::setPrompter(nullptr);
  return code;
}

[[maybe_unused]] const bool stationRegistered = (testenv::setStationMain(&chairStation, {"chair"}), true);
}  // namespace

// SIGTERM while the chair sends every check-in heat: every heat goes, then
// the chair ends as its 退出 ends it, asking nothing: the counts of events
// and groups saved, exit code 0.
TEST_F(MessagePanelTest, SigtermEndsTheChairAfterItsSendSavingTheCounts) {
  startNetwork();
  for (int i = 1; i <= 11; ++i) addHeat(QString("%1").arg(i, 3, 10, QChar('0')), "100米", {"0101"});
  const QString config = testenv::freshDir("chair-config");
  QProcess chair;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("VOZER_FOLDER", folder);
  env.insert("XDG_CONFIG_HOME", config);
  chair.setProcessEnvironment(env);
  chair.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  chair.start(QCoreApplication::applicationFilePath(), {"--station", "chair"});
  // The field's device reads its messages here meanwhile.
  ASSERT_TRUE(QTest::qWaitFor([&] { return chair.state() == QProcess::NotRunning; }, 120000));
  EXPECT_EQ(chair.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(chair.exitCode(), 0);
  QStringList told = {"确实要发送全部检录表的第 001到第011 小组名单吗？"};
  for (int i = 1; i <= 11; ++i) told << "已成功发送。";
  told << "发送完毕！";
  EXPECT_EQ(QString::fromUtf8(chair.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts), told);
  ASSERT_TRUE(waitForField(11));
  QFile ini(config + "/Vozer/Vozer.ini");
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  const QString saved = QString::fromUtf8(ini.readAll());
  EXPECT_TRUE(saved.contains("Xiangs=7")) << saved.toStdString();
  EXPECT_TRUE(saved.contains("Zus=3")) << saved.toStdString();
}

// The send box after each message looks and behaves as after setPlainText:
// messages of one line, of several wrapped lines that need the scroll bar and
// back, an empty one, and a box the user has typed in meanwhile.
TEST_F(MessagePanelTest, SendBoxShowsEachMessageAsSetPlainText) {
  FrmChair& w = loadForm<FrmChair>();
  const QRect geometry = w.msgPanel->TexSend->geometry();
  QPlainTextEdit plain, shown;
  for (QPlainTextEdit* box : {&plain, &shown}) {
    box->setFont(w.msgPanel->TexSend->font());
    box->resize(geometry.size());
    box->show();
  }
  // What the box shows at the first paint after the message: its scroll bar
  // is set before anything is drawn (a late one makes the box flicker).
  struct AtPaint : QObject {
    explicit AtPaint(QPlainTextEdit& b) : box(b) { box.viewport()->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint && seen.isEmpty())
        seen = QStringList{QString::number(box.verticalScrollBar()->isVisible()),
                           QString::number(box.verticalScrollBar()->maximum()),
                           QString::number(box.verticalScrollBar()->value()),
                           QString::number(box.document()->firstBlock().layout()->lineCount())};
      return false;
    }
    QPlainTextEdit& box;
    QStringList seen;
  };
  AtPaint plainPaint(plain), shownPaint(shown);
  auto state = [&](QPlainTextEdit& box) {
    AtPaint& painted = &box == &plain ? plainPaint : shownPaint;
    painted.seen.clear();
    box.viewport()->update();
    QCoreApplication::processEvents();
    return (QStringList{box.toPlainText(), QString::number(box.textCursor().position()),
                        QString::number(box.textCursor().anchor()), QString::number(box.document()->isUndoAvailable()),
                        QString::number(box.document()->isModified())} +
            painted.seen)
        .join('|')
        .toStdString();
  };
  const QString wide = "Z,0091,男子100米,初中男子组,预赛," + QString(300, u'0') + ",E";
  const QStringList messages = {"Z,001,100米,男子甲组,初赛,0101,0102,,,,,,,E", wide,
                                "Z,002,跳远,女子乙组,决赛,0201,,,,,,,,E",   wide,
                                wide + "1",                                 "",
                                " Z,003,铅球,男子甲组,预赛,0301,,,,,,,, E "};
  for (int typed = 0; typed < 2; ++typed) {
    for (const QString& m : messages) {
      if (typed) {
        // Typed into between two messages: the cursor moved, undo recorded.
        for (QPlainTextEdit* box : {&plain, &shown}) {
          box->moveCursor(QTextCursor::End);
          box->insertPlainText("x");
        }
      }
      plain.setPlainText(m);
      messaging::showInSendBox(shown, m);
      EXPECT_EQ(shown.toPlainText(), m);
      EXPECT_EQ(state(shown), state(plain)) << m.toStdString();
      EXPECT_EQ(shown.grab().toImage(), plain.grab().toImage()) << m.toStdString();
    }
  }
  // Messages one after another with no events between them: the box is as
  // the last one leaves it.
  for (const QString& m : messages) messaging::showInSendBox(shown, m);
  plain.setPlainText(messages.last());
  EXPECT_EQ(state(shown), state(plain));
  EXPECT_EQ(shown.grab().toImage(), plain.grab().toImage());
  messaging::showInSendBox(shown, messages[0]);
  messaging::showInSendBox(shown, wide);
  plain.setPlainText(wide);
  EXPECT_EQ(state(shown), state(plain));
  EXPECT_EQ(shown.grab().toImage(), plain.grab().toImage());
}

TEST_F(MessagePanelTest, SendAllGoesThroughTheSendButton) {
  startNetwork();
  FrmChair& w = loadForm<FrmChair>();
  ASSERT_TRUE(w.msgPanel->GSMControl1->PortIsOpen());
  w.Command9_Click();
  EXPECT_EQ(prompts().texts(), QStringList{"检录表为空，请先生成检录表！"});
  unloadForm<FrmJLB>();

  addHeat("003", "100米", {"0101"});
  addHeat("001", "200米", {"0201"});
  prompts().clear();
  prompts().answerNo();
  w.Command9_Click();
  EXPECT_EQ(prompts().texts(), QStringList{"确实要发送全部检录表的第 003到第001 小组名单吗？"});

  // With no number: one refusal per heat, then the end.
  prompts().clear();
  w.Command9_Click();
  EXPECT_EQ(prompts().texts(), (QStringList{"确实要发送全部检录表的第 003到第001 小组名单吗？",
                                            "在对方号码中输入手机号才能‘发送’。",
                                            "在对方号码中输入手机号才能‘发送’。", "发送完毕！"}));
  w.msgPanel->txtTel->setText(kField);
  prompts().clear();
  w.Command9_Click();
  EXPECT_EQ(prompts().texts(), (QStringList{"确实要发送全部检录表的第 003到第001 小组名单吗？", "已成功发送。",
                                            "已成功发送。", "发送完毕！"}));
  ASSERT_TRUE(waitForField(2));
  EXPECT_EQ(atField_, (QStringList{"Z,003,100米,男子甲组,初赛,0101,,,,,,,,E", "Z,001,200米,男子甲组,初赛,0201,,,,,,,,E"}));
  EXPECT_EQ(w.msgPanel->TexSend->toPlainText(), atField_[1]);
  EXPECT_TRUE(w.msgPanel->Command2->isEnabled());
}

TEST_F(MessagePanelTest, ExportsTheCheckInListFile) {
  FrmChair& w = loadForm<FrmChair>();
  EXPECT_FALSE(w.MNUOUT->isEnabled());
  w.mnuBrush_Click();
  EXPECT_TRUE(w.MNUOUT->isEnabled());
  unloadForm<FrmJLB>();
  EXPECT_TRUE(w.MNUOUT->isEnabled());

  const QString dir = testenv::freshDir("checkin-export");
  const QString path = dir + "/检录表.txt";
  // An empty table: an empty file and the message.
  prompts().clear();
  prompts().answerFile(path).answerYes();
  w.MNUOUT_Click();
  EXPECT_EQ(prompts().texts(), (QStringList{"将当前检录表内容另存为文本文件,请指定路径和文件名:",
                                            "确实要导出到  '" + path + "' 文件吗?",
                                            "当前检录表内容为空，请先编排出完整的检录表之后，再导出。"}));
  EXPECT_EQ(prompts().prompts()[0].filter, "文本文件 (*.txt)");
  ASSERT_TRUE(QFile::exists(path));
  EXPECT_EQ(QFile(path).size(), 0);
  unloadForm<FrmJLB>();

  for (int i = 1; i <= 12; ++i) addHeat(QString("%1").arg(i, 3, 10, QChar('0')), " 100米 ", {"0101", "0102"});
  insert("预备进程", {"小组序号", "姓名1", "单位1", "编码8"}, {"SP01", " 张\r\n三 ", "一中", "0808"});
  // The save dialog offers the name chosen last; No writes nothing.
  prompts().clear();
  prompts().answerFile(path).answerNo();
  w.MNUOUT_Click();
  EXPECT_EQ(prompts().prompts()[0].folder, path);
  EXPECT_EQ(QFile(path).size(), 0);

  prompts().clear();
  prompts().answerFile(path).answerYes();
  w.MNUOUT_Click();
  EXPECT_EQ(prompts().texts().last(), "已完成检录表导出，共  13 行记录。");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  f.close();
  QString expected;
  for (int i = 1; i <= 12; ++i) {
    QStringList v = {QString("%1").arg(i, 3, 10, QChar('0')), "100米", "男子甲组", "初赛"};
    for (int k = 0; k < 16; ++k) v << "";
    v << "0101" << "0102" << "" << "" << "" << "" << "" << "";
    expected += v.join(',') + "\r\n";
  }
  QStringList sp(28);
  sp[0] = "SP01", sp[4] = "张  三", sp[12] = "一中", sp[27] = "0808";
  expected += sp.join(',') + "\r\n";
  QByteArray gbkBytes;
  ASSERT_TRUE(gbk::encode(expected, &gbkBytes));
  EXPECT_EQ(bytes, gbkBytes);

  // A place that can hold no file is told in Chinese, naming it; nothing is
  // said to be exported.
  ASSERT_TRUE(QDir().mkpath(dir + "/导出"));
  const struct {
    QString place, told;
  } places[] = {
      {dir + "/导出", "检录表文件写入失败：“%1”是一个文件夹，不能作为文件写入。"},
      {dir + "/无此文件夹/检录表.txt", "检录表文件写入失败：文件“%1”所在的文件夹不存在，无法写入。"},
      {path + "/检录表.txt", "检录表文件写入失败：文件“%1”的路径中有一部分不是文件夹，无法写入。"},
  };
  for (const auto& c : places) {
    prompts().clear();
    prompts().answerFile(c.place).answerYes();
    w.MNUOUT_Click();
    EXPECT_EQ(prompts().texts().last(), c.told.arg(c.place));
  }
  EXPECT_TRUE(QFileInfo(dir + "/导出").isDir());
  EXPECT_FALSE(QFileInfo::exists(dir + "/无此文件夹"));

  // A value that cannot be written: refused, the file stays as it was.
  insert("预备进程", {"小组序号", "姓名1"}, {" 099 ", "李,四"});
  unloadForm<FrmJLB>();
  prompts().clear();
  prompts().answerFile(path).answerYes();
  w.MNUOUT_Click();
  EXPECT_EQ(prompts().texts().last(),
            "第 099 小组的数据“李,四”含有逗号或GBK不能表示的字符，或以双引号开头，不能写入检录表文件，请先修改！");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), gbkBytes);
}

namespace {

const QString kSheet =
    "Z,012,100米,男子甲组,决赛,0101,0102,0103,0104,0105,0106,0107,0108,"
    "12.31,12.05,11.98,12.40,13.02,12.77,0,12.05,E";

QString nameOf(const QString& bib) { return bib == "0101" ? "张三" : bib == "0102" ? "李四" : QString(); }
QString unitOf(const QString& bib) { return bib == "0101" ? "一中" : QString(); }

QStringList places(const messaging::ResultSheetFill& f) {
  QStringList out;
  for (const auto& l : f.lanes) out << l.place;
  return out;
}

}  // namespace

TEST(ResultSheetLanes, PlacesLookupsAndShortMessages) {
  // A lane without a time: no place, and every other place one up, with a blank before it.
  messaging::ResultSheetFill f = messaging::readResultSheet(kSheet, nameOf, unitOf);
  ASSERT_TRUE(f.ok());
  EXPECT_EQ(f.heatNumber, "012");
  EXPECT_EQ(f.round, "决赛");
  EXPECT_EQ(places(f), (QStringList{" 3", " 2", " 1", " 4", " 6", " 5", "", " 2"}));
  EXPECT_EQ(f.lanes[0].name, "张三");
  EXPECT_EQ(f.lanes[0].unit, "一中");
  EXPECT_EQ(f.lanes[6].result, "0");

  // Eight timed lanes: places as they are.
  f = messaging::readResultSheet(QString(kSheet).replace(",0,12.05", ",14.1,12.05"), nameOf, unitOf);
  EXPECT_EQ(places(f), (QStringList{"3", "2", "1", "4", "6", "5", "7", "2"}));

  // An event whose order cannot be told (its capacity is no number): refused
  // with the stop the lookup gives.
  f = messaging::readResultSheet(kSheet, nameOf, unitOf,
                                 [](const QString& event, QString* stop) -> std::optional<common::PlaceOrder> {
                                   *stop = event + "无法排名次";
                                   return std::nullopt;
                                 });
  EXPECT_EQ(f.refusal, "100米无法排名次");

  // A heat list: bibs, names and units; no result and no place anywhere.
  f = messaging::readResultSheet("Z,003,100米,男子甲组,初赛,0101,0102,,,,,,,E", nameOf, unitOf);
  ASSERT_TRUE(f.ok());
  EXPECT_EQ(f.lanes[1].name, "李四");
  for (const auto& l : f.lanes) EXPECT_TRUE(l.result.isEmpty() && l.place.isEmpty());

  // A sheet short of its last trailing comma gives lane 8 no result.
  f = messaging::readResultSheet(QString(kSheet).replace(",12.05,E", ",12.05E"), nameOf, unitOf);
  EXPECT_EQ(f.lanes[7].result, "");
  EXPECT_EQ(f.lanes[7].place, "");

  // A pooled heat looks its bibs up trimmed; the bib box keeps the blanks.
  f = messaging::readResultSheet("Z,SP01,800米,男子甲组,决赛, 0101 ,0102,,,,,,,E", nameOf, unitOf);
  EXPECT_EQ(f.lanes[0].bib, " 0101 ");
  EXPECT_EQ(f.lanes[0].name, "张三");
  f = messaging::readResultSheet("Z,001,800米,男子甲组,决赛, 0101 ,0102,,,,,,,E", nameOf, unitOf);
  EXPECT_EQ(f.lanes[0].name, "");

  // A line break selected in the box is CR LF in the field it falls in.
  f = messaging::readResultSheet(QString("Z,001,100米,男,决赛,01//") + QChar(QChar::ParagraphSeparator) + "//02,E",
                                 nameOf, unitOf);
  EXPECT_EQ(f.lanes[0].bib, "01//\r\n//02");

  // Refusals.
  EXPECT_EQ(messaging::readResultSheet(" " + kSheet, nameOf, unitOf).refusal, "选中成绩单内容须以Z开头！");
  EXPECT_EQ(messaging::readResultSheet(kSheet + "\r\n", nameOf, unitOf).refusal, "选中成绩单内容须以E结尾！");
  EXPECT_EQ(messaging::readResultSheet("Z,012,100米,男E", nameOf, unitOf).refusal,
            "小组号，项目码，组码，属性四项内容不可缺少！");
  EXPECT_EQ(messaging::readResultSheet("Z,012,E组,男,决赛,E", nameOf, unitOf).refusal,
            "所选小组数据字符串只能包含一个E！");
}

// The panel's places for typed marks: a mark that is no number gets no place
// and counts as no result, in either order.
TEST(ResultSheetLanes, AMarkThatIsNoNumberGetsNoPlace) {
  using O = common::PlaceOrder;
  const struct {
    std::array<QString, 8> results;
    O order;
    std::array<QString, 8> places;
  } cases[] = {
      {{"2:10.00", "131.2", "130.5", "132", "133", "134", "135", "136"}, O::SmallerFirst,
       {"", " 2", " 1", " 3", " 4", " 5", " 6", " 7"}},
      {{"12.5秒", "12,4", "１２.３", "12.6", "12.7", "12.8", "12.9", "13.0"}, O::SmallerFirst,
       {"", "", "", " 1", " 2", " 3", " 4", " 5"}},
      {{"5.85米", "5.20", "5.50", "9.9.9", "4.90", "", "", ""}, O::BiggerFirst,
       {"", " 2", " 1", "", " 3", "", "", ""}},
      {{"12.5", " 12.4 ", "12.6", "12.7", "12.8", "12.9", "13.0", "13.1"}, O::SmallerFirst,
       {"2", "1", "3", "4", "5", "6", "7", "8"}},
  };
  for (const auto& c : cases) EXPECT_EQ(messaging::lanePlaces(c.results, c.order), c.places) << c.results[0].toStdString();
}

TEST_F(MessagePanelTest, ReceivedResultSheetIntoTheLanePanel) {
  insert("运动员", {"ID", "姓名", "单位"}, {"0101", "张三", "一中"});
  insert("运动员", {"ID", "姓名", "单位"}, {"0102", "李四", "二中"});
  FrmChair& w = loadForm<FrmChair>();
  w.msgPanel->txtTel->setText(kField);
  const QString known = "14:03:09来自[" + kField + "]" + kSheet;
  const QString stranger = "14:05:00来自[" + kStranger + "]（未登记号码）" +
                           QString("Z,013,100米,男子甲组,决赛,0102,,,,,,,,9.9,0,0,0,0,0,0,0,E");
  w.msgPanel->TexAccept->setPlainText("\n" + known + "\n\n" + stranger);
  auto select = [&](const QString& line, int from, int to) {
    const int start = int(w.msgPanel->TexAccept->toPlainText().indexOf(line));
    QTextCursor c = w.msgPanel->TexAccept->textCursor();
    c.setPosition(start + from);
    c.setPosition(start + to, QTextCursor::KeepAnchor);
    w.msgPanel->TexAccept->setTextCursor(c);
  };
  const int z = int(known.indexOf('Z')), e = int(known.size());

  prompts().clear();
  w.TexScode[0]->setText("keep");
  w.CmdPas_Click();
  EXPECT_EQ(prompts().texts(), QStringList{"接收信息区内没有选中成绩单内容！"});

  // No to the question: the selection goes, the panel stays.
  select(known, z, e);
  prompts().clear();
  prompts().answerNo();
  w.CmdPas_Click();
  EXPECT_EQ(prompts().texts(), QStringList{"如果是来自检录处的小组数据，则不可以添加到主席台统计表！继续吗？"});
  EXPECT_FALSE(w.msgPanel->TexAccept->textCursor().hasSelection());
  EXPECT_EQ(w.TexScode[0]->text(), "keep");

  // A selection taken from before the "Z": refused, selection kept.
  select(known, z - 1, e);
  prompts().clear();
  w.CmdPas_Click();
  EXPECT_EQ(prompts().texts().last(), "选中成绩单内容须以Z开头！");
  EXPECT_TRUE(w.msgPanel->TexAccept->textCursor().hasSelection());

  select(known, z, e);
  prompts().clear();
  w.CmdPas_Click();
  EXPECT_EQ(prompts().texts().size(), 1);
  EXPECT_EQ(w.TexXz->text(), "012");
  EXPECT_EQ(w.TexXiang->text(), "100米");
  EXPECT_EQ(w.TexZu->text(), "男子甲组");
  EXPECT_EQ(w.CmbProp->currentText(), "决赛");
  EXPECT_EQ(w.TexName[0]->text(), "张三");
  EXPECT_EQ(w.TexUnit[1]->text(), "二中");
  EXPECT_EQ(w.TexName[2]->text(), "");
  EXPECT_EQ(w.TexNumb[7]->text(), "0108");
  EXPECT_EQ(w.TexScode[0]->text(), "12.31");
  EXPECT_EQ(w.TexSort[2]->text(), " 1");
  EXPECT_EQ(w.TexSort[6]->text(), "");
  EXPECT_FALSE(w.msgPanel->TexAccept->textCursor().hasSelection());

  // A line from a number nobody registered asks first; No changes nothing.
  const int z2 = int(stranger.indexOf('Z'));
  select(stranger, z2, int(stranger.size()));
  prompts().clear();
  prompts().answerNo();
  w.CmdPas_Click();
  EXPECT_EQ(prompts().texts(), QStringList{"所选内容来自未登记的号码，确认要读入栏目组吗？"});
  EXPECT_EQ(w.TexXz->text(), "012");
  EXPECT_TRUE(w.msgPanel->TexAccept->textCursor().hasSelection());
  prompts().clear();
  w.CmdPas_Click();
  EXPECT_EQ(prompts().texts().size(), 2);
  EXPECT_EQ(w.TexXz->text(), "013");
  EXPECT_EQ(w.TexName[0]->text(), "李四");
  // Lanes the new sheet has no athlete in carry none of the old heat's results.
  EXPECT_EQ(w.TexScode[1]->text(), "0");
  EXPECT_EQ(w.TexSort[0]->text(), " 1");
}
