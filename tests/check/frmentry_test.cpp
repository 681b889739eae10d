// The desk's windows offscreen against a real dbCheck.db: the start, the
// import and deletion, the lane boxes, heat lists in and out over the
// simulated SMS network, printing through the recorder and the enlarged
// display.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "check/FrmEntry.h"
#include "check/FrmShow0.h"
#include "check/check_module.h"
#include "check/desk_heats.h"
#include "check/start_up.h"
#include "common/FrmDL.h"
#include "common/GSMControl.h"
#include "common/MessagePanel.h"
#include "common/checkin_list_file.h"
#include "common/data_control_bar.h"
#include "common/forms.h"
#include "common/heat_print_layout.h"
#include "common/message_panel_texts.h"
#include "common/window_util.h"
#include "commit_wait.h"
#include "data/delivered_db.h"
#include "disk_room.h"
#include "real_box.h"
#include "desk_fixture.h"
#include "platform/db/database.h"
#include "platform/db/recordset_model.h"
#include "platform/serial/serial_port.h"
#include "platform/print/print_choice.h"
#include "other_version.h"
#include "platform/ui/prompter.h"
#include "platform/ui/window_hold.h"
#include "sms_network_process.h"
#include "test_env.h"
#include "text_fit.h"
#include "window_area.h"

using check::FrmEntry;
using check::FrmShow0;
using checktest::heat;
using checktest::record;
using Kind = platform::RecordingSurface::Kind;

namespace {

const QString kDesk = "13900000011";
const QString kField = "13900000012";

class FrmEntryTest : public checktest::DeskTest {
 protected:
  void SetUp() override {
    DeskTest::SetUp();
    prompter_ = std::make_unique<ui::ScopedPrompter>();
    for (int n : {1, 6}) saved_[n] = qgetenv(QStringLiteral("MEET_COM%1").arg(n).toLatin1().constData());
    // No device unless a test starts the network.
    qputenv("MEET_COM1", (testenv::root() + "/no-device").toLocal8Bit());
  }
  void TearDown() override {
    common::unloadAllForms();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    field_.reset();
    net_.stop();
    for (auto [n, v] : saved_) qputenv(QStringLiteral("MEET_COM%1").arg(n).toLatin1().constData(), v);
    prompter_.reset();
    DeskTest::TearDown();
  }
  ui::ScriptedPrompter& prompts() { return prompter_->get(); }

  FrmEntry& desk() {
    FrmEntry& w = common::loadForm<FrmEntry>();
    return w;
  }

  // The desk's device on COM1 and the field's on COM6.
  void startNetwork() {
    ASSERT_TRUE(net_.start({kDesk, kField})) << net_.output().toStdString();
    net_.mapCom(1, kDesk);
    net_.mapCom(6, kField);
    field_ = std::make_unique<common::GSMControl>();
    field_->setCommPortName(6);
    ASSERT_TRUE(field_->OpenPort());
    QObject::connect(field_.get(), &common::GSMControl::HaveShortMessageIn,
                     [this] { atField_ << field_->RecivedString(); });
  }

  QString writeFile(const QList<QStringList>& records) {
    const common::CheckInListBytes bytes = common::checkInListBytes(records);
    EXPECT_TRUE(bytes.ok());
    const QString path = QDir(folder).filePath("检录表.txt");
    QString reason;
    EXPECT_TRUE(common::writeCheckInListFile(path, bytes.bytes, &reason));
    return path;
  }

  static QStringList gridHeats(const FrmEntry& w) {
    QStringList out;
    for (int p = 0; p < w.AdcM.recordCount(); ++p) out << w.AdcM.valueAt(p, 0).toString();
    return out;
  }

  // Selects `text` where it stands in the receive box.
  static void selectInReceiveBox(FrmEntry& w, const QString& text) {
    const int at = int(w.msgPanel->TexAccept->toPlainText().indexOf(text));
    ASSERT_GE(at, 0);
    QTextCursor c = w.msgPanel->TexAccept->textCursor();
    c.setPosition(at);
    c.setPosition(at + int(text.size()), QTextCursor::KeepAnchor);
    w.msgPanel->TexAccept->setTextCursor(c);
  }

  testservers::SmsNetworkProcess net_;
  std::unique_ptr<common::GSMControl> field_;
  QStringList atField_;
  std::map<int, QByteArray> saved_;
  std::unique_ptr<ui::ScopedPrompter> prompter_;
};

}  // namespace

TEST_F(FrmEntryTest, StartsFromTheSplashWithTheDesksPanel) {
  QFile::remove(conn);
  common::FrmDL* splash = check::Main();
  ASSERT_NE(splash, nullptr);
  EXPECT_TRUE(QFile::exists(conn));
  QPointer<common::FrmDL> guard(splash);
  splash->Image2_Click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(guard.isNull());  // closed once the main window shows

  FrmEntry* w = common::loadedForm<FrmEntry>();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Tarvex 运动会自动化系统--------检录处工作站");
  // The port failed at load: the message, and the start caption stays.
  EXPECT_EQ(prompts().texts(), QStringList{"端口无法打或被占用!"});
  EXPECT_EQ(w->msgPanel->btnOpenComm->text(), "打开串口连接");
  EXPECT_EQ(w->msgPanel->lbCommState->text(), "串口已关闭");
  EXPECT_EQ(w->msgPanel->cmbComm->currentText(), "COM1");
  EXPECT_EQ(w->msgPanel->Combo1->currentText(), "通迅常用语");
  QStringList phrases;
  for (int i = 0; i < w->msgPanel->Combo1->count(); ++i) phrases << w->msgPanel->Combo1->itemText(i);
  EXPECT_EQ(phrases, (QStringList{"测试通道，收到请回复", "测试通道，已收到", "收到回复，谢谢",
                                  "现在开始发送运动员名单吗？", "新的小组检录尚未完成，请稍待",
                                  "请广播通知运动员到检录处检录", "运动员检录完毕", "请报告最新比赛的小组号",
                                  "收到，谢谢"}));
  EXPECT_EQ(w->msgPanel->Command2->text(), "发 送");
  EXPECT_EQ(w->msgPanel->Command4->text(), "清空");
  EXPECT_EQ(w->msgPanel->clearReceiveButton->text(), "清空");
  EXPECT_EQ(w->Command3->text(), "关  闭");
  EXPECT_TRUE(w->TexLei->text().isEmpty());
  EXPECT_TRUE(w->TexXz->text().isEmpty());

  // One press of "打开串口连接" opens the port; the next closes it.
  startNetwork();
  w->msgPanel->btnOpenComm_Click();
  EXPECT_EQ(w->msgPanel->btnOpenComm->text(), "关闭串口");
  EXPECT_EQ(w->msgPanel->lbCommState->text(), "串口已打开");
  EXPECT_TRUE(w->msgPanel->GSMControl1->PortIsOpen());
  w->msgPanel->btnOpenComm_Click();
  EXPECT_EQ(w->msgPanel->btnOpenComm->text(), "打开串口");
  EXPECT_EQ(w->msgPanel->lbCommState->text(), "串口已关闭");
  EXPECT_FALSE(w->msgPanel->GSMControl1->PortIsOpen());
  EXPECT_EQ(prompts().texts().size(), 1);
}

TEST_F(FrmEntryTest, ADatabaseThatCannotBeOpenedEndsTheProgram) {
  QFile f(conn);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(QByteArray(4096, 'x'));
  f.close();
  EXPECT_EQ(check::enterMainWindow(), nullptr);
  ASSERT_FALSE(prompts().texts().isEmpty());
  EXPECT_TRUE(prompts().texts().first().startsWith("无法打开检录数据库 dbCheck.db，程序将结束："));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(common::loadedForm<FrmEntry>(), nullptr);
}

// A dbCheck.db of another version ends the start with the one message
// naming the file, the table and the column, before any window shows, and
// the file is as it was: the heat is never shown a column off. A file
// emptied or written over ends it the same way, told as empty or damaged.
TEST_F(FrmEntryTest, ADatabaseOfAnotherVersionEndsTheStartUntouched) {
  const QStringList columns = data::tableColumns(data::DeliveredDb::Check, check::kHeatTable);
  QStringList swapped = columns;
  swapped.swapItemsAt(12, 20);
  const struct {
    QStringList columns;  // of 预备进程; none: the file lacks it
    QString told;         // %1 the file
    std::optional<QByteArray> bytes = std::nullopt;  // the whole file instead
  } cases[] = {
      {columns.mid(1), "数据库文件“%1”中的表“预备进程”缺少“小组序号”列，可能是其他版本的数据库。"},
      {swapped, "数据库文件“%1”中的表“预备进程”的第13列应为“单位1”，却是“编码1”，可能是其他版本的数据库。"},
      {{}, "数据库文件“%1”中缺少表“预备进程”，可能是其他版本的数据库。"},
      {{}, "数据库文件“%1”是空文件，可能已损坏。", QByteArray()},
      {{}, "数据库文件“%1”已损坏。", QByteArray(4096, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.told.toStdString());
    prompts().clear();
    ASSERT_TRUE(QFile::remove(conn));
    QString error;
    ASSERT_TRUE(data::ensureDeliveredDatabase(folder, data::DeliveredDb::Check, &error)) << error.toStdString();
    if (c.bytes)
      ASSERT_TRUE(testenv::replaceBytes(conn, *c.bytes));
    else
      ASSERT_TRUE(testenv::replaceTable(conn, check::kHeatTable, c.columns));
    const QByteArray before = testenv::bytesOf(conn);
    const QStringList entries = testenv::entriesOf(folder);
    EXPECT_EQ(check::Main(), nullptr);
    EXPECT_EQ(prompts().texts(), QStringList{c.told.arg(conn)});
    EXPECT_EQ(prompts().last().icon, ui::MessageKind::Critical);
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
    EXPECT_EQ(common::loadedForm<FrmEntry>(), nullptr);
    EXPECT_TRUE(testenv::bytesOf(conn) == before) << "the file was written";
    EXPECT_EQ(testenv::entriesOf(folder), entries);
  }
}

TEST_F(FrmEntryTest, ImportShowsItsProgressAndCancelTakesNothing) {
  FrmEntry& w = desk();
  // Pieces enough for the reading to tell its progress between them.
  QList<QStringList> records;
  for (int h = 0; h < 40000; ++h)
    records << record(heat(QString::number(h + 1), {"张三", "李四"}, {"第一中学", "第二中学"}, {"0101", "0202"}));
  const QString path = writeFile(records);
  ASSERT_GT(QFileInfo(path).size(), 2 << 20);
  prompts().clear();
  prompts().answerFile(path).cancelProgressAt(2);
  w.CmdDaoru_Click();
  ASSERT_EQ(prompts().progresses().size(), 1);
  EXPECT_EQ(prompts().progresses()[0].text, "正在读取“检录表.txt”……");
  EXPECT_EQ(prompts().progresses()[0].answer, "Cancel");
  // Nothing written, nothing shown, no message.
  EXPECT_EQ(rowCount(), 0);
  EXPECT_EQ(w.AdcM.recordCount(), 0);
  ASSERT_EQ(prompts().prompts().size(), 1);  // the file asked for, and nothing told after
  EXPECT_EQ(prompts().prompts()[0].kind, ui::PromptKind::OpenFile);

  prompts().clear();
  prompts().answerFile(path);
  w.CmdDaoru_Click();
  EXPECT_EQ(prompts().texts().last(), "已完成 40000条记录导入！");
  EXPECT_EQ(rowCount(), 40000);
  const int fileSteps = prompts().progresses().value(0).stepsWithCancel;
  EXPECT_GT(prompts().progresses().value(0).steps, fileSteps);  // through the read back

  // 取消 pressed after the file's last step is heard before the commit:
  // nothing. Pressed later it finds none: all of it.
  for (const bool beforeCommit : {true, false}) {
    SCOPED_TRACE(beforeCommit);
    ASSERT_TRUE(db::Database::execute(conn, "delete from 预备进程"));
    EXPECT_TRUE(w.AdcM.requery());
    prompts().clear();
    prompts().answerFile(path).cancelProgressAt(fileSteps + (beforeCommit ? 1 : 2));
    w.CmdDaoru_Click();
    EXPECT_EQ(prompts().progresses().value(0).cancelled, beforeCommit);
    EXPECT_EQ(rowCount(), beforeCommit ? 0 : 40000);
    EXPECT_EQ(w.AdcM.recordCount(), beforeCommit ? 0 : 40000);
    EXPECT_EQ(prompts().prompts().size(), beforeCommit ? 1 : 2);
  }
}

// Whatever the event loop runs while the import's dialog paints and its
// commit waits on a read held elsewhere, the desk stays until the import
// ends: a close or an unload asked meanwhile is refused and told, and the
// import ends as it would have.
TEST_F(FrmEntryTest, TheDeskStaysWhileItsImportCommits) {
  const QString path = writeFile({record(heat("1")), record(heat("2"))});
  struct Way {
    const char* what;
    std::function<void(FrmEntry&)> letGo;
  };
  const std::vector<Way> ways = {
      {"its close box", [](FrmEntry& w) { w.close(); }},
      {"an unload", [](FrmEntry&) { common::unloadForm<FrmEntry>(); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    ASSERT_TRUE(db::Database::execute(conn, "delete from 预备进程"));
    FrmEntry& w = desk();
    EXPECT_TRUE(w.AdcM.requery());
    w.show();
    QApplication::setActiveWindow(&w);  // the dialog opens over the desk
    const QPointer<FrmEntry> alive(&w);
    testenv::HeldRead read(conn, "预备进程");
    ASSERT_TRUE(read.held());
    testenv::CommitWaitPrompter sp;
    sp.answerFile(path);
    sp.whileCommitting = [&] {
      way.letGo(w);
      read.letGo();
    };
    w.CmdDaoru_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(alive.isNull());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(sp.texts(), QStringList({check::kImportDialogTitle, "正在导入，请等导入结束后再关闭。",
                                       check::importDoneMessage(2)}));
    EXPECT_EQ(rowCount(), 2);
    EXPECT_EQ(gridHeats(w), QStringList({"1", "2"}));
  }
  // Once the import has ended the desk closes as before.
  EXPECT_TRUE(desk().close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(common::loadedForm<FrmEntry>(), nullptr);
}

// Every way the desk is let go while something of its own runs the event
// loop: a timer unloading it, every window unloaded, its close, the desktop
// ending the session (which closes the standing box first, then every
// window).
namespace {
struct LetGo {
  const char* what;
  std::function<void(FrmEntry&)> run;
  bool closesTheBox = false;
};
const std::vector<LetGo>& everyLetGo() {
  static const std::vector<LetGo> ways = {
      {"its unload", [](FrmEntry&) { common::unloadForm<FrmEntry>(); }},
      {"every window unloaded", [](FrmEntry&) { common::unloadAllForms(); }},
      {"its close", [](FrmEntry& w) { w.close(); }},
      {"the session's end", [](FrmEntry&) { QApplication::closeAllWindows(); }, true},
  };
  return ways;
}
}  // namespace

// The desk stays while a box of its own stands, whatever lets it go
// meanwhile: the box is freed once, the handler ends over its window, and the
// official is told why the window stayed. The desktop's end of the session
// closes the box first: the hold ends with it, and the desk then closes as
// at any close, freed once the handler has ended.
TEST_F(FrmEntryTest, TheDeskStaysWhileItsBoxStands) {
  testenv::letEventLoopsRun();
  store({heat("1")});
  const QString path = writeFile({record(heat("2"))});
  for (const LetGo& way : everyLetGo()) {
    SCOPED_TRACE(way.what);
    FrmEntry& w = desk();
    w.show();
    QApplication::setActiveWindow(&w);  // the box opens over the desk
    const QPointer<FrmEntry> alive(&w);
    testenv::RealBoxPrompter sp;
    sp.answerFile(path);
    sp.shownText = check::kImportNotEmpty;
    sp.whileShown = [&] { way.run(w); };
    // Clicked from the event loop, as in the program: the box's loop is one
    // deeper, and takes the deletions asked in it.
    QEventLoop clicked;
    bool endedOverIt = false;
    QTimer::singleShot(0, &clicked, [&] {
      w.CmdDaoru_Click();
      endedOverIt = !alive.isNull();
      clicked.quit();
    });
    clicked.exec();
    EXPECT_TRUE(endedOverIt);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (way.closesTheBox) {
      EXPECT_TRUE(alive.isNull());
      EXPECT_EQ(sp.texts(), QStringList({check::kImportDialogTitle, check::kImportNotEmpty}));
      continue;
    }
    ASSERT_FALSE(alive.isNull());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(sp.texts(), QStringList({check::kImportDialogTitle, check::kImportNotEmpty, ui::kBoxHoldRefusal}));
    EXPECT_EQ(gridHeats(w), QStringList({"1"}));
  }
  // Once the box is answered the desk closes as before.
  EXPECT_TRUE(desk().close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(common::loadedForm<FrmEntry>(), nullptr);
}

TEST_F(FrmEntryTest, ImportFillsAnEmptyTableInTextOrderAndRefusesOtherwise) {
  FrmEntry& w = desk();
  prompts().clear();
  const QString path = writeFile({record(heat("12")), record(heat("QN1")), record(heat("100")),
                                  record(heat("2SP", {"张三"}, {"一中"}, {"0101"}))});
  // Cancelled: nothing, not even a message.
  w.CmdDaoru_Click();
  ASSERT_EQ(prompts().prompts().size(), 1);
  EXPECT_EQ(prompts().prompts()[0].kind, ui::PromptKind::OpenFile);
  EXPECT_EQ(prompts().prompts()[0].text, "将文本文件内容输入到预备进程,请指定文本文件路径和文件名:");
  EXPECT_EQ(prompts().prompts()[0].filter, "文本文件(*.txt)");

  prompts().clear();
  prompts().answerFile(path);
  w.CmdDaoru_Click();
  EXPECT_EQ(prompts().texts().last(), "已完成 4条记录导入！");
  EXPECT_EQ(gridHeats(w), (QStringList{"100", "12", "2SP", "QN1"}));
  EXPECT_TRUE(w.CmdDaoru->isEnabled());
  EXPECT_EQ(rowCount(), 4);

  // With heats in the table the file is neither read nor added.
  prompts().clear();
  prompts().answerFile(path);
  w.CmdDaoru_Click();
  EXPECT_EQ(prompts().texts().last(), "先清空当前检录表才能进行导入！");
  EXPECT_EQ(rowCount(), 4);

  // An incomplete file is refused whole.
  ASSERT_TRUE(db::Database::execute(conn, "delete from 预备进程"));
  EXPECT_TRUE(w.AdcM.requery());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::Append));
  f.write("13,100\r\n");
  f.close();
  prompts().clear();
  prompts().answerFile(path);
  w.CmdDaoru_Click();
  EXPECT_EQ(prompts().texts().last(),
            "无法读取检录文件：" + path + "，文件内容不完整：最后一条记录只有 2 个数值，应为28个，未导入任何记录。");
  EXPECT_EQ(rowCount(), 0);

  // A row the database refuses: nothing added, the grid as the table is.
  ASSERT_TRUE(db::Database::execute(
      conn, "create trigger refuse before insert on 预备进程 when new.小组序号 = 'QN1' "
            "begin select raise(abort, 'refused'); end"));
  prompts().clear();
  prompts().answerFile(writeFile({record(heat("12")), record(heat("QN1"))}));
  w.CmdDaoru_Click();
  EXPECT_EQ(prompts().texts().last(), "检录文件“" + prompts().prompts()[0].answer + "”导入失败，未导入任何记录：执行语句失败：refused");
  EXPECT_EQ(rowCount(), 0);
  EXPECT_EQ(w.AdcM.recordCount(), 0);
  EXPECT_TRUE(gridHeats(w).isEmpty());
  ASSERT_TRUE(db::Database::execute(conn, "drop trigger refuse"));
}

TEST_F(FrmEntryTest, DeletionAsksWithTheCountAndDeletesExactlyTheSelected) {
  store({heat("1"), heat("2"), heat("3"), heat("4")});
  FrmEntry& w = desk();
  prompts().clear();
  w.CmdDel_Click();
  EXPECT_TRUE(prompts().prompts().isEmpty());

  for (int p : {3, 1}) w.AdcMModel->addToSelection(w.AdcM.bookmarkAt(p));
  prompts().answerNo();
  w.CmdDel_Click();
  ASSERT_EQ(prompts().prompts().size(), 1);
  EXPECT_EQ(prompts().prompts()[0].text, "请慎重考虑，确认要删除检录表中所选的  2 个运动员吗?");
  EXPECT_EQ(prompts().prompts()[0].title, "Edit records");
  EXPECT_EQ(rowCount(), 4);

  prompts().answerYes();
  w.CmdDel_Click();
  EXPECT_EQ(heatNumbers(), (QStringList{"1", "3"}));
  EXPECT_EQ(gridHeats(w), (QStringList{"1", "3"}));

  // A row the database will not delete is told and stays; the others go.
  store({heat("5"), heat("6")});
  ASSERT_TRUE(db::Database::execute(conn, "create trigger keep before delete on 预备进程 when old.小组序号 = '5' "
                                          "begin select raise(abort, 'kept'); end"));
  EXPECT_TRUE(w.AdcM.requery());
  w.AdcMModel->clearSelection();
  for (int p = 0; p < w.AdcM.recordCount(); ++p) w.AdcMModel->addToSelection(w.AdcM.bookmarkAt(p));
  prompts().clear();
  prompts().answerYes();
  w.CmdDel_Click();
  EXPECT_EQ(prompts().prompts()[0].text, "请慎重考虑，确认要删除检录表中所选的  4 个运动员吗?");
  ASSERT_EQ(prompts().texts().size(), 2);
  EXPECT_TRUE(prompts().texts()[1].contains("kept")) << prompts().texts()[1].toStdString();
  EXPECT_EQ(heatNumbers(), QStringList{"5"});
  EXPECT_EQ(gridHeats(w), QStringList{"5"});
}

TEST_F(FrmEntryTest, LaneBoxesEditTheCurrentHeatAndTheRoundStaysPut) {
  store({heat("1", {"张三"}), heat("2", {"李四"})});
  FrmEntry& w = desk();
  w.show();
  w.AdcM.setAbsolutePosition(0);
  EXPECT_EQ(w.TexName[0]->text(), "张三");
  w.TexLei->setText("决赛");
  // Typed: insert() edits as the keyboard does (keyClicks takes ASCII only).
  w.TexName[0]->selectAll();
  w.TexName[0]->insert("王五");
  w.DGdm->selectRow(1);
  EXPECT_EQ(w.TexXz->text(), "2");
  EXPECT_EQ(w.TexName[0]->text(), "李四");
  EXPECT_EQ(w.TexLei->text(), "决赛");
  db::Recordset again;
  ASSERT_TRUE(again.open(conn, check::kHeatTable));
  EXPECT_EQ(again.valueAt(0, 4).toString(), "王五");

  // An edit not yet written goes in when the window closes.
  w.TexName[1]->insert("赵六");
  w.close();
  ASSERT_TRUE(again.requery());
  EXPECT_EQ(again.valueAt(1, 5).toString(), "赵六");
}

TEST_F(FrmEntryTest, ReceivedHeatListsAreAddedOrRefused) {
  store({heat("001", {"张三"}, {"一中"}, {"0112"}), heat("002")});
  FrmEntry& w = desk();
  w.msgPanel->txtTel->setText(kField);
  prompts().clear();
  const QString message = "Z,7,100米,男子甲组,决赛,12,0999,E";
  w.msgPanel->TexAccept->setPlainText("12:00:00来自[" + kField + "]" + message + "\n12:00:01来自[" + kField +
                            "]Z,002,100米,男子甲组,决赛,E");

  // A duplicate number makes the stored heat current.
  w.AdcM.setAbsolutePosition(0);
  selectInReceiveBox(w, "Z,002,100米,男子甲组,决赛,E");
  w.Command6_Click();
  EXPECT_EQ(prompts().texts(), QStringList{"表内已有 002 小组序号 请做修改处理后再添入！"});
  EXPECT_EQ(w.TexXz->text(), "002");
  EXPECT_EQ(rowCount(), 2);
  EXPECT_TRUE(w.TexLei->text().isEmpty());

  prompts().clear();
  selectInReceiveBox(w, message);
  w.Command6_Click();
  EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('|').toStdString();
  EXPECT_EQ(rowCount(), 3);
  EXPECT_EQ(w.TexXz->text(), "7");
  EXPECT_EQ(w.TexLei->text(), "决赛");
  EXPECT_EQ(w.TexNumb[0]->text(), "12");
  EXPECT_EQ(w.TexName[0]->text(), "张三");
  EXPECT_EQ(w.TexUnit[0]->text(), "一中");
  EXPECT_EQ(w.TexName[1]->text(), "");

  // A selection on a line from an unknown number asks first; No changes nothing.
  w.msgPanel->TexAccept->setPlainText("12:00:02来自[13700000009]（未登记号码）Z,8,100米,男子甲组,决赛,E");
  selectInReceiveBox(w, "Z,8,100米,男子甲组,决赛,E");
  prompts().clear();
  prompts().answerNo();
  w.Command6_Click();
  EXPECT_EQ(prompts().texts(), QStringList{"所选内容来自未登记的号码，确认要添入检录表吗？"});
  EXPECT_EQ(rowCount(), 3);

  // A row the database refuses leaves the table and the round as they were.
  ASSERT_TRUE(db::Database::execute(
      conn, "create trigger refuse before insert on 预备进程 begin select raise(abort, 'refused'); end"));
  prompts().clear();
  prompts().answerYes();
  w.Command6_Click();
  ASSERT_EQ(prompts().texts().size(), 2);
  EXPECT_TRUE(prompts().texts()[1].startsWith("添入检录表失败，检录表未改变：")) << prompts().texts()[1].toStdString();
  EXPECT_EQ(rowCount(), 3);
  EXPECT_EQ(w.AdcM.recordCount(), 3);
  EXPECT_EQ(w.TexLei->text(), "决赛");
  EXPECT_EQ(w.TexXz->text(), "7");
}

// A received heat is written as the desk shows it: a bib the table does not
// know gets an empty name and unit, and a lane the message does not carry is
// empty, all as empty text. An empty name is a value the bib lookups take, so
// a later heat with that bib gets the empty name, also after the desk is
// started again, not the name of a heat further down the grid.
TEST_F(FrmEntryTest, AReceivedHeatIsStoredAsShown) {
  store({heat("001", {"张三"}, {"一中"}, {"0112"})});
  FrmEntry& w = desk();
  w.msgPanel->txtTel->setText(kField);
  const QString message = "Z,7,100米,男子甲组,决赛,12,0999,E";
  w.msgPanel->TexAccept->setPlainText("12:00:00来自[" + kField + "]" + message);
  selectInReceiveBox(w, message);
  prompts().clear();
  w.Command6_Click();
  ASSERT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('|').toStdString();
  // The row's 28 values joined by "|", Null as "<null>".
  auto rowText = [](const db::Recordset& rs) {
    QStringList out;
    for (int c = 0; c < 28; ++c) out << (rs.value(c).isNull() ? QStringLiteral("<null>") : rs.value(c).toString());
    return out.join('|').toStdString();
  };
  db::Recordset again;
  ASSERT_TRUE(again.open(conn, check::kHeatTable, db::LockMode::ReadOnly));
  ASSERT_TRUE(again.find("小组序号", "7", db::FindStart::First));
  const std::string expected = "7|100米|男子甲组|决赛|张三||||||||一中||||||||12|0999||||||";
  EXPECT_EQ(rowText(w.AdcM), expected);
  EXPECT_EQ(rowText(again), expected);

  // Heat 9 names bib 0999 later; heat 7 still comes first in the grid.
  store({heat("9", {"李四"}, {"二中"}, {"0999"})});
  common::unloadAllForms();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  FrmEntry& restarted = desk();
  restarted.msgPanel->txtTel->setText(kField);
  const QString next = "Z,8,100米,男子甲组,决赛,0999,E";
  restarted.msgPanel->TexAccept->setPlainText("12:01:00来自[" + kField + "]" + next);
  selectInReceiveBox(restarted, next);
  prompts().clear();
  restarted.Command6_Click();
  ASSERT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('|').toStdString();
  EXPECT_EQ(restarted.TexXz->text(), "8");
  EXPECT_EQ(restarted.TexName[0]->text(), "");
  EXPECT_EQ(restarted.TexUnit[0]->text(), "");
}

TEST_F(FrmEntryTest, TheCalledHeatGoesToTheFieldOverTheNetwork) {
  startNetwork();
  store({heat("3", {}, {}, {" 0101", "0202"})});
  FrmEntry& w = desk();
  EXPECT_EQ(w.msgPanel->lbCommState->text(), "串口已打开");
  prompts().clear();

  // Without a round the operator is asked for one.
  prompts().answerYes();
  w.CmdPass_Click();
  EXPECT_EQ(prompts().texts(), (QStringList{"确实要发送所选的第 3 小组名单吗？",
                                            "类别栏目为空，请为将发送的小组指定比赛类别：是决赛则请在类别栏输入"
                                            "‘决赛’，否则输入‘预赛’或‘初赛’"}));
  EXPECT_TRUE(w.msgPanel->TexSend->toPlainText().isEmpty());

  prompts().clear();
  w.TexLei->setText("决赛");
  prompts().answerYes();
  w.CmdPass_Click();
  const QString message = "Z,3,100米,男子甲组,决赛,0101,0202,,,,,,,E";
  EXPECT_EQ(w.msgPanel->TexSend->toPlainText(), message);
  w.msgPanel->txtTel->setText(kField);
  w.msgPanel->Command2_Click();
  EXPECT_EQ(prompts().texts().last(), "已成功发送。");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !atField_.isEmpty(); }, 8000));
  EXPECT_EQ(atField_.first(), message);

  // A long text goes in two halves after a pause in which nothing is sent
  // and the window still takes messages in.
  bool sendingDuringPause = true;
  w.msgPanel->pauseBetweenParts = [&](int ms) {
    EXPECT_EQ(ms, 9999);
    sendingDuringPause = w.msgPanel->Command2->isEnabled() || w.CmdPass->isEnabled();
    EXPECT_EQ(field_->SendShortMessage(false, kDesk, "unicode", "收到，谢谢", "000"), "OK");
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.msgPanel->TexAccept->toPlainText().contains("收到，谢谢"); }, 8000));
  };
  w.msgPanel->TexSend->setPlainText(QString(80, u'检'));
  prompts().clear();
  prompts().answerYes();
  w.msgPanel->Command2_Click();
  EXPECT_FALSE(sendingDuringPause);
  EXPECT_TRUE(w.msgPanel->Command2->isEnabled());
  EXPECT_EQ(prompts().texts(), (QStringList{"数据超长!将以//符做间隔，分两封发送。", "现在分两封发送吗？",
                                            "已成功发送前半内容，接着发送后后半内容。", "已成功发送。"}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return atField_.size() >= 3; }, 8000));
  EXPECT_EQ(atField_[1], QString(40, u'检') + "//");
  EXPECT_EQ(atField_[2], "//" + QString(40, u'检'));

  // Each received line goes on top.
  EXPECT_EQ(field_->SendShortMessage(false, kDesk, "unicode", "运动员检录完毕", "000"), "OK");
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.msgPanel->TexAccept->toPlainText().contains("运动员检录完毕"); }, 8000));
  const QStringList lines = w.msgPanel->TexAccept->toPlainText().split('\n');
  EXPECT_TRUE(lines[0].endsWith("来自[" + kField + "]运动员检录完毕")) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].endsWith("来自[" + kField + "]收到，谢谢")) << lines[1].toStdString();
}

// The desk stays while its panel waits between the two halves of a long
// text, whatever lets it go during the pause: the second half goes out and
// the official is told why the window stayed.
TEST_F(FrmEntryTest, TheDeskStaysWhileItsPanelSendsInTwoHalves) {
  testenv::letEventLoopsRun();
  startNetwork();
  const QString text = QString(80, u'检');
  for (const LetGo& way : everyLetGo()) {
    SCOPED_TRACE(way.what);
    atField_.clear();
    FrmEntry& w = desk();
    w.show();
    QApplication::setActiveWindow(&w);
    const QPointer<FrmEntry> alive(&w);
    w.msgPanel->txtTel->setText(kField);
    w.msgPanel->TexSend->setPlainText(text);
    // The pause runs the event loop, as the program's does.
    w.msgPanel->pauseBetweenParts = [&](int) {
      QTimer::singleShot(0, [&] { way.run(w); });
      common::waitLive(50);
    };
    prompts().clear();
    prompts().answerYes();
    w.msgPanel->Command2_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(alive.isNull());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(prompts().texts(), (QStringList{"数据超长!将以//符做间隔，分两封发送。", "现在分两封发送吗？",
                                              "已成功发送前半内容，接着发送后后半内容。",
                                              "正在发送，请等发送结束后再关闭。", "已成功发送。"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return atField_.size() >= 2; }, 8000));
    EXPECT_EQ(atField_, common::twoParts(text));
  }
}

// A message the device cut short is dropped, and the receive box says so:
// with the sender's number once it had come whole.
TEST_F(FrmEntryTest, AMessageCutShortIsToldInTheReceiveBox) {
  FrmEntry& w = desk();
  common::GSMControl& device = *w.msgPanel->GSMControl1;
  QSignalSpy messages(&device, &common::GSMControl::HaveShortMessageIn);
  device.MSComm_OnComm("~9026" "8" "11" "13900000001" "\x6d");  // cut inside the text
  device.Timer1_Timer();
  device.MSComm_OnComm("~9026" "8" "11" "139");  // cut inside the number
  device.Timer1_Timer();
  device.Timer1_Timer();  // nothing more to drop
  EXPECT_EQ(messages.count(), 0);
  const QStringList lines = w.msgPanel->TexAccept->toPlainText().split('\n');
  ASSERT_EQ(lines.size(), 3) << w.msgPanel->TexAccept->toPlainText().toStdString();
  EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d短信接收不完整，已丢弃。$").match(lines[0]).hasMatch())
      << lines[0].toStdString();
  EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d来自\\[13900000001\\]短信接收不完整，已丢弃。$")
                  .match(lines[1])
                  .hasMatch())
      << lines[1].toStdString();
}

// A device that sent more than the port holds: the receive box says so, and
// the message whose bytes were partly dropped is dropped whole.
TEST_F(FrmEntryTest, AFloodedPortIsToldWithTheMessageItCut) {
  FrmEntry& w = desk();
  common::GSMControl& device = *w.msgPanel->GSMControl1;
  QSignalSpy messages(&device, &common::GSMControl::HaveShortMessageIn);
  device.MSComm_OnComm("~9026" "8" "11" "13900000001" "\x6d");
  emit device.MSComm->overflowed(platform::SerialPort::kPendingLimit);
  const QStringList lines = w.msgPanel->TexAccept->toPlainText().split('\n');
  ASSERT_EQ(lines.size(), 3) << w.msgPanel->TexAccept->toPlainText().toStdString();
  EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d短信设备发来的数据过多，部分数据已丢弃，请检查短信设备。$")
                  .match(lines[0])
                  .hasMatch())
      << lines[0].toStdString();
  EXPECT_TRUE(lines[1].endsWith("来自[13900000001]短信接收不完整，已丢弃。")) << lines[1].toStdString();
  EXPECT_EQ(messages.count(), 0);
}

// Every text of the panel shows whole with the program's fonts, in each
// state of the port ("COM1" whole, the state label's foot, "对方号码："
// clear of the frame's line), and the grown sizes survive a resize.
TEST_F(FrmEntryTest, PanelTextsShowWholeWithTheProgramsFonts) {
  EXPECT_EQ(testenv::stationPanelFitFaults<FrmEntry>(), "");
}

// "当前小组" stands clear of the grid below it with each Chinese family.
TEST_F(FrmEntryTest, CurrentHeatCaptionShowsWholeWithEachChineseFamily) {
  EXPECT_EQ(testenv::underEachChineseFamily([] {
              FrmEntry w;
              return testenv::textsFitFaults(&w, {w.Label4});
            }),
            "");
}

TEST_F(FrmEntryTest, PrintsTheSelectedHeatsFiveAPageWithEmptyResultRows) {
  QList<checktest::Heat> heats;
  for (int i = 1; i <= 7; ++i) heats << heat(QString::number(i), {"张" + QString::number(i)}, {"一中"}, {"01"});
  store(heats);
  FrmEntry& w = desk();
  prompts().clear();
  platform::ScopedPrintRecorder rec;
  w.Command8_Click();
  EXPECT_EQ(prompts().texts(), QStringList{"没有选择小组！"});

  for (int p : {5, 0, 1, 2, 3, 4}) w.AdcMModel->addToSelection(w.AdcM.bookmarkAt(p));
  prompts().clear();
  prompts().answerCancel();
  w.Command8_Click();
  EXPECT_EQ(rec.jobs(), 0);
  ASSERT_EQ(prompts().prompts().size(), 1);
  EXPECT_EQ(prompts().prompts()[0].kind, ui::PromptKind::QuestionCancel);
  EXPECT_EQ(prompts().prompts()[0].text, "将按所选的行打印出表格?");
  EXPECT_EQ(prompts().prompts()[0].title, "打印小组表");

  prompts().answerNo();  // Yes and No print alike
  w.Command8_Click();
  ASSERT_EQ(rec.jobs(), 1);
  EXPECT_EQ(rec->ops(Kind::NewPage).size(), 1);
  const common::HeatPageLayout layout =
      common::heatPageLayout(common::HeatListKind::LaterRound, rec->scaleWidth(), rec->scaleHeight());
  const double wb = layout.tableWidth, hb = layout.tableHeight;
  // Each heat's number cell, in the order printed, on its page and place.
  const QStringList order{"6", "1", "2", "3", "4", "5"};
  int found = 0, emptyCells = 0;
  for (const auto& op : rec->ops(Kind::Text)) {
    const int c = int(order.indexOf(op.text.trimmed())) + 1;
    if (c == 0 || op.text.size() != 6) continue;
    const QPointF at = layout.place(c);
    if (qAbs(op.x - (at.x() + 1.75 * wb / 9)) > 0.01 || qAbs(op.y - (at.y() + 2.25 * hb / 11)) > 0.01) continue;
    EXPECT_EQ(op.page, c <= 5 ? 1 : 2) << c;
    ++found;
    // The 成绩 and 名次 rows stay empty.
    for (int row : {4, 5}) {
      const double y = at.y() + (row + 3 + 1.0 / 3) * hb / 11;
      for (const auto& cell : rec->ops(Kind::Text))
        if (qAbs(cell.y - y) < 0.01 && cell.page == op.page && cell.text.size() == 6) {
          EXPECT_TRUE(cell.text.trimmed().isEmpty());
          ++emptyCells;
        }
    }
  }
  EXPECT_EQ(found, 6);
  EXPECT_GE(emptyCells, 6 * 2 * 8);
  EXPECT_TRUE(rec->texts().contains("张6    "));
  // The last heat printed is current.
  EXPECT_EQ(w.TexXz->text(), "5");
}

TEST_F(FrmEntryTest, TheEnlargedDisplayShowsTheCurrentHeatAsItWasWhenOpened) {
  store({heat("1", {"张三", "", "王五"}), heat("2", {"李四"})});
  FrmEntry& w = desk();
  w.AdcM.setAbsolutePosition(0);
  w.TexName[1]->insert("新");  // typed, not yet stored
  QTest::mouseDClick(w.Label4, Qt::LeftButton);
  FrmShow0* show = common::loadedForm<FrmShow0>();
  ASSERT_NE(show, nullptr);
  EXPECT_TRUE(show->isVisible());
  EXPECT_EQ(show->Label1[0]->text(), "100米 男子甲组 1 小组");
  EXPECT_EQ(show->Label1[1]->text(), "1道:张三");
  EXPECT_EQ(show->Label1[2]->text(), "2道:新");
  EXPECT_EQ(show->Label1[3]->text(), "3道:王五");
  EXPECT_EQ(show->Label1[8]->text(), "8道:");
  EXPECT_EQ(show->windowTitle(), "放大显示：100米 男子甲组 1 小组");
  EXPECT_EQ(show->Label1[5]->font().pointSize(), 48);

  // It does not follow the desk until it is opened afresh.
  w.AdcM.setAbsolutePosition(1);
  QTest::mouseDClick(w.Label4, Qt::LeftButton);
  EXPECT_EQ(common::loadedForm<FrmShow0>(), show);
  EXPECT_EQ(show->Label1[1]->text(), "1道:张三");
  show->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QTest::mouseDClick(w.Label4, Qt::LeftButton);
  ASSERT_NE(common::loadedForm<FrmShow0>(), nullptr);
  EXPECT_EQ(common::loadedForm<FrmShow0>()->Label1[1]->text(), "1道:李四");
  EXPECT_EQ(common::loadedForm<FrmShow0>()->Label1[0]->text(), "100米 男子甲组 2 小组");

  // Esc closes it, as Alt+F4 does.
  QTest::keyClick(common::loadedForm<FrmShow0>(), Qt::Key_Escape);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(common::loadedForm<FrmShow0>(), nullptr);
  QTest::mouseDClick(w.Label4, Qt::LeftButton);
  ASSERT_NE(common::loadedForm<FrmShow0>(), nullptr);

  // "关  闭" closes both windows.
  w.Command3_Click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(common::loadedForm<FrmShow0>(), nullptr);
  EXPECT_EQ(common::loadedForm<FrmEntry>(), nullptr);
}

TEST_F(FrmEntryTest, LayoutWaitsForTheWindowAndKeepsTheRules) {
  FrmEntry& w = desk();
  const QRect before = w.TexName[3]->geometry();
  w.resize(w.width() / 2, w.height() / 2);
  EXPECT_EQ(w.TexName[3]->geometry(), before);  // not visible: nothing moves

  w.show();
  w.resize(1000, 700);
  EXPECT_EQ(w.Line1[0]->geometry().right() + 1, qRound(1000 * 19.0 / 20));
  EXPECT_EQ(w.Line1[3]->x(), 6);
  EXPECT_EQ(w.Line1[0]->x(), 0);
  EXPECT_EQ(w.DGdm->width(), qRound((1000 - w.AdcMBar->width() - w.AdcMBar->x()) * 29.0 / 30));
  EXPECT_LT(w.Line1[3]->y(), w.TexUnit[0]->y() + w.TexUnit[0]->height());
  EXPECT_GT(w.Line1[3]->y(), w.TexName[0]->y());
  const int comboHeight = w.msgPanel->Combo1->height();
  w.resize(1000, 1400);
  EXPECT_EQ(w.msgPanel->Combo1->height(), comboHeight);
  EXPECT_NEAR(w.TexName[3]->height(), before.height() * 1400.0 / (8715 / 15), 1);
}

// Each of the desk's windows, as it opens, shows every control whole in its
// area below the menu bar, whichever Chinese family the program picks.
TEST_F(FrmEntryTest, EveryWindowKeepsItsControlsInItsAreaBelowTheMenuBar) {
  store({heat("1", {"张三"}, {"一中"}, {"01"})});
  std::unique_ptr<common::FrmDL> splash;
  EXPECT_EQ(testenv::windowsOutsideTheirArea({
                {"FrmDL",
                 [&splash]() -> QWidget* {
                   splash = std::make_unique<common::FrmDL>(QStringLiteral("Tarvex 运动会自动化系统"),
                                                            QStringLiteral("检录处工作站"), [] { return nullptr; });
                   splash->Form_Load();
                   splash->show();
                   return splash.get();
                 },
                 [&splash] { splash.reset(); }},
                // The enlarged display opens from the desk, which stays.
                {"FrmEntry", [] { return check::enterMainWindow(); }, [] {}},
                {"FrmShow0",
                 [this]() -> QWidget* {
                   desk().Label4_DblClick();
                   return common::loadedForm<FrmShow0>();
                 },
                 [] {
                   common::unloadAllForms();
                   QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                 }},
            }),
            "");
}
