/*
 * Drives the chair program's network entry windows through their click handlers, with scripted
 * answers to prompts, local FTP and HTTP servers, and real workbook files. FrmNetS composes an
 * options file, uploads it by FTP, reads it back over HTTP, collects the units' files and hands
 * their entries to the working copy in FrmApply. FrmDaoRu feeds that same working copy from a
 * workbook, while FrmINname fills the 名单 table. Answers are queued before the click that asks for
 * them, and work FrmNetS does in the background has to be awaited with waitIdle before its result
 * is checked. The settings, netServer() and vz() are shared by the windows, so tests set or reset
 * them on purpose.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>

#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

#include "chair/entries/FrmApply.h"
#include "chair/forms.h"
#include "chair/mainwindow/FrmChair.h"
#include "chair/meet/FrmXiang.h"
#include "chair/meet/codes.h"
#include "chair/netentry/FrmDaoRu.h"
#include "chair/netentry/FrmINname.h"
#include "chair/netentry/FrmNetS.h"
#include "chair/netentry/net_entry.h"
#include "chair/vozer_module.h"
#include "common/entry_password_token.h"
#include "common/network_entry_files.h"
#include "chair/netentry/sheet_import.h"
#include "netentry_fixture.h"
#include "platform/db/recordset.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/settings_store.h"
#include "platform/workbook/workbook.h"
#include "platform/workbook/reader_parts.h"
#include "silent_listener.h"
#include "test_env.h"
#include "test_servers.h"
#include "unwritten_pipe.h"
#include "zip_util.h"

using chair::FrmApply;
using chair::FrmDaoRu;
using chair::FrmINname;
using chair::FrmNetS;
using chair::loadForm;

namespace {

using testenv::waitIdle;

// This name is part of the local file's name, the [校名] section and the password tokens.
// serverFolder() and the local paths spell it out again as literals, so a change here must be made
// there too.
const QString kSchool = QStringLiteral("实验中学");

// Lets the worker finish and its outcome reach the window.

// Line ends as a text box gives them back.
QString lf(QString s) { return s.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

// Prepares a meet, the servers and a composed options file on top of the base fixture. A test
// calls only the parts it needs: meet() for the tables, startServers() for real transfers,
// compose() for a finished local file.
class WindowsTest : public NetEntryTest {
 protected:
  // The base class is set up first. Exports are then deleted, so that newestExport() cannot pick
  // up a sheet left by an earlier test.
  void SetUp() override {
    NetEntryTest::SetUp();
    exportsDir().removeRecursively();
    // Stored settings would outlive the test that wrote them; a leftover port or server name would
    // send the next test to a server that no longer runs.
    for (const QString& key : {common::kDefaultServerKey, common::kDefaultFtpUserKey, common::kIndexMarkerKey,
                               common::kHttpPortKey, common::kFtpPortKey, common::kTimeoutKey})
      ui::SettingsStore().remove(key);
  }

  // Units in the unit table (the entries window takes the unit catalogue
  // from it), events and groups in the catalogue.
  void meet() {
    // The third unit gets a null password on purpose: composing has to list 三中 among the units yet
    // write no password line for it.
    const QStringList cols{QStringLiteral("单位名称"), QStringLiteral("代号"), QStringLiteral("报名密码")};
    insert(QStringLiteral("单位"), cols, {QStringLiteral("一中"), QStringLiteral("01"), QStringLiteral("111111")});
    insert(QStringLiteral("单位"), cols, {QStringLiteral("二中"), QStringLiteral("02"), QStringLiteral("222222")});
    insert(QStringLiteral("单位"), cols, {QStringLiteral("三中"), QStringLiteral("03"), QVariant()});
    smallCatalogue();
  }

  // The web server of the tests: FTP into root, HTTP from root/httpdocs,
  // both reading path names as GBK, reached as the default server.
  void startServers() {
    // A failed ASSERT in a helper returns from the helper alone, and the calling test runs on.
    // When later checks fail in bulk, look first at whether both servers started.
    root = testenv::freshDir("web");
    QDir().mkpath(root + QStringLiteral("/httpdocs"));
    ASSERT_TRUE(ftp.start(root, QStringLiteral("entry"), QStringLiteral("r37k52w19"), "gbk"))
        << ftp.output().toStdString();
    ASSERT_TRUE(http.start(root + QStringLiteral("/httpdocs"), "gbk")) << http.output().toStdString();
    // The upload to the default server first fetches index.asp and looks for the marker stored
    // below under kIndexMarkerKey. Page and setting must hold the same words, or the probe refuses
    // the server.
    putFile(root + QStringLiteral("/httpdocs/index.asp"), gbkOf(QStringLiteral("<html>运动会网络报名</html>")));
    ui::SettingsStore s;
    s.setValue(common::kDefaultServerKey, QStringLiteral("www.meet.localhost"));
    s.setValue(common::kDefaultFtpUserKey, QStringLiteral("entry"));
    s.setValue(common::kIndexMarkerKey, QStringLiteral("运动会网络报名"));
    // The servers choose their ports when they start, so the ports can be stored only after both
    // start calls above.
    s.setValue(common::kHttpPortKey, http.port());
    s.setValue(common::kFtpPortKey, ftp.port());
    s.setValue(common::kTimeoutKey, 10);
  }

  // The upload creates this folder under the HTTP root, named after the school with 报名目录 added. A
  // file sent by FTP can therefore be read back over HTTP without being moved.
  QString serverFolder() const { return root + QStringLiteral("/httpdocs/实验中学报名目录/"); }

  FrmNetS& netS() {
    FrmNetS& w = loadForm<FrmNetS>();
    return w;
  }

  // Fills the limits and composes with a Yes.
  void compose(FrmNetS& w, const QString& school = kSchool) {
    // The three limits are at most 3 entries per event and unit, at least 1, and at most 2 events
    // per athlete. They come out in that order in the composed file.
    w.TxtXiaoMing->setText(school);
    w.Text3->setText(QStringLiteral("3"));
    w.Text4->setText(QStringLiteral("1"));
    w.Text5->setText(QStringLiteral("2"));
    // The answer is queued before the click because the question is asked inside CmdEdit_Click.
    // The composing itself goes on after the handler returns, hence the wait.
    prompts().answerYes();
    w.CmdEdit_Click();
    ASSERT_TRUE(waitIdle(w));
  }

  // Empty until startServers() runs, so serverFolder() means nothing before that call.
  QString root;
  testservers::FtpServer ftp;
  testservers::HttpServer http;
};

}  // namespace

// Publish, read back, collect and add, as a user would.
TEST_F(WindowsTest, PublishReadBackCollectAndAdd) {
  // The single 名单 row for 二中 makes one unit's name section filled and another's empty in the
  // composed file. FrmApply is loaded early because the collected entries go into its Adodc1 at
  // the end.
  meet();
  insert(QStringLiteral("名单"), {QStringLiteral("单位"), QStringLiteral("姓名")},
         {QStringLiteral("二中"), QStringLiteral("李四")});
  startServers();
  FrmApply& apply = loadForm<FrmApply>();
  FrmNetS& w = netS();

  // The blanks around the name are deliberate. They must be gone from the box as well as from the
  // file name, or the local file looked up below would not be found.
  compose(w, QStringLiteral("  实验中学 "));
  EXPECT_EQ(w.TxtXiaoMing->text(), kSchool);
  EXPECT_EQ(prompts().texts(),
            QStringList{QStringLiteral("本操作将主席台已设定的项目 分组 单位 以及报名限制等选项数据编汇到下框内，继续吗？")});
  const QString local = ui::programFile(QStringLiteral("Vozer"), QStringLiteral("实验中学chairDB.txt"));
  const QByteArray bytes = fileBytes(local);
  QString text;
  // The file on disk is encoded, so it is decoded before its sections are compared. The raw bytes
  // are kept to prove later that the upload sent exactly this file.
  ASSERT_TRUE(common::decodeEntryFile(bytes, &text, nullptr));
  const QString expectedStart = QStringLiteral(
      "[校名]\r\n实验中学\r\n\r\n[项目]\r\n100米,跳远,4x100米\r\n\r\n[分组]\r\n男甲,女甲\r\n\r\n[单位]\r\n一中,二中,三中\r\n"
      "[项目报名人数上限]\r\n3\r\n[项目报名人数下限]\r\n1\r\n[运动员报名项目数上限]\r\n2\r\n[报名密码]\r\n一中,");
  EXPECT_TRUE(text.startsWith(expectedStart)) << text.toStdString();
  // A password is stored as a token made from school, unit and password, never as typed. The same
  // strings must go into entryPasswordToken here, with the school name already trimmed. The name
  // sections follow the passwords, each opened and closed by the same heading.
  EXPECT_TRUE(text.contains(QStringLiteral(";\r\n二中,") +
                            common::entryPasswordToken(kSchool, QStringLiteral("二中"), QStringLiteral("222222")) +
                            QStringLiteral(";\r\n[一中名单]\r\n\r\n[一中名单]\r\n[二中名单]\r\n李四,\r\n[二中名单]\r\n")));
  // In the unit list 三中 stands last and is followed by a line end, not a comma. The text with a
  // comma could therefore come only from a password line, which a unit without a password must not
  // have.
  EXPECT_FALSE(text.contains(QStringLiteral("三中,")));
  EXPECT_FALSE(text.contains(QStringLiteral("111111")));
  // The text box turns CRLF into LF, so both sides go through lf(); a direct comparison would fail
  // on line ends alone.
  EXPECT_EQ(lf(w.TxtLocal->toPlainText()), lf(text));

  // Upload to the default server: the probe passes, the question is asked.
  prompts().clear();
  // No to the first question takes the default server instead of one typed in; Yes to the second
  // lets the upload go ahead. With the final message that makes the three prompts counted below.
  prompts().answerNo().answerYes();
  w.CmdUP_Click();
  // The handler returns while the transfer still runs. The buttons that would start another
  // transfer have to be off during that time and on again once the window is idle.
  EXPECT_TRUE(w.busy());
  EXPECT_FALSE(w.CmdUP->isEnabled());
  EXPECT_FALSE(w.Command4->isEnabled());
  ASSERT_TRUE(waitIdle(w));
  EXPECT_TRUE(w.CmdUP->isEnabled());
  ASSERT_EQ(prompts().texts().size(), 3) << prompts().texts().join('\n').toStdString();
  EXPECT_EQ(prompts().texts()[2],
            QStringLiteral("提示：报名选项内容已完成网上提交！根据网速和服务器的情况不同，上传过程从提交到完成所需时间也会有所不同。"
                           "请等待一定时间（一到数分钟）后，在第三步查看已上传情况。如果未成功上传可重复进行。"));
  // Compared byte for byte, since the units' side has to decode the same file; a transfer that
  // changed line ends or encoding would show here.
  EXPECT_EQ(fileBytes(serverFolder() + QStringLiteral("chairDB.txt")), bytes);
  // The upload leaves its server in netServer(), and the read below relies on that: it finds an
  // address there and does not ask for one.
  EXPECT_EQ(chair::netentry::netServer().ftpDomain, QStringLiteral("www.meet.localhost"));

  // Read back over HTTP from the server chosen at the upload, asking nothing.
  prompts().clear();
  // One Yes is enough, for the question whether to go on. A second prompt would mean that the
  // server had been forgotten or that the read had failed.
  prompts().answerYes();
  w.CmdView_Click();
  ASSERT_TRUE(waitIdle(w));
  EXPECT_EQ(prompts().texts().size(), 1);
  EXPECT_EQ(lf(w.TxtNet->toPlainText()), lf(text));

  // Two units have uploaded; the third has not.
  putFile(serverFolder() + QStringLiteral("一中.txt"),
          gbkOf(QStringLiteral("[一中]\r\n100米,张 三,男甲;\r\n跳远,张三,男甲;\r\n[一中]\r\n")));
  // No file is written for 二中. The single expected prompt below shows that a unit which has not
  // uploaded is passed over silently and not told as a failure.
  putFile(serverFolder() + QStringLiteral("三中.txt"), gbkOf(QStringLiteral("[三中]\r\n4x100米,三中A,女甲;\r\n[三中]\r\n")));
  w.TxtXiaoMing->setText(kSchool);
  prompts().clear();
  prompts().answerYes();
  w.Command4_Click();
  ASSERT_TRUE(waitIdle(w));
  EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("当前校名为：实验中学 ，确认正确吗？")});
  // The units' texts are joined in the order of the unit table with their headings kept.
  // CmdAddBM_Click needs those headings to know which unit an entry belongs to.
  EXPECT_EQ(lf(w.Text1->toPlainText()),
            lf(QStringLiteral("[一中]\r\n100米,张 三,男甲;\r\n跳远,张三,男甲;\r\n[一中]\r\n"
                              "[三中]\r\n4x100米,三中A,女甲;\r\n[三中]\r\n")));

  // Taken before the entries are added, so that the new rows can be addressed as before, before +
  // 1 and before + 2.
  const int before = apply.Adodc1.recordCount();
  prompts().clear();
  w.CmdAddBM_Click();
  // The number counts entries, not people: 张三 has two events and 三中A one, which makes 3.
  EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("已将 3名选手的报名资料加入到报名表中（ID以‘新’字开头）。")});
  ASSERT_EQ(apply.Adodc1.recordCount(), before + 3);
  // Three values are derived here. The blank inside “张 三” is dropped, the sex 男 is read from the
  // group name 男甲, and the unit comes from the [一中] heading.
  EXPECT_EQ(apply.Adodc1.rowValues(before).mid(0, 6),
            (QVariantList{QStringLiteral("新1"), QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("一中"),
                          QStringLiteral("男甲"), QStringLiteral("100米")}));
  EXPECT_EQ(apply.Adodc1.valueAt(before + 2, 0).toString(), QStringLiteral("新3"));
  EXPECT_EQ(apply.Adodc1.valueAt(before + 2, 2).toString(), QStringLiteral("女"));
  // Pending until the entries window writes them.
  EXPECT_TRUE(rowTexts(QStringLiteral("运动员"), {QStringLiteral("ID")}).isEmpty());

  // A second run goes on from the largest temporary number.
  w.CmdAddBM_Click();
  // The rows 新1 to 新3 are not in the table yet, so the numbering has to look at the working copy.
  // Counting from the table alone would hand out 新1 twice.
  EXPECT_EQ(apply.Adodc1.valueAt(before + 3, 0).toString(), QStringLiteral("新4"));

  // The collected entries as a sheet.
  prompts().clear();
  // The sheet is made from the collected text, not from the entries window: that one has grown by
  // six rows after two runs, while the sheet holds a heading and three entries, 4 rows in all.
  w.Command3_Click();
  EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
  workbook::WorkbookReader reader;
  ASSERT_TRUE(reader.open(newestExport()));
  const int sheet = reader.sheetIndex(QStringLiteral("网络报名表"));
  ASSERT_GE(sheet, 0);
  EXPECT_EQ(reader.cell(sheet, 1, 1).toString(), QStringLiteral("姓名"));
  EXPECT_EQ(reader.cell(sheet, 1, 5).toString(), QStringLiteral("项目"));
  EXPECT_EQ(reader.cell(sheet, 2, 1).toString(), QStringLiteral("张三"));
  // Cells are counted from 1 and row 1 is the heading, so row 4 is the third entry.
  EXPECT_EQ(reader.cell(sheet, 4, 1).toString(), QStringLiteral("三中A"));
  EXPECT_EQ(reader.rowCount(sheet), 4);
}

// A close while the window works (composing, or reading from a server that
// never answers), of this window or the main one, is refused and the
// official told why; once the work is over and its outcome told, the close
// hides the window.
TEST_F(WindowsTest, ACloseDuringWorkIsRefusedUntilItEnds) {
  // The listener stands in for a server that takes a connection and stays silent. The read can
  // then end only through the timeout, which leaves time to try both closes while the window is
  // busy.
  meet();
  testenv::SilentListener silent;
  {
    ui::SettingsStore s;
    s.setValue(common::kHttpPortKey, silent.port);
    // Kept small because the test waits the whole timeout out; startServers() uses 10.
    s.setValue(common::kTimeoutKey, 1);
  }
  // Loading the main window also loads FrmNetS, so netS() is called after it and works with the
  // window the main one would take down.
  chair::FrmChair& main = loadForm<chair::FrmChair>();
  FrmNetS& w = netS();
  // One kind of work, with the refusal expected while it runs and the outcome told after it. The
  // start functions refer to the window by reference and are called while it is still loaded.
  struct Case {
    const char* work;
    std::function<void()> start;
    QString refusal;
    QString told;  // how the outcome's message begins; empty when none
  };
  const std::vector<Case> cases = {
      {"composing",
       [&] {
         w.Text3->setText(QStringLiteral("3"));
         w.Text4->setText(QStringLiteral("1"));
         w.Text5->setText(QStringLiteral("2"));
         w.CmdEdit_Click();
       },
       QStringLiteral("正在编汇报名选项数据，请等编汇结束后再关闭。"), QString()},
      {"reading back",
       [&] {
         // With an address already in netServer() the read asks for none, so the one Yes queued in
         // the loop suffices for both cases.
         chair::netentry::netServer().ftpDomain = QStringLiteral("127.0.0.1");
         w.CmdView_Click();
       },
       QStringLiteral("正在与服务器传送数据，请等传送结束后再关闭。"),
       QStringLiteral("读取网络数据失败！\n下载 http://127.0.0.1:%1/").arg(silent.port)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.work);
    // The pass before this one ended with the window hidden, so it has to be shown again for the
    // visibility checks to mean something.
    w.show();
    w.TxtXiaoMing->setText(kSchool);
    prompts().answerYes();
    c.start();
    // Everything below depends on the work still running. If it had already ended, the close would
    // succeed and the refusals would be missing for the wrong reason.
    ASSERT_TRUE(w.busy());
    // Drops the question that started the work, leaving just the refusals to compare.
    prompts().clear();
    w.close();
    ASSERT_TRUE(w.isVisible());
    // Let go, the main window would take this one with it.
    ASSERT_FALSE(main.close());
    // The same sentence twice: once for closing this window and once for closing the main one,
    // which has to ask this window before it lets go.
    EXPECT_EQ(prompts().texts(), (QStringList{c.refusal, c.refusal}));

    // Cleared before the wait, because the outcome's message arrives during it.
    prompts().clear();
    ASSERT_TRUE(waitIdle(w));
    const QStringList told = prompts().texts();
    if (c.told.isEmpty()) {
      EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
    } else {
      ASSERT_EQ(told.size(), 1);
      // Only the beginning is fixed. The rest of the address and the reason for the failure follow
      // it and are left open.
      EXPECT_TRUE(told[0].startsWith(c.told)) << told[0].toStdString();
    }
    prompts().clear();
    w.close();
    EXPECT_FALSE(w.isVisible());
    // The close hides the window but keeps the form loaded, so the same object is found again and
    // its contents are not lost.
    EXPECT_EQ(chair::loadedForm<FrmNetS>(), &w);
    EXPECT_TRUE(prompts().texts().isEmpty());
  }
}

// Walks the steps of FrmNetS in their order and stops each at its refusals. The state carries over
// from one part to the next: the local file, netServer() and the servers are changed on the way,
// so the parts cannot be reordered freely.
TEST_F(WindowsTest, RefusalsAndFailuresOfTheSteps) {
  meet();
  startServers();
  FrmNetS& w = netS();
  const QString local = ui::programFile(QStringLiteral("Vozer"), QStringLiteral("实验中学chairDB.txt"));
  // The program folder is not emptied by this fixture, so a file composed by another test could
  // still lie here and spoil the checks that nothing was written.
  QFile::remove(local);

  // No to the compose question: nothing composed, nothing written, no upload.
  w.TxtXiaoMing->setText(kSchool);
  prompts().answerNo();
  w.CmdEdit_Click();
  EXPECT_TRUE(w.TxtLocal->toPlainText().isEmpty());
  EXPECT_FALSE(QFile::exists(local));
  prompts().clear();
  // With nothing composed the click ends before any question, so no answers are queued and the
  // refusal is the only prompt.
  w.CmdUP_Click();
  EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("本地数据不能为空!请先编汇。")});

  // Composing refuses what the file cannot hold, before anything is written.
  struct Case {
    // School and upper limit are what varies; the other two limits stay valid so that one rule at
    // a time is broken.
    QString school, upper;
    QString message;
  };
  // The names fail for different reasons. “../x” would lead out of the folder when used as a file
  // or directory name, while brackets would be taken for a section heading inside the options
  // file. 1000 is above the range accepted for a limit.
  const Case cases[] = {
      {QStringLiteral("   "), QStringLiteral("3"), QStringLiteral("校名不能为空！")},
      {QStringLiteral("../x"), QStringLiteral("3"),
       QStringLiteral("校名“../x”中含有 / \\ .. 或控制字符，不能用作文件名和服务器目录名，请改正！")},
      {kSchool, QStringLiteral("1000"), QStringLiteral("各单位每个项目报名人数上限输入有误。请重输！")},
      {QStringLiteral("实验[中学]"), QStringLiteral("3"),
       QStringLiteral("校名“实验[中学]”中含有 [ ] , ; 或换行，不能写入报名选项文件，请改正后再试！")},
  };
  for (const Case& c : cases) {
    prompts().clear();
    w.TxtXiaoMing->setText(c.school);
    w.Text3->setText(c.upper);
    w.Text4->setText(QStringLiteral("1"));
    w.Text5->setText(QStringLiteral("2"));
    prompts().answerYes();
    w.CmdEdit_Click();
    ASSERT_TRUE(waitIdle(w));
    // Two prompts: the compose question, then the refusal. The checks run after the Yes, so the
    // answer has to be queued even for input that is bound to be refused.
    ASSERT_EQ(prompts().texts().size(), 2) << c.message.toStdString();
    EXPECT_EQ(prompts().texts()[1], c.message);
    EXPECT_TRUE(w.TxtLocal->toPlainText().isEmpty());
  }
  // Checked once after all cases, since a file written by one of them would still be there under
  // this school's name or would show as text in the box.
  EXPECT_FALSE(QFile::exists(local));

  // No to the upload question: nothing is sent.
  compose(w);
  prompts().clear();
  // The first No chooses the default server, the second declines the upload itself. The server is
  // probed between the two, which is why the index page still has its marker here.
  prompts().answerNo().answerNo();
  w.CmdUP_Click();
  ASSERT_TRUE(waitIdle(w));
  EXPECT_EQ(prompts().texts().size(), 2);
  EXPECT_FALSE(QFile::exists(serverFolder() + QStringLiteral("chairDB.txt")));

  // The default server without its marker: no upload.
  putFile(root + QStringLiteral("/httpdocs/index.asp"), gbkOf(QStringLiteral("<html>别的网站</html>")));
  prompts().clear();
  // One answer is queued, for the choice of server. The missing marker is found before the upload
  // question, so that question is not reached.
  prompts().answerNo();
  w.CmdUP_Click();
  ASSERT_TRUE(waitIdle(w));
  EXPECT_EQ(prompts().texts().last(),
            QStringLiteral("目前尚未能连接网络，请检查以下必要条件：1--本机已连接互联网  2--运动会主站已拟定并发布报名选项数据\n"
                           "http://www.meet.localhost:%1/index.asp 的页面中没有“运动会网络报名”，不是运动会的报名服务器")
                .arg(http.port()));
  EXPECT_FALSE(QFile::exists(serverFolder() + QStringLiteral("chairDB.txt")));

  // A server of the meet's own, with a wrong password typed in a masked box:
  // the failure is told, never reported as success.
  prompts().clear();
  // Answers in the order asked: own server, address with port, user, password, go on. With the
  // failure message that gives six prompts, so index 3 is the password and index 5 the outcome.
  prompts().answerYes().answerText(ftp.hostPort()).answerText(QStringLiteral("entry")).answerText(
      QStringLiteral("wrong")).answerYes();
  w.CmdUP_Click();
  ASSERT_TRUE(waitIdle(w));
  const auto shown = prompts().prompts();
  ASSERT_EQ(shown.size(), 6);
  EXPECT_EQ(shown[3].kind, ui::PromptKind::Password);
  EXPECT_EQ(shown[3].text, QStringLiteral("请输入你的FTP密码："));
  EXPECT_TRUE(shown[5].text.startsWith(QStringLiteral("报名选项上传失败！"))) << shown[5].text.toStdString();
  // The failure text quotes what went wrong, but the password just typed must not appear in it.
  EXPECT_FALSE(shown[5].text.contains(QStringLiteral("wrong")));
  EXPECT_FALSE(QFile::exists(serverFolder() + QStringLiteral("chairDB.txt")));

  // The local file gone since composing: told naming it, nothing sent.
  QFile::remove(local);
  prompts().clear();
  // The account is the one the FTP server was started with, so the missing local file is the only
  // obstacle left.
  prompts().answerYes().answerText(ftp.hostPort()).answerText(QStringLiteral("entry")).answerText(
      QStringLiteral("r37k52w19"));
  w.CmdUP_Click();
  ASSERT_TRUE(waitIdle(w));
  EXPECT_EQ(prompts().texts().last(), "读取本地报名选项文件失败：文件“" + local + "”不存在。");
  EXPECT_FALSE(QFile::exists(serverFolder() + QStringLiteral("chairDB.txt")));

  // A read address that is refused stays and is used by the next read.
  chair::netentry::netServer() = {};
  // netServer() has just been emptied, because the uploads above left an address in it and the
  // read would then not ask for one.
  prompts().clear();
  prompts().answerYes().answerText(QStringLiteral("WWW.meet.localhost"));
  w.CmdView_Click();
  EXPECT_EQ(prompts().texts().last(), QStringLiteral("服务器地址须以www.开头。"));
  chair::netentry::netServer() = {};
  prompts().clear();
  prompts().answerYes().answerText(QStringLiteral("www.localhost"));
  w.CmdView_Click();
  EXPECT_EQ(prompts().texts().last(), QStringLiteral("服务器地址须至少包含两个 . 符"));
  prompts().clear();
  // No address is queued this time. The read reaches the test server, and because every upload so
  // far was stopped, it finds no options file and says that nothing is ready.
  prompts().answerYes();
  w.CmdView_Click();
  ASSERT_TRUE(waitIdle(w));
  // Read from www.localhost (the test server) without asking again.
  EXPECT_EQ(prompts().texts(), (QStringList{QStringLiteral("本操作将已上传的（如果上传成功的话）报名选项数据显示在下框，"
                                                           "可验证选项数据是否正确完整，否则不能开启报名。继续吗？"),
                                            QStringLiteral("网络报名选项还未准备就绪！")}));

  // An empty answer takes the default server; no file there yet.
  chair::netentry::netServer() = {};
  prompts().clear();
  prompts().answerYes().answerText(QString());
  w.CmdView_Click();
  ASSERT_TRUE(waitIdle(w));
  // The address is the second prompt, after the question whether to go on, and it is asked in a
  // plain input box, unlike the FTP password.
  EXPECT_EQ(prompts().prompts()[1].kind, ui::PromptKind::Input);
  EXPECT_EQ(prompts().texts().last(), QStringLiteral("网络报名选项还未准备就绪！"));

  // Collecting from a server that is gone says which units failed.
  http.stop();
  // The HTTP server has just been stopped, so each of the three units fails with a connection
  // error. That is different from a file which does not exist and which is passed over without a
  // word.
  prompts().clear();
  prompts().answerYes();
  w.Command4_Click();
  ASSERT_TRUE(waitIdle(w));
  // One line of units and the error once, however many units there are.
  const QStringList failed = prompts().texts().last().split(QLatin1Char('\n'));
  // Two lines whatever the number of units: the names joined by 、 in one, the error in the other.
  // Repeating the error for each unit would make the message grow with the meet.
  ASSERT_EQ(failed.size(), 2) << prompts().texts().last().toStdString();
  EXPECT_EQ(failed[0], QStringLiteral("以下单位的报名文件未能读取：一中、二中、三中"));
  EXPECT_FALSE(failed[1].isEmpty());
  // A collection in which nothing could be read must not leave text that the next step would add
  // as entries.
  EXPECT_TRUE(w.Text1->toPlainText().isEmpty());
  prompts().clear();
  prompts().answerYes();
  w.CmdView_Click();
  ASSERT_TRUE(waitIdle(w));
  EXPECT_TRUE(prompts().texts().last().startsWith(QStringLiteral("读取网络数据失败！")))
      << prompts().texts().last().toStdString();

  // The failed collection left the box empty, which is the state both commands have to refuse,
  // each with its own sentence and without touching the entries or writing a sheet.
  prompts().clear();
  w.CmdAddBM_Click();
  w.Command3_Click();
  EXPECT_EQ(prompts().texts(),
            (QStringList{QStringLiteral("下表未正确显示各单位报名数据！检查是否已开启报名，各单位是否进行了报名？"),
                         QStringLiteral("报名内容为空，请先点“汇总显示”")}));

  // The count lives in the shared module data and not in the window, so it can be emptied here
  // without loading the form again. The check comes before the question about the school, hence a
  // single prompt.
  chair::vz().unitCount = 0;
  prompts().clear();
  w.Command4_Click();
  EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("单位没有输入。")});
}

// Feeds the text box directly, without servers, to see how CmdAddBM_Click treats entries that are
// incomplete or belong to nobody.
TEST_F(WindowsTest, AddingCollectedEntriesSkipsShortItemsAndCountsRows) {
  meet();
  FrmApply& apply = loadForm<FrmApply>();
  FrmNetS& w = netS();
  // Four entries, two of them usable. “跳远,张三” lacks the group and is counted as short, 100米 of 张三
  // and of 李四 are added, and the block of 九中, a unit the table lacks, is passed over and appears
  // in neither count.
  w.Text1->setPlainText(QStringLiteral("[二中]\r\n100米,张三,男甲;\r\n跳远,张三;\r\n100米,李四,公开;\r\n[二中]\r\n[九中]\r\n100米,x,男甲;\r\n[九中]"));
  w.CmdAddBM_Click();
  EXPECT_EQ(prompts().texts(),
            QStringList{QStringLiteral("已将 2名选手的报名资料加入到报名表中（ID以‘新’字开头）。"
                                       "另有 1 条报名内容不足三项（项目、姓名、分组），未加入。")});
  ASSERT_EQ(apply.Adodc1.recordCount(), 2);
  EXPECT_EQ(apply.Adodc1.valueAt(1, 2).toString(), QString());  // a group without 男 or 女
}

// Takes an entry sheet through every way the import can end. Each ending but the good one must
// leave the working copy at the number of rows it had.
TEST_F(WindowsTest, EntrySheetImportAllOrNothing) {
  meet();
  // The existing temporary ID decides the numbering later on: with 新3 in the table, the two
  // imported rows must become 新4 and 新5.
  insert(QStringLiteral("运动员"), {QStringLiteral("ID"), QStringLiteral("姓名")}, {QStringLiteral("新3"), QStringLiteral("甲")});
  FrmApply& apply = loadForm<FrmApply>();
  // The headings carry leading blanks, as in the blank sheet the window saves. Another test
  // imports the same headings without them, and both have to be accepted.
  const QStringList header{QStringLiteral("序号"), QStringLiteral(" 姓名"), QStringLiteral(" 性别"),
                           QStringLiteral(" 单位"), QStringLiteral(" 分组"), QStringLiteral(" 项目")};
  const QString good = folder + QStringLiteral("/一中.xlsx");
  writeXlsx(good, {header,
                   {QStringLiteral("1"), QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("一中"),
                    QStringLiteral("男甲"), QStringLiteral("100米")},
                   {QStringLiteral("2"), QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("一中"),
                    QStringLiteral("男甲"), QStringLiteral("跳远")}});
  const QString bad = folder + QStringLiteral("/二中.xlsx");
  // The first row is valid and the second names a group the catalogue lacks, which shows that no
  // row is taken before all are checked. The extra sheet name makes the import ask which sheet to
  // read.
  writeXlsx(bad, {header,
                  {QStringLiteral("1"), QStringLiteral("李四"), QStringLiteral("女"), QStringLiteral("二中"),
                   QStringLiteral("女甲"), QStringLiteral("100米")},
                  {QStringLiteral("2"), QStringLiteral("王五"), QStringLiteral("女"), QStringLiteral("二中"),
                   QStringLiteral("女乙"), QStringLiteral("100米")}},
             {QStringLiteral("说明")});

  const QString q1 = QStringLiteral("接下来对报名文件的内容进行检查,并逐项提示需要改正的不合格内容,请耐心配合,按项修改后再重新导入!继续吗?");
  const QString q2 = QStringLiteral("祝贺你已通过报名文件的检查，接下来装入报名内容,这需要一段时间,请在这期间耐心等待,"
                                    "不要进行任何键盘和鼠标的操作,直到出现完整的报名窗口内容,继续吗?");

  // The entries window's menu opens the import window.
  apply.mnuM->trigger();
  // The form has to exist before its visibility can be asked for, so a null stops the test here
  // instead of crashing on the next line.
  ASSERT_NE(chair::loadedForm<FrmDaoRu>(), nullptr);
  EXPECT_TRUE(chair::loadedForm<FrmDaoRu>()->isVisible());

  // One bad row: nothing added, the window stays.
  prompts().answerFile(bad).answerChoice(0).answerYes();
  loadForm<FrmDaoRu>().CmdDaoRu_Click();
  // The place is given in the sheet's own numbers: column 5 is the group and row 3 the second
  // entry, as the heading is row 1.
  EXPECT_EQ(prompts().texts(),
            (QStringList{QStringLiteral("打开报名文件"), QStringLiteral("请选择工作表："), q1,
                         QStringLiteral("拟报表中有运动员：  2  人次。"),
                         QStringLiteral("分组名称超出规定的范围！请对照分组表的组码改正 5列 3行内容！请修改存盘后再导入。")}));
  // The one row is 新3 from the table; the valid entry of 李四 was not let in.
  EXPECT_EQ(apply.Adodc1.recordCount(), 1);
  EXPECT_NE(chair::loadedForm<FrmDaoRu>(), nullptr);

  // 取消 while the sheet is read: nothing taken, nothing more said.
  prompts().clear();
  prompts().answerFile(good).cancelProgressAt(1);
  loadForm<FrmDaoRu>().CmdDaoRu_Click();
  // No questions follow the file dialog, so a cancelled read is told by neither an error nor a
  // confirmation.
  EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("打开报名文件")});
  ASSERT_EQ(prompts().progresses().size(), 1);
  EXPECT_EQ(prompts().progresses()[0].text, QStringLiteral("正在读取“一中.xlsx”……"));
  EXPECT_TRUE(prompts().progresses()[0].cancelled);
  EXPECT_EQ(apply.Adodc1.recordCount(), 1);
  EXPECT_NE(chair::loadedForm<FrmDaoRu>(), nullptr);

  // A good sheet: the window closes, then the rows join the working copy.
  prompts().clear();
  // No sheet choice is queued because this workbook has a single sheet. The two Yes answers belong
  // to the check and to the import after it.
  prompts().answerFile(good).answerYes().answerYes();
  loadForm<FrmDaoRu>().CmdDaoRu_Click();
  EXPECT_EQ(prompts().texts(),
            (QStringList{QStringLiteral("打开报名文件"), q1, QStringLiteral("拟报表中有运动员：  2  人次。"), q2}));
  // The window closes itself from inside its own handler. Its removal is looked for only after
  // pending events have run.
  settle();
  EXPECT_EQ(chair::loadedForm<FrmDaoRu>(), nullptr);
  ASSERT_EQ(apply.Adodc1.recordCount(), 3);
  EXPECT_EQ(apply.Adodc1.rowValues(1).mid(0, 6),
            (QVariantList{QStringLiteral("新4"), QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("一中"),
                          QStringLiteral("男甲"), QStringLiteral("100米")}));
  EXPECT_EQ(apply.Adodc1.valueAt(2, 0).toString(), QStringLiteral("新5"));
  // Still the one row put in at the start: the import changed the working copy, and the table
  // waits until the entries window saves.
  EXPECT_EQ(rowTexts(QStringLiteral("运动员"), {QStringLiteral("ID")}).size(), 1);

  // No to the second question adds nothing; a cancelled file dialog opens nothing.
  prompts().clear();
  // The sheet passes the check, then No to the last question. The row count further down has to
  // stay at 3.
  prompts().answerFile(good).answerYes().answerNo();
  loadForm<FrmDaoRu>().CmdDaoRu_Click();
  EXPECT_EQ(prompts().texts().last(), QStringLiteral("按照你的选择报名内容未导入，请自行关闭EXCEL文件。"));
  prompts().clear();
  // A cancelled dialog is treated like a file that would not open and gets that sentence. The next
  // run opens the good sheet but stops at the first question, so the list below covers two clicks.
  prompts().cancelFile();
  loadForm<FrmDaoRu>().CmdDaoRu_Click();
  prompts().answerFile(good).answerNo();
  loadForm<FrmDaoRu>().CmdDaoRu_Click();
  EXPECT_EQ(prompts().texts(),
            (QStringList{QStringLiteral("打开报名文件"),
                         QStringLiteral("打开你选定的文件出错，可能不是Excel格式，或者你的系统没有按装正确的Excel程序。"),
                         QStringLiteral("打开报名文件"), q1,
                         QStringLiteral("按照您的选择将不进行报名文件的导入,请自行关闭报名文件的EXCEL表!")}));
  EXPECT_EQ(apply.Adodc1.recordCount(), 3);

  // Without groups no row could pass the group check, so the import refuses at once, before it
  // asks for a file.
  chair::vz().groupCount = 0;
  prompts().clear();
  loadForm<FrmDaoRu>().CmdDaoRu_Click();
  EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("当前分组数为0，请到输入菜单下确定分组表！")});
}

// Saves the empty form and reads it back through the import's own heading check, so that the sheet
// handed out to units can also be taken in again.
TEST_F(WindowsTest, BlankEntrySheetPassesTheHeaderCheck) {
  FrmDaoRu& w = chair::showForm<FrmDaoRu>();
  // The grid counts from 0 and the sheet from 1, both with the heading in the first line: grid
  // cell (20, 0) is sheet cell (21, 1).
  EXPECT_EQ(w.Grid1->item(0, 1)->text(), QStringLiteral(" 姓名"));
  EXPECT_EQ(w.Grid1->item(20, 0)->text(), QStringLiteral(" 20"));
  w.CmdSave_Click();
  EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
  workbook::WorkbookReader reader;
  ASSERT_TRUE(reader.open(newestExport()));
  const int sheet = reader.sheetIndex(QStringLiteral("空白报名表"));
  ASSERT_GE(sheet, 0);
  EXPECT_EQ(reader.cell(sheet, 1, 1).toString(), QStringLiteral("序"));
  EXPECT_EQ(reader.cell(sheet, 1, 6).toString(), QStringLiteral(" 项目"));
  EXPECT_EQ(reader.cell(sheet, 2, 1).toString(), QStringLiteral(" 1"));
  EXPECT_EQ(reader.cell(sheet, 21, 1).toString(), QStringLiteral(" 20"));
  // The window's grid shows sample entries, but the saved sheet keeps only the headings and the
  // row numbers, ready to be filled in.
  EXPECT_TRUE(reader.cell(sheet, 2, 2).isNull());
  // An empty string means that the headings are accepted; otherwise the text would be the refusal
  // to show.
  EXPECT_EQ(chair::netentry::headerRefusal(chair::netentry::sheetCells(reader, sheet)), QString());
}

// A unit copying the sample writes events the meet's events can be made of:
// each one is offered by the events window's list, the relays as relays.
TEST_F(WindowsTest, SampleSheetNamesEventsAsTheEventListDoes) {
  // Gathered from the list as the window shows it, so a change in the catalogue of events is
  // noticed without a second copy of the names here.
  QStringList offered;
  const QListWidget* list = chair::showForm<chair::FrmXiang>().LstXiang;
  for (int i = 0; i < list->count(); ++i) offered << list->item(i)->text();
  FrmDaoRu& w = chair::showForm<FrmDaoRu>();
  int relays = 0;
  for (int r = 1; r <= 20; ++r) {
    const QString event = w.Grid1->item(r, 5)->text();
    EXPECT_TRUE(offered.contains(event)) << r << ' ' << event.toStdString();
    // In the sample a relay is entered under a team name that begins with the unit's name, so
    // column 1 starts with column 3. Such a row has to name an event that isRelayEvent recognises.
    if (w.Grid1->item(r, 1)->text().startsWith(w.Grid1->item(r, 3)->text())) {
      EXPECT_TRUE(chair::isRelayEvent(event)) << r;
      ++relays;
    }
  }
  // Without this count the relay check could pass by never being reached.
  EXPECT_EQ(relays, 4);
  EXPECT_EQ(w.Grid1->item(9, 5)->text(), QStringLiteral("4*100米"));
}

// Goes through the life of the name pool: import, refused imports, check against the unit table,
// and emptying. The contents are compared in the database as well as in the window's recordset.
TEST_F(WindowsTest, NamePoolFillEmptyAndTest) {
  meet();
  FrmINname& w = chair::showForm<FrmINname>();
  insert(QStringLiteral("名单"), {QStringLiteral("单位"), QStringLiteral("姓名")}, {QStringLiteral("一中"), QStringLiteral("甲")});
  // The row was inserted after the window had opened, so the window's copy has to be read again to
  // know it.
  EXPECT_TRUE(w.Adodc1.requery());
  const QString sheet = folder + QStringLiteral("/名单.xlsx");
  // The blanks around 二中 are trimmed, while the one inside “李 四” stays, unlike in the collected
  // entries. Row 4 has a unit but no name and counts as empty, so reading ends there and 赵六 in row
  // 5 is left out.
  writeXlsx(sheet, {{QStringLiteral("单位"), QStringLiteral("姓名")},
                    {QStringLiteral(" 二中 "), QStringLiteral("李 四")},
                    {QStringLiteral("三中"), QStringLiteral("王五")},
                    {QStringLiteral("三中")},
                    {QStringLiteral("一中"), QStringLiteral("赵六")}});
  const QString question = QStringLiteral(
      "接下来按EXCEL名单文件的内容进行导入,要求第一列为单位名称,第二列为姓名，单位和姓名的内容从第2行开始不能有空行"
      "（遇空行则忽略空行后的内容，只导入自第2行到空行前一行的内容）,目前文件符合这些要求吗？如符合则继续导入，"
      "如不符合则请按要求修改保存后再重新导入!现在导入吗?");
  prompts().answerFile(sheet).answerYes();
  w.CMDIN_Click();
  EXPECT_EQ(prompts().texts(), (QStringList{QStringLiteral("打开名单文件"), question,
                                            QStringLiteral("导入结束在空行:第  4 行。"),
                                            QStringLiteral("请自行关闭名单文件的EXCEL表! \"")}));
  // The import adds to the pool and does not replace it: 甲 was there before and stays first.
  const QList<QStringList> pool{{QStringLiteral("一中"), QStringLiteral("甲")},
                                {QStringLiteral("二中"), QStringLiteral("李 四")},
                                {QStringLiteral("三中"), QStringLiteral("王五")}};
  EXPECT_EQ(rowTexts(QStringLiteral("名单"), {QStringLiteral("单位"), QStringLiteral("姓名")}), pool);
  EXPECT_EQ(w.Adodc1.recordCount(), 3);

  // A unit the table lacks: the pool stays as it was.
  const QString wrong = folder + QStringLiteral("/错.xlsx");
  // Row 1 is empty and is not complained about, as names start in row 2. The valid name 丙 in row 2
  // must not get in either, since 九中 in row 3 is unknown.
  writeXlsx(wrong, {{}, {QStringLiteral("一中"), QStringLiteral("丙")}, {QStringLiteral("九中"), QStringLiteral("丁")}});
  prompts().clear();
  prompts().answerFile(wrong).answerYes();
  w.CMDIN_Click();
  EXPECT_EQ(prompts().texts().last(),
            QStringLiteral("当前系统单位表中没有找到第  3 行的单位： 九中 ,单位名称不在单位表内则不能导入！"
                           "须检查文本是否写错或格式不对,请改正存盘后再重新导入。"));
  EXPECT_EQ(rowTexts(QStringLiteral("名单"), {QStringLiteral("单位"), QStringLiteral("姓名")}), pool);
  prompts().clear();
  prompts().answerFile(wrong).answerNo();
  w.CMDIN_Click();
  EXPECT_EQ(prompts().texts().last(), QStringLiteral("按照您的选择将暂不进行报名文件的导入,请自行关闭名单文件的EXCEL表!"));
  // 取消 while the list is read: the pool stays, nothing more is said.
  prompts().clear();
  prompts().answerFile(wrong).cancelProgressAt(1);
  w.CMDIN_Click();
  EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("打开名单文件")});
  EXPECT_EQ(prompts().progresses().value(0).answer, QStringLiteral("Cancel"));
  EXPECT_EQ(rowTexts(QStringLiteral("名单"), {QStringLiteral("单位"), QStringLiteral("姓名")}), pool);

  // Emptying: No keeps the pool, Yes empties it.
  prompts().clear();
  prompts().answerNo();
  w.cmdDel_Click();
  EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("确实要删除所有行吗？")});
  EXPECT_EQ(w.Adodc1.recordCount(), 3);

  // Testing: a row whose unit is not in the unit table asks; No closes.
  insert(QStringLiteral("名单"), {QStringLiteral("单位"), QStringLiteral("姓名")}, {QStringLiteral("一 中"), QStringLiteral("戊")});
  // The added unit is written “一 中”. Its inner blank makes it a different name from 一中, and it is
  // the pool's fourth row, the number given in the question.
  EXPECT_TRUE(w.Adodc1.requery());
  prompts().clear();
  // Yes goes on to the end of the pool. The window closes after the final message too, as the
  // check below shows.
  prompts().answerYes();
  w.Command1_Click();
  EXPECT_EQ(prompts().texts(),
            (QStringList{QStringLiteral("名单中第 4 行的单位“一 中”不在单位表已输入的单位之中！继续检测吗？（选“否”将立即关闭本窗口）"),
                         QStringLiteral("名单全表已检测完毕，除已提示的以外，各单位名称均在单位表中。")}));
  settle();
  EXPECT_EQ(chair::loadedForm<FrmINname>(), nullptr);

  FrmINname& again = chair::showForm<FrmINname>();
  prompts().clear();
  prompts().answerYes();
  again.cmdDel_Click();
  EXPECT_EQ(again.Adodc1.recordCount(), 0);
  EXPECT_TRUE(rowTexts(QStringLiteral("名单"), {QStringLiteral("姓名")}).isEmpty());
  prompts().clear();
  // An empty pool has nothing to complain about and goes straight to the final message, so no
  // answer is queued.
  again.Command1_Click();
  EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("名单全表已检测完毕，除已提示的以外，各单位名称均在单位表中。")});
}

// The network entry window is loaded together with the main one but stays hidden. The menu has to
// show that very form and not create a second one with empty boxes.
TEST_F(WindowsTest, MainWindowLoadsNetworkEntryHiddenAndOpensBothWindows) {
  meet();
  chair::FrmChair& main = loadForm<chair::FrmChair>();
  FrmNetS* netS = chair::loadedForm<FrmNetS>();
  ASSERT_NE(netS, nullptr);
  EXPECT_FALSE(netS->isVisible());
  ASSERT_TRUE(main.mnuNetBM->isEnabled());
  ASSERT_TRUE(main.mnuIN->isEnabled());
  main.mnuNetBM->trigger();
  EXPECT_EQ(chair::loadedForm<FrmNetS>(), netS);
  EXPECT_TRUE(netS->isVisible());
  // This button hides the window without unloading it, as closing it does.
  netS->Command1_Click();
  EXPECT_FALSE(netS->isVisible());
  main.mnuIN->trigger();
  ASSERT_NE(chair::loadedForm<FrmINname>(), nullptr);
  EXPECT_TRUE(chair::loadedForm<FrmINname>()->isVisible());
}

// The five frames lie on top of each other: the chosen step's frame alone is
// seen, none of the others shows through it.
TEST_F(WindowsTest, EachTabShowsOnlyItsOwnFrame) {
  FrmNetS& w = netS();
  w.show();
  // The order jumps between the tabs and ends at the first, so that a frame left visible by an
  // earlier choice would lie under or over a later one.
  for (int tab : {4, 1, 0}) {
    w.TabStrip1->setCurrentIndex(tab);
    // Lets the window handle the change of tab before it is drawn into a picture.
    QCoreApplication::processEvents();
    QFrame* front = w.FrmNetBM[tab];
    // The window's picture, cut to the frame's place, must equal the frame drawn by itself. Any
    // pixel of another frame on top or showing through makes them differ.
    EXPECT_EQ(w.grab(front->geometry()).toImage(), front->grab().toImage()) << tab;
  }
  w.Command1_Click();
}

// A workbook whose reading goes wrong, however badly, is refused with a
// message and both import windows stay usable.
TEST_F(WindowsTest, HostileWorkbookIsRefusedAndTheWindowsGoOn) {
  meet();
  const QString path = folder + QStringLiteral("/坏.xls");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0'));
  f.close();
  // The variable tells the replacement reader how to fail, and it has to be set before the import
  // starts that program. Both switches act on the whole process and are undone below, or later
  // .xls reads would fail as well.
  setenv("MEET_TEST_XLS_FAULT", "crash", 1);
  workbook::detail::useXlsHelper(testenv::faultyXlsReader());
  FrmINname& names = chair::showForm<FrmINname>();
  prompts().answerFile(path);
  names.CMDIN_Click();
  prompts().answerFile(path);
  loadForm<FrmDaoRu>().CmdDaoRu_Click();
  workbook::detail::useXlsHelper(QString());
  unsetenv("MEET_TEST_XLS_FAULT");
  // The helper's crash is told as what it is, naming the file, alone: the
  // file is not called something other than Excel.
  const QString stopped = "读取工作簿“" + QDir::toNativeSeparators(path) + "”的程序未读完就停止了，未读取。";
  // Two clicks, two prompts each: the file dialog and the reader's sentence. The same helper
  // serves both windows, so they tell the crash in the same words.
  EXPECT_EQ(prompts().texts(),
            (QStringList{QStringLiteral("打开名单文件"), stopped, QStringLiteral("打开报名文件"), stopped}));
  EXPECT_EQ(names.Adodc1.recordCount(), 0);
  // What is no workbook at all is the one the windows call maybe not Excel.
  const QString text = folder + QStringLiteral("/名单.xlsx");
  QFile t(text);
  ASSERT_TRUE(t.open(QIODevice::WriteOnly));
  // Plain text under a workbook's name, so the refusal has to come from the contents and not from
  // the extension.
  t.write("单位,姓名\n");
  t.close();
  prompts().clear();
  prompts().answerFile(text);
  names.CMDIN_Click();
  prompts().answerFile(text);
  loadForm<FrmDaoRu>().CmdDaoRu_Click();
  // The message has two lines: the window's own sentence, which differs between the two imports,
  // and then the reader's reason naming the file.
  const QString notExcel = "\n文件“" + QDir::toNativeSeparators(text) + "”不是 Excel 工作簿";
  EXPECT_EQ(prompts().texts(),
            (QStringList{QStringLiteral("打开名单文件"), QStringLiteral("打开你选定的文件出错，可能不是Excel格式！") + notExcel,
                         QStringLiteral("打开报名文件"),
                         QStringLiteral("打开你选定的文件出错，可能不是Excel格式，或者你的系统没有按装正确的Excel程序。") +
                             notExcel}));
  EXPECT_EQ(names.Adodc1.recordCount(), 0);

  // A package of the same format whose main part is a document or a
  // presentation is no workbook either, however it is named.
  const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  // Each entry gives the file name, the path of the main part and its contents. The names end in
  // .xlsx, so only the main part can give them away.
  const std::tuple<QString, QString, QByteArray> others[] = {
      {QStringLiteral("/报名.docx.xlsx"), QStringLiteral("word/document.xml"),
       "<w:document xmlns:w=\"urn:w\"><w:body><w:p/></w:body></w:document>"},
      {QStringLiteral("/报名.pptx.xlsx"), QStringLiteral("ppt/presentation.xml"),
       "<p:presentation xmlns:p=\"urn:p\"><p:sldIdLst/></p:presentation>"},
  };
  for (const auto& [name, main, root] : others) {
    const QString other = folder + name;
    // The smallest package that still leads to a main part: the root relationships point to it,
    // and the reader has to follow them to learn that it is no workbook.
    ASSERT_TRUE(ziputil::write(
        other, {{"[Content_Types].xml", "<Types/>"},
                {"_rels/.rels", "<Relationships><Relationship Id=\"rId1\" Type=\"" + rel +
                                    "/officeDocument\" Target=\"" + main.toUtf8() + "\"/></Relationships>"},
                {main, root}}));
    prompts().clear();
    prompts().answerFile(other);
    names.CMDIN_Click();
    prompts().answerFile(other);
    loadForm<FrmDaoRu>().CmdDaoRu_Click();
    const QString notWorkbook = "\n文件“" + QDir::toNativeSeparators(other) + "”不是有效的 Excel 工作簿";
    EXPECT_EQ(prompts().texts(),
              (QStringList{QStringLiteral("打开名单文件"),
                           QStringLiteral("打开你选定的文件出错，可能不是Excel格式！") + notWorkbook,
                           QStringLiteral("打开报名文件"),
                           QStringLiteral("打开你选定的文件出错，可能不是Excel格式，或者你的系统没有按装正确的Excel程序。") +
                               notWorkbook}))
        << name.toStdString();
  }
  EXPECT_EQ(names.Adodc1.recordCount(), 0);

  // Whatever an import throws after a good read ends at the button, told as
  // what failed, naming the workbook.
  const QString good = folder + QStringLiteral("/名单.xlsx");
  writeXlsx(good, {{QStringLiteral("单位"), QStringLiteral("姓名")}});
  prompts().clear();
  // Calls the guard directly, since a failure after a successful read is hard to bring about from
  // a window. The guard supplies the reader and has to catch whatever the function throws.
  chair::netentry::guardedImport([&](workbook::WorkbookReader& reader) {
    ASSERT_TRUE(reader.open(good));
    // Left set on purpose when the exception flies. The guard has to take the wait cursor away,
    // which the last check of this test confirms.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    throw std::bad_alloc();
  });
  chair::netentry::guardedImport([&](workbook::WorkbookReader& reader) {
    ASSERT_TRUE(reader.open(good));
    // The exception's own words are meant for programmers; the expected message says only that the
    // program failed, and for which workbook.
    throw std::runtime_error("no words of this reach the user");
  });
  // Nothing has been opened here, so there is no name to give and the message is the form without
  // one.
  chair::netentry::guardedImport([](workbook::WorkbookReader&) { throw std::bad_alloc(); });
  const QString shown = QDir::toNativeSeparators(good);
  EXPECT_EQ(prompts().texts(), (QStringList{"导入工作簿“" + shown + "”时内存不足，未能导入。",
                                            "导入工作簿“" + shown + "”时程序出错，未能导入。",
                                            QStringLiteral("导入工作簿时内存不足，未能导入。")}));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Both imports offer first every kind of workbook the reader reads. A pipe
// nobody writes, whatever its name, and a device are refused at once naming
// the file, as the other stations' readers refuse them; Excel's binary
// workbook is told as the kind it is. Each by the reader's sentence alone:
// none of them is called maybe not Excel.
TEST_F(WindowsTest, ImportsOfferEveryKindReadAndTellWhatTheyCannotRead) {
  meet();
  FrmINname& names = chair::showForm<FrmINname>();
  const QString xlsb = folder + QStringLiteral("/名单.xlsb");
  ASSERT_TRUE(ziputil::write(xlsb, ziputil::binaryWorkbook()));
  // Opening a pipe for reading normally waits for a writer, and here none comes, so the file's
  // kind has to be found out before it is opened. The pipes differ in extension to show that the
  // name plays no part.
  const testenv::UnwrittenPipe pipes[] = {testenv::UnwrittenPipe(folder + QStringLiteral("/管道.xlsx")),
                                          testenv::UnwrittenPipe(folder + QStringLiteral("/管道.xls")),
                                          testenv::UnwrittenPipe(folder + QStringLiteral("/管道"))};
  const QString noPlainFile = QStringLiteral("“%1”不是普通文件，无法读取。");
  // The sentences hold %1 for the path, filled in inside the loop. /dev/zero is the device among
  // the cases: it never reaches an end, so reading it whole could not finish.
  const struct {
    QString path, told;
  } cases[] = {
      {folder + QStringLiteral("/管道.xlsx"), noPlainFile},
      {folder + QStringLiteral("/管道.xls"), noPlainFile},
      {folder + QStringLiteral("/管道"), noPlainFile},
      {QStringLiteral("/dev/zero"), noPlainFile},
      {xlsb, QStringLiteral("工作簿“%1”是 Excel 二进制工作簿（.xlsb），本程序不能读取，未读取。"
                            "请在 Excel 中把它另存为 .xlsx 工作簿，再读取另存的文件。")},
  };
  for (const auto& c : cases) {
    const QString told = c.told.arg(QDir::toNativeSeparators(c.path));
    prompts().clear();
    prompts().answerFile(c.path);
    names.CMDIN_Click();
    prompts().answerFile(c.path);
    loadForm<FrmDaoRu>().CmdDaoRu_Click();
    EXPECT_EQ(prompts().texts(),
              (QStringList{QStringLiteral("打开名单文件"), told, QStringLiteral("打开报名文件"), told}))
        << c.path.toStdString();
    // Each window's click gives a dialog and then a message, so the file dialogs are prompts 0 and
    // 2. The first filter is the one offered at once, and .xlsb is missing from it because it
    // cannot be read.
    for (const int dialog : {0, 2})
      EXPECT_EQ(prompts().prompts().value(dialog).filter,
                QStringLiteral("Excel 文件 (*.xlsx *.xlsm *.xltx *.xltm *.xls *.xlt);;所有文件 (*)"));
  }
  for (const auto& pipe : pipes) {
    EXPECT_TRUE(pipe.made());
    EXPECT_FALSE(pipe.released());
  }
  EXPECT_EQ(names.Adodc1.recordCount(), 0);
}

// Memory that runs out while the rows just imported are read again, into
// the pool's grid or the entries' grids: the rows are in, and the import
// says so, naming the workbook, never that nothing was imported.
TEST_F(WindowsTest, AnImportWhoseRowsCannotBeReadBackSaysTheyAreIn) {
  // Separates two failures that look alike to a user: an import that did not happen and one that
  // did but could not be shown. Mistaking the second for the first would lead to the same rows
  // being imported twice.
  meet();
  const QString pool = folder + QStringLiteral("/名单.xlsx");
  writeXlsx(pool, {{QStringLiteral("单位"), QStringLiteral("姓名")},
                   {QStringLiteral("一中"), QStringLiteral("甲")},
                   {QStringLiteral("二中"), QStringLiteral("乙")}});
  const QString entries = folder + QStringLiteral("/一中.xlsx");
  writeXlsx(entries, {{QStringLiteral("序号"), QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("单位"),
                       QStringLiteral("分组"), QStringLiteral("项目")},
                      {QStringLiteral("1"), QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("一中"),
                       QStringLiteral("男甲"), QStringLiteral("100米")},
                      {QStringLiteral("2"), QStringLiteral("李四"), QStringLiteral("男"), QStringLiteral("一中"),
                       QStringLiteral("男甲"), QStringLiteral("跳远")}});
  // The grid's copy is rebuilt from the rows read again: the first rebuild
  // runs out of memory.
  const auto throwOnce = [](db::Recordset& rs) {
    // The flag is shared with the connected function, which outlives this lambda's call. It is
    // cleared before the throw, so one reset fails and later ones pass. The function runs inside
    // the emit, so the exception travels into the code that is reading the rows again.
    auto armed = std::make_shared<bool>(true);
    return QObject::connect(&rs, &db::Recordset::reset, [armed] {
      if (std::exchange(*armed, false)) throw std::bad_alloc();
    });
  };

  FrmINname& names = chair::showForm<FrmINname>();
  // Planted after the window is shown, since its first load would otherwise use up the one
  // failure.
  QMetaObject::Connection planted = throwOnce(names.Adodc1);
  prompts().answerFile(pool).answerYes();
  names.CMDIN_Click();
  QObject::disconnect(planted);
  const QStringList namesTold = prompts().texts();
  // File dialog, question, the failed reading back, the end of the list and the reminder to close
  // the file: five in all. The import carries on with its usual closing messages after the
  // failure.
  ASSERT_EQ(namesTold.size(), 5) << namesTold.join('\n').toStdString();
  // The workbook has 3 rows, so row 4 is named as the empty one where reading stopped, although
  // the sheet simply ends there.
  EXPECT_EQ(namesTold.mid(2), (QStringList{"工作簿“" + QDir::toNativeSeparators(pool) + "”已导入，但名单表未能重新读出：内存不足。",
                                           QStringLiteral("导入结束在空行:第  4 行。"),
                                           QStringLiteral("请自行关闭名单文件的EXCEL表! \"")}));
  // Read from the table itself, not from the recordset whose rebuild was made to fail.
  EXPECT_EQ(rowTexts(QStringLiteral("名单"), {QStringLiteral("单位"), QStringLiteral("姓名")}),
            (QList<QStringList>{{QStringLiteral("一中"), QStringLiteral("甲")},
                                {QStringLiteral("二中"), QStringLiteral("乙")}}));

  FrmApply& apply = loadForm<FrmApply>();
  const int before = apply.Adodc1.recordCount();
  // The rows go into the recordset of FrmApply, so the failure is planted there and not in the
  // import window.
  planted = throwOnce(apply.Adodc1);
  prompts().clear();
  prompts().answerFile(entries).answerYes().answerYes();
  loadForm<FrmDaoRu>().CmdDaoRu_Click();
  QObject::disconnect(planted);
  const QStringList entriesTold = prompts().texts();
  ASSERT_FALSE(entriesTold.isEmpty());
  EXPECT_EQ(entriesTold.last(),
            "工作簿“" + QDir::toNativeSeparators(entries) + "”已导入，但报名表未能重新读出：内存不足。")
      << entriesTold.join('\n').toStdString();
  // The rows were added once and are all counted, and the label shows the new total even though
  // the first rebuild of the grid failed.
  EXPECT_EQ(apply.Adodc1.recordCount(), before + 2);
  EXPECT_EQ(apply.Label1->text(), QString::number(before + 2));
}
