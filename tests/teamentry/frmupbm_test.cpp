#include "teamentry/FrmUpBM.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QTimer>

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "chair/netentry/net_entry.h"
#include "common/network_entry_files.h"
#include "platform/ui/program_end.h"
#include "platform/ui/prompter.h"
#include "platform/ui/settings_store.h"
#include "teamentry/start_up.h"
#include "teamentry/teamentry_module.h"
#include "silent_listener.h"
#include "test_env.h"
#include "test_servers.h"
#include "ordinary_user.h"

using teamentry::FrmUpBM;
using teamentry::SheetRow;

namespace {

using testenv::waitIdle;

const QString kSchool = QStringLiteral("实验中学");
const QString kServerPrompt =
    QStringLiteral("请输入你的服务器地址：（运动会使用自有服务器的，须输入该服务器的地址；留空则使用默认服务器）");
const QString kConditions = QStringLiteral("请检查以下必要条件：1--本机已连接互联网  2--运动会主站已拟定并发布报名选项数据  "
                                           "3--校名输入准确无误（不能有错别字和空格）");
const QString kServerQuestion =
    QStringLiteral("运动会是否有自有的网站服务器？如果没有，可以使用默认服务器提供的免费上传服务（选“否”）。"
                   "须与运动会主站的选择相同，请按运动会组织者的通知选择。");


QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void putFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray gbkOf(const QString& text) {
  QByteArray b;
  EXPECT_TRUE(common::encodeEntryFile(text, &b, nullptr));
  return b;
}

class TeamentryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = testenv::freshDir("teamentry");
    qputenv("TEAMENTRY_FOLDER", folder.toLocal8Bit());
    teamentry::te().appPath.clear();
    ui::SettingsStore s;
    for (const QString& key : {common::kDefaultServerKey, common::kDefaultFtpUserKey, common::kDefaultFtpPasswordKey,
                               common::kIndexMarkerKey, common::kHttpPortKey, common::kFtpPortKey, common::kTimeoutKey})
      s.remove(key);
  }

  ui::ScriptedPrompter& prompts() { return *prompter; }

  // FTP into root, HTTP from root/httpdocs, both reading path names as GBK,
  // reached as the default server.
  void startServers() {
    root = testenv::freshDir("web");
    QDir().mkpath(root + QStringLiteral("/httpdocs"));
    ASSERT_TRUE(ftp.start(root, QStringLiteral("entry"), QStringLiteral("r37k52w19"), "gbk"))
        << ftp.output().toStdString();
    ASSERT_TRUE(http.start(root + QStringLiteral("/httpdocs"), "gbk")) << http.output().toStdString();
    putFile(root + QStringLiteral("/httpdocs/index.asp"), gbkOf(QStringLiteral("<html>运动会网络报名</html>")));
    ui::SettingsStore s;
    s.setValue(common::kDefaultServerKey, QStringLiteral("www.meet.localhost"));
    s.setValue(common::kDefaultFtpUserKey, QStringLiteral("entry"));
    s.setValue(common::kIndexMarkerKey, QStringLiteral("运动会网络报名"));
    s.setValue(common::kHttpPortKey, http.port());
    s.setValue(common::kFtpPortKey, ftp.port());
    s.setValue(common::kTimeoutKey, 10);
  }

  // The chair composes the options of a small meet and uploads them.
  void publish() {
    common::EntryOptions o;
    o.school = kSchool;
    o.eventCodes = {QStringLiteral("100米"), QStringLiteral("跳远")};
    o.groupCodes = {QStringLiteral("男甲"), QStringLiteral("女甲")};
    o.unitNames = {QStringLiteral("一中"), QStringLiteral("二中")};
    o.upperLimit = 2;
    o.lowerLimit = 1;
    o.eventsPerAthlete = 2;
    o.unitTableHasRows = true;
    o.passwords = {{QStringLiteral("一中"), QStringLiteral("111111")}, {QStringLiteral("二中"), QStringLiteral("222222")}};
    o.namePoolHasRows = true;
    o.namePool = {{QStringLiteral("一中"), QStringLiteral("张三")}, {QStringLiteral("一中"), QStringLiteral("李四")},
                  {QStringLiteral("二中"), QStringLiteral("王五")}};
    const common::ComposedFile composed = common::composeEntryOptions(o);
    ASSERT_TRUE(composed.ok());
    const chair::netentry::Transfer t{ftp.hostPort(), "GBK", 10};
    ASSERT_EQ(chair::netentry::uploadOptions(t, QStringLiteral("entry"), QStringLiteral("r37k52w19"), kSchool,
                                             gbkOf(composed.text)),
              QString());
  }

  QString serverFolder() const { return root + QStringLiteral("/httpdocs/实验中学报名目录/"); }

  // 初始化 on the default server.
  void setUp(FrmUpBM& w) {
    w.TexXiaoMing->setText(kSchool);
    prompts().cancelText();
    w.CmdSETUP_Click();
    ASSERT_TRUE(waitIdle(w));
  }

  // Picks the unit, types the password and opens the sheet with a Yes.
  void openSheet(FrmUpBM& w, const QString& unit, const QString& password) {
    w.CmbUnit->setEditText(unit);
    w.TxtMM->setText(password);
    prompts().answerYes();
    w.Command4_Click();
    ASSERT_TRUE(waitIdle(w));
  }

  // Fills sheet cell (r, c) through its drop-down, as a double-click and typing do.
  static void fill(FrmUpBM& w, int r, int c, const QString& text) {
    w.MSFlexGrid1->setCurrentCell(r - 1, c);
    w.MSFlexGrid1_DblClick();
    QComboBox* box = c == 1 ? w.CmbXiang : c == 2 ? w.CmbXM : w.CmbZu;
    ASSERT_FALSE(box->isHidden());
    box->setEditText(text);
    if (c == 1) w.CmbXiang_LostFocus();
    if (c == 2) w.CmbXM_LostFocus();
    if (c == 3) w.CmbZu_LostFocus();
  }

  static void fillRow(FrmUpBM& w, int r, const QString& e, const QString& n, const QString& g) {
    fill(w, r, 1, e);
    fill(w, r, 2, n);
    fill(w, r, 3, g);
  }

  QString folder;
  QString root;
  testservers::FtpServer ftp;
  testservers::HttpServer http;
  ui::ScopedPrompter prompter;
};

SheetRow row(const char* e, const char* n, const char* g) {
  return {QString::fromUtf8(e), QString::fromUtf8(n), QString::fromUtf8(g)};
}

// Teamentry as its main starts it, ended by SIGTERM while 初始化 waits on a
// server that never answers. Says when the transfer began and when the
// program's event loop ended. The server goes once the end is asked, and
// the transfer fails then: the end is asked during the transfer however long
// a busy machine keeps the signal.
int sigtermDuringTransfer(const QString&) {
  testenv::SilentListener silent;
  {
    ui::SettingsStore s;
    s.setValue(common::kHttpPortKey, silent.port);
    s.setValue(common::kTimeoutKey, 60);
  }
  QTimer serverGoes;
  QObject::connect(&serverGoes, &QTimer::timeout, [&silent, &serverGoes] {
    if (!ui::ending()) return;
    serverGoes.stop();
    ::close(std::exchange(silent.fd, -1));
  });
  serverGoes.start(10);
  FrmUpBM* w = teamentry::Main();
  if (!w) return 2;
  w->TexXiaoMing->setText(kSchool);
  w->ftpDomain = QStringLiteral("127.0.0.1");
  QTimer::singleShot(0, w, [w] {
    w->CmdSETUP_Click();
    std::printf("transfer\n");
    std::fflush(stdout);
    ::kill(::getpid(), SIGTERM);
  });
  const int code = QApplication::exec();
  std::printf("ended\n");
  return code;
}

[[maybe_unused]] const bool stationRegistered =
    (testenv::setStationMain(&sigtermDuringTransfer, {"SIGTERM during a transfer"}), true);

}  // namespace

// A new user's way through the program, from the chair's publishing to the
// chair's collection.
// Started as an ordinary user (nobody, when the test runs as root, in a
// process of its own) on a folder that is there but that the user may not
// write, the program says why, not that the folder could not be made.
TEST(TeamentryDeathTest, AFolderTheUserMayNotWriteIsToldWhy) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto start = [] {
    char base[] = "/tmp/teamentry-XXXXXX";
    testenv::becomeOrdinaryUserIn(base);
    const QString folder = QString::fromLocal8Bit(base) + "/Teamentry";
    if (::mkdir(QFile::encodeName(folder).constData(), 0555) != 0) std::exit(3);
    qputenv("TEAMENTRY_FOLDER", QFile::encodeName(folder));
    QString error;
    const bool started = teamentry::setAppPath(&error);
    ::rmdir(QFile::encodeName(folder).constData());
    ::rmdir(base);
    std::fprintf(stderr, "%s\n", error.toUtf8().constData());
    std::exit(!started && error == "无法使用程序文件夹：没有写入文件“" + folder + "”的权限。" ? 0 : 1);
  };
  EXPECT_EXIT(start(), ::testing::ExitedWithCode(0), "");
}

TEST_F(TeamentryTest, PublishFetchEditSaveSubmitCollect) {
  startServers();
  publish();
  FrmUpBM w;
  EXPECT_FALSE(w.MSFlexGrid1->isEnabled());

  // 初始化 on a fresh folder: the default server, the lists, no password part.
  w.TexXiaoMing->setText(QStringLiteral("  实验中学 "));
  prompts().cancelText();
  w.CmdSETUP_Click();
  EXPECT_TRUE(w.busy());
  EXPECT_FALSE(w.CmdSETUP->isEnabled());
  ASSERT_TRUE(waitIdle(w));
  EXPECT_TRUE(w.CmdSETUP->isEnabled());
  EXPECT_EQ(prompts().texts(), QStringList{kServerPrompt});
  EXPECT_EQ(w.ftpDomain, QStringLiteral("www.meet.localhost"));
  QStringList events, groups, units;
  for (int i = 0; i < w.CmbXiang->count(); ++i) events << w.CmbXiang->itemText(i);
  for (int i = 0; i < w.CmbZu->count(); ++i) groups << w.CmbZu->itemText(i);
  for (int i = 0; i < w.CmbUnit->count(); ++i) units << w.CmbUnit->itemText(i);
  EXPECT_EQ(events, (QStringList{QStringLiteral("100米"), QStringLiteral("跳远")}));
  EXPECT_EQ(groups, (QStringList{QStringLiteral("男甲"), QStringLiteral("女甲")}));
  EXPECT_EQ(units, (QStringList{QStringLiteral("一中"), QStringLiteral("二中")}));
  EXPECT_EQ(w.ArrXM, events);
  EXPECT_EQ(w.xmRSmax, 2);
  EXPECT_EQ(w.xmRSmin, 1);
  EXPECT_EQ(w.nameXSmax, 2);
  EXPECT_TRUE(w.TxtNet->toPlainText().startsWith(QStringLiteral("[校名]\n实验中学")));
  EXPECT_FALSE(w.TxtNet->toPlainText().contains(QStringLiteral("[报名密码]")));
  EXPECT_FALSE(w.TxtNet->toPlainText().contains(QStringLiteral("名单]")));

  // The unit pick fills the names.
  w.CmbUnit->setCurrentIndex(0);
  w.CmbUnit_Click();
  ASSERT_EQ(w.CmbXM->count(), 2);
  EXPECT_EQ(w.CmbXM->itemText(1), QStringLiteral("李四"));

  // A wrong password is refused; the right one opens an empty sheet.
  prompts().clear();
  w.TxtMM->setText(QStringLiteral("222222"));
  w.Command4_Click();
  EXPECT_EQ(prompts().texts(),
            QStringList{QStringLiteral("单位名称或报名密码不正确！请向运动会组织者索要你单位的网络报名密码！")});
  EXPECT_FALSE(w.MSFlexGrid1->isEnabled());
  EXPECT_EQ(w.TxtMM->echoMode(), QLineEdit::Password);
  prompts().clear();
  openSheet(w, QStringLiteral("一中"), QStringLiteral(" 111111 "));
  EXPECT_EQ(prompts().texts(),
            (QStringList{QStringLiteral("当前单位是：一中 继续吗？"),
                         QStringLiteral("密码正确，请在当前报名表中进行报名内容的编辑（添加新行-鼠标双击空白单元格-选取报名栏目内容），然后提交。"),
                         QStringLiteral("[一中]  尚无报名内容。")}));
  EXPECT_TRUE(w.MSFlexGrid1->isEnabled());
  EXPECT_EQ(w.entryRows(), 0);

  // Rows added, filled by double-click, one deleted.
  for (int i = 0; i < 4; ++i) w.CmdAdd_Click();
  fillRow(w, 1, QStringLiteral("100米"), QStringLiteral("张 三"), QStringLiteral("男甲"));
  fillRow(w, 2, QStringLiteral("跳远"), QStringLiteral("错行"), QStringLiteral("男甲"));
  fillRow(w, 3, QStringLiteral("跳远"), QStringLiteral("李四"), QStringLiteral("男甲"));
  fillRow(w, 4, QStringLiteral("100米"), QStringLiteral("李四"), QStringLiteral("男甲"));
  w.MSFlexGrid1->setCurrentCell(1, 2);
  w.Command3_Click();
  EXPECT_EQ(w.sheetRows(), (QVector<SheetRow>{row("100米", "张 三", "男甲"), row("跳远", "李四", "男甲"),
                                              row("100米", "李四", "男甲")}));

  // Saved to local disk and opened again.
  prompts().clear();
  w.Command1_Click();
  const QString local = folder + QStringLiteral("/一中.txt");
  EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("已将报名表内容保存到：") + local +
                                           QStringLiteral(" 文件里，请记住该文件名和所在目录!以便必要时打开该文件重新上传或编辑。")});
  const QByteArray saved = gbkOf(QStringLiteral("[一中]\r\n100米,张三,男甲;\r\n跳远,李四,男甲;\r\n100米,李四,男甲;\r\n[一中]\r\n"));
  EXPECT_EQ(fileBytes(local), saved);
  EXPECT_EQ(w.cellText(1, 2), QStringLiteral("张三"));
  const QVector<SheetRow> sheet = w.sheetRows();
  w.setEntryRows(0);
  prompts().clear();
  prompts().answerFile(local);
  w.Command2_Click();
  EXPECT_TRUE(prompts().texts().size() == 1) << prompts().texts().join('\n').toStdString();
  EXPECT_EQ(prompts().last().kind, ui::PromptKind::OpenFile);
  EXPECT_EQ(prompts().last().filter, QStringLiteral("文本文件(*.txt)"));
  EXPECT_EQ(w.sheetRows(), sheet);

  // 提交报名表 refuses a bad row, then a broken limit.
  w.CmdAdd_Click();
  fillRow(w, 4, QStringLiteral("铅球"), QStringLiteral("王五"), QStringLiteral("男甲"));
  prompts().clear();
  w.Command5_Click();
  EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("第  4 行报名 项目 内容与规定的选项数据不符！请更正！")});
  EXPECT_EQ(w.MSFlexGrid1->currentRow(), 3);
  EXPECT_EQ(w.MSFlexGrid1->currentColumn(), 1);
  fill(w, 4, 1, QStringLiteral("100米"));
  prompts().clear();
  w.Command5_Click();
  EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("100米 有  3 人次报名，超过项目报名人数上限： 2")});
  EXPECT_FALSE(QFile::exists(serverFolder() + QStringLiteral("一中.txt")));

  // Then it uploads to the default server: the probe passes.
  w.Command3_Click();
  prompts().clear();
  prompts().answerYes().answerNo();
  w.Command5_Click();
  ASSERT_TRUE(waitIdle(w));
  const QStringList texts = prompts().texts();
  ASSERT_EQ(texts.size(), 3) << texts.join('\n').toStdString();
  EXPECT_TRUE(texts[0].startsWith(QStringLiteral("共有  3  行有效数据！ 数据已准备好")));
  EXPECT_EQ(texts[1], kServerQuestion);
  EXPECT_EQ(texts[2], teamentry::submittedMessage(QStringLiteral("一中")));
  EXPECT_EQ(fileBytes(local), saved);
  EXPECT_EQ(fileBytes(serverFolder() + QStringLiteral("一中.txt")), saved);

  // 开启报名表编写 loads the upload back.
  w.setEntryRows(0);
  prompts().clear();
  openSheet(w, QStringLiteral("一中"), QStringLiteral("111111"));
  EXPECT_EQ(prompts().texts().size(), 2);
  EXPECT_EQ(w.sheetRows(), (QVector<SheetRow>{row("100米", "张三", "男甲"), row("跳远", "李四", "男甲"),
                                              row("100米", "李四", "男甲")}));
  EXPECT_EQ(w.MSFlexGrid1->currentRow(), 2);
  EXPECT_EQ(w.MSFlexGrid1->currentColumn(), 3);

  // The chair's collection adds the unit's entries.
  const chair::netentry::Transfer t{http.hostPort(), "GBK", 10};
  const QStringList chairUnits{QStringLiteral("一中"), QStringLiteral("二中")};
  const chair::netentry::CollectResult collected = chair::netentry::collectUnitFiles(t, kSchool, chairUnits);
  EXPECT_TRUE(collected.failedUnits.isEmpty());
  const chair::netentry::CollectedEntries entries = chair::netentry::readCollected(collected.text, chairUnits);
  ASSERT_EQ(entries.entries.size(), 3);
  EXPECT_EQ(entries.entries[1].name, QStringLiteral("李四"));
  EXPECT_EQ(entries.entries[1].event, QStringLiteral("跳远"));
  EXPECT_EQ(entries.entries[1].unit, QStringLiteral("一中"));
}

// A close while a transfer waits on a server that never answers is refused
// and the official told why; once the transfer is over and its failure told,
// the window closes.
TEST_F(TeamentryTest, ACloseDuringATransferIsRefusedUntilItEnds) {
  testenv::SilentListener silent;
  {
    ui::SettingsStore s;
    s.setValue(common::kHttpPortKey, silent.port);
    s.setValue(common::kTimeoutKey, 1);
  }
  FrmUpBM w;
  w.show();
  w.TexXiaoMing->setText(kSchool);
  w.ftpDomain = QStringLiteral("127.0.0.1");
  w.CmdSETUP_Click();
  ASSERT_TRUE(w.busy());
  EXPECT_FALSE(w.close());
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("正在与服务器传送数据，请等传送结束后再关闭。")});

  ASSERT_TRUE(waitIdle(w));
  ASSERT_EQ(prompts().texts().size(), 2);
  EXPECT_TRUE(prompts().texts()[1].startsWith(QStringLiteral("读取网络数据失败！"))) << prompts().texts()[1].toStdString();
  EXPECT_TRUE(prompts().texts()[1].endsWith(QStringLiteral("连接超时，服务器没有回应"))) << prompts().texts()[1].toStdString();
  EXPECT_TRUE(w.close());
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(prompts().texts().size(), 2);
}

// SIGTERM during a transfer: the program ends once the transfer is over, its
// outcome told (on the error output, as a box is when the system ends the
// program), exit code 0.
TEST(TeamentryEnd, SigtermDuringATransferEndsAfterIt) {
  QProcess p;
  p.start(QCoreApplication::applicationFilePath(), {"--station", "SIGTERM during a transfer"});
  ASSERT_TRUE(p.waitForFinished(60000)) << "still running";
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), QStringLiteral("transfer\nended\n"));
  const QString told = QString::fromUtf8(p.readAllStandardError());
  EXPECT_TRUE(told.contains(QStringLiteral("读取网络数据失败！"))) << told.toStdString();
}

// A failed probe, write or upload is told as what it is; nothing is reported
// as success, and only a passed probe lets anything be written.
TEST_F(TeamentryTest, FailedProbeWriteAndUploadAreReported) {
  startServers();
  publish();
  FrmUpBM w;
  setUp(w);
  openSheet(w, QStringLiteral("二中"), QStringLiteral("222222"));
  w.CmdAdd_Click();
  fillRow(w, 1, QStringLiteral("跳远"), QStringLiteral("王五"), QStringLiteral("女甲"));
  const QString local = folder + QStringLiteral("/二中.txt");
  const QString uploaded = serverFolder() + QStringLiteral("二中.txt");
  const QString probeFailed = QStringLiteral("目前尚未能连接网络，") + kConditions;

  // "否" to the confirmation: nothing written.
  prompts().clear();
  prompts().answerNo();
  w.Command5_Click();
  EXPECT_EQ(prompts().texts().size(), 1);
  EXPECT_FALSE(QFile::exists(local));

  // The default server's index page lacks its marker.
  putFile(root + QStringLiteral("/httpdocs/index.asp"), gbkOf(QStringLiteral("<html>别的网站</html>")));
  prompts().clear();
  prompts().answerYes().answerNo();
  w.Command5_Click();
  ASSERT_TRUE(waitIdle(w));
  EXPECT_EQ(prompts().texts().last(),
            probeFailed + QStringLiteral("\nhttp://www.meet.localhost:%1/index.asp 的页面中没有“运动会网络报名”，"
                                         "不是运动会的报名服务器")
                              .arg(http.port()));
  EXPECT_FALSE(QFile::exists(local));
  EXPECT_FALSE(QFile::exists(uploaded));

  // A meet's own server is checked by its options file; the typed FTP
  // password is asked masked and stays in memory.
  prompts().clear();
  prompts().answerYes().answerYes().answerText(QStringLiteral("www.meet.localhost")).answerText(QStringLiteral("entry"))
      .answerText(QStringLiteral("wrong"));
  w.Command5_Click();
  ASSERT_TRUE(waitIdle(w));
  ASSERT_EQ(prompts().prompts().size(), 6) << prompts().texts().join('\n').toStdString();
  EXPECT_EQ(prompts().prompts()[4].kind, ui::PromptKind::Password);
  EXPECT_EQ(prompts().prompts()[4].text, QStringLiteral("请输入你的FTP密码："));
  // The FTP server refuses the password: the local file stays, no success is told.
  EXPECT_TRUE(prompts().texts()[5].startsWith(QStringLiteral("二中  报名表上传失败！\n"))) << prompts().texts()[5].toStdString();
  EXPECT_TRUE(QFile::exists(local));
  EXPECT_FALSE(QFile::exists(uploaded));
  EXPECT_FALSE(fileBytes(ui::SettingsStore().fileName()).contains("wrong"));

  // A local file that cannot be written stops the submission before the upload.
  QFile::remove(local);
  teamentry::te().appPath = folder + QStringLiteral("/missing/");
  prompts().clear();
  prompts().answerYes().answerYes().answerText(QStringLiteral("www.meet.localhost")).answerText(QStringLiteral("entry"))
      .answerText(QStringLiteral("r37k52w19"));
  w.Command5_Click();
  ASSERT_TRUE(waitIdle(w));
  EXPECT_EQ(prompts().texts().last(), QStringLiteral("报名表文件写入失败：文件“") + folder +
                                         QStringLiteral("/missing/二中.txt”所在的文件夹不存在，无法写入。"));
  EXPECT_FALSE(QFile::exists(uploaded));

  // A meet's own server without the options file fails the check.
  teamentry::te().appPath = folder + QLatin1Char('/');
  QFile::remove(serverFolder() + QStringLiteral("chairDB.txt"));
  prompts().clear();
  prompts().answerYes().answerYes().answerText(QStringLiteral("www.meet.localhost")).answerText(QStringLiteral("entry"))
      .answerText(QStringLiteral("r37k52w19"));
  w.Command5_Click();
  ASSERT_TRUE(waitIdle(w));
  EXPECT_EQ(prompts().texts().last(),
            probeFailed + QStringLiteral("\n下载 http://www.meet.localhost:%1/实验中学报名目录/chairDB.txt 失败：服务器上没有这个文件")
                              .arg(http.port()));
  EXPECT_FALSE(QFile::exists(local));

  // A server that does not answer is told by its address and what failed.
  http.stop();
  prompts().clear();
  prompts().answerYes().answerNo();
  w.Command5_Click();
  ASSERT_TRUE(waitIdle(w));
  EXPECT_EQ(prompts().texts().last(),
            probeFailed + QStringLiteral("\n下载 http://www.meet.localhost:%1/index.asp 失败：服务器拒绝连接，"
                                         "请检查服务器地址和端口，以及服务器是否已开启")
                              .arg(http.port()));
  EXPECT_FALSE(QFile::exists(local));

  // Nor is it an empty sheet, or options.
  prompts().clear();
  openSheet(w, QStringLiteral("二中"), QStringLiteral("222222"));
  ASSERT_EQ(prompts().texts().size(), 3);
  EXPECT_TRUE(prompts().texts()[2].startsWith(QStringLiteral("读取网络数据失败！\n"))) << prompts().texts()[2].toStdString();
  EXPECT_TRUE(w.MSFlexGrid1->isEnabled());
  EXPECT_EQ(w.entryRows(), 0);
  prompts().clear();
  w.CmdSETUP_Click();
  ASSERT_TRUE(waitIdle(w));
  EXPECT_TRUE(prompts().texts().last().startsWith(QStringLiteral("读取网络数据失败！\n")));
  EXPECT_EQ(w.CmbUnit->count(), 2);
}

// A server whose disk is full refuses the file: the unit is told so, not a
// time-out, and the server keeps nothing that the chair would skip.
TEST_F(TeamentryTest, UploadToAFullDiskIsToldAsSuch) {
  startServers();
  publish();
  testservers::FtpServer full;
  full.setFileSizeLimit(0);
  ASSERT_TRUE(full.start(root, QStringLiteral("entry"), QStringLiteral("r37k52w19"), "gbk"))
      << full.output().toStdString();
  ui::SettingsStore().setValue(common::kFtpPortKey, full.port());
  FrmUpBM w;
  setUp(w);
  openSheet(w, QStringLiteral("二中"), QStringLiteral("222222"));
  w.CmdAdd_Click();
  fillRow(w, 1, QStringLiteral("跳远"), QStringLiteral("王五"), QStringLiteral("女甲"));
  prompts().clear();
  prompts().answerYes().answerNo();
  w.Command5_Click();
  ASSERT_TRUE(waitIdle(w));
  EXPECT_EQ(prompts().texts().last(),
            QStringLiteral("二中  报名表上传失败！\n上传 ftp://www.meet.localhost:%1/httpdocs/实验中学报名目录/二中.txt 失败："
                           "服务器拒绝存入文件，服务器的磁盘空间已满")
                .arg(full.port()));
  EXPECT_FALSE(QFile::exists(serverFolder() + QStringLiteral("二中.txt")));
}

// An options file that is not GBK text, damaged by one byte or written as
// UTF-8, is refused naming the byte; nothing of it is shown or taken.
TEST_F(TeamentryTest, OptionsFileThatIsNotGbkIsRefused) {
  startServers();
  publish();
  const QString options = serverFolder() + QStringLiteral("chairDB.txt");
  const QByteArray published = fileBytes(options);
  ASSERT_TRUE(published.startsWith(gbkOf(QStringLiteral("[校名]\r\n实验中学"))));
  QByteArray damaged = published;
  damaged.insert(8, '\xff');
  QString text;
  ASSERT_TRUE(common::decodeEntryFile(published, &text, nullptr));
  const QString refused = QStringLiteral("读取网络数据失败！\n无法读取文件：http://www.meet.localhost:%1/实验中学报名目录/"
                                         "chairDB.txt，第 ")
                              .arg(http.port());
  const struct {
    const char* what;
    QByteArray bytes;
    QString message;
  } cases[] = {
      {"one broken byte", damaged, refused + QStringLiteral("9 字节处的内容（FF CA）不是有效的 GBK 编码")},
      {"UTF-8", text.toUtf8(), QString()},
  };
  FrmUpBM w;
  for (const auto& c : cases) {
    putFile(options, c.bytes);
    prompts().clear();
    setUp(w);
    const QString said = prompts().texts().value(prompts().texts().size() - 1);
    if (!c.message.isEmpty()) EXPECT_EQ(said, c.message) << c.what;
    EXPECT_TRUE(said.startsWith(refused) && said.endsWith(QStringLiteral("不是有效的 GBK 编码"))) << said.toStdString();
    EXPECT_TRUE(w.TxtNet->toPlainText().isEmpty()) << c.what;
    EXPECT_EQ(w.CmbUnit->count(), 0) << c.what;
    EXPECT_TRUE(w.strNet.isEmpty()) << c.what;
  }
}

// The refusals before anything is read or sent.
TEST_F(TeamentryTest, RefusalsOfSetupOpenAndSubmit) {
  startServers();
  publish();
  FrmUpBM w;

  // No school; a refused server address is not kept and is asked again.
  w.CmdSETUP_Click();
  EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("校名不能为空！")});
  w.TexXiaoMing->setText(kSchool);
  prompts().clear();
  prompts().answerText(QStringLiteral("WWW.meet.cn"));
  w.CmdSETUP_Click();
  EXPECT_EQ(prompts().texts(), (QStringList{kServerPrompt, QStringLiteral("服务器地址须以www.开头。")}));
  EXPECT_TRUE(w.ftpDomain.isEmpty());
  prompts().clear();
  prompts().answerText(QStringLiteral("www.meetcn"));
  w.CmdSETUP_Click();
  EXPECT_EQ(prompts().texts(), (QStringList{kServerPrompt, QStringLiteral("服务器地址须至少包含两个 . 符")}));

  // Before 初始化 every password fails, at opening and at submission.
  w.CmbUnit->setEditText(QStringLiteral("一中"));
  w.TxtMM->setText(QStringLiteral("111111"));
  w.CmdAdd_Click();
  prompts().clear();
  w.Command4_Click();
  w.Command5_Click();
  const QString wrong = QStringLiteral("单位名称或报名密码不正确！请向运动会组织者索要你单位的网络报名密码！");
  EXPECT_EQ(prompts().texts(), (QStringList{wrong, wrong}));
  EXPECT_EQ(w.entryRows(), 0);

  // A school without a published folder: the reply shows, the lists stay empty.
  w.TexXiaoMing->setText(QStringLiteral("别的学校"));
  prompts().clear();
  prompts().cancelText();
  w.CmdSETUP_Click();
  ASSERT_TRUE(waitIdle(w));
  EXPECT_EQ(prompts().texts().last(), QStringLiteral("网络报名选项还未准备就绪！") + kConditions);
  EXPECT_FALSE(w.TxtNet->toPlainText().isEmpty());
  EXPECT_EQ(w.CmbUnit->count(), 0);

  setUp(w);
  const struct {
    const char* unit;
    const char* password;
    QString message;
  } blanks[] = {
      {" ", "111111", QStringLiteral("请输入单位后才能进行初始化！")},
      {"一中", "  ", QStringLiteral("请输入单位的报名密码才能进行报名！")},
  };
  for (const auto& b : blanks) {
    w.CmbUnit->setEditText(QString::fromUtf8(b.unit));
    w.TxtMM->setText(QString::fromUtf8(b.password));
    w.CmdAdd_Click();
    prompts().clear();
    w.Command4_Click();
    EXPECT_EQ(prompts().texts(), QStringList{b.message});
    EXPECT_EQ(w.entryRows(), 0);  // emptied first, whatever follows
    prompts().clear();
    w.Command5_Click();
    EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("单位名称和报名密码都不能为空！")});
    prompts().clear();
    w.Command1_Click();
    EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("单位名称和报名密码都不能为空！")});
  }

  // A sheet without rows, and cells that would break the file.
  w.CmbUnit->setEditText(QStringLiteral("一中"));
  w.TxtMM->setText(QStringLiteral("111111"));
  w.setEntryRows(0);
  prompts().clear();
  w.Command5_Click();
  EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("报名表内没有报名行，不能提交！")});
  w.setSheetRows({row("100米", "张,三", "男甲")});
  prompts().clear();
  w.Command5_Click();
  w.Command1_Click();
  const QString breaking =
      QStringLiteral("姓名“张,三”中含有 [ ] , ; 或换行，不能写入单位报名文件，请改正后再试！");
  EXPECT_EQ(prompts().texts(), (QStringList{breaking, breaking}));
  w.setSheetRows({row("100米", "张\xF0\x9F\x98\x80", "男甲")});
  prompts().clear();
  w.Command5_Click();
  ASSERT_EQ(prompts().texts().size(), 1);
  EXPECT_FALSE(prompts().texts()[0].startsWith(QStringLiteral("共有")));
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/一中.txt")));

  // A unit that cannot name a file.
  w.CmbUnit->setEditText(QStringLiteral("../一中"));
  prompts().clear();
  w.Command1_Click();
  EXPECT_EQ(prompts().texts(),
            QStringList{QStringLiteral("单位名称“../一中”中含有 / \\ .. 或控制字符，不能用作文件名，请改正！")});
}

TEST_F(TeamentryTest, OpeningALocalFile) {
  FrmUpBM w;
  const QString path = folder + QStringLiteral("/一中.txt");
  putFile(path, gbkOf(QStringLiteral("[一中]\r\n100米,张三,男甲;\r\n[一中]\r\n")));
  w.setSheetRows({row("跳远", "李四", "女甲")});
  const QVector<SheetRow> before = w.sheetRows();

  // Cancelled, before 初始化, missing, not GBK: the grid stays.
  prompts().cancelFile();
  w.Command2_Click();
  EXPECT_TRUE(prompts().texts().size() == 1);
  EXPECT_EQ(prompts().last().folder, folder + QLatin1Char('/'));
  prompts().clear();
  prompts().answerFile(path);
  w.Command2_Click();
  EXPECT_EQ(prompts().texts().last(), QStringLiteral("文件格式不符 或者 没有经过初始化操作。"));
  w.CmbUnit->addItems({QStringLiteral("一中"), QStringLiteral("二中")});
  // Gone, a folder, a pipe nobody writes, a device: told in Chinese, naming
  // the file, and never waited on or read without end.
  QDir().mkpath(folder + QStringLiteral("/文件夹.txt"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QStringLiteral("/管道.txt")).constData(), 0600), 0);
  const struct {
    QString path, told;
  } unopened[] = {
      {folder + QStringLiteral("/无此文件.txt"), QStringLiteral("无法读取文件：文件“%1”不存在。")},
      {folder + QStringLiteral("/文件夹.txt"), QStringLiteral("无法读取文件：“%1”是一个文件夹，不是文件。")},
      {folder + QStringLiteral("/管道.txt"), QStringLiteral("无法读取文件：“%1”不是普通文件，无法读取。")},
      {QStringLiteral("/dev/zero"), QStringLiteral("无法读取文件：“%1”不是普通文件，无法读取。")},
  };
  for (const auto& u : unopened) {
    prompts().clear();
    prompts().answerFile(u.path);
    w.Command2_Click();
    EXPECT_EQ(prompts().texts().last(), u.told.arg(u.path));
  }
  putFile(folder + QStringLiteral("/坏.txt"), QByteArray("[\xff\xff]\r\n"));
  prompts().clear();
  prompts().answerFile(folder + QStringLiteral("/坏.txt"));
  w.Command2_Click();
  EXPECT_TRUE(prompts().texts().last().startsWith(QStringLiteral("无法读取文件：") + folder + QStringLiteral("/坏.txt\n")));
  EXPECT_EQ(w.sheetRows(), before);

  // Another unit's file of the list loads; a file without entry lines empties the grid.
  prompts().clear();
  prompts().answerFile(path);
  w.Command2_Click();
  EXPECT_TRUE(prompts().texts().size() == 1);
  EXPECT_EQ(w.sheetRows(), QVector<SheetRow>{row("100米", "张三", "男甲")});
  putFile(path, gbkOf(QStringLiteral("[一中]\r\n[一中]\r\n")));
  prompts().answerFile(path);
  w.Command2_Click();
  EXPECT_EQ(w.entryRows(), 0);
}

TEST_F(TeamentryTest, GridRowsAndDropDowns) {
  FrmUpBM w;
  QTableWidget* g = w.MSFlexGrid1;
  const int cw = FrmUpBM::columnWidth();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Tarvex运动会网络报名程序"));
  EXPECT_EQ(g->columnCount(), 4);
  EXPECT_EQ(g->horizontalHeaderItem(1)->text(), QStringLiteral("项目"));
  EXPECT_EQ(g->horizontalHeaderItem(3)->text(), QStringLiteral("分组"));
  EXPECT_EQ(g->columnWidth(1), 2 * cw);
  EXPECT_EQ(w.CmbXiang->width(), 2 * cw);
  EXPECT_EQ(w.CmbXM->width(), cw);
  EXPECT_EQ(w.entryRows(), 1);
  EXPECT_FALSE(g->isEnabled());
  EXPECT_FALSE(w.CmbXiang->isVisible());

  // Adding works while the grid is disabled; the new rows are as high as the others.
  w.CmdAdd_Click();
  w.CmdAdd_Click();
  w.CmdAdd_Click();
  ASSERT_EQ(w.entryRows(), 4);
  EXPECT_EQ(g->rowHeight(3), g->rowHeight(0));
  for (int r = 1; r <= 4; ++r) w.setCellText(r, 2, QString::number(r));

  // No current entry row: nothing happens.
  g->setCurrentCell(-1, -1);
  w.Command3_Click();
  EXPECT_EQ(w.entryRows(), 4);
  // A selection over two rows.
  g->setEnabled(true);
  g->setCurrentCell(0, 1);
  g->setRangeSelected(QTableWidgetSelectionRange(0, 1, 1, 1), true);
  w.Command3_Click();
  EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("一次只能删除一行！")});
  EXPECT_EQ(w.entryRows(), 4);
  // Deleting row 2 of 4 moves 3 and 4 up; the current row is the last.
  g->clearSelection();
  g->setCurrentCell(1, 2);
  w.Command3_Click();
  ASSERT_EQ(w.entryRows(), 3);
  EXPECT_EQ(w.cellText(2, 2), QStringLiteral("3"));
  EXPECT_EQ(w.cellText(3, 2), QStringLiteral("4"));
  EXPECT_EQ(g->currentRow(), 2);

  // The drop-down opens over the cell with its text; a typed text not in the
  // list goes into the cell it was opened over, wherever the grid moved.
  w.show();
  g->setCurrentCell(1, 2);
  w.MSFlexGrid1_DblClick();
  EXPECT_TRUE(w.CmbXM->isVisible());
  EXPECT_EQ(w.CmbXM->currentText(), QStringLiteral("3"));
  EXPECT_EQ(w.CmbXM->pos(), g->viewport()->mapTo(&w, g->visualItemRect(g->item(1, 2)).topLeft()));
  w.CmbXM->setEditText(QStringLiteral("赵六"));
  g->setCurrentCell(2, 3);
  w.CmbXM_LostFocus();
  EXPECT_FALSE(w.CmbXM->isVisible());
  EXPECT_EQ(w.cellText(2, 2), QStringLiteral("赵六"));
  EXPECT_EQ(w.cellText(3, 3), QString());
  // Opening another cell, or pressing a command, first writes the open
  // drop-down into its own cell.
  g->setCurrentCell(0, 1);
  w.MSFlexGrid1_DblClick();
  w.CmbXiang->setEditText(QStringLiteral("跳远"));
  g->setCurrentCell(0, 3);
  w.MSFlexGrid1_DblClick();
  EXPECT_EQ(w.cellText(1, 1), QStringLiteral("跳远"));
  EXPECT_TRUE(w.CmbXiang->isHidden());
  w.CmbZu->setEditText(QStringLiteral("男甲"));
  w.CmdAdd_Click();
  EXPECT_EQ(w.cellText(1, 3), QStringLiteral("男甲"));
  EXPECT_TRUE(w.CmbZu->isHidden());
  w.setEntryRows(3);
  // Column 0 opens nothing.
  g->setCurrentCell(0, 0);
  w.MSFlexGrid1_DblClick();
  EXPECT_FALSE(w.CmbXiang->isVisible() || w.CmbXM->isVisible() || w.CmbZu->isVisible());

  // A resize scales the controls, not the columns; drop-downs keep their height.
  const int comboHeight = w.CmbXiang->height();
  const int gridWidth = g->width();
  w.resize(w.width() * 3 / 2, w.height());
  QCoreApplication::processEvents();
  EXPECT_GT(g->width(), gridWidth);
  EXPECT_EQ(g->columnWidth(1), 2 * cw);
  EXPECT_NEAR(w.CmbXiang->width(), 3 * cw, 2);
  EXPECT_EQ(w.CmbXiang->height(), comboHeight);
}

TEST_F(TeamentryTest, UnitPickTakesTheRosterBlock) {
  FrmUpBM w;
  w.strNet = QStringLiteral("[项目]\r\n[一中名单]\r\n张三,李四,\r\n[一中名单]\r\n[二中名单]\r\n\r\n[二中名单]\r\n");
  w.CmbUnit->addItems({QStringLiteral("一中"), QStringLiteral("二中"), QStringLiteral("三中")});
  w.CmbUnit->setCurrentIndex(0);
  w.CmbUnit_Click();
  EXPECT_EQ(w.CmbXM->count(), 2);
  // A unit without a block keeps the names; an empty block empties them.
  w.CmbUnit->setCurrentIndex(2);
  w.CmbUnit_Click();
  EXPECT_EQ(w.CmbXM->count(), 2);
  w.CmbUnit->setCurrentIndex(1);
  w.CmbUnit_Click();
  EXPECT_EQ(w.CmbXM->count(), 0);
}
