// A small meet worked through as the chair does it after the last final: the
// scoring rules confirmed in their window, then the five step buttons of the
// athletes' results window pressed in order, and every stored result checked
// against values worked out by hand.
#include <QComboBox>
#include <QMap>
#include <QPushButton>

#include "chair/entries/FrmApply.h"
#include "chair/forms.h"
#include "chair/meet/FrmXiang.h"
#include "chair/meet/codes.h"
#include "chair/results/FrmJFset.h"
#include "chair/results/frmBaoming.h"
#include "chair/vozer_module.h"
#include "chair_fixture.h"
#include "platform/db/database.h"
#include "platform/ui/prompter.h"

void PrintTo(const QString& s, std::ostream* os);

namespace {

using namespace chair;

// Answers as scripted, and notes at every prompt whether any of the results
// window's step buttons could be pressed.
class WatchingPrompter : public ui::ScriptedPrompter {
 public:
  void message(const QString& text, ui::MessageKind kind, const QString& title) override {
    look(text);
    ScriptedPrompter::message(text, kind, title);
  }
  ui::Answer question(const QString& text, const QString& title, ui::MessageKind kind,
                      ui::Answer defaultButton) override {
    look(text);
    return ScriptedPrompter::question(text, title, kind, defaultButton);
  }
  std::optional<QString> input(const QString& prompt, const QString& defaultText,
                               const QString& title) override {
    look(prompt);
    return ScriptedPrompter::input(prompt, defaultText, title);
  }
  // The prompts shown while a step button was enabled.
  QStringList pressable;

 private:
  void look(const QString& text) {
    if (frmBaoming* w = loadedForm<frmBaoming>())
      for (QPushButton* b : {w->CmdQN, w->CmdWriteScode, w->CmdWrite, w->Command1, w->CmdZF})
        if (b->isEnabled()) {
          pressable << text;
          return;
        }
  }
};

class ResultsButtonsTest : public ChairTest {
 protected:
  ResultsButtonsTest() : ChairTest("results_buttons", Databases::Chair) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ChairTest::SetUp());
    previous_ = ui::setPrompter(&p);
    VozerModule& m = vz();
    m.eventCount = 3;
    m.eventCodes = QStringList{QString(), "100米", "跳远", "男子三项"};
    m.groupCount = 2;
    m.groupCodes = QStringList{QString(), "甲组", "乙组"};
    m.allRoundCount = 1;
    AllRoundEntry e;
    e.name = "男子三项";
    e.subCount = 3;
    e.subCodes = QStringList{QString(), subCodeSlot("100米"), subCodeSlot("跳远"), subCodeSlot("铅球")};
    m.AllRoundDef = {AllRoundEntry(), e};
    // Stored as the definition above: the events window's load reads them.
    insert("项目", {"项目码", "小组容量"}, {"100米", 8});
    insert("项目", {"项目码", "小组容量"}, {"跳远", 0});
    insert("项目", {"项目码", "小组容量", "备注"}, {"男子三项", 0, "%100米%跳远%铅球%"});

    // The combined event's entries split into their sub-entries.
    const char* rows[][4] = {
        {"101", "张三", "一中", "100米"},          {"101", "张三", "一中", "跳远"},
        {"102", "李四", "二中", "100米"},          {"103", "王五", "一中", "100米"},
        {"104", "赵六", "一中", "男子三项"},       {"104", "赵六", "一中", "男子三项%100米"},
        {"104", "赵六", "一中", "男子三项%跳远"},  {"104", "赵六", "一中", "男子三项%铅球"},
        {"105", "钱七", "二中", "男子三项"},       {"105", "钱七", "二中", "男子三项%100米"},
        {"105", "钱七", "二中", "男子三项%跳远"},  {"105", "钱七", "二中", "男子三项%铅球"},
    };
    for (const auto& r : rows)
      insert("运动员", {"ID", "姓名", "性别", "单位", "组码", "项目码"}, {r[0], r[1], "男", r[2], "甲组", r[3]});
    insert("运动员", {"ID", "姓名", "性别", "单位", "组码", "项目码"}, {"201", "孙二", "男", "二中", "乙组", "100米"});
    insert("运动员", {"ID", "姓名", "性别", "单位", "组码", "项目码"}, {"202", "周九", "男", "一中", "乙组", "100米"});

    final("100米", "甲组", {"张三", "11.9", "1", "李四", "12.3", "2", "王五", "12.3", "2"});
    final("100米", "乙组", {"孙二", "12.0", "1", "周九", "12.6", "2"});
    final("跳远", "甲组", {"张三", "6.50", "1"});
    final("男子三项%100米", "甲组", {"赵六", "12.5", "700", "钱七", "12.9", "650"});
    final("男子三项%跳远", "甲组", {"赵六", "5.5", "600", "钱七", "5.9", "640"});
    final("男子三项%铅球", "甲组", {"赵六", "10", "550", "钱七", "9", "500"});
    insert("历史记录", {"性别", "项目码", "组码", "记录"}, {"男", "100米", "甲组", "12.0"});
    insert("历史记录", {"性别", "项目码", "组码", "记录"}, {"男", "100米", "乙组", "12.0"});
    insert("历史记录", {"性别", "项目码", "组码", "记录"}, {"男", "跳远", "甲组", "6.50"});
  }
  void TearDown() override {
    ChairTest::TearDown();
    ui::setPrompter(previous_);
  }

  void final(const QString& event, const QString& group, const QStringList& lanes) {
    QStringList cols{"小组序号", "项目码", "组码", "属性"};
    QVariantList values{"1", event, group, "决赛"};
    for (int j = 0; j < lanes.size() / 3; ++j) {
      const QString n = QString::number(j + 1);
      cols << "姓名" + n << "成绩" + n << "名次" + n;
      values << lanes[3 * j] << lanes[3 * j + 1] << lanes[3 * j + 2];
    }
    insert("比赛进程", cols, values);
  }

  // 7/5/4/3/2/1 for every event and group, but 100米 乙组 scores eight places.
  void confirmScoring() {
    FrmJFset& w = loadForm<FrmJFset>();
    w.CmbXiang->setCurrentText("所有项目");
    w.CmbZu->setCurrentText("所有分组");
    w.Command6->click();
    w.Combo1->setEditText("7/5/4/3/2/1/");
    w.Command2->click();
    w.Command7->click();
    w.CmbXiang->setCurrentText("100米");
    w.CmbZu->setCurrentText("乙组");
    w.Command6->click();
    w.Combo1->setEditText("9/7/6/5/4/3/2/1/");
    w.Command2->click();
    p.answerYes();  // close the window
    w.Command1->click();
    ASSERT_EQ(p.texts(), (QStringList{"计分设置全部完成!", "现在关闭窗口吗?"}));
    ASSERT_TRUE(vz().ScoringConfirmed);
    ASSERT_EQ(loadedForm<FrmJFset>(), nullptr);
    p.clear();
  }

  // One stored field of every entry, by "name event group".
  QMap<QString, QString> stored(const QString& col) {
    QMap<QString, QString> out;
    for (const QStringList& r : rowTexts("运动员", {"姓名", "项目码", "组码", col}))
      out[r[0] + ' ' + r[1] + ' ' + r[2]] = r[3];
    return out;
  }

  WatchingPrompter p;

 private:
  ui::Prompter* previous_ = nullptr;
};

TEST_F(ResultsButtonsTest, ConfirmedRulesThenTheFiveButtonsInOrderStoreEveryResult) {
  ASSERT_NO_FATAL_FAILURE(confirmScoring());
  loadForm<FrmApply>();
  frmBaoming& w = loadForm<frmBaoming>();
  w.show();

  // Every entry as worked out by hand, after step 5:
  // 全能成绩, 全能分, 最后成绩, 名次, 得分, 记录, 加分, 奖牌, 总分.
  const QStringList cols{"全能成绩", "全能分", "最后成绩", "名次", "得分", "记录", "加分", "奖牌", "总分"};
  const QMap<QString, QStringList> expected{
      {"张三 100米 甲组", {"0", "0", "11.9", "1", "7", "破12.0", "3", "金牌", "10"}},
      {"张三 跳远 甲组", {"0", "0", "6.5", "1", "7", "平6.50", "0", "金牌", "7"}},
      {"李四 100米 甲组", {"0", "0", "12.3", "2", "5", "", "0", "银牌", "5"}},
      {"王五 100米 甲组", {"0", "0", "12.3", "2", "5", "", "0", "银牌", "5"}},
      {"孙二 100米 乙组", {"0", "0", "12", "1", "9", "平12.0", "0", "金牌", "9"}},
      {"周九 100米 乙组", {"0", "0", "12.6", "2", "7", "", "0", "银牌", "7"}},
      {"赵六 男子三项 甲组", {"0", "1850", "1850", "1", "7", "", "0", "金牌", "7"}},
      {"赵六 男子三项%100米 甲组", {"12.5", "700", "0", "", "0", "", "0", "", "0"}},
      {"赵六 男子三项%跳远 甲组", {"5.5", "600", "0", "", "0", "", "0", "", "0"}},
      {"赵六 男子三项%铅球 甲组", {"10", "550", "0", "", "0", "", "0", "", "0"}},
      {"钱七 男子三项 甲组", {"0", "1790", "1790", "2", "5", "", "0", "银牌", "5"}},
      {"钱七 男子三项%100米 甲组", {"12.9", "650", "0", "", "0", "", "0", "", "0"}},
      {"钱七 男子三项%跳远 甲组", {"5.9", "640", "0", "", "0", "", "0", "", "0"}},
      {"钱七 男子三项%铅球 甲组", {"9", "500", "0", "", "0", "", "0", "", "0"}},
  };
  auto column = [&](const QString& col) {
    QMap<QString, QString> out;
    for (auto it = expected.begin(); it != expected.end(); ++it) out[it.key()] = it.value()[cols.indexOf(col)];
    return out;
  };

  // A second round gives the same values.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    w.CmdQN->click();
    EXPECT_EQ(p.texts(), QStringList{"第一步操作结束！"});
    EXPECT_EQ(stored("全能成绩"), column("全能成绩"));
    EXPECT_EQ(stored("全能分"), column("全能分"));

    p.clear();
    w.CmdWriteScode->click();
    EXPECT_EQ(p.texts(), QStringList{"第二步操作结束！"});
    const QMap<QString, QString> places = stored("名次");
    EXPECT_EQ(places["赵六 男子三项 甲组"], "1");
    EXPECT_EQ(places["钱七 男子三项 甲组"], "2");
    EXPECT_EQ(stored("得分")["钱七 男子三项 甲组"], "5");

    p.clear();
    w.CmdWrite->click();
    EXPECT_EQ(p.texts(), QStringList{"第三步操作结束！"});
    EXPECT_EQ(stored("名次"), column("名次"));
    EXPECT_EQ(stored("得分"), column("得分"));
    EXPECT_EQ(stored("最后成绩"), column("最后成绩"));

    p.clear();
    p.answerYes().answerText("1").answerText("3").answerYes();
    w.Command1->click();
    EXPECT_EQ(p.texts().size(), 5);
    EXPECT_EQ(p.texts().value(3), "将按照分值 3 进行加分，继续吗？");
    EXPECT_EQ(p.texts().value(4), "第四步操作结束！");
    EXPECT_EQ(stored("记录"), column("记录"));
    EXPECT_EQ(stored("加分"), column("加分"));
    EXPECT_EQ(stored("奖牌"), column("奖牌"));

    p.clear();
    w.CmdZF->click();
    EXPECT_EQ(p.texts(), QStringList{"第五步操作结束！"});
    for (const QString& col : cols) EXPECT_EQ(stored(col), column(col)) << col.toStdString();
    p.clear();
  }
  EXPECT_EQ(p.pendingAnswers(), 0);

  // Greyed while a step ran, pressable again after it.
  EXPECT_EQ(p.pressable, QStringList());
  for (QPushButton* b : {w.CmdQN, w.CmdWriteScode, w.CmdWrite, w.Command1, w.CmdZF}) EXPECT_TRUE(b->isEnabled());
  EXPECT_FALSE(loadForm<FrmApply>().Adodc1.hasPendingChanges());
}

// After a restart nothing has confirmed the events window yet: its hidden
// load reads the combined events from the stored events, and step 1 gives
// what it gives after the confirmation.
TEST_F(ResultsButtonsTest, StepOneAfterARestartReadsTheStoredCombinedEvents) {
  // A fresh run: no combined event known until the events window loads, as
  // the main window loads it.
  auto restart = [] {
    unloadAllForms();
    settle();
    vz().allRoundCount = 0;
    vz().AllRoundDef = {AllRoundEntry()};
    loadForm<FrmXiang>();
  };
  auto definitions = [] {
    QStringList out;
    const VozerModule& m = vz();
    for (int k = 1; k <= m.allRoundCount; ++k) {
      out << m.AllRoundDef[k].name + ' ' + QString::number(m.AllRoundDef[k].subCount);
      for (int s = 1; s <= m.AllRoundDef[k].subCount; ++s) out.last() += '|' + m.AllRoundDef[k].subCodes[s].trimmed();
    }
    return out;
  };
  auto stepOne = [this] {
    ASSERT_TRUE(db::Database::execute(vz().connString, "update 运动员 set 全能分 = 7, 全能成绩 = 7"));
    loadForm<FrmApply>();
    p.clear();
    loadForm<frmBaoming>().CmdQN->click();
  };

  restart();
  const QStringList loaded = definitions();
  EXPECT_EQ(loaded, QStringList{"男子三项 3|100米|跳远|铅球"});
  stepOne();
  EXPECT_EQ(p.texts(), QStringList{"第一步操作结束！"});
  const QMap<QString, QString> points = stored("全能分"), results = stored("全能成绩");
  EXPECT_EQ(points["赵六 男子三项 甲组"], "1850");
  EXPECT_EQ(points["钱七 男子三项%跳远 甲组"], "640");
  EXPECT_EQ(results["钱七 男子三项%跳远 甲组"], "5.9");
  EXPECT_EQ(points["张三 100米 甲组"], "0");

  // What the confirmation alone gives.
  restart();
  vz().allRoundCount = 0;
  vz().AllRoundDef = {AllRoundEntry()};
  p.clear();
  p.answerNo();
  loadForm<FrmXiang>().CmdOK_Click();
  EXPECT_EQ(p.texts(), QStringList{"系统已接受  3个项目及其名称的设定，现在要关闭项目窗口吗？"});
  EXPECT_EQ(definitions(), loaded);
  stepOne();
  EXPECT_EQ(p.texts(), QStringList{"第一步操作结束！"});
  EXPECT_EQ(stored("全能分"), points);
  EXPECT_EQ(stored("全能成绩"), results);

  // A meet without combined events still meets the guard, and nothing changes.
  ASSERT_TRUE(db::Database::execute(vz().connString, "delete from 项目 where 项目码 = '男子三项'"));
  restart();
  stepOne();
  EXPECT_EQ(p.texts(), QStringList{"当前项目数为0,请打开项目表进行确定."});
  EXPECT_EQ(column("运动员", "全能分"), QStringList(column("运动员", "全能分").size(), "7"));
}

// The steps as the chair meets them in a meet without combined events after
// a restart: step 1 has nothing to do, and steps 2 and 3 wait until the
// stored rules are confirmed again in this run.
TEST_F(ResultsButtonsTest, WithoutCombinedEventsAfterARestartTheRulesAreConfirmedAgain) {
  ASSERT_TRUE(db::Database::execute(vz().connString, "delete from 项目 where 项目码 = '男子三项'"));
  ASSERT_TRUE(db::Database::execute(vz().connString, "delete from 运动员 where 项目码 like '男子三项%'"));
  ASSERT_TRUE(db::Database::execute(vz().connString, "delete from 比赛进程 where 项目码 like '男子三项%'"));
  vz().eventCount = 2;
  vz().eventCodes = QStringList{QString(), "100米", "跳远"};
  ASSERT_NO_FATAL_FAILURE(confirmScoring());

  // The run ends: the rules stay stored, their confirmation goes.
  unloadAllForms();
  settle();
  vz().ScoringConfirmed = false;
  vz().ScoreTable.clear();
  vz().allRoundCount = 0;
  vz().AllRoundDef = {AllRoundEntry()};
  loadForm<FrmXiang>();
  loadForm<FrmApply>();
  frmBaoming& w = loadForm<frmBaoming>();
  const QMap<QString, QString> before = stored("得分");
  const QString refused =
      "尚未确定计分规则，请先打开“计分规定”菜单并在“设定计分规则”窗口里做相应的确认处理！";
  for (QPushButton* b : {w.CmdQN, w.CmdWriteScode, w.CmdWrite}) b->click();
  EXPECT_EQ(p.texts(), (QStringList{"当前项目数为0,请打开项目表进行确定.", refused, refused}));
  EXPECT_EQ(stored("得分"), before);

  // Confirmed again as stored, nothing typed: the steps go on with the same rules.
  p.clear();
  p.answerYes();
  loadForm<FrmJFset>().Command1->click();
  EXPECT_EQ(p.texts(), (QStringList{"计分设置全部完成!", "现在关闭窗口吗?"}));
  p.clear();
  w.CmdWriteScode->click();
  w.CmdWrite->click();
  EXPECT_EQ(p.texts(), (QStringList{"第二步操作结束！", "第三步操作结束！"}));
  const QMap<QString, QString> points = stored("得分");
  EXPECT_EQ(points["张三 100米 甲组"], "7");
  EXPECT_EQ(points["孙二 100米 乙组"], "9");
  EXPECT_EQ(points["周九 100米 乙组"], "7");
}

}  // namespace
