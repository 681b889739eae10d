#include "rehearsal_meet.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <QThread>

#include <random>

#include "chair/entries/FrmApply.h"
#include "chair/forms.h"
#include "chair/heats/FrmBP.h"
#include "chair/heats/FrmJLB.h"
#include "chair/mainwindow/FrmChair.h"
#include "chair/meet/FrmUnit.h"
#include "chair/meet/FrmXiang.h"
#include "chair/meet/FrmZu.h"
#include "chair/netentry/FrmNetS.h"
#include "chair/netentry/net_entry.h"
#include "chair/vozer_module.h"
#include "common/checkin_list_file.h"
#include "common/network_entry_files.h"
#include "platform/ui/settings_store.h"
#include "teamentry/FrmUpBM.h"
#include "teamentry/teamentry_module.h"
#include "test_env.h"

using namespace chair;
using teamentry::FrmUpBM;

namespace {

using testenv::waitIdle;

const QString kSchool = QStringLiteral("实验中学");

// The two units' entry sheets.
const QList<RehearsalMeet::Typed> kFirstUnit = {
    {"100米", "张一", "男甲"}, {"100米", "李一", "男甲"}, {"100米", "赵一", "女甲"},
    {"1500米", "张一", "男甲"}, {"1500米", "孙一", "男甲"}, {"男子三项", "周一", "男甲"},
};
const QList<RehearsalMeet::Typed> kSecondUnit = {
    {"100米", "王二", "男甲"}, {"100米", "陈二", "男甲"}, {"100米", "刘二", "女甲"},
    {"1500米", "王二", "男甲"}, {"1500米", "吴二", "男甲"},
};


QByteArray gbkOf(const QString& text) {
  QByteArray b;
  EXPECT_TRUE(common::encodeEntryFile(text, &b, nullptr));
  return b;
}

}  // namespace

QString joined(const QStringList& texts) { return texts.join(QLatin1Char('\n')); }

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The first-round heat rows as "number|event|group|round|lane texts", a lane
// as "name/unit/bib", empty lanes left out.
QStringList heatTexts(const QList<QStringList>& rows) {
  QStringList out;
  for (const QStringList& r : rows) {
    QStringList lanes;
    for (int i = 0; i < 8; ++i) {
      const QString name = r[4 + i], unit = r[12 + i], bib = r[20 + i];
      if (name.isEmpty() && bib.isEmpty()) continue;
      lanes << QStringLiteral("%1:%2/%3/%4").arg(i + 1).arg(name, unit, bib);
    }
    out << QStringList{r[0], r[1], r[2], r[3]}.join('|') + '|' + lanes.join(' ');
  }
  return out;
}

RehearsalMeet::RehearsalMeet() : ChairTest("rehearsal", Databases::ChairAndScoring) {}

void RehearsalMeet::SetUp() {
  ChairTest::SetUp();
  netentry::netServer() = {};
  unitFolder = testenv::freshDir("teamentry");
  qputenv("TEAMENTRY_FOLDER", unitFolder.toLocal8Bit());
  teamentry::te().appPath.clear();
  // No SMS device at the chair in these steps.
  qputenv("MEET_COM1", (testenv::root() + QStringLiteral("/no-device")).toLocal8Bit());
}
void RehearsalMeet::TearDown() {
  ChairTest::TearDown();
  netentry::netServer() = {};
}

// The meet's web server as the README starts it, its printed [netentry]
// lines copied into the settings that both programs read (they share one
// settings store in this process).
void RehearsalMeet::startServers() {
  web = testenv::freshDir("web");
  ASSERT_TRUE(webServer.start(web)) << webServer.output().toStdString();
  const QMap<QString, QString> printed = webServer.settings();
  ASSERT_TRUE(printed.contains(QStringLiteral("defaultServer"))) << webServer.output().toStdString();
  ui::SettingsStore s;
  for (auto it = printed.begin(); it != printed.end(); ++it)
    s.setValue(QStringLiteral("netentry/") + it.key(), it.value());
  s.setValue(common::kTimeoutKey, 10);
}

QString RehearsalMeet::serverFolder() const { return web + QStringLiteral("/httpdocs/实验中学报名目录/"); }

void RehearsalMeet::setUpMeet() {
  // The program starts with its main window, which loads the meet's windows
  // hidden; the catalogue the later windows count on is the one confirmed
  // below, not the main window's start-up guess.
  ASSERT_TRUE(loadForm<FrmChair>().loadSucceeded());
  prompts().clear();

  // Groups, typed into the groups window one by one, then confirmed.
  FrmZu& groups = loadForm<FrmZu>();
  for (const char* g : {"男甲", "女甲"}) {
    groups.Combo1->setEditText(QString::fromUtf8(g));
    groups.CmdAdd_Click();
  }
  prompts().clear();
  prompts().answerYes();
  groups.Command1_Click();
  EXPECT_EQ(vz().groupCodes, (QStringList{QString(), QStringLiteral("男甲"), QStringLiteral("女甲")}));

  // Events as typed into the events grid: a sprint over eight lanes, a
  // middle distance in pooled heats of up to twelve, a combined event.
  insert(QStringLiteral("项目"), {QStringLiteral("项目码"), QStringLiteral("小组容量"), QStringLiteral("备注")},
         {QStringLiteral("100米"), 8, QVariant()});
  insert(QStringLiteral("项目"), {QStringLiteral("项目码"), QStringLiteral("小组容量"), QStringLiteral("备注")},
         {QStringLiteral("1500米"), 12, QVariant()});
  insert(QStringLiteral("项目"), {QStringLiteral("项目码"), QStringLiteral("小组容量"), QStringLiteral("备注")},
         {QStringLiteral("跳远"), 0, QVariant()});
  insert(QStringLiteral("项目"), {QStringLiteral("项目码"), QStringLiteral("小组容量"), QStringLiteral("备注")},
         {QStringLiteral("男子三项"), 0, QStringLiteral("%100米%跳远%1500米%")});
  FrmXiang& events = loadForm<FrmXiang>();
  static_cast<void>(events.Adodc1.requery());  // the grid shows the rows as typed
  prompts().clear();
  prompts().answerYes();
  events.CmdOK_Click();
  EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("系统已接受  4个项目及其名称的设定，现在要关闭项目窗口吗？")});
  ASSERT_EQ(vz().allRoundCount, 1);
  EXPECT_EQ(vz().AllRoundDef[1].subCount, 3);

  // Units with their codes; the confirmation gives each a password.
  FrmUnit& units = loadForm<FrmUnit>();
  for (const auto& [name, code] : {std::pair{"一中", "01"}, std::pair{"二中", "02"}}) {
    prompts().clear();
    units.TxtName->setText(QString::fromUtf8(name));
    units.TxtDH->setText(QString::fromUtf8(code));
    units.CmdAdd_Click();
    EXPECT_TRUE(prompts().texts().isEmpty()) << joined(prompts().texts()).toStdString();
  }
  prompts().clear();
  prompts().answerYes();
  units.CmdOK_Click();
  EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("系统已接受  2个单位及其名称的设定，现在要关闭单位窗口吗？")});
  const QStringList passwords = column(QStringLiteral("单位"), QStringLiteral("报名密码"));
  ASSERT_EQ(passwords.size(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(passwords[i].startsWith(QStringLiteral("0%1").arg(i + 1)) && passwords[i].size() == 8)
        << passwords[i].toStdString();
  }
  unitPasswords = passwords;
}

// Composes the options and uploads them to the default server.
void RehearsalMeet::publish() {
  FrmNetS& w = loadForm<FrmNetS>();
  w.TxtXiaoMing->setText(kSchool);
  w.Text3->setText(QStringLiteral("3"));
  w.Text4->setText(QStringLiteral("0"));
  w.Text5->setText(QStringLiteral("2"));
  prompts().clear();
  prompts().answerYes();
  w.CmdEdit_Click();
  ASSERT_TRUE(waitIdle(w));
  prompts().clear();
  prompts().answerNo().answerYes();
  w.CmdUP_Click();
  ASSERT_TRUE(waitIdle(w));
  ASSERT_EQ(prompts().texts().size(), 3) << joined(prompts().texts()).toStdString();
  EXPECT_TRUE(prompts().texts()[2].startsWith(QStringLiteral("提示：报名选项内容已完成网上提交！")));
  EXPECT_TRUE(QFile::exists(serverFolder() + QStringLiteral("chairDB.txt")));
}

void RehearsalMeet::fill(FrmUpBM& w, int r, int c, const QString& text) {
  w.MSFlexGrid1->setCurrentCell(r - 1, c);
  w.MSFlexGrid1_DblClick();
  QComboBox* box = c == 1 ? w.CmbXiang : c == 2 ? w.CmbXM : w.CmbZu;
  ASSERT_FALSE(box->isHidden());
  box->setEditText(text);
  if (c == 1) w.CmbXiang_LostFocus();
  if (c == 2) w.CmbXM_LostFocus();
  if (c == 3) w.CmbZu_LostFocus();
}

// One unit's officer: 初始化, a wrong password, the sheet typed, saved,
// opened again from the disk, submitted (after a failed submission, when
// asked for).
void RehearsalMeet::unitEnters(const QString& unit, const QString& password, const QString& wrongPassword,
                               const QList<Typed>& sheet, bool wrongFtpPasswordFirst) {
  const size_t N = size_t(sheet.size());
  FrmUpBM w;
  w.TexXiaoMing->setText(kSchool);
  prompts().clear();
  prompts().cancelText();
  w.CmdSETUP_Click();
  ASSERT_TRUE(waitIdle(w));
  ASSERT_EQ(w.CmbUnit->count(), 2) << joined(prompts().texts()).toStdString();

  w.CmbUnit->setEditText(unit);
  w.TxtMM->setText(wrongPassword);
  prompts().clear();
  w.Command4_Click();
  EXPECT_EQ(prompts().texts(),
            QStringList{QStringLiteral("单位名称或报名密码不正确！请向运动会组织者索要你单位的网络报名密码！")});
  EXPECT_FALSE(w.MSFlexGrid1->isEnabled());

  w.TxtMM->setText(password);
  prompts().clear();
  prompts().answerYes();
  w.Command4_Click();
  ASSERT_TRUE(waitIdle(w));
  ASSERT_TRUE(w.MSFlexGrid1->isEnabled()) << joined(prompts().texts()).toStdString();

  for (size_t i = 0; i < N; ++i) {
    w.CmdAdd_Click();
    const int r = int(i) + 1;
    fill(w, r, 1, QString::fromUtf8(sheet[i].event));
    fill(w, r, 2, QString::fromUtf8(sheet[i].name));
    fill(w, r, 3, QString::fromUtf8(sheet[i].group));
  }
  QString text = QLatin1Char('[') + unit + QStringLiteral("]\r\n");
  for (const Typed& t : sheet)
    text += QString::fromUtf8(t.event) + ',' + QString::fromUtf8(t.name) + ',' + QString::fromUtf8(t.group) +
            QStringLiteral(";\r\n");
  text += QLatin1Char('[') + unit + QStringLiteral("]\r\n");
  const QByteArray expected = gbkOf(text);

  // Saved, emptied, opened again from the disk.
  prompts().clear();
  w.Command1_Click();
  const QString local = unitFolder + QLatin1Char('/') + unit + QStringLiteral(".txt");
  EXPECT_EQ(fileBytes(local), expected);
  const auto typed = w.sheetRows();
  w.setEntryRows(0);
  prompts().clear();
  prompts().answerFile(local);
  w.Command2_Click();
  EXPECT_EQ(w.sheetRows(), typed);

  if (wrongFtpPasswordFirst) {
    // Submitted to the server as the meet's own, with a wrong FTP password:
    // refused in Chinese, naming the file, and nothing lands on the server.
    const QMap<QString, QString> server = webServer.settings();
    prompts().clear();
    prompts().answerYes().answerYes();
    prompts().answerText(server.value(QStringLiteral("defaultServer")))
        .answerText(server.value(QStringLiteral("defaultFtpUser")))
        .answerText(QStringLiteral("wrong-pw"));
    w.Command5_Click();
    ASSERT_TRUE(waitIdle(w));
    EXPECT_EQ(prompts().texts().size(), 6) << joined(prompts().texts()).toStdString();
    const QString refused =
        QStringLiteral("上传 ftp://%1:%2/httpdocs/实验中学报名目录/%3.txt 失败：服务器拒绝登录，请检查用户名和密码")
            .arg(server.value(QStringLiteral("defaultServer")), server.value(QStringLiteral("ftpPort")), unit);
    EXPECT_EQ(prompts().last().text.toStdString(), teamentry::uploadFailedMessage(unit, refused).toStdString());
    EXPECT_FALSE(QFile::exists(serverFolder() + unit + QStringLiteral(".txt")));
  }

  // Submitted to the default server.
  prompts().clear();
  prompts().answerYes().answerNo();
  w.Command5_Click();
  ASSERT_TRUE(waitIdle(w));
  ASSERT_EQ(prompts().texts().size(), 3) << joined(prompts().texts()).toStdString();
  EXPECT_EQ(prompts().texts()[2], teamentry::submittedMessage(unit));
  EXPECT_EQ(fileBytes(serverFolder() + unit + QStringLiteral(".txt")), expected);
}

void RehearsalMeet::entriesToCheckInListFile() {
  ASSERT_NO_FATAL_FAILURE(startServers());

  // 1. The chair: the meet, then the entry options on the web server.
  ASSERT_NO_FATAL_FAILURE(setUpMeet());
  ASSERT_NO_FATAL_FAILURE(publish());

  // 2. Each unit enters over the web server (a wrong password first: the
  // other unit's); the first unit's first submission meets a wrong FTP password.
  ASSERT_NO_FATAL_FAILURE(unitEnters(QStringLiteral("一中"), unitPasswords[0], unitPasswords[1], kFirstUnit, true));
  ASSERT_NO_FATAL_FAILURE(unitEnters(QStringLiteral("二中"), unitPasswords[1], unitPasswords[0], kSecondUnit));

  // 3. The chair collects both units' files and adds them to the entries.
  FrmApply& apply = loadForm<FrmApply>();
  FrmNetS& net = loadForm<FrmNetS>();
  net.TxtXiaoMing->setText(kSchool);
  prompts().clear();
  prompts().answerYes();
  net.Command4_Click();
  ASSERT_TRUE(waitIdle(net));
  prompts().clear();
  net.CmdAddBM_Click();
  EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("已将 11名选手的报名资料加入到报名表中（ID以‘新’字开头）。")});
  ASSERT_TRUE(apply.mnuReset_Click());

  // Bibs by rule 1 (unit code and a number by name), the combined event's
  // sub-entries, written.
  prompts().clear();
  prompts().answerText(QStringLiteral("1"));
  apply.mnuHAO_Click();
  prompts().clear();
  prompts().answerYes();
  apply.mnuAddZiXiang_Click();
  EXPECT_EQ(prompts().texts().mid(1), QStringList{QStringLiteral("共完成  1 个全能项目的子项报名！")});
  ASSERT_TRUE(apply.mnuReset_Click());
  prompts().clear();
  apply.mnuChkID_Click();
  EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("除有提示外，未发现不同的运动员，其运动员ID(运动员编码)相同！")});

  // Hand-worked: within each unit the boys take odd serials and the girls
  // even ones in name order (李 孙 张 周 / 赵; 陈 王 吴 / 刘); an athlete
  // keeps one bib over events; the sub-entries follow the combined entry.
  const QStringList expectedEntries = {
      "01005/张一/一中/男甲/100米",   "01001/李一/一中/男甲/100米",    "01002/赵一/一中/女甲/100米",
      "01005/张一/一中/男甲/1500米",  "01003/孙一/一中/男甲/1500米",   "01007/周一/一中/男甲/男子三项",
      "02003/王二/二中/男甲/100米",   "02001/陈二/二中/男甲/100米",    "02002/刘二/二中/女甲/100米",
      "02003/王二/二中/男甲/1500米",  "02005/吴二/二中/男甲/1500米",   "01007/周一/一中/男甲/男子三项%100米",
      "01007/周一/一中/男甲/男子三项%跳远", "01007/周一/一中/男甲/男子三项%1500米",
  };
  QStringList entryTexts;
  for (const QStringList& e :
       rowTexts(QStringLiteral("运动员"), {QStringLiteral("ID"), QStringLiteral("姓名"), QStringLiteral("单位"),
                                           QStringLiteral("组码"), QStringLiteral("项目码")}))
    entryTexts << e.join('/');
  EXPECT_EQ(entryTexts, expectedEntries);

  // The first round composed and drawn.
  FrmJLB& jlb = loadForm<FrmJLB>();
  prompts().clear();
  prompts().answerYes();
  jlb.CmdBP_Click();
  FrmBP* bp = loadedForm<FrmBP>();
  ASSERT_NE(bp, nullptr);
  prompts().clear();
  prompts().answerYes();
  bp->CmdBP0_Click();
  std::mt19937 gen(24);
  std::uniform_real_distribution<double> dist(0.0, 1.0);
  jlb.random = [&] { return dist(gen); };
  prompts().clear();
  prompts().answerYes();
  jlb.CmdSJ_Click();
  // Two athletes of each unit in the men's sprint heat cannot be kept apart.
  EXPECT_EQ(prompts().texts().value(1),
            QStringLiteral("经检查，仍有  1 小组存在同单位的选手，见表内高亮显示部分！可以进行人工调整（使用“同单位交换道次”按钮）。"))
      << joined(prompts().texts()).toStdString();

  // The check-in list file, as the chair's menu writes it.
  FrmChair& chair = loadForm<FrmChair>();
  listFile = testenv::freshDir("carried") + QStringLiteral("/检录表.txt");
  prompts().clear();
  prompts().answerFile(listFile).answerYes();
  chair.MNUOUT_Click();
  EXPECT_EQ(prompts().texts().last(), QStringLiteral("已完成检录表导出，共  5 行记录。"));
  const common::CheckInListReading reading = common::readCheckInListFile(listFile);
  ASSERT_TRUE(reading.ok()) << reading.error.toStdString();
  // Byte for byte what the writer makes of the rows it holds.
  EXPECT_EQ(fileBytes(listFile), common::checkInListBytes(reading.records).bytes);

  // Hand-worked heats: sorted by event and group; eight lanes centre four
  // athletes in lanes 3 to 6 and two in 4 and 5; the 1500 m runs as one
  // pooled heat of bibs in entry order; the combined event's sub-events take
  // their own event's capacity, the long jump (capacity 0) none. The drawn
  // heat is checked as a set: the draw decides the lane order.
  const QStringList heats = heatTexts(reading.records);
  ASSERT_EQ(heats.size(), 5) << joined(heats).toStdString();
  EXPECT_EQ(heats.mid(1), (QStringList{
                              "002|100米|女甲|初赛|4:赵一/一中/01002 5:刘二/二中/02002",
                              "003SP|1500米|男甲|初赛|1:01005// 2:01003// 3:02003// 4:02005//",
                              "QN004|男子三项%100米|男甲|初赛|4:周一/一中/01007",
                              "QN005SP|男子三项%1500米|男甲|初赛|1:01007//",
                          }));
  EXPECT_TRUE(heats[0].startsWith(QStringLiteral("001|100米|男甲|初赛|3:"))) << heats[0].toStdString();
  QStringList drawn = heats[0].section('|', 4).split(' ');
  for (QString& lane : drawn) lane = lane.mid(2);
  drawn.sort();
  EXPECT_EQ(drawn, (QStringList{"张一/一中/01005", "李一/一中/01001", "王二/二中/02003", "陈二/二中/02001"}))
      << heats[0].toStdString();
  firstRound = reading.records;
}
