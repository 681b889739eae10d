// The field's message window against a real vozevezo.db, its SMS device on the
// simulated SMS network (in process), and the main window beside it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include <functional>
#include <vector>

#include "common/FrmDL.h"
#include "common/GSMControl.h"
#include "common/MessagePanel.h"
#include "common/forms.h"
#include "common/heat_list_message.h"
#include "common/heat_row.h"
#include "common/message_panel_texts.h"
#include "common/place_rule.h"
#include "common/window_util.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/ui/prompter.h"
#include "reravi/FrmAutoTimer.h"
#include "reravi/FrmCOM.h"
#include "reravi/FrmQchk.h"
#include "reravi/reravi_module.h"
#include "field_folder.h"
#include "test_env.h"
#include "text_fit.h"
#include "window_area.h"
#include "tools/sms_network/sms_network.h"

using reravi::FrmAutoTimer;
using reravi::FrmCOM;
using reravi::rv;
namespace hr = common::heatrow;

namespace {

const QString kChair = "13900000001";
const QString kField = "13900000002";

struct Lane {
  QVariant name, unit, bib, result, place;
};

struct Heat {
  QString heatNo, event, group, round;
  QVector<Lane> lanes;
};

class FieldMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(prepareFreshFieldFolder(QStringLiteral("reravi_com"), &folder_));
  }
  void TearDown() override {
    timer_.reset();  // unloads the message window too
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void addHeats(const QVector<Heat>& heats) {
    db::Recordset rs;
    ASSERT_TRUE(rs.open(rv().connString, QStringLiteral("比赛进程")));
    for (const Heat& h : heats) {
      rs.addNew();
      rs.setValue(hr::kHeat, h.heatNo);
      rs.setValue(hr::kEvent, h.event);
      rs.setValue(hr::kGroup, h.group);
      rs.setValue(hr::kRound, h.round);
      for (int k = 0; k < h.lanes.size(); ++k) {
        const Lane& l = h.lanes[k];
        rs.setValue(hr::name(k + 1), l.name);
        rs.setValue(hr::unit(k + 1), l.unit);
        rs.setValue(hr::bib(k + 1), l.bib);
        rs.setValue(hr::result(k + 1), l.result);
        rs.setValue(hr::place(k + 1), l.place);
      }
      ASSERT_TRUE(rs.update()) << rs.lastError().toStdString();
    }
  }

  // The field's main window, loaded; the message window is not loaded yet.
  FrmAutoTimer& timer() {
    timer_ = std::make_unique<FrmAutoTimer>();
    timer_->Form_Load();
    return *timer_;
  }

  // The field's SMS device on COM2, the chair a number without a device.
  void startNetwork() {
    net_ = std::make_unique<tools::SmsNetwork>();
    const QString path = net_->addStation(kField);
    ASSERT_FALSE(path.isEmpty()) << net_->error().toStdString();
    ASSERT_TRUE(net_->addDevicelessStation(kChair));
    qputenv("MEET_COM2", path.toLocal8Bit());
  }

  // Selects characters [from, to) of the receive box.
  static void select(FrmCOM& c, int from, int to) {
    QTextCursor cursor = c.msgPanel->TexAccept->textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    c.msgPanel->TexAccept->setTextCursor(cursor);
  }
  // Puts `text` in the receive box and selects all of it.
  static void receiveBoxHolds(FrmCOM& c, const QString& text) {
    c.msgPanel->TexAccept->setPlainText(text);
    select(c, 0, int(c.msgPanel->TexAccept->toPlainText().size()));
  }

  QString storedHeat(int position, int column) {
    db::Recordset rs;
    EXPECT_TRUE(rs.open(rv().connString, QStringLiteral("比赛进程")));
    return rs.valueAt(position, column).toString();
  }

  QString folder_;
  std::unique_ptr<tools::SmsNetwork> net_;
  std::unique_ptr<FrmAutoTimer> timer_;
};

const Heat kHeat001{"001",
                    "100米",
                    "男子甲组",
                    "决赛",
                    {{"张三", "一中", "0101", "12.50", "2"},
                     {"李四", "二中", "20202", "12.10", "1"},
                     {QVariant(), "三中", "0303", QVariant(), QVariant()},
                     {"", "四中", "10303", QVariant(), QVariant()}}};
const Heat kHeat002{"002", "跳远", "女子乙组", "预赛", {{"王五", "五中", " 0501 ", " 4.05 ", "1"}}};

}  // namespace

TEST_F(FieldMessages, HiddenLoadOpensThePortAndGathersMessagesOnTop) {
  startNetwork();
  addHeats({kHeat001});
  FrmAutoTimer& w = timer();
  EXPECT_EQ(common::loadedForm<FrmCOM>(), nullptr);
  ui::ScopedPrompter sp;
  sp->answerYes();
  w.CmdAdd_Click();  // 添加 refreshes the heat list: the window loads hidden
  FrmCOM* c = common::loadedForm<FrmCOM>();
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->isVisible());
  EXPECT_TRUE(c->msgPanel->GSMControl1->PortIsOpen());
  EXPECT_EQ(c->msgPanel->cmbComm->currentText(), "COM2");
  EXPECT_EQ(c->msgPanel->btnOpenComm->text(), "关闭串口");
  EXPECT_EQ(c->msgPanel->lbCommState->text(), "串口已打开");
  QStringList items;
  for (int i = 0; i < c->CmbXiaoZu->count(); ++i) items << c->CmbXiaoZu->itemText(i);
  EXPECT_EQ(items, (QStringList{"001", "001b"}));
  EXPECT_FALSE(c->CmbXiaoZu->isEnabled());
  EXPECT_EQ(sp->texts(), QStringList{"添加新行后，必须自行负责输入小组序号、项目码、组码等，继续吗？"});

  ASSERT_TRUE(net_->sendAs(kChair, kField, "第一条"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return c->msgPanel->TexAccept->toPlainText().contains("第一条"); }, 5000));
  ASSERT_TRUE(net_->sendAs(kChair, kField, "第二条"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return c->msgPanel->TexAccept->toPlainText().contains("第二条"); }, 5000));
  // Newest first; one more line end after the older text for each message.
  static const QRegularExpression layout(
      "^\\d\\d:\\d\\d:\\d\\d来自\\[13900000001\\]（未登记号码）第二条\\r\\n"
      "\\d\\d:\\d\\d:\\d\\d来自\\[13900000001\\]（未登记号码）第一条\\r\\n\\r\\n\\r\\n$");
  QString box = c->msgPanel->TexAccept->toPlainText();
  box.replace("\n", "\r\n");
  EXPECT_TRUE(layout.match(box).hasMatch()) << box.toStdString();

  // The menu shows the same window, boxes as they were.
  w.mnuCOM_Click();
  EXPECT_EQ(common::loadedForm<FrmCOM>(), c);
  EXPECT_TRUE(c->isVisible());
  EXPECT_TRUE(c->msgPanel->TexAccept->toPlainText().contains("第一条"));

  // 关闭 frees the port; the next load starts afresh.
  c->mnuClose_Click();
  EXPECT_EQ(common::loadedForm<FrmCOM>(), nullptr);
  EXPECT_FALSE(c->msgPanel->GSMControl1->PortIsOpen());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  w.mnuCOM_Click();
  c = common::loadedForm<FrmCOM>();
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->msgPanel->TexAccept->toPlainText().isEmpty());
  EXPECT_TRUE(c->msgPanel->GSMControl1->PortIsOpen());
  EXPECT_EQ(c->CmbXiaoZu->count(), 2);
}

// Every text of the panel shows whole with the program's fonts ("COM:" was
// all the port list showed), in each state of the port, and the grown sizes
// survive a resize.
TEST_F(FieldMessages, PanelTextsShowWholeWithTheProgramsFonts) {
  EXPECT_EQ(testenv::stationPanelFitFaults<FrmCOM>(), "");
}

TEST_F(FieldMessages, WindowTextsAndItsPortRefusals) {
  FrmAutoTimer& w = timer();
  ui::ScopedPrompter sp;
  w.mnuCOM_Click();
  FrmCOM* c = common::loadedForm<FrmCOM>();
  ASSERT_NE(c, nullptr);
  // COM2 has no device here.
  EXPECT_EQ(sp->texts(), QStringList{"端口无法打或被占用!"});
  EXPECT_EQ(c->msgPanel->btnOpenComm->text(), "打开串口");
  EXPECT_EQ(c->msgPanel->lbCommState->text(), "串口已关闭");
  EXPECT_EQ(c->windowTitle(), "通迅与传输");
  QStringList menus;
  for (QAction* a : c->menuBar()->actions()) menus << a->text();
  EXPECT_EQ(menus, (QStringList{"关闭(&E)", "最小化"}));
  EXPECT_EQ(c->msgPanel->Combo1->currentText(), "常用通迅词语");
  QStringList phrases;
  for (int i = 0; i < c->msgPanel->Combo1->count(); ++i) phrases << c->msgPanel->Combo1->itemText(i);
  EXPECT_EQ(phrases, (QStringList{"比赛停止,结束通迅", "测试通道,收到请回复", "测试通道,收到", "收到,谢谢",
                                  "请广播通知第  组到检录处检录", "请广播以下内容:"}));
  EXPECT_EQ(c->msgPanel->cmbComm->count(), 9);
  EXPECT_EQ(c->msgPanel->Command2->text(), "发送");
  EXPECT_EQ(c->msgPanel->Command4->text(), "清除");
  EXPECT_EQ(c->msgPanel->clearReceiveButton->text(), "清除");
  EXPECT_EQ(c->jlCmdPass->text(), "接收小组名单");
  EXPECT_EQ(c->jlFrame1->title(), "输入通讯");
  EXPECT_EQ(c->Frame2->title(), "输出通迅");
  EXPECT_EQ(c->jlCmdCls->text(), "清  除");
  EXPECT_EQ(c->CmdPass->text(), "准备发送当前小组");
  EXPECT_FALSE(c->windowFlags().testFlag(Qt::WindowCloseButtonHint));

  // The timing device's port is not tried.
  startNetwork();
  sp->clear();
  c->msgPanel->cmbComm->setCurrentIndex(0);
  c->msgPanel->btnOpenComm_Click();
  EXPECT_EQ(sp->texts(), QStringList{" 1 号端口已用于电脑计时，请重选新的端口号。或者 改变电脑计时的端口号！"});
  EXPECT_FALSE(c->msgPanel->GSMControl1->PortIsOpen());
  c->msgPanel->cmbComm->setCurrentIndex(1);
  c->msgPanel->btnOpenComm_Click();
  EXPECT_TRUE(c->msgPanel->GSMControl1->PortIsOpen());
  c->msgPanel->btnOpenComm_Click();
  EXPECT_FALSE(c->msgPanel->GSMControl1->PortIsOpen());
  EXPECT_EQ(c->msgPanel->btnOpenComm->text(), "打开串口");

  // Refused while a heat is timed.
  sp->clear();
  w.CmdLoad_Click();
  w.CmdSet0_Click();
  w.CmdStart_Click();
  w.mnuCOM_Click();
  EXPECT_EQ(sp->texts().last(), "比赛进行中，不能进行远程通迅！请在小组赛结束（成绩存档后）进行通信。");
}

TEST_F(FieldMessages, ReceivingAHeatListRefusesInOrderAndLooksUpNamesAndUnits) {
  addHeats({kHeat001});
  timer();
  FrmCOM& c = common::loadForm<FrmCOM>();
  ui::ScopedPrompter sp;
  c.jlTexLei->setText("决赛");

  struct Refused {
    QString box;
    int from, to;  // selected; -1: nothing
    QString message;
  } refused[] = {
      {"Z,005,100米,男子甲组,,0101,E", -1, -1, "没有在接受消息框选中名单内容!"},
      {"12:00:00来自[13900000001]Z,005,100米,男子甲组,,0101,E", 0, 46, "选择的名单内容必须以Z开头!"},
      {"Z,005,100米,男子甲组,,0101,E\nnext", 0, 24, "选择的名单内容必须以E结尾!"},  // with the line break
      {"Z,005,Z,E", 0, 9, "所选小组数据字符串只能包含一个Z！"},
      {"Z,005,E,E", 0, 9, "所选小组数据字符串只能包含一个E！"},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.message.toStdString());
    c.jlTexXz->setText("x");
    c.jlTexname[0]->setText("x");
    c.msgPanel->TexAccept->setPlainText(r.box);
    if (r.from >= 0) select(c, r.from, r.to);
    sp->clear();
    c.jlCmdPass_Click();
    EXPECT_EQ(sp->texts(), QStringList{r.message});
    EXPECT_EQ(c.jlTexXz->text(), "");
    EXPECT_EQ(c.jlTexname[0]->text(), "");
    EXPECT_EQ(c.jlTexLei->text(), "决赛");
  }

  // Bibs as received; the lookups take them trimmed and without line ends.
  // Lane 3 of heat 001 has no name (Null): passed over; lane 4's empty name
  // is a name.
  sp->clear();
  receiveBoxHolds(c, "Z,005,200米,男子乙组,预赛, 0101 ,0202,03\n03,0303,,,,,E");
  c.jlCmdPass_Click();
  EXPECT_TRUE(sp->texts().isEmpty());
  EXPECT_EQ(c.jlTexXz->text(), "005");
  EXPECT_EQ(c.jlTexXiang->text(), "200米");
  EXPECT_EQ(c.jlTexZu->text(), "男子乙组");
  EXPECT_EQ(c.jlTexLei->text(), "预赛");
  EXPECT_EQ(c.jlTexNumb[0]->text(), " 0101 ");
  EXPECT_EQ(c.jlTexname[0]->text(), "张三");
  EXPECT_EQ(c.jlTexUnit[0]->text(), "一中");
  EXPECT_EQ(c.jlTexname[1]->text(), "李四");  // 0202 inside 20202
  EXPECT_EQ(c.jlTexNumb[2]->text(), "03\r\n03");
  EXPECT_EQ(c.jlTexname[2]->text(), "");
  EXPECT_EQ(c.jlTexUnit[2]->text(), "三中");
  EXPECT_EQ(c.jlTexname[3]->text(), "");
  EXPECT_EQ(c.jlTexUnit[3]->text(), "三中");
  EXPECT_FALSE(c.msgPanel->TexAccept->textCursor().hasSelection());

  // A text that stops before the round keeps the round; an empty one empties it.
  receiveBoxHolds(c, "Z,006,跳远,女子乙组E");
  c.jlCmdPass_Click();
  EXPECT_EQ(c.jlTexXz->text(), "006");
  EXPECT_EQ(c.jlTexLei->text(), "预赛");
  EXPECT_EQ(c.jlTexNumb[0]->text(), "");
  receiveBoxHolds(c, "Z,007,跳远,女子乙组,E");
  c.jlCmdPass_Click();
  EXPECT_EQ(c.jlTexLei->text(), "");

  // A result sheet message: its bibs fill the lanes, its results are not used.
  receiveBoxHolds(c, "Z,008,100米,男子甲组,决赛,0101,,,,,,,,12.34,,,,,,,,E");
  c.jlCmdPass_Click();
  EXPECT_EQ(c.jlTexXz->text(), "008");
  EXPECT_EQ(c.jlTexNumb[0]->text(), "0101");
  EXPECT_EQ(c.jlTexname[0]->text(), "张三");
  EXPECT_EQ(c.jlTexNumb[7]->text(), "");

  // "清  除" keeps the round.
  c.jlCmdCls_Click();
  EXPECT_EQ(c.jlTexXz->text(), "");
  EXPECT_EQ(c.jlTexNumb[0]->text(), "");
  EXPECT_EQ(c.jlTexLei->text(), "决赛");
}

TEST_F(FieldMessages, SelectionFromAnUnknownNumberIsTakenOnlyWhenConfirmed) {
  timer();
  FrmCOM& c = common::loadForm<FrmCOM>();
  const QString line = "12:00:00来自[13700000009]（未登记号码）Z,005,100米,男子甲组,决赛,E";
  c.msgPanel->TexAccept->setPlainText(line);
  const int z = int(line.indexOf('Z'));
  c.jlTexXz->setText("kept");
  ui::ScopedPrompter sp;
  sp->answerNo();
  select(c, z, int(line.size()));
  c.jlCmdPass_Click();
  EXPECT_EQ(sp->texts(), QStringList{"所选内容来自未登记的号码，确认要收入小组名单吗？"});
  EXPECT_EQ(c.jlTexXz->text(), "kept");
  sp->answerYes();
  c.jlCmdPass_Click();
  EXPECT_EQ(c.jlTexXz->text(), "005");
}

TEST_F(FieldMessages, AddingAHeatRefusesInOrderTrimsAndKeepsTheCurrentRow) {
  addHeats({kHeat001, kHeat002});
  FrmAutoTimer& w = timer();
  FrmCOM& c = common::loadForm<FrmCOM>();
  w.DGdm->selectRow(1);
  ASSERT_EQ(w.TexXZ->text(), "002");
  ui::ScopedPrompter sp;

  sp->answerNo();
  c.jlTexLei->setText("决赛");
  c.jlCmdAdd_Click();
  EXPECT_EQ(sp->texts(), QStringList{"确实要将此名单添加到比赛进程表中去吗?注意其比赛属性是：决赛"});

  struct Box {
    QString heatNo, event, group, message;
  } refused[] = {
      {"", "100米", "男子甲组", "当前小组栏内容不能为空!"},
      {"009", "", "男子甲组", "项目栏内容不能为空!"},
      {"009", "100米", "", "分组栏内容不能为空!"},
      {" 002 ", " ", " ", "比赛进程表中已有 002 小组!"},  // blanks pass the empty tests
  };
  for (const Box& b : refused) {
    c.jlTexXz->setText(b.heatNo);
    c.jlTexXiang->setText(b.event);
    c.jlTexZu->setText(b.group);
    sp->clear();
    sp->answerYes();
    c.jlCmdAdd_Click();
    EXPECT_EQ(sp->texts().last(), b.message);
  }
  EXPECT_EQ(w.AdcM.recordCount(), 2);

  c.jlTexXz->setText(" 009 ");
  c.jlTexXiang->setText(" 100米 ");
  c.jlTexZu->setText("男子甲组");
  c.jlTexLei->setText(" 决赛 ");
  c.jlTexname[0]->setText(" 张三 ");
  c.jlTexNumb[0]->setText(" 01\r\n01 ");
  c.jlTexUnit[7]->setText("八中 ");
  sp->clear();
  sp->answerYes();
  c.jlCmdAdd_Click();
  EXPECT_EQ(sp->texts().last(), "已将 009 小组添加到比赛进程表内！");
  EXPECT_EQ(storedHeat(2, hr::kHeat), "009");
  EXPECT_EQ(storedHeat(2, hr::kEvent), "100米");
  EXPECT_EQ(storedHeat(2, hr::kRound), "决赛");
  EXPECT_EQ(storedHeat(2, hr::name(1)), "张三");
  EXPECT_EQ(storedHeat(2, hr::bib(1)), "01\r\n01");  // only blanks go
  EXPECT_EQ(storedHeat(2, hr::unit(8)), "八中");
  EXPECT_TRUE(storedHeat(2, hr::result(1)).isEmpty());
  EXPECT_EQ(rv().heatNoList, (QStringList{"", "001", "002", "009", ""}));
  EXPECT_EQ(c.CmbXiaoZu->count(), 3);
  EXPECT_EQ(w.AdcM.recordCount(), 3);
  EXPECT_EQ(w.TexXZ->text(), "002");  // the main window's row stays

  sp->clear();
  sp->answerYes();
  c.jlCmdAdd_Click();
  EXPECT_EQ(sp->texts().last(), "比赛进程表中已有 009 小组!");

  // A write the database refuses changes nothing and says why.
  {
    db::Database d;
    ASSERT_TRUE(d.open(rv().connString));
    ASSERT_TRUE(d.exec("CREATE TRIGGER refuse BEFORE INSERT ON 比赛进程 BEGIN SELECT RAISE(ABORT, '满了'); END"));
  }
  c.jlTexXz->setText("010");
  sp->clear();
  sp->answerYes();
  c.jlCmdAdd_Click();
  EXPECT_TRUE(sp->texts().last().startsWith("小组添加失败，比赛进程表未改变：")) << sp->texts().last().toStdString();
  EXPECT_TRUE(sp->texts().last().contains("满了"));
  EXPECT_EQ(rv().heatNoList, (QStringList{"", "001", "002", "009", ""}));
  EXPECT_EQ(c.CmbXiaoZu->count(), 3);
}

TEST_F(FieldMessages, ResultSheetIsPickedAndPreparedByteForByte) {
  FrmAutoTimer& w2 = timer();
  FrmCOM& c2 = common::loadForm<FrmCOM>();
  ui::ScopedPrompter sp;
  c2.CmdAdd_Click();
  EXPECT_EQ(sp->texts(), QStringList{"尚无比赛小组!"});
  addHeats({kHeat001, kHeat002});
  ASSERT_TRUE(w2.AdcM.requery());
  ASSERT_EQ(w2.TexXZ->text(), "001");

  sp->clear();
  sp->answerNo();
  c2.CmdAdd_Click();
  EXPECT_EQ(sp->texts(), QStringList{"如果正在小组比赛中,请等到该一小组完成后的间歇时段,再选择和发送小组数据!现在可以允许进行吗?"});
  EXPECT_FALSE(c2.CmbXiaoZu->isEnabled());
  sp->answerYes();
  c2.CmdAdd_Click();
  EXPECT_TRUE(c2.CmbXiaoZu->isEnabled());

  // Picks.
  auto pick = [&](const QString& n) {
    c2.CmbXiaoZu->setEditText(n);
    sp->clear();
    c2.CmbXiaoZu_Click();
  };
  pick(" ");
  EXPECT_EQ(sp->texts(), QStringList{"请先在当前小组栏内输入要发送的小组号!"});
  pick("002");
  EXPECT_TRUE(sp->texts().isEmpty());
  EXPECT_EQ(w2.TexXZ->text(), "002");  // outside a heat the pick moves the main window
  EXPECT_EQ(c2.TexXiang->text(), "跳远");
  EXPECT_EQ(c2.TexNumb[0]->text(), " 0501 ");
  EXPECT_EQ(c2.TexScode[0]->text(), " 4.05 ");
  EXPECT_EQ(c2.Texname[0]->text(), "王五");
  EXPECT_EQ(c2.TexSort[0]->text(), "1");
  pick("099");
  EXPECT_EQ(sp->texts(), QStringList{"已比赛进程范围无指定的小组号!"});
  EXPECT_EQ(c2.TexNumb[0]->text(), "");
  EXPECT_EQ(c2.TexXiang->text(), "跳远");  // kept
  EXPECT_TRUE(w2.AdcM.eof());

  // Prepared from the kept event and group: eight empty lanes.
  sp->clear();
  c2.CmdPass_Click();
  EXPECT_EQ(c2.msgPanel->sendText(), "Z,099,跳远,女子乙组,预赛,,,,,,,,,,,,,,,,,E\r\n\r\n");
  EXPECT_EQ(w2.TexXZ->text(), "001");  // back where the choice was unlocked
  EXPECT_FALSE(c2.CmbXiaoZu->isEnabled());

  sp->answerYes();
  c2.CmdAdd_Click();
  pick("001");
  c2.TexScode[2]->setText(" 13.01 ");  // edited by hand, travels trimmed
  sp->clear();
  c2.CmdPass_Click();
  EXPECT_EQ(sp->texts(), QStringList{"准备完毕，数据已经写到发送区，请进行发送。"});
  EXPECT_EQ(c2.msgPanel->sendText(), "Z,001,100米,男子甲组,决赛,0101,20202,0303,10303,,,,,12.50,12.10,13.01,,,,,,E\r\n\r\n");

  // Refusals of the prepare, in order; the send box stays.
  struct Case {
    QString heatNo, event, group, message;
  } cases[] = {{" ", "x", "x", "小组号内容不能为空!"},
               {"001", " ", "x", "项目编码内容不能为空!"},
               {"001", "x", "", "分组内容不能为空!"}};
  for (const Case& k : cases) {
    c2.CmbXiaoZu->setEditText(k.heatNo);
    c2.TexXiang->setText(k.event);
    c2.TexZu->setText(k.group);
    sp->clear();
    c2.CmdPass_Click();
    EXPECT_EQ(sp->texts(), QStringList{k.message});
  }
  // A value that cannot travel is refused by name.
  c2.CmbXiaoZu->setEditText("001");
  c2.TexXiang->setText("100米");
  c2.TexZu->setText("男子甲组");
  c2.TexNumb[1]->setText("202,02");
  sp->clear();
  c2.CmdPass_Click();
  EXPECT_EQ(sp->texts(), QStringList{common::cannotTravelMessage("202,02")});
  EXPECT_EQ(c2.msgPanel->sendText(), "Z,001,100米,男子甲组,决赛,0101,20202,0303,10303,,,,,12.50,12.10,13.01,,,,,,E\r\n\r\n");
  // A result that is no number is refused naming its lane; nothing is sent.
  c2.TexNumb[1]->setText("20202");
  c2.TexScode[1]->setText("1:02.35");
  c2.TexScode[3]->setText("12,10");
  sp->clear();
  c2.CmdPass_Click();
  EXPECT_EQ(sp->texts(), QStringList{common::unreadableResultsMessage(
                             {{"第001小组第2道", "1:02.35"}, {"第001小组第4道", "12,10"}},
                             "成绩单未写到发送区，请改正后再发送！")});
  EXPECT_EQ(c2.msgPanel->sendText(), "Z,001,100米,男子甲组,决赛,0101,20202,0303,10303,,,,,12.50,12.10,13.01,,,,,,E\r\n\r\n");

  c2.CmdCls_Click();
  EXPECT_EQ(c2.TexXiang->text(), "");
  EXPECT_EQ(c2.TexScode[0]->text(), "");
  EXPECT_EQ(c2.CmbXiaoZu->currentText(), "001");
  sp->clear();
  c2.CmdPass_Click();
  EXPECT_EQ(sp->texts(), QStringList{"项目编码内容不能为空!"});
}

TEST_F(FieldMessages, TheTimedHeatKeepsTheMainWindowsRow) {
  addHeats({kHeat001, kHeat002});
  FrmAutoTimer& w = timer();
  FrmCOM& c = common::loadForm<FrmCOM>();
  ui::ScopedPrompter sp;
  w.DGdm->selectRow(1);
  sp->answerYes();
  c.CmdAdd_Click();  // unlocked on 002
  w.DGdm->selectRow(0);

  // 预备 on 001: the heat is set and its row pinned; a pick reads the row without moving.
  w.CmdLoad_Click();
  w.CmdSet0_Click();
  ASSERT_FALSE(w.DGdm->isEnabled());
  c.CmbXiaoZu->setEditText("002");
  sp->clear();
  c.CmbXiaoZu_Click();
  EXPECT_TRUE(sp->texts().isEmpty());
  EXPECT_EQ(c.TexXiang->text(), "跳远");
  EXPECT_EQ(w.TexXZ->text(), "001");

  // Started: unlock and pick are refused.
  w.CmdStart_Click();
  for (auto click : {&FrmCOM::CmdAdd_Click, &FrmCOM::CmbXiaoZu_Click}) {
    sp->clear();
    sp->answerYes();
    (c.*click)();
    EXPECT_EQ(sp->texts().last(), "比赛进行中，不能选择或变更小组！");
  }
  // Preparing does not go back to 002, and adding a heat keeps the timed row.
  c.CmdPass_Click();
  EXPECT_EQ(w.TexXZ->text(), "001");
  c.jlTexXz->setText("003");
  c.jlTexXiang->setText("铅球");
  c.jlTexZu->setText("男子甲组");
  sp->answerYes();
  c.jlCmdAdd_Click();
  EXPECT_EQ(w.AdcM.recordCount(), 3);
  EXPECT_EQ(w.TexXZ->text(), "001");
  w.CmdStop_Click();
  w.CmdSave_Click();
  EXPECT_EQ(storedHeat(0, hr::kHeat), "001");
  EXPECT_FALSE(storedHeat(0, hr::result(1)).isEmpty());
}

TEST_F(FieldMessages, LongTextGoesInTwoPartsWhileTheWindowStaysLive) {
  startNetwork();
  timer();
  FrmCOM& c = common::loadForm<FrmCOM>();
  ASSERT_TRUE(c.msgPanel->GSMControl1->PortIsOpen());
  c.msgPanel->txtTel->setText(kChair);
  QStringList atChair;
  QObject::connect(net_.get(), &tools::SmsNetwork::textForStation,
                   [&](const QString&, const QString&, const QString& text) { atChair << text; });
  const QString text = QString(45, u'甲') + QString(40, u'乙');
  c.msgPanel->TexSend->setPlainText(text);
  ui::ScopedPrompter sp;
  sp->answerYes();
  // During the pause before the second half: no second send, and what
  // arrives is shown.
  bool sendOff = false, shown = false;
  QTimer::singleShot(2000, [&] {
    sendOff = !c.msgPanel->Command2->isEnabled();
    net_->sendAs(kChair, kField, "途中");
  });
  QTimer::singleShot(4000, [&] { shown = c.msgPanel->TexAccept->toPlainText().contains("途中"); });
  c.msgPanel->Command2_Click();
  EXPECT_EQ(sp->texts(), (QStringList{" 85 位数据超长!将以//符做间隔，分开发送。", "现在分开发送吗？",
                                      "已完成发送前半内容，接着发送后后半内容。", "已完成发送。"}));
  EXPECT_TRUE(sendOff);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(c.msgPanel->Command2->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return atChair.size() == 2; }, 5000));
  EXPECT_EQ(atChair, common::twoParts(text));
}

// The message window stays while it waits between the two halves of a long
// text, whatever lets it go during the pause, and so does the main window,
// whose close would end the program: the second half goes out, the official
// is told why the windows stayed, and the program goes on.
TEST_F(FieldMessages, TheWindowStaysWhileItSendsInTwoHalves) {
  testenv::letEventLoopsRun();
  startNetwork();
  FrmAutoTimer& main = timer();
  main.show();
  QStringList atChair;
  QObject::connect(net_.get(), &tools::SmsNetwork::textForStation,
                   [&](const QString&, const QString&, const QString& text) { atChair << text; });
  const QString text = QString(45, u'甲') + QString(40, u'乙');
  struct Way {
    const char* what;
    std::function<void(FrmCOM&)> letGo;
  };
  const std::vector<Way> ways = {
      {"its unload", [](FrmCOM&) { common::unloadForm<FrmCOM>(); }},
      {"every window unloaded", [](FrmCOM&) { common::unloadAllForms(); }},
      {"its close", [](FrmCOM& c) { c.close(); }},
      {"its 关闭(&E)", [](FrmCOM& c) { c.mnuClose_Click(); }},
      {"the session's end", [](FrmCOM&) { QApplication::closeAllWindows(); }},
      {"the main window's close", [&](FrmCOM&) { main.close(); }},
      {"the main window's 关闭(&E)", [&](FrmCOM&) { main.mnuClose_Click(); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    atChair.clear();
    FrmCOM& c = common::showForm<FrmCOM>();
    QApplication::setActiveWindow(&c);
    const QPointer<FrmCOM> alive(&c);
    ASSERT_TRUE(c.msgPanel->GSMControl1->PortIsOpen());
    c.msgPanel->txtTel->setText(kChair);
    c.msgPanel->TexSend->setPlainText(text);
    // The pause runs the event loop, as the program's does.
    c.msgPanel->pauseBetweenParts = [&](int) {
      QTimer::singleShot(0, [&] { way.letGo(c); });
      common::waitLive(50);
    };
    ui::ScopedPrompter sp;
    sp->answerYes();
    c.msgPanel->Command2_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(alive.isNull());
    EXPECT_TRUE(c.isVisible());
    EXPECT_TRUE(main.isVisible());
    // The program's event loops still run: it was not ended.
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    common::waitLive(20);
    EXPECT_TRUE(ran);
    EXPECT_EQ(sp->texts(), (QStringList{" 85 位数据超长!将以//符做间隔，分开发送。", "现在分开发送吗？",
                                        "已完成发送前半内容，接着发送后后半内容。",
                                        "正在发送，请等发送结束后再关闭。", "已完成发送。"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return atChair.size() == 2; }, 5000));
    EXPECT_EQ(atChair, common::twoParts(text));
  }
}

// 通迅和传输(&T), by mouse or by its key, brings back the message window its
// own 最小化 put away, its state kept.
TEST_F(FieldMessages, TheMenuBringsTheMinimisedMessageWindowBack) {
  FrmAutoTimer& w = timer();
  ui::ScopedPrompter sp;
  w.show();
  w.mnuCOM_Click();
  FrmCOM* c = common::loadedForm<FrmCOM>();
  ASSERT_NE(c, nullptr);
  c->msgPanel->txtTel->setText(kChair);
  c->mnuMIn->trigger();
  ASSERT_TRUE(c->isMinimized());
  w.mnuCOM->trigger();
  EXPECT_FALSE(c->isMinimized());
  EXPECT_TRUE(c->isVisible());
  EXPECT_EQ(common::loadedForm<FrmCOM>(), c);
  EXPECT_EQ(c->msgPanel->txtTel->text(), kChair);

  // A maximised window comes back maximised.
  c->setWindowState(Qt::WindowMaximized);
  c->mnuMIn->trigger();
  w.mnuCOM->trigger();
  EXPECT_EQ(c->windowState(), Qt::WindowMaximized);
}

// Each of the field's windows, as it opens, shows every control whole in its
// area below the menu bar, whichever Chinese family the program picks.
TEST_F(FieldMessages, EveryWindowKeepsItsControlsInItsAreaBelowTheMenuBar) {
  addHeats({kHeat001});
  std::unique_ptr<reravi::FrmQchk> coefficients;
  std::unique_ptr<common::FrmDL> splash;
  EXPECT_EQ(testenv::windowsOutsideTheirArea({
                {"FrmAutoTimer",
                 [this]() -> QWidget* {
                   timer().show();
                   return timer_.get();
                 },
                 [] {}},
                {"FrmCOM",
                 [this]() -> QWidget* {
                   timer_->mnuCOM_Click();
                   return common::loadedForm<FrmCOM>();
                 },
                 [this] { timer_.reset(); }},
                {"FrmQchk",
                 [&coefficients]() -> QWidget* {
                   coefficients = std::make_unique<reravi::FrmQchk>();
                   coefficients->Form_Load();
                   coefficients->show();
                   return coefficients.get();
                 },
                 [&coefficients] { coefficients.reset(); }},
                {"FrmDL",
                 [&splash]() -> QWidget* {
                   splash = std::make_unique<common::FrmDL>(QStringLiteral("Tarvex 运动会自动化系统"),
                                                            QStringLiteral("赛场工作站"), [] { return nullptr; });
                   splash->show();
                   return splash.get();
                 },
                 [&splash] { splash.reset(); }},
            }),
            "");
}
