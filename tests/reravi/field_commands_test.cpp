// The main window's calibration panel, import, export and print commands,
// offscreen against a real vozevezo.db.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointF>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QTableView>

#include <functional>
#include <vector>

#include "common/checkin_list_file.h"
#include "common/heat_row.h"
#include "platform/db/database.h"
#include "platform/db/recordset_model.h"
#include "platform/print/print_choice.h"
#include "platform/ui/prompter.h"
#include "platform/workbook/workbook.h"
#include "reravi/FrmAutoTimer.h"
#include "reravi/checkin_import.h"
#include "reravi/reravi_module.h"
#include "reravi/start_up.h"
#include "commit_wait.h"
#include "field_folder.h"
#include "full_disk.h"
#include "test_env.h"

using reravi::FrmAutoTimer;
using reravi::rv;
namespace hr = common::heatrow;

namespace {

constexpr qint64 kSecond = 3125000;

class FieldCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(prepareFreshFieldFolder(QStringLiteral("reravi-cmd"), &folder_));
    rv().heatListChanged = nullptr;
  }

  // A check-in list file as the chair writes it.
  QString listFile(const QList<QStringList>& records) {
    const common::CheckInListBytes bytes = common::checkInListBytes(records);
    EXPECT_TRUE(bytes.ok()) << bytes.refusal.toStdString();
    const QString path = QDir(folder_).filePath(QStringLiteral("检录表.txt"));
    QString reason;
    EXPECT_TRUE(common::writeCheckInListFile(path, bytes.bytes, &reason)) << reason.toStdString();
    return path;
  }

  static QStringList record(const QString& heat, const QString& name1 = QStringLiteral("张三")) {
    QStringList r{heat, QStringLiteral("100米"), QStringLiteral("男甲"), QStringLiteral("预赛")};
    for (int k = 4; k < 28; ++k) r << QString();
    r[4] = name1;
    r[12] = QStringLiteral("一中");
    r[20] = QStringLiteral("0101");
    return r;
  }

  QList<QVariantList> stored() {
    db::Database d;
    EXPECT_TRUE(d.open(rv().connString));
    return d.select(QStringLiteral("select * from 比赛进程 order by rowid"));
  }

  QString newestExport() const {
    const QFileInfoList files =
        QDir(folder_ + "/exports").entryInfoList({QStringLiteral("*.xlsx")}, QDir::Files, QDir::Time);
    return files.isEmpty() ? QString() : files.first().absoluteFilePath();
  }

  // Times a heat on the current row up to 停止, lane 1 in 11 s.
  static void timeHeat(FrmAutoTimer& w, qint64& now) {
    w.CmdLoad_Click();
    w.CmdSet0_Click();
    w.CmdStart_Click();
    now += 11 * kSecond;
    w.LabDao_Click(0);
  }

  // Prints the selected heats, with their results and the average as the
  // remark, to a PDF file, as with no printer; the file's path.
  QString printToPdf(FrmAutoTimer& w, ui::ScopedPrompter& sp) {
    platform::setPrinterCheck([] { return false; });
    const QString pdf = QDir(folder_).filePath("小组表.pdf");
    sp->clear();
    sp->answerYes().answerText("平均成绩").answerFile(pdf);
    w.CmdPrint_Click();
    platform::setPrinterCheck({});
    return pdf;
  }

  QString folder_;
};

}  // namespace

TEST_F(FieldCommands, ImportFillsTheEmptyTableAndPooledHeatsComeTwice) {
  FrmAutoTimer w;
  w.Form_Load();
  QStringList handed;
  rv().heatListChanged = [&](const QStringList& list) { handed = list; };
  const QString path = listFile({record("002"), record("003SP", "S1"), record("001"), record("004")});
  ui::ScopedPrompter sp;
  sp->cancelFile();
  w.CmdDaoru_Click();
  EXPECT_EQ(sp->prompts().size(), 1);
  EXPECT_EQ(sp->prompts()[0].text, "将文本文件内容输入到预备进程,请指定文本文件路径和文件名:");
  EXPECT_EQ(sp->prompts()[0].filter, "文本文件(*.txt)");
  EXPECT_TRUE(stored().isEmpty());

  sp->clear();
  sp->answerFile(path);
  w.CmdDaoru_Click();
  EXPECT_EQ(sp->texts().last(), "已完成 4条检录记录导入！已完成 0条编码记录导入！");
  const QList<QVariantList> rows = stored();
  ASSERT_EQ(rows.size(), 5);
  EXPECT_EQ(rows[2][hr::kHeat], "003SS");
  EXPECT_EQ(rows[2][hr::name(1)], "S1");
  EXPECT_EQ(rows[0][hr::unit(1)], "一中");
  EXPECT_EQ(rows[0][hr::bib(1)], "0101");
  EXPECT_TRUE(rows[0][hr::result(1)].isNull());
  EXPECT_TRUE(rows[0][hr::place(1)].isNull());
  EXPECT_EQ(rv().heatNoList, (QStringList{"", "001", "002", "003SP", "003SS", "004", ""}));
  EXPECT_EQ(handed, (QStringList{"001", "002", "003SP", "003SS", "004"}));
  EXPECT_TRUE(w.CmdDaoru->isEnabled());
  EXPECT_TRUE(w.CmdLoad->isEnabled());

  // A table with rows is refused before the file is read.
  sp->clear();
  sp->answerFile(QStringLiteral("/nonexistent/x.txt"));
  w.CmdDaoru_Click();
  EXPECT_EQ(sp->texts().last(), "先清空当前赛程表才能进行导入！");
  EXPECT_EQ(stored().size(), 5);
}

TEST_F(FieldCommands, ImportShowsItsProgressAndCancelTakesNothing) {
  FrmAutoTimer w;
  w.Form_Load();
  QStringList handed{"untouched"};
  rv().heatListChanged = [&](const QStringList& list) { handed = list; };
  // Pieces enough for the reading to tell its progress between them.
  QList<QStringList> records;
  for (int h = 0; h < 40000; ++h)
    records << record(QStringLiteral("%1").arg(h, 5, 10, QLatin1Char('0')), QStringLiteral("欧阳").repeated(6));
  const QString path = listFile(records);
  ASSERT_GT(QFileInfo(path).size(), 2 << 20);
  ui::ScopedPrompter sp;
  sp->answerFile(path).cancelProgressAt(2);
  w.CmdDaoru_Click();
  ASSERT_EQ(sp->progresses().size(), 1);
  EXPECT_EQ(sp->progresses()[0].text, "正在读取“检录表.txt”……");
  EXPECT_EQ(sp->progresses()[0].answer, "Cancel");
  EXPECT_EQ(sp->progresses()[0].steps, 2);
  // Nothing written, nothing shown, no message.
  EXPECT_TRUE(stored().isEmpty());
  EXPECT_EQ(w.AdcM.recordCount(), 0);
  EXPECT_EQ(handed, QStringList{"untouched"});
  ASSERT_EQ(sp->prompts().size(), 1);  // the file asked for, and nothing told after
  EXPECT_EQ(sp->prompts()[0].kind, ui::PromptKind::OpenFile);
  EXPECT_TRUE(w.CmdDaoru->isEnabled());

  // Run to its end, the same file is taken whole, and the steps go on
  // through the read back after the commit.
  sp->clear();
  sp->answerFile(path);
  w.CmdDaoru_Click();
  EXPECT_EQ(sp->texts().last(), "已完成 40000条检录记录导入！已完成 0条编码记录导入！");
  const int fileSteps = sp->progresses().value(0).stepsWithCancel;
  EXPECT_GT(fileSteps, 2);
  EXPECT_GT(sp->progresses().value(0).steps, fileSteps);
  EXPECT_EQ(stored().size(), 40000);
  EXPECT_EQ(w.AdcM.recordCount(), 40000);

  // 取消 pressed after the file's last step is heard before the commit:
  // nothing. Pressed later it finds none: all of it.
  for (const bool beforeCommit : {true, false}) {
    SCOPED_TRACE(beforeCommit);
    ASSERT_TRUE(db::Database::execute(rv().connString, QStringLiteral("delete from 比赛进程")));
    ASSERT_TRUE(w.AdcM.requery());
    sp->clear();
    sp->answerFile(path).cancelProgressAt(fileSteps + (beforeCommit ? 1 : 2));
    w.CmdDaoru_Click();
    EXPECT_EQ(sp->progresses().value(0).cancelled, beforeCommit);
    EXPECT_EQ(stored().size(), beforeCommit ? 0 : 40000);
    EXPECT_EQ(w.AdcM.recordCount(), beforeCommit ? 0 : 40000);
    EXPECT_EQ(sp->texts().last(), beforeCommit ? sp->prompts()[0].text
                                               : "已完成 40000条检录记录导入！已完成 0条编码记录导入！");
  }
}

// Whatever the event loop runs while the import's dialog paints and its
// commit waits on a read held elsewhere, the field's window stays until the
// import ends: its close, or its unload, asked meanwhile is refused and told,
// and the import ends as it would have.
TEST_F(FieldCommands, TheWindowStaysWhileItsImportCommits) {
  const QString path = listFile({record("001"), record("002")});
  struct Way {
    const char* what;
    std::function<void(FrmAutoTimer&)> letGo;
  };
  const std::vector<Way> ways = {
      {"its close box", [](FrmAutoTimer& w) { w.close(); }},
      {"its unload", [](FrmAutoTimer& w) { w.Form_Unload(); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    ASSERT_TRUE(db::Database::execute(rv().connString, QStringLiteral("delete from 比赛进程")));
    // As the program makes it: destroyed once closed.
    auto* w = static_cast<FrmAutoTimer*>(reravi::enterMainWindow());
    rv().heatListChanged = nullptr;  // no message window, whose port would not open
    ASSERT_TRUE(w->AdcM.requery());
    QApplication::setActiveWindow(w);  // the dialog opens over it
    const QPointer<FrmAutoTimer> alive(w);
    testenv::HeldRead read(rv().connString, QStringLiteral("比赛进程"));
    ASSERT_TRUE(read.held());
    testenv::CommitWaitPrompter sp;
    sp.answerFile(path);
    sp.whileCommitting = [&] {
      way.letGo(*w);
      read.letGo();
    };
    w->CmdDaoru_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(alive.isNull());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(sp.texts(), QStringList({sp.prompts().value(0).text, "正在导入，请等导入结束后再关闭。",
                                       reravi::checkInImportDoneText(2)}));
    EXPECT_EQ(stored().size(), 2);
    EXPECT_EQ(w->AdcM.recordCount(), 2);
    EXPECT_TRUE(w->CmdDaoru->isEnabled());
  }
  delete reravi::mainWindow();
}

// Every failure names the list and what failed, in Chinese: a full disk as
// what it is.
TEST_F(FieldCommands, ImportOnAFullDiskSaysSoNamingTheFiles) {
  FrmAutoTimer w;
  w.Form_Load();
  // More than the table's page holds.
  QList<QStringList> records;
  for (int h = 0; h < 200; ++h) records << record(QString::number(h));
  const QString path = listFile(records);
  ui::ScopedPrompter sp;
  {
    testenv::FullDisk full;
    sp->answerFile(path);
    w.CmdDaoru_Click();
  }
  EXPECT_EQ(sp->texts().last(), "检录文件“" + path + "”导入失败，未导入任何记录：磁盘已满，数据库文件“" +
                                    rv().connString + "”无法写入。");
  EXPECT_EQ(sp->last().icon, ui::MessageKind::Critical);
  EXPECT_TRUE(stored().isEmpty());
  EXPECT_EQ(w.AdcM.recordCount(), 0);
}

TEST_F(FieldCommands, ImportRefusesABadFileWhole) {
  FrmAutoTimer w;
  w.Form_Load();
  ui::ScopedPrompter sp;
  const QString cut = QDir(folder_).filePath("cut.txt");
  QFile f(cut);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QString(27, ',').toLatin1() + "\r\n" + "001,a,b\r\n");
  f.close();
  sp->answerFile(cut);
  w.CmdDaoru_Click();
  EXPECT_EQ(sp->texts().last(),
            "无法读取检录文件：" + cut + "，文件内容不完整：最后一条记录只有 3 个数值，应为28个，未导入任何记录。");
  // What cannot be opened is told why, in Chinese.
  // A pipe nobody writes does not hold the window; a device is not read.
  ASSERT_TRUE(QDir(folder_).mkpath("文件夹.txt"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(QDir(folder_).filePath("管道.txt")).constData(), 0600), 0);
  for (const auto& [name, why] : {std::pair{"missing.txt", "文件“%1”不存在。"}, std::pair{"文件夹.txt", "“%1”是一个文件夹，不是文件。"},
                                  std::pair{"管道.txt", "“%1”不是普通文件，无法读取。"},
                                  std::pair{"/dev/zero", "“%1”不是普通文件，无法读取。"}}) {
    sp->clear();
    sp->answerFile(QDir(folder_).filePath(name));
    w.CmdDaoru_Click();
    EXPECT_EQ(sp->texts().last(),
              "无法读取检录文件：" + QString::fromUtf8(why).arg(QDir(folder_).filePath(name)) + "未导入任何记录。");
    EXPECT_EQ(sp->last().icon, ui::MessageKind::Warning);
  }
  EXPECT_TRUE(stored().isEmpty());
  EXPECT_TRUE(rv().heatNoList.isEmpty());
  EXPECT_TRUE(w.CmdOut->isEnabled());
}

TEST_F(FieldCommands, ExportWritesTheChosenWorkbookAndReportsAFailure) {
  FrmAutoTimer w;
  w.Form_Load();
  ui::ScopedPrompter sp;
  sp->answerFile(listFile({record("001"), record("002")}));
  w.CmdDaoru_Click();
  w.AdcM.moveLast();

  sp->clear();
  sp->answerCancel();
  w.CmdOut_Click();
  EXPECT_TRUE(newestExport().isEmpty());

  sp->clear();
  sp->answer(ui::Answer::No).answerText("");
  w.CmdOut_Click();
  EXPECT_EQ(sp->texts().last(), "请输入要导入的小组号，中间以 / 符分隔：");
  EXPECT_TRUE(newestExport().isEmpty());

  sp->clear();
  sp->answer(ui::Answer::No).answerText("001");
  w.CmdOut_Click();
  workbook::WorkbookReader r;
  ASSERT_TRUE(r.open(newestExport()));
  EXPECT_EQ(r.sheetNames().first(), "指定小组表");
  EXPECT_EQ(r.rowCount(0), 2);
  EXPECT_EQ(w.TexXZ->text(), "002");  // the current row stays

  // A file where the exports folder should be.
  QDir(folder_ + "/exports").removeRecursively();
  QFile blocker(folder_ + "/exports");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  sp->clear();
  sp->answerYes();
  w.CmdOut_Click();
  ASSERT_EQ(sp->texts().size(), 2);
  EXPECT_TRUE(sp->texts().last().startsWith("赛场全部小组表导出失败！")) << sp->texts().last().toStdString();
}

TEST_F(FieldCommands, PrintSelectedHeatsAndComeBackToTheTimedRow) {
  FrmAutoTimer w;
  w.Form_Load();
  ui::ScopedPrompter sp;
  sp->answerFile(listFile({record("001"), record("002"), record("003")}));
  w.CmdDaoru_Click();
  qint64 now = 1000;
  w.counter = [&] { return now; };
  w.AdcM.moveFirst();
  timeHeat(w, now);
  ASSERT_TRUE(w.timing.pinned);

  platform::ScopedPrintRecorder recorder;
  sp->clear();
  sp->answerCancel();
  w.CmdPrint_Click();
  EXPECT_EQ(sp->texts(), QStringList{"将按所选的行打印出表格,成绩栏内容是否打印?"});
  EXPECT_EQ(recorder.jobs(), 0);

  w.DGdm->setEnabled(true);
  w.DGdm->selectRow(1);
  w.DGdm->selectionModel()->select(w.DGdm->model()->index(2, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
  sp->clear();
  sp->answerNo().answerText("第一天");
  w.CmdPrint_Click();
  EXPECT_EQ(sp->prompts()[1].defaultText, "平均成绩");
  EXPECT_EQ(sp->prompts()[1].title, "输入");
  EXPECT_EQ(recorder.jobs(), 1);
  const QStringList texts = recorder->texts();
  EXPECT_EQ(texts.count("第一天"), 2);
  EXPECT_TRUE(texts.contains("002   "));
  EXPECT_TRUE(texts.contains("003   "));
  EXPECT_FALSE(texts.contains("001   "));
  // The timed heat is current again, and 存档 writes into it.
  EXPECT_EQ(w.TexXZ->text(), "001");
  w.CmdStop_Click();
  sp->clear();
  w.CmdSave_Click();
  EXPECT_TRUE(sp->texts().isEmpty());
  EXPECT_EQ(stored()[0][hr::result(1)], "11.00");
  EXPECT_TRUE(stored()[1][hr::result(1)].isNull());

  // Out of a heat the last heat printed stays current.
  sp->clear();
  sp->answerYes().answerText("平均成绩");
  w.CmdPrint_Click();
  EXPECT_EQ(w.TexXZ->text(), "003");
}

TEST_F(FieldCommands, CalibrationPanel) {
  FrmAutoTimer w;
  w.Form_Load();
  qint64 now = 5000;
  w.counter = [&] { return now; };
  ui::ScopedPrompter sp;
  EXPECT_TRUE(w.Frame0->isHidden());
  w.mnuPchk_Click();
  EXPECT_FALSE(w.Frame0->isHidden());
  EXPECT_EQ(w.Label14[4]->text(),
            "注意：从启动到停止的时间应大致等于项目比赛的运动员平均用时。不同长度的项目比赛前都应进行检校。");
  EXPECT_EQ(w.CmdBegin->text(), "启 动");
  EXPECT_EQ(w.CmdOk->text(), " 确  定 ");
  EXPECT_EQ(w.CmdClose->text(), "关 闭");
  // 就位 waits for the panel to close.
  w.CmdLoad_Click();
  EXPECT_EQ(sp->texts().last(), "请先关闭检校！");

  sp->clear();
  w.CmdBegin_Click();
  EXPECT_TRUE(sp->texts().isEmpty());
  now += 250 * 10000;
  w.MSComm1_OnComm("1", {now * 320});
  w.TexJJ->setText("2");
  w.CmdOk_Click();
  EXPECT_EQ(sp->texts().last(), "计时校正已完成！可以关闭本校正窗口。");
  EXPECT_EQ(w.LabTime[0]->text(), "0");
  w.CmdClose_Click();
  EXPECT_EQ(sp->prompts().last().text, "0.008");
  EXPECT_EQ(sp->prompts().last().title, "当前校正系数");
  EXPECT_EQ(w.Label15->text(), "当前计时校正系数： .008");
  EXPECT_TRUE(w.Frame0->isHidden());

  // During a heat the panel refuses and the heat's finishes stay.
  w.CmdLoad_Click();
  w.CmdSet0_Click();
  w.CmdStart_Click();
  now += kSecond;
  w.LabDao_Click(2);
  w.mnuPchk_Click();
  sp->clear();
  w.CmdBegin_Click();
  w.CmdOk_Click();
  EXPECT_EQ(sp->texts(), (QStringList{"比赛进行中，不能进行计时检校！", "比赛进行中，不能进行计时检校！"}));
  EXPECT_NE(w.LabTime[2]->text(), "0");
}

TEST_F(FieldCommands, NoPrinterSavesAPdfAndAFailedPrintIsReported) {
  FrmAutoTimer w;
  w.Form_Load();
  ui::ScopedPrompter sp;
  QList<QStringList> records;
  for (int i = 1; i <= 7; ++i) records << record(QStringLiteral("00%1").arg(i), QStringLiteral("选手%1").arg(i));
  sp->answerFile(listFile(records));
  w.CmdDaoru_Click();
  w.DGdm->selectAll();
  {
    const QString pdf = printToPdf(w, sp);
    EXPECT_EQ(sp->texts().value(2), "没有可用的打印机，将打印内容保存为PDF文件。");
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split('\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2);
    for (int i = 1; i <= 6; ++i) EXPECT_TRUE(pages[0].contains(QStringLiteral("选手%1").arg(i))) << i;
    EXPECT_TRUE(pages[1].contains("选手7"));
    EXPECT_EQ(pages[0].count("备注:"), 6);
  }
  platform::ScopedPrintRecorder rec;
  rec->failNextStep("打印机脱机");
  sp->clear();
  sp->answerNo().answerText("");
  w.CmdPrint_Click();
  EXPECT_EQ(sp->texts().last(), "打印失败：打印机脱机");
}

TEST_F(FieldCommands, PrintedUnitsStayInsideTheirColumnsOfThePdf) {
  FrmAutoTimer w;
  w.Form_Load();
  ui::ScopedPrompter sp;
  const QStringList units{"第三中学", "第一中学", "第二中学", "第四中学",
                          "第五中学", "第六中学", "第七中学", "第八中学"};
  QStringList r = record(QStringLiteral("001"), QStringLiteral("欧阳长名字选手"));
  for (int lane = 0; lane < 8; ++lane) r[12 + lane] = units[lane];
  sp->answerFile(listFile({r}));
  w.CmdDaoru_Click();
  w.DGdm->selectAll();
  const QString pdf = printToPdf(w, sp);
  ASSERT_TRUE(QFile::exists(pdf));

  QProcess p;
  p.start("pdftotext", {"-bbox", pdf, "-"});
  ASSERT_TRUE(p.waitForFinished(20000));
  const QString words = QString::fromUtf8(p.readAllStandardOutput());
  // The first table's lane columns on an A4 landscape page with 18 pt
  // margins, in points from the page's corner, as pdftotext gives words.
  const double W = 841.89 - 36, wb = W * 45 / 100, cw = wb / 9, x0 = 18 + (W - 2 * wb) / 4;
  static const QRegularExpression word(
      QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\" yMax=\"[\\d.]+\">([^<]*)</word>"));
  QHash<QString, std::pair<double, double>> found;
  for (auto m = word.globalMatch(words); m.hasNext();) {
    const auto hit = m.next();
    found.insert(hit.captured(3), {hit.captured(1).toDouble(), hit.captured(2).toDouble()});
  }
  for (int lane = 1; lane <= 8; ++lane) {
    const QString& unit = units[lane - 1];
    ASSERT_TRUE(found.contains(unit)) << unit.toStdString() << " is not a word of its own in\n" << words.toStdString();
    EXPECT_GE(found[unit].first, x0 + lane * cw) << unit.toStdString();
    EXPECT_LE(found[unit].second, x0 + (lane + 1) * cw) << unit.toStdString();
  }
  ASSERT_TRUE(found.contains("欧阳长名字选"));
  EXPECT_LE(found["欧阳长名字选"].second, x0 + 2 * cw);
}

TEST_F(FieldCommands, PrintbDrawsTheGridAndItsRemark) {
  FrmAutoTimer w;
  w.Form_Load();
  for (int n = 1; n <= 8; ++n) EXPECT_EQ(w.printGrid[1][n], "      ");
  common::setHeatCell(w.printGrid, 0, 1, QStringLiteral("007"));
  common::setHeatCell(w.printGrid, 1, 3, QStringLiteral("李四"));
  w.printRemark = QStringLiteral("本小组平均成绩为: 12.4");
  platform::ScopedPrintRecorder rec;
  w.printb(100, 200, 9000, 3300);
  const auto texts = rec->ops(platform::RecordingSurface::Kind::Text);
  auto at = [&](const QString& t) {
    for (const auto& op : texts)
      if (op.text == t) return QPointF(op.x, op.y);
    return QPointF(-1, -1);
  };
  EXPECT_EQ(at("007   "), QPointF(100 + 1.75 * 1000, 200 + 2.25 * 300));
  EXPECT_EQ(at("李四    "), QPointF(100 + 3.2 * 1000, 200 + (4 + 1.0 / 3) * 300));
  EXPECT_EQ(at("本小组平均成绩为: 12.4"), QPointF(100 + 1.25 * 1000, 200 + (9 + 1.0 / 3) * 300));
  EXPECT_EQ(rec->ops(platform::RecordingSurface::Kind::Line).size(), 17);
}
