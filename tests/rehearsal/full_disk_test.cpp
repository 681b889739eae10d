// Every file an official writes, written through the handler the official
// uses onto a disk that takes no more: the old file stays byte for byte,
// nothing is left beside it, the failure is told in Chinese naming the file
// and nothing says the file was written. With room the whole file is written.
//
// One row per writer: a row readies its window for a folder, writes through
// the window's handler with the official's answers scripted, and says what
// the window tells before the failure and how the whole file reads; the old
// file, the full disk and the checks are the table's. Another writer (a
// print, the settings, a workbook export) is one row more.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "chair/forms.h"
#include "chair/heats/FrmJLB.h"
#include "chair/mainwindow/FrmChair.h"
#include "chair/netentry/FrmNetS.h"
#include "chair/report_grid.h"
#include "chair/reports/FrmZF.h"
#include "chair/reports/team_totals.h"
#include "chair/vozer_module.h"
#include "common/network_entry_files.h"
#include "disk_room.h"
#include "meet_fixture.h"
#include "platform/db/database.h"
#include "platform/db/recordset_model.h"
#include "platform/print/print_choice.h"
#include "platform/text/gbk.h"
#include "teamentry/FrmUpBM.h"
#include "teamentry/teamentry_module.h"
#include "test_env.h"

using chair::loadForm;

namespace {

using testenv::bytesOf;
using testenv::entriesOf;

const QString kSchool = QStringLiteral("实验中学");
const QString kTitle = QStringLiteral("全校运动会");
constexpr int kHeats = 200;
constexpr int kUnits = 40;
constexpr int kPoolNames = 1500;
constexpr int kUnitEntries = 800;

// The official's messages (not the questions, inputs or dialogs), in order,
// one a line.
std::string messagesOf(const ui::ScriptedPrompter& p) {
  QStringList out;
  for (const auto& r : p.prompts())
    if (r.kind == ui::PromptKind::Message) out << r.text;
  return out.join('\n').toStdString();
}

QByteArray gbkOf(const QString& text) {
  QByteArray b;
  EXPECT_TRUE(gbk::encode(text, &b));
  return b;
}

QString heatNumber(int i) { return QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')); }
QString unitName(int i) { return QStringLiteral("第%1中学").arg(i); }

class FullDiskTest;

struct Writer {
  const char* name;
  // What the window says before the sentence that tells what failed.
  QString leadIn;
  // Readies the window to write its file into `folder`; the file's path.
  std::function<QString(FullDiskTest&, const QString& folder)> ready;
  // Writes the file at `path` through the window's handler, the answers
  // scripted.
  std::function<void(FullDiskTest&, const QString& path)> write;
  // What the window tells when the file was written.
  std::function<QStringList(const QString& path)> told;
  // Checks that `bytes` are the whole file the window wrote.
  std::function<void(FullDiskTest&, const QByteArray& bytes)> whole;
};

// Each test runs twice: under a file-size limit, which needs no rights, and
// on a real small disk, skipped where none can be mounted.
class FullDiskTest : public MeetTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MeetTest::SetUp());
    vozerFolder_ = qgetenv("VOZER_FOLDER");
    teamentry::te().appPath.clear();
  }
  void TearDown() override {
    unit_.reset();
    MeetTest::TearDown();
    qputenv("VOZER_FOLDER", vozerFolder_);
    teamentry::te().appPath.clear();
  }

  // What every writer writes from: a meet of 40 units, its first-round heats,
  // a unit's name pool and a unit's entry sheet, each larger than 12 KB
  // written.
  void meet() {
    insert("项目", {"项目码", "小组容量"}, {"100米", "8"});
    insert("分组", {"组码"}, {"男子甲组"});
    db::Database d;
    ASSERT_TRUE(d.open(chair::vz().connString) && d.transaction()) << d.lastError().toStdString();
    QString addHeat = QStringLiteral("insert into 预备进程 (小组序号, 项目码, 组码, 属性");
    for (int lane = 1; lane <= 8; ++lane) addHeat += QStringLiteral(", 编码%1").arg(lane);
    addHeat += QStringLiteral(") values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int i = 1; i <= kHeats; ++i) {
      QVariantList v = {heatNumber(i), "100米", "男子甲组", "初赛"};
      for (int lane = 1; lane <= 8; ++lane) v << heatNumber(i) + QString::number(lane);
      ASSERT_TRUE(d.exec(addHeat, v)) << d.lastError().toStdString();
    }
    for (int u = 1; u <= kUnits; ++u)
      ASSERT_TRUE(d.exec(QStringLiteral("insert into 单位 (单位名称, 代号, 报名密码) values (?, ?, ?)"),
                         {unitName(u), QString::number(u), u <= 2 ? QVariant("111111") : QVariant()}));
    for (int n = 1; n <= kPoolNames; ++n)
      ASSERT_TRUE(d.exec(QStringLiteral("insert into 名单 (单位, 姓名) values (?, ?)"),
                         {unitName(1 + n % kUnits), QStringLiteral("学生%1").arg(n)}));
    ASSERT_TRUE(d.exec(QStringLiteral("insert into 运动员 (ID, 姓名, 单位, 组码, 项目码, 总分) values (?, ?, ?, ?, ?, ?)"),
                       {"1", "甲", unitName(1), "男子甲组", "100米", 9}));
    ASSERT_TRUE(d.commit()) << d.lastError().toStdString();

    // The windows are loaded with room: only the write meets the full disk.
    loadForm<chair::FrmChair>();
    loadForm<chair::FrmJLB>();
    loadForm<chair::FrmNetS>();
    // The catalogue as the events, groups and units windows leave it.
    chair::VozerModule& m = chair::vz();
    m.eventCodes = {QString(), "100米", "跳远", "铅球"};
    m.groupCodes = {QString(), "男子甲组", "女子甲组"};
    m.unitNames = {QString()};
    for (int u = 1; u <= kUnits; ++u) m.unitNames << unitName(u);
    m.eventCount = 3;
    m.groupCount = 2;
    m.unitCount = kUnits;
    chair::FrmZF& totals = loadForm<chair::FrmZF>();
    totals.CmdZF_Click();

    unit_ = std::make_unique<teamentry::FrmUpBM>();
    QVector<teamentry::SheetRow> rows;
    for (int n = 1; n <= kUnitEntries; ++n) rows.push_back({"100米", QStringLiteral("张%1").arg(n), "男甲"});
    unit_->setSheetRows(rows);
    unit_->CmbUnit->setEditText(QStringLiteral("一中"));
    unit_->TxtMM->setText(QStringLiteral("111111"));
    prompts().clear();
  }

  // The folder the file is written in: a small disk of its own (false when
  // none can be mounted here), or a plain folder under a file-size limit.
  static bool folderOn(bool realDisk, std::optional<testenv::SmallDisk>& disk, QString* folder) {
    if (!realDisk) {
      *folder = testenv::freshDir("full-disk");
      return true;
    }
    disk.emplace(256 * 1024);
    *folder = disk->path();
    return disk->mounted();
  }

  // The old file at `path`: what an official kept from an earlier write.
  static QByteArray putOld(const QString& path) {
    QByteArray old;
    for (int i = 0; old.size() < 1500; ++i) old += gbkOf(QStringLiteral("旧文件第%1行\r\n").arg(i));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(old);
    return old;
  }

 public:
  // The rows script the official's answers and use the unit's window.
  using ChairTest::prompts;
  std::unique_ptr<teamentry::FrmUpBM> unit_;

 private:
  QByteArray vozerFolder_;
};

const std::vector<Writer>& writers() {
  static const std::vector<Writer> all{
      {"check-in list (导出检录进程表)", QStringLiteral("检录表文件写入失败："),
       [](FullDiskTest&, const QString& folder) { return folder + QStringLiteral("/检录表.txt"); },
       [](FullDiskTest& t, const QString& path) {
         t.prompts().answerFile(path).answerYes();
         loadForm<chair::FrmChair>().MNUOUT_Click();
       },
       [](const QString&) { return QStringList{QStringLiteral("已完成检录表导出，共  %1 行记录。").arg(kHeats)}; },
       [](FullDiskTest&, const QByteArray& bytes) {
         QString expected;
         for (int i = 1; i <= kHeats; ++i) {
           QStringList v = {heatNumber(i), "100米", "男子甲组", "初赛"};
           for (int k = 0; k < 16; ++k) v << QString();
           for (int lane = 1; lane <= 8; ++lane) v << heatNumber(i) + QString::number(lane);
           expected += v.join(',') + "\r\n";
         }
         EXPECT_EQ(bytes, gbkOf(expected));
       }},
      {"web page (团体总分 → 网络发布文件)", QStringLiteral("网络发布文件写入失败："),
       [](FullDiskTest&, const QString& folder) {
         qputenv("VOZER_FOLDER", QFile::encodeName(folder));
         return folder + QStringLiteral("/总分.htm");
       },
       [](FullDiskTest& t, const QString&) {
         t.prompts().answerText(kTitle).answerText(QStringLiteral("总分"));
         loadForm<chair::FrmZF>().CmdWeb_Click();
       },
       [](const QString& path) {
         return QStringList{QStringLiteral("已导出网络发布文件，保存在以下目录中： ") + path +
                            QStringLiteral(" 可打开浏览或上传到互联网！")};
       },
       [](FullDiskTest&, const QByteArray& bytes) {
         EXPECT_EQ(bytes, chair::reports::pageBytes(chair::reports::teamTotalsPageLines(
                              loadForm<chair::FrmZF>().MSgdZF->texts(), chair::vz(), kTitle)));
       }},
      {"entry options file (网络报名 → 编汇)", QStringLiteral("报名选项文件写入失败："),
       [](FullDiskTest&, const QString& folder) {
         qputenv("VOZER_FOLDER", QFile::encodeName(folder));
         return folder + QLatin1Char('/') + common::localOptionsFileName(kSchool);
       },
       [](FullDiskTest& t, const QString&) {
         chair::FrmNetS& w = loadForm<chair::FrmNetS>();
         w.TxtXiaoMing->setText(kSchool);
         w.Text3->setText(QStringLiteral("3"));
         w.Text4->setText(QStringLiteral("1"));
         w.Text5->setText(QStringLiteral("2"));
         t.prompts().answerYes();
         w.CmdEdit_Click();
         ASSERT_TRUE(testenv::waitIdle(w));
       },
       [](const QString&) { return QStringList(); },
       [](FullDiskTest&, const QByteArray& bytes) {
         // What the box shows is what the upload sends: the file, whole.
         QString text;
         ASSERT_TRUE(common::decodeEntryFile(bytes, &text, nullptr));
         EXPECT_TRUE(text.contains(QStringLiteral("学生%1,").arg(kPoolNames)));
         EXPECT_EQ(text.replace("\r\n", "\n"), loadForm<chair::FrmNetS>().TxtLocal->toPlainText());
       }},
      {"check-in lists printed to a PDF (打印, no printer)",
       QStringLiteral("没有可用的打印机，将打印内容保存为PDF文件。\n打印失败："),
       [](FullDiskTest&, const QString& folder) { return folder + QStringLiteral("/检录表.pdf"); },
       [](FullDiskTest& t, const QString& path) {
         platform::setPrinterCheck([] { return false; });
         t.prompts().answerFile(path);
         // Every heat selected: the whole list, without the question a part asks.
         chair::FrmJLB& w = loadForm<chair::FrmJLB>();
         for (int p = 0; p < w.AdcM.recordCount(); ++p) w.AdcMModel->addToSelection(w.AdcM.bookmarkAt(p));
         w.Command5_Click();
         platform::setPrinterCheck({});
       },
       [](const QString&) { return QStringList{QStringLiteral("没有可用的打印机，将打印内容保存为PDF文件。")}; },
       [](FullDiskTest&, const QByteArray& bytes) {
         EXPECT_TRUE(bytes.startsWith("%PDF-"));
         EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
       }},
      {"unit entry file (保存到本地)", QStringLiteral("报名表文件写入失败："),
       [](FullDiskTest&, const QString& folder) {
         teamentry::te().appPath = folder + QLatin1Char('/');
         return folder + QStringLiteral("/一中.txt");
       },
       [](FullDiskTest& t, const QString&) { t.unit_->Command1_Click(); },
       [](const QString& path) {
         return QStringList{QStringLiteral("已将报名表内容保存到：") + path +
                            QStringLiteral(" 文件里，请记住该文件名和所在目录!以便必要时打开该文件重新上传或编辑。")};
       },
       [](FullDiskTest&, const QByteArray& bytes) {
         QString expected = QStringLiteral("[一中]\r\n");
         for (int n = 1; n <= kUnitEntries; ++n) expected += QStringLiteral("100米,张%1,男甲;\r\n").arg(n);
         expected += QStringLiteral("[一中]\r\n");
         EXPECT_EQ(bytes, gbkOf(expected));
       }},
  };
  return all;
}

}  // namespace

TEST_P(FullDiskTest, EveryWriterKeepsTheOldFileWhenTheDiskTakesNoMore) {
  const bool realDisk = GetParam();
  ASSERT_NO_FATAL_FAILURE(meet());
  for (const Writer& w : writers()) {
    for (const qint64 room : {0, 2048, 6144}) {
      SCOPED_TRACE(std::string(w.name) + ", room " + std::to_string(room));
      std::optional<testenv::SmallDisk> disk;
      QString folder;
      if (!folderOn(realDisk, disk, &folder)) GTEST_SKIP() << "no tmpfs can be mounted here";
      const QString path = w.ready(*this, folder);
      const QByteArray old = putOld(path);
      prompts().clear();
      if (realDisk) {
        disk->leaveRoom(room);
        w.write(*this, path);
      } else {
        testenv::FileSizeLimit limit(rlim_t(old.size() + room));
        w.write(*this, path);
      }
      const QString sentence = realDisk ? QStringLiteral("磁盘已满，文件“%1”无法写入。")
                                        : QStringLiteral("文件“%1”超过了系统允许的大小，无法写入。");
      EXPECT_EQ(messagesOf(prompts()), (w.leadIn + sentence.arg(QDir::toNativeSeparators(path))).toStdString());
      EXPECT_EQ(bytesOf(path), old);
      QStringList left = entriesOf(folder);
      left.removeAll(QStringLiteral(".filler"));
      EXPECT_EQ(left, QStringList{QFileInfo(path).fileName()});
    }
  }
}

TEST_P(FullDiskTest, EveryWriterWithRoomWritesTheWholeFile) {
  const bool realDisk = GetParam();
  ASSERT_NO_FATAL_FAILURE(meet());
  for (const Writer& w : writers()) {
    SCOPED_TRACE(w.name);
    std::optional<testenv::SmallDisk> disk;
    QString folder;
    if (!folderOn(realDisk, disk, &folder)) GTEST_SKIP() << "no tmpfs can be mounted here";
    const QString path = w.ready(*this, folder);
    const QByteArray old = putOld(path);
    prompts().clear();
    {
      // A disk with room: a limit no file of the meet reaches.
      testenv::FileSizeLimit limit(rlim_t(1) << 20);
      w.write(*this, path);
    }
    EXPECT_EQ(messagesOf(prompts()), w.told(path).join('\n').toStdString());
    const QByteArray bytes = bytesOf(path);
    // Larger than the old file and the most room a failing write was given.
    EXPECT_GT(bytes.size(), old.size() + 6144);
    w.whole(*this, bytes);
    EXPECT_EQ(entriesOf(folder), QStringList{QFileInfo(path).fileName()});
  }
}

// A link another user left in a shared folder (sticky, as /tmp) where the
// official saves, naming a file of his: every writer refuses it through its
// handler, naming the link; the file it names and the link stay.
TEST_P(FullDiskTest, EveryWriterRefusesALinkAnotherUserLeftInASharedFolder) {
  if (GetParam()) GTEST_SKIP() << "the disk plays no part";
  if (::geteuid() != 0) GTEST_SKIP() << "links of other users are made as root";
  ASSERT_NO_FATAL_FAILURE(meet());
  for (const Writer& w : writers()) {
    SCOPED_TRACE(w.name);
    const QString folder = testenv::freshDir("shared");
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
    const QString own = testenv::freshDir("own") + QStringLiteral("/dbchair.db");
    const QByteArray old = putOld(own);
    const QString path = w.ready(*this, folder);
    ASSERT_TRUE(QFile::link(own, path));
    ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), 1000, 1000), 0);
    prompts().clear();
    w.write(*this, path);
    EXPECT_EQ(messagesOf(prompts()),
              (w.leadIn + QStringLiteral("“%1”是其他用户在共用文件夹中建立的链接，为安全起见，不经由它写入文件。")
                              .arg(QDir::toNativeSeparators(path)))
                  .toStdString());
    EXPECT_EQ(bytesOf(own), old);
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_EQ(entriesOf(QFileInfo(own).path()), QStringList{QStringLiteral("dbchair.db")});
  }
}

INSTANTIATE_TEST_SUITE_P(, FullDiskTest, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& p) {
  return p.param ? "OnASmallDisk" : "UnderAFileSizeLimit";
});
