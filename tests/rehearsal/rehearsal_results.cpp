// The rehearsed meet after the races: the chair reads the field's result
// sheets into the lane panel and the statistics table, qualifies the men's
// 100 m to a final, takes the final's sheet the same way, runs the five
// results steps, and reads back every report it makes of them: team totals,
// medal tally, new-record list, certificates, the results board and the
// printed final.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTextCursor>

#include <cmath>

#include "chair/awards/FrmGG.h"
#include "chair/awards/FrmJiangZhang.h"
#include "chair/awards/FrmggX.h"
#include "chair/entries/FrmApply.h"
#include "chair/forms.h"
#include "chair/mainwindow/FrmChair.h"
#include "chair/qualification/FrmLQset.h"
#include "chair/qualification/FrmSaici.h"
#include "chair/report_grid.h"
#include "chair/reports/FrmPJL.h"
#include "chair/reports/FrmZF.h"
#include "chair/results/FrmHisJL.h"
#include "chair/results/FrmJFset.h"
#include "chair/results/frmBaoming.h"
#include "chair/vozer_module.h"
#include "common/GSMControl.h"
#include "common/MessagePanel.h"
#include "platform/db/recordset.h"
#include "platform/db/recordset_model.h"
#include "platform/print/print_choice.h"
#include "platform/text/basic.h"
#include "platform/workbook/workbook.h"
#include "rehearsal_meet.h"
#include "rehearsal_stations.h"
#include "test_env.h"

using namespace chair;

// Readable failures for texts.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// A runner of a heat: name and time.
struct Runner {
  const char* name;
  double seconds;
};

QString u(const char* s) { return QString::fromUtf8(s); }

// One lane of the lane panel: "bib/name/unit/result/place".
QString laneText(const LanePanel& p, int k) {
  return QStringList{p.bib[k], p.name[k], p.unit[k], p.result[k], p.place[k]}.join('/');
}

QString pdfText(const QString& path) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
  if (!p.waitForFinished(30000)) return QString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

class RehearsalResults : public RehearsalMeet {
 protected:
  // Each runner's finish in the lane the heat gives the runner's name
  // (`laneNames`, lanes 1 to 8).
  QVector<ScriptedFinish> finishesOf(const QStringList& laneNames, const QList<Runner>& runners) {
    QVector<ScriptedFinish> out;
    for (const Runner& r : runners) {
      const int lane = laneNames.indexOf(u(r.name)) + 1;
      EXPECT_GT(lane, 0) << r.name << " " << laneNames.join(',').toStdString();
      out.push_back({lane, r.seconds});
    }
    return out;
  }

  // The check-in desk and the field as processes of their own; the chair
  // opens its SMS port, and the desk and the field take the carried
  // check-in list file.
  void startStations(FrmChair& chair) {
    QString error;
    ASSERT_TRUE(stations.start(testenv::freshDir("stations"), &error)) << error.toStdString();
    chair.msgPanel->cmbComm->setCurrentIndex(0);
    prompts().clear();
    chair.msgPanel->btnOpenComm_Click();
    ASSERT_TRUE(chair.msgPanel->GSMControl1->PortIsOpen()) << joined(prompts().texts()).toStdString();
    chair.msgPanel->txtTel->setText(RehearsalStations::kDeskNumber);
    ASSERT_FALSE(stations.importCheckInList(listFile, &error).isEmpty()) << error.toStdString();
  }

  // The chair sends the heat, the desk calls it and sends it on, the field
  // times it and its result sheet comes back to the chair's receive box.
  void runHeat(FrmChair& chair, const QString& heatNo, const QVector<ScriptedFinish>& finishes) {
    QString error;
    const QStringList sheets = stations.runHeat(chair, heatNo, finishes, 0, &error);
    ASSERT_FALSE(sheets.isEmpty()) << error.toStdString();
    inTwoParts = sheets.size() == 2;
  }

  void TearDown() override {
    stations.stop();
    RehearsalMeet::TearDown();
  }

  RehearsalStations stations;
  bool inTwoParts = false;  // the last result sheet came in two messages

  // A lane of a heat as worked out by hand: bib, name, unit, the scripted
  // time (the places are worked out from it) and the place as the lane
  // panel shows it.
  struct Lane {
    const char* bib;
    const char* name;
    const char* unit;
    double seconds;
    const char* place;
  };
  // Checks every lane of the panel against the hand-worked lanes, found by
  // bib: name, unit and place exactly, the result against what the timing
  // device sent for the lane as it reached the field (to the hundredth); a lane
  // without an athlete shows no name and no place. Returns
  // each runner's result text as timed, by name, for the checks of what the
  // chair makes of it later.
  QMap<QString, QString> checkPanel(const LanePanel& p, const QList<Lane>& lanes) {
    QMap<QString, QString> timed;
    for (int k = 0; k < 8; ++k) {
      SCOPED_TRACE(k + 1);
      const auto it = std::find_if(lanes.begin(), lanes.end(), [&](const Lane& l) { return p.bib[k] == u(l.bib); });
      if (it == lanes.end()) {
        EXPECT_TRUE(p.name[k].isEmpty() && p.place[k].isEmpty()) << laneText(p, k).toStdString();
        continue;
      }
      EXPECT_EQ((QStringList{p.name[k], p.unit[k], p.place[k]}), (QStringList{u(it->name), u(it->unit), u(it->place)}));
      EXPECT_NEAR(p.result[k].toDouble(), stations.lastHeat().stampedSeconds(k + 1), RehearsalStations::kRounding)
          << p.result[k].toStdString() << ", scripted " << it->seconds;
      timed[u(it->name)] = p.result[k];
    }
    EXPECT_EQ(timed.size(), lanes.size());
    return timed;
  }

  // "接收小组成绩单" on the last result sheet in the receive box. A sheet
  // that came in two parts is first made whole as the operator does it:
  // from the "//" that ends the first part's line up to and including the
  // "//" after the second line's number is deleted. Then the sheet is
  // selected from its "Z" to its "E".
  LanePanel receiveSheet(FrmChair& chair) {
    if (inTwoParts)
      EXPECT_TRUE(RehearsalStations::joinTwoParts(chair.msgPanel->TexAccept)) << chair.msgPanel->TexAccept->toPlainText().toStdString();
    const QString box = chair.msgPanel->TexAccept->toPlainText();
    const int z = box.lastIndexOf(QStringLiteral("Z,"));
    const int e = box.indexOf(QStringLiteral(",E"), z);
    EXPECT_TRUE(z >= 0 && e > z) << box.toStdString();
    QTextCursor c(chair.msgPanel->TexAccept->document());
    c.setPosition(z);
    c.setPosition(e + 2, QTextCursor::KeepAnchor);
    chair.msgPanel->TexAccept->setTextCursor(c);
    prompts().clear();
    prompts().answerYes();
    chair.CmdPas_Click();
    EXPECT_EQ(prompts().texts(),
              QStringList{QStringLiteral("如果是来自检录处的小组数据，则不可以添加到主席台统计表！继续吗？")});
    return chair.lanePanel();
  }

  // "添加到统计表" of the heat the lane panel holds.
  void addToTable(FrmChair& chair) {
    const QString heat = chair.TexXz->text();
    prompts().clear();
    prompts().answerYes();
    chair.CmdPass_Click();
    EXPECT_EQ(prompts().texts(),
              QStringList{QStringLiteral("现在将第 ") + heat + QStringLiteral(" 小组成绩记录写入上方统计表，继续吗？")});
  }

  // The statistics table's row of a heat as "event|group|round|lanes", a
  // lane "n:name/result/unit/bib/place", lanes without a name left out.
  QString tableRow(const QString& heat) {
    QStringList cols{"小组序号", "项目码", "组码", "属性"};
    for (const char* stem : {"姓名", "成绩", "单位", "编码", "名次"})
      for (int n = 1; n <= 8; ++n) cols << u(stem) + QString::number(n);
    for (const QStringList& r : rowTexts(QStringLiteral("比赛进程"), cols)) {
      if (basic::Trim(r[0]) != heat) continue;
      QStringList lanes;
      for (int k = 0; k < 8; ++k) {
        if (r[4 + k].isEmpty() || r[4 + k] == "<null>") continue;
        lanes << QStringLiteral("%1:%2/%3/%4/%5/%6")
                     .arg(k + 1)
                     .arg(r[4 + k], r[12 + k], r[20 + k], r[28 + k], r[36 + k]);
      }
      return QStringList{r[1], r[2], r[3], lanes.join(' ')}.join('|');
    }
    return QStringLiteral("<none>");
  }
};

// The meet worked out by hand. Scoring rule for every event and group:
// places 1 to 4 score 5/3/2/1. Records: 100米 男甲 11.50, 100米 女甲 12.50.
// A broken record adds a fixed bonus of 2 (scheme 1).
//
// 100米 男甲, first round, heat 001 (lanes as drawn):
//   王二 11.48, 张一 11.71, 李一 11.93, 陈二 12.20 -> places 1, 2, 3, 4.
//   王二 runs under the record here, but a first round sets no record.
//   The best three by result qualify: 王二, 张一, 李一; 陈二 is out.
// Final, heat 006, lanes from the centre out in the order of the results:
//   王二 lane 4, 张一 lane 5, 李一 lane 3.
//   张一 11.44 (1st, 5 points, breaks 11.50: "破11.50", bonus 2, gold, total 7)
//   王二 11.56 (2nd, 3 points, silver, total 3)
//   李一 11.89 (3rd, 2 points, bronze, total 2)
//   The first round's fastest loses the final.
// 100米 女甲, heat 002, run as a straight final (the chair sets 决赛):
//   刘二 12.87 (1st, 5 points, gold; 12.87 > 12.50: no record, total 5)
//   赵一 13.21 (2nd, 3 points, silver, total 3)
// 1500米 and the combined event have no race here (the timing device runs
// in real time, and the long jump has no station in this rehearsal): their
// entries stay without place, points or medal.
// No two runners share a time: the device stamps finishes to the
// millisecond, so a scripted tie could round either way; the place rule's
// shared places are pinned by its own tests.
// Team totals:  一中 = 张一 7 + 李一 2 (男甲 9) + 赵一 3 (女甲 3) = 12
//               二中 = 王二 3 (男甲 3) + 刘二 5 (女甲 5) = 8
// Medals:       一中 男甲 1 gold 1 bronze, 女甲 1 silver;
//               二中 男甲 1 silver, 女甲 1 gold.
struct Standing {
  const char* name;
  const char* event;
  const char* group;
  double result;  // 最后成绩 as scripted, 0 without a race; the checks take the field's time of it
  const char* place;
  const char* points;
  const char* record;
  const char* bonus;
  const char* medal;
  const char* total;
};
const Standing kStandings[] = {
    {"张一", "100米", "男甲", 11.44, "1", "5", "破11.50", "2", "金牌", "7"},
    {"王二", "100米", "男甲", 11.56, "2", "3", "", "0", "银牌", "3"},
    {"李一", "100米", "男甲", 11.89, "3", "2", "", "0", "铜牌", "2"},
    {"陈二", "100米", "男甲", 0, "", "0", "", "0", "", "0"},
    {"刘二", "100米", "女甲", 12.87, "1", "5", "", "0", "金牌", "5"},
    {"赵一", "100米", "女甲", 13.21, "2", "3", "", "0", "银牌", "3"},
    {"张一", "1500米", "男甲", 0, "", "0", "", "0", "", "0"},
    {"孙一", "1500米", "男甲", 0, "", "0", "", "0", "", "0"},
    {"王二", "1500米", "男甲", 0, "", "0", "", "0", "", "0"},
    {"吴二", "1500米", "男甲", 0, "", "0", "", "0", "", "0"},
    {"周一", "男子三项", "男甲", 0, "", "0", "", "0", "", "0"},
};

TEST_F(RehearsalResults, ResultSheetsToCertificates) {
  ASSERT_NO_FATAL_FAILURE(entriesToCheckInListFile());
  FrmChair& chair = loadForm<FrmChair>();

  // ---- 100米 男甲, first round: the field's sheet into the lane panel and the table.
  QStringList firstLanes(8);
  for (int k = 0; k < 8; ++k) firstLanes[k] = firstRound[0][4 + k];
  const QVector<ScriptedFinish> first =
      finishesOf(firstLanes, {{"王二", 11.48}, {"张一", 11.71}, {"李一", 11.93}, {"陈二", 12.20}});
  ASSERT_NO_FATAL_FAILURE(startStations(chair));
  ASSERT_NO_FATAL_FAILURE(runHeat(chair, QStringLiteral("001"), first));
  const LanePanel heat1 = receiveSheet(chair);
  EXPECT_EQ(heat1.heat, "001");
  EXPECT_EQ(heat1.event, "100米");
  EXPECT_EQ(heat1.group, "男甲");
  EXPECT_EQ(heat1.round, "初赛");
  // Hand-worked: the bib gives name and unit; smaller times place first;
  // the panel shows a place as the chair's number text, with its blank.
  const QMap<QString, QString> round1 = checkPanel(heat1, {{"02003", "王二", "二中", 11.48, " 1"},
                                                           {"01005", "张一", "一中", 11.71, " 2"},
                                                           {"01001", "李一", "一中", 11.93, " 3"},
                                                           {"02001", "陈二", "二中", 12.20, " 4"}});
  addToTable(chair);

  // ---- 100米 女甲: a straight final, the round set to 决赛 before the add.
  QStringList womenLanes(8);
  for (int k = 0; k < 8; ++k) womenLanes[k] = firstRound[1][4 + k];
  ASSERT_NO_FATAL_FAILURE(
      runHeat(chair, QStringLiteral("002"), finishesOf(womenLanes, {{"刘二", 12.87}, {"赵一", 13.21}})));
  const LanePanel heat2 = receiveSheet(chair);
  const QMap<QString, QString> women =
      checkPanel(heat2, {{"01002", "赵一", "一中", 13.21, " 2"}, {"02002", "刘二", "二中", 12.87, " 1"}});
  chair.CmbProp->setEditText(QStringLiteral("决赛"));
  addToTable(chair);

  // ---- Qualification: the round summary, the best three by result, the final's heat.
  chair.mnuSaici_Click();
  FrmSaici* summary = loadedForm<FrmSaici>();
  ASSERT_NE(summary, nullptr);
  summary->CmbXiang->setEditText(QStringLiteral("100米"));
  summary->CmbZu->setEditText(QStringLiteral("男甲"));
  summary->Combo1->setEditText(QStringLiteral("初赛"));
  summary->Combo2->setEditText(QStringLiteral("00.00"));
  prompts().clear();
  summary->Command2_Click();
  summary->CmdSortUp_Click();
  summary->OptCJ->setChecked(true);
  summary->TexCJ->setText(QStringLiteral("3"));
  summary->CmdGet_Click();
  EXPECT_TRUE(prompts().texts().isEmpty()) << joined(prompts().texts()).toStdString();
  QStringList qualified;
  for (const QStringList& r : rowTexts(QStringLiteral("赛次汇总"), {"姓名", "成绩", "录取"}))
    if (r[2] == "Y") qualified << r[0] + '/' + r[1];
  qualified.sort();
  // The summary shows each result in the mask's two decimals.
  const auto masked = [&](const char* name) { return QString::number(round1.value(u(name)).toDouble(), 'f', 2); };
  EXPECT_EQ(qualified, (QStringList{"张一/" + masked("张一"), "李一/" + masked("李一"), "王二/" + masked("王二")}));

  prompts().clear();
  prompts().answerYes();
  summary->CmdLoadto_Click();
  FrmLQset* builder = loadedForm<FrmLQset>();
  ASSERT_NE(builder, nullptr) << joined(prompts().texts()).toStdString();
  EXPECT_EQ(builder->Label1->text(), QStringLiteral("共有:  3 名选手被录取。"));
  builder->Combo1->setEditText(QStringLiteral("8"));
  builder->Text1->setText(QStringLiteral("006"));
  builder->Combo2->setEditText(QStringLiteral("决赛"));
  builder->Option2->setChecked(true);
  prompts().clear();
  builder->Command1_Click();
  EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("已将录取结果添加到后续赛次进程表中，请查看检录进程表。")});
  settle();
  const QList<QStringList> later = rowTexts(QStringLiteral("后续进程"), {"小组序号", "属性", "姓名3", "姓名4", "姓名5",
                                                                      "编码3", "编码4", "编码5"});
  ASSERT_EQ(later.size(), 1);
  EXPECT_EQ(later[0], (QStringList{"006", "决赛", "李一", "王二", "张一", "01001", "02003", "01005"}));

  // ---- The final: timed at the field, its sheet read back the same way.
  QStringList finalLanes(8);
  finalLanes[2] = later[0][2];
  finalLanes[3] = later[0][3];
  finalLanes[4] = later[0][4];
  ASSERT_NO_FATAL_FAILURE(runHeat(chair, QStringLiteral("006"),
                                  finishesOf(finalLanes, {{"张一", 11.44}, {"王二", 11.56}, {"李一", 11.89}})));
  const LanePanel final = receiveSheet(chair);
  EXPECT_EQ(final.round, "决赛");
  const QMap<QString, QString> final1 = checkPanel(final, {{"01001", "李一", "一中", 11.89, " 3"},
                                                           {"02003", "王二", "二中", 11.56, " 2"},
                                                           {"01005", "张一", "一中", 11.44, " 1"}});
  EXPECT_EQ((QStringList{final.name[2], final.name[3], final.name[4]}), (QStringList{"李一", "王二", "张一"}));
  addToTable(chair);
  // The table holds the panel's values, places trimmed.
  EXPECT_EQ(tableRow("006"), "100米|男甲|决赛|3:李一/" + final1["李一"] + "/一中/01001/3 4:王二/" + final1["王二"] +
                                 "/二中/02003/2 5:张一/" + final1["张一"] + "/一中/01005/1");
  EXPECT_EQ(tableRow("002"),
            "100米|女甲|决赛|4:赵一/" + women["赵一"] + "/一中/01002/2 5:刘二/" + women["刘二"] + "/二中/02002/1");

  // ---- Scoring rules and records, as the chair types them in their windows.
  chair.mnuJF_Click();
  FrmJFset& scoring = *loadedForm<FrmJFset>();
  scoring.CmbXiang->setCurrentText(QStringLiteral("所有项目"));
  scoring.CmbZu->setCurrentText(QStringLiteral("所有分组"));
  scoring.Command6->click();
  scoring.Combo1->setEditText(QStringLiteral("5/3/2/1/"));
  scoring.Command2->click();
  prompts().clear();
  prompts().answerYes();
  scoring.Command1->click();
  EXPECT_EQ(prompts().texts(), (QStringList{QStringLiteral("计分设置全部完成!"), QStringLiteral("现在关闭窗口吗?")}));
  ASSERT_TRUE(vz().ScoringConfirmed);

  // The records window was loaded at the start, before there was a
  // catalogue: "重 置" gives it a row for every event and group.
  chair.mnuHisJL_Click();
  FrmHisJL& records = *loadedForm<FrmHisJL>();
  records.CmdReFill_Click();
  setAt(records.Adodc1, QStringLiteral("100米"), QStringLiteral("男甲"), QStringLiteral("记录"), QStringLiteral("11.50"));
  setAt(records.Adodc1, QStringLiteral("100米"), QStringLiteral("女甲"), QStringLiteral("记录"), QStringLiteral("12.50"));
  prompts().clear();
  prompts().answerYes();
  records.CmdOK_Click();
  EXPECT_EQ(prompts().texts(),
            QStringList{QStringLiteral("系统已接受 8个历史记录的设定，现在要关闭历史记录窗口吗？")});

  // ---- The five results steps, in order, in the results window.
  chair.mnuBaoming_Click();
  frmBaoming& steps = *loadedForm<frmBaoming>();
  prompts().clear();
  steps.CmdQN->click();
  EXPECT_EQ(prompts().texts().last(), QStringLiteral("第一步操作结束！")) << joined(prompts().texts()).toStdString();
  prompts().clear();
  steps.CmdWriteScode->click();
  EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("第二步操作结束！")});
  prompts().clear();
  steps.CmdWrite->click();
  EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("第三步操作结束！")});
  prompts().clear();
  prompts().answerYes().answerText(QStringLiteral("1")).answerText(QStringLiteral("2")).answerYes();
  steps.Command1->click();
  EXPECT_EQ(prompts().texts().mid(3),
            (QStringList{QStringLiteral("将按照分值 2 进行加分，继续吗？"), QStringLiteral("第四步操作结束！")}));
  prompts().clear();
  steps.CmdZF->click();
  EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("第五步操作结束！")});

  // Every entry against the hand-worked standings; a raced entry's 最后成绩
  // is the field's time of its final, as the chair took it from the sheet.
  const auto timedResult = [&](const Standing& s) {
    if (s.result == 0) return 0.0;
    return (u(s.group) == QStringLiteral("女甲") ? women : final1).value(u(s.name)).toDouble();
  };
  const QList<QStringList> stored =
      rowTexts(QStringLiteral("运动员"), {"姓名", "项目码", "组码", "最后成绩", "名次", "得分", "记录", "加分", "奖牌", "总分"});
  for (const Standing& s : kStandings) {
    SCOPED_TRACE(std::string(s.name) + " " + s.event);
    const auto row = std::find_if(stored.begin(), stored.end(), [&](const QStringList& r) {
      return r[0] == u(s.name) && r[1] == u(s.event) && r[2] == u(s.group);
    });
    ASSERT_NE(row, stored.end());
    EXPECT_DOUBLE_EQ((*row)[3].toDouble(), timedResult(s));
    EXPECT_EQ(row->mid(4), (QStringList{u(s.place), u(s.points), u(s.record), u(s.bonus), u(s.medal), u(s.total)}));
  }


  // The athletes' results workbook holds the same standings.
  prompts().clear();
  prompts().answerYes();
  steps.mnuBig_Click();
  workbook::WorkbookReader book;
  ASSERT_TRUE(book.open(newestExport()));
  ASSERT_EQ(book.sheetNames(), QStringList{QStringLiteral("运动员成绩表")});
  const QList<QStringList> results = sheetRows(book, 0);
  ASSERT_FALSE(results.isEmpty());
  EXPECT_EQ(results[0], (QStringList{"ID", "姓名", "性别", "单位", "组码", "项目码", "全能成绩", "全能分", "最后成绩",
                                     "名次", "得分", "加分", "记录", "奖牌", "总分"}));
  EXPECT_EQ(results.size(), 1 + int(std::size(kStandings)) + 3);  // and the combined event's sub-entries
  for (const Standing& s : kStandings) {
    SCOPED_TRACE(std::string("workbook ") + s.name + " " + s.event);
    const auto row = std::find_if(results.begin(), results.end(), [&](const QStringList& r) {
      return r[1] == u(s.name) && r[5] == u(s.event) && r[4] == u(s.group);
    });
    ASSERT_NE(row, results.end());
    EXPECT_DOUBLE_EQ((*row)[8].mid(1).toDouble(), timedResult(s));
    const auto number = [](const char* v) { return *v ? QStringLiteral("#") + u(v) : QString(); };
    EXPECT_EQ(row->mid(9), (QStringList{number(s.place), "#" + u(s.points), "#" + u(s.bonus), u(s.record), u(s.medal),
                                        "#" + u(s.total)}));
  }

  // ---- Team totals (worked out above), in the window and its workbook.
  chair.mnuZF_Click();
  FrmZF& totals = *loadedForm<FrmZF>();
  prompts().clear();
  totals.CmdZF_Click();
  EXPECT_TRUE(prompts().texts().isEmpty()) << joined(prompts().texts()).toStdString();
  const QList<QStringList> kTotals{
      {"一中", "男甲", "9", "", "", "", "9", "12"},
      {"一中", "女甲", "3", "", "", "", "3", "12"},
      {"二中", "男甲", "3", "", "", "", "3", "8"},
      {"二中", "女甲", "5", "", "", "", "5", "8"},
  };
  const QVector<QStringList> grid = totals.MSgdZF->texts();
  ASSERT_EQ(grid.size(), 1 + kTotals.size());
  EXPECT_EQ(grid[0].mid(0, 8), (QStringList{"单位", "分组", "100米", "1500米", "跳远", "男子三项", "小计", "总计"}));
  for (int r = 0; r < kTotals.size(); ++r) EXPECT_EQ(grid[r + 1].mid(0, 8), kTotals[r]) << r;
  prompts().clear();
  prompts().answerYes().answerNo();
  totals.CmdPrint_Click();
  ASSERT_TRUE(book.open(newestExport()));
  EXPECT_EQ(book.sheetNames(), QStringList{QStringLiteral("团体总分")});
  const QList<QStringList> totalRows = sheetRows(book, 0);
  ASSERT_EQ(totalRows.size(), 1 + kTotals.size());
  EXPECT_EQ(totalRows[0], (QStringList{"单位", "分组", "100米", "1500米", "跳远", "男子三项", "小计", "总分", "名次"}));
  for (int r = 0; r < kTotals.size(); ++r) {
    QStringList expected = kTotals[r];
    for (QString& v : expected)
      if (!v.isEmpty() && v[0].isDigit()) v.prepend('#');
    EXPECT_EQ(totalRows[r + 1].mid(0, 8), expected) << r;
  }

  // ---- The new-record list and the medal tally (worked out above).
  chair.mnuJLtj_Click();
  FrmPJL& tally = *loadedForm<FrmPJL>();
  prompts().clear();
  tally.CmdJL_Click();
  tally.Cmdtj_Click();
  EXPECT_TRUE(prompts().texts().isEmpty()) << joined(prompts().texts()).toStdString();
  const QString recordTime = QString::number(final1["张一"].toDouble());
  const QStringList newRecord{"男甲", "100米", "11.50", recordTime, "张一", "一中"};
  const QVector<QStringList> recordGrid = tally.MSGdPJL->texts();
  ASSERT_GE(recordGrid.size(), 3);
  EXPECT_EQ(recordGrid[0].mid(0, 6), (QStringList{"分组", "项目", "原记录", "新记录", "创立者", "单位"}));
  EXPECT_EQ(recordGrid[1].mid(0, 6), newRecord);
  // The women's record stands: 12.87 is slower than 12.50.
  EXPECT_EQ(recordGrid[2].mid(0, 6), (QStringList{"女甲", "100米", "12.50", "", "", ""}));
  for (int r = 3; r < recordGrid.size(); ++r) EXPECT_EQ(recordGrid[r].mid(3, 3), QStringList(3, QString())) << r;
  const QList<QStringList> kMedals{
      {"一中", "男甲", "1金1铜", "", "", "", "1金0银1铜", "1金1银1铜"},
      {"一中", "女甲", "1银", "", "", "", "0金1银0铜", "1金1银1铜"},
      {"二中", "男甲", "1银", "", "", "", "0金1银0铜", "1金1银0铜"},
      {"二中", "女甲", "1金", "", "", "", "1金0银0铜", "1金1银0铜"},
  };
  const QVector<QStringList> medalGrid = tally.MSGdJP->texts();
  ASSERT_EQ(medalGrid.size(), 1 + kMedals.size());
  for (int r = 0; r < kMedals.size(); ++r) EXPECT_EQ(medalGrid[r + 1].mid(0, 8), kMedals[r]) << r;

  tally.Command2_Click();
  ASSERT_TRUE(book.open(newestExport()));
  EXPECT_EQ(book.sheetNames(), QStringList{QStringLiteral("破记录统计表")});
  ASSERT_GE(book.rowCount(0), 2);
  EXPECT_EQ(sheetRows(book, 0)[1], (QStringList{"男甲", "100米", "#11.50", "#" + recordTime, "张一", "一中"}));
  tally.Cmdexl_Click();
  ASSERT_TRUE(book.open(newestExport()));
  EXPECT_EQ(book.sheetNames(), QStringList{QStringLiteral("奖牌统计表")});
  EXPECT_EQ(sheetRows(book, 0).mid(1), kMedals);

  // ---- Certificates of the winners: one sheet per event, one per winner.
  prompts().clear();
  prompts().answerYes();
  chair.mnuAward_Click();
  FrmJiangZhang* award = loadedForm<FrmJiangZhang>();
  ASSERT_NE(award, nullptr);
  award->Text3->setText(QStringLiteral("春季运动会"));
  award->Text4->setText(QStringLiteral("运动会组委会"));
  award->CmbFont->setEditText(QStringLiteral("黑体"));
  prompts().clear();
  prompts().answerText(QStringLiteral("1"));
  award->Cmd1_Click();
  ASSERT_TRUE(book.open(newestExport()));
  // The sheets read right to left in the order they were made.
  EXPECT_EQ(book.sheetNames(), (QStringList{"男子三项", "跳远", "1500米", "刘二", "张一", "100米"}));
  const struct {
    int sheet;
    const char* name;
    const char* line;
  } kCertificates[] = {{4, "张一:", "在春季运动会 获得  100米  男甲  第一名。"},
                       {3, "刘二:", "在春季运动会 获得  100米  女甲  第一名。"}};
  for (const auto& c : kCertificates) {
    EXPECT_EQ(book.cell(c.sheet, 9, 4).toString(), u(c.name));
    EXPECT_EQ(book.cell(c.sheet, 11, 5).toString(), u(c.line));
    EXPECT_EQ(book.cell(c.sheet, 16, 11).toString(), "运动会组委会");
  }

  // ---- The results board shows the final, lane by lane.
  chair.mnuJSfen_Click();
  FrmGG& bar = *loadedForm<FrmGG>();
  const int finalItem = bar.CmbxiaozuHao->findText(QStringLiteral("第006小组-----100米 男甲 决赛"));
  ASSERT_GE(finalItem, 0);
  bar.CmbxiaozuHao->setCurrentIndex(finalItem);
  prompts().clear();
  bar.Command1_Click();
  FrmggX* board = loadedForm<FrmggX>();
  ASSERT_NE(board, nullptr) << joined(prompts().texts()).toStdString();
  EXPECT_EQ(board->LblRem[0]->text(), "第 006 小组");
  const QStringList kBoard{"3:李一/一中/" + final1["李一"] + "/3", "4:王二/二中/" + final1["王二"] + "/2",
                           "5:张一/一中/" + final1["张一"] + "/1"};
  QStringList shown;
  for (int k = 0; k < 8; ++k)
    if (!board->LblXm[k]->text().isEmpty())
      shown << QStringLiteral("%1:%2/%3/%4/%5")
                   .arg(k + 1)
                   .arg(board->LblXm[k]->text(), board->LblDw[k]->text(), board->LblCj[k]->text(),
                        board->LblMc[k]->text());
  EXPECT_EQ(shown, kBoard);

  // ---- The final's table printed (no printer here: a PDF file), read back.
  const int finalRow = [&] {
    for (int p = 0; p < chair.AdcM.recordCount(); ++p)
      if (basic::Trim(chair.AdcM.valueAt(p, 0).toString()) == "006") return p;
    return -1;
  }();
  ASSERT_GE(finalRow, 0);
  chair.AdcMModel->clearSelection();
  chair.AdcM.setAbsolutePosition(finalRow);
  chair.AdcMModel->addToSelection(chair.AdcM.bookmarkAt(finalRow));
  platform::setPrinterCheck([] { return false; });
  const QString pdf = testenv::freshDir("printed") + QStringLiteral("/决赛.pdf");
  prompts().clear();
  prompts().answerYes().answerText(QStringLiteral("平均成绩")).answerFile(pdf);
  chair.Command7_Click();
  platform::setPrinterCheck({});
  ASSERT_TRUE(QFile::exists(pdf)) << joined(prompts().texts()).toStdString();
  const QString printed = pdfText(pdf);
  for (const QString& s : QStringList{"张一", "王二", "李一", "一中", "二中"} + final1.values())
    EXPECT_TRUE(printed.contains(s)) << s.toStdString() << "\n" << printed.toStdString();
}
