// A final placed at the chair in its event's order, whichever way its lanes
// reach the panel or the table, then scored and checked for records by the
// results steps.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "chair/forms.h"
#include "chair/meet/catalogue.h"
#include "chair/results/FrmJFset.h"
#include "chair/results/frmBaoming.h"
#include "chair/vozer_module.h"
#include "common/MessagePanel.h"
#include "intake_fixture.h"

using namespace chair;

namespace {

enum class Kind { Field, Track };
enum class Path { Typed, SheetRead, Merged };

struct Final {
  Kind kind;
  Path path;
};

std::string caseName(const Final& f) {
  const char* kind = f.kind == Kind::Field ? "Field" : "Track";
  const char* path = f.path == Path::Typed ? "Typed" : f.path == Path::SheetRead ? "SheetRead" : "Merged";
  return std::string(kind) + path;
}
void PrintTo(const Final& f, std::ostream* os) { *os << caseName(f); }

const QStringList kNames{"甲", "乙", "丙", "丁"};
const QStringList kBibs{"101", "102", "103", "104"};

// Types into a box as the official does, key by key (ASCII only).
void type(QLineEdit* box, const QString& text) {
  box->selectAll();
  QTest::keyClicks(box, text);
}

QStringList shownPlaces(const FrmChair& w, int lanes = 8) {
  QStringList out;
  for (int k = 0; k < lanes; ++k) out << w.TexSort[k]->text();
  return out;
}

}  // namespace

class PlacedFinal : public IntakeTest, public ::testing::WithParamInterface<Final> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(IntakeTest::SetUp());
    insert("项目", {"项目码", "小组容量"}, {"100米", "8"});
    insert("项目", {"项目码", "小组容量"}, {"跳远", "0"});
    insert("项目", {"项目码", "小组容量"}, {"跳高", QVariant()});
    insert("分组", {"组码"}, {"少年男子"});
    insert("历史记录", {"性别", "项目码", "组码", "记录"}, {"男", "100米", "少年男子", "12.90"});
    insert("历史记录", {"性别", "项目码", "组码", "记录"}, {"男", "跳远", "少年男子", "5.60"});
  }
  void enter(const QString& event) {
    for (int k = 0; k < 4; ++k)
      insert("运动员", {"ID", "姓名", "性别", "单位", "组码", "项目码"},
             {kBibs[k], kNames[k], "男", "一中", "少年男子", event});
  }
  // 7/5/4/3/2/1 for every event and group.
  void confirmScoring() {
    FrmJFset& s = loadForm<FrmJFset>();
    s.CmbXiang->setCurrentText("所有项目");
    s.CmbZu->setCurrentText("所有分组");
    s.Command6->click();
    s.Combo1->setEditText("7/5/4/3/2/1/");
    s.Command2->click();
    s.Command7->click();
    prompts().answerYes();
    s.Command1->click();
    ASSERT_EQ(prompts().texts(), (QStringList{"计分设置全部完成!", "现在关闭窗口吗?"}));
    ASSERT_TRUE(vz().ScoringConfirmed);
    prompts().clear();
  }
};

// Both finals rank 乙 first, 丁 second, 甲 third and 丙 last: the longest jump
// and the shortest time.
TEST_P(PlacedFinal, IsStoredInItsEventsOrderThenScoredAndMarked) {
  const bool field = GetParam().kind == Kind::Field;
  const QString event = field ? "跳远" : "100米";
  const QStringList results = field ? QStringList{"5.20", "5.85", "4.90", "5.50"}
                                    : QStringList{"13.10", "12.80", "13.50", "13.05"};
  const QString record = field ? "破5.60" : "破12.90";
  enter(event);
  if (GetParam().path == Path::Merged) {
    addHeat("A1", event, "少年男子", "预赛", {"甲|" + results[0] + "|一中|101|1", "乙|" + results[1] + "|一中|102|1"});
    addHeat("A2", event, "少年男子", "预赛", {"丙|" + results[2] + "|一中|103|1", "丁|" + results[3] + "|一中|104|1"});
  }
  FrmChair& w = loadChair();
  ASSERT_NO_FATAL_FAILURE(confirmScoring());

  switch (GetParam().path) {
    case Path::Typed:
      w.Command6_Click();
      type(w.TexXz, "005");
      w.CmbXiang->setCurrentIndex(w.CmbXiang->findText(event));
      w.CmbXiang_Click();
      w.TexZu->setText("少年男子");
      w.CmbProp->setEditText("决赛");
      for (int k = 0; k < 4; ++k) {
        w.TexName[k]->setText(kNames[k]);
        type(w.TexScode[k], results[k]);
      }
      EXPECT_EQ(shownPlaces(w), (QStringList{" 3", " 1", " 4", " 2", "", "", "", ""}));
      break;
    case Path::SheetRead:
      w.msgPanel->TexAccept->setPlainText("Z,005," + event + ",少年男子,决赛," + kBibs.join(',') + ",,,,," +
                                          results.join(',') + ",,,,,E");
      w.msgPanel->TexAccept->selectAll();
      prompts().answerYes();
      w.CmdPas_Click();
      EXPECT_EQ(w.TexName[1]->text(), "乙");
      EXPECT_EQ(shownPlaces(w), (QStringList{" 3", " 1", " 4", " 2", "", "", "", ""}));
      break;
    case Path::Merged:
      prompts().answerYes().answerText("005").answerText("决赛");
      select(w, {0, 1});
      w.mnuMerge_Click();
      EXPECT_EQ(prompts().last().text, "已按要求完成合并！如要删除被合并的原两个小组请手工进行。");
      break;
  }
  if (GetParam().path != Path::Merged) {
    prompts().clear();
    prompts().answerYes();
    w.CmdPass_Click();
    EXPECT_EQ(prompts().texts(), QStringList{"现在将第 005 小组成绩记录写入上方统计表，继续吗？"});
  }
  const QList<QStringList> rows = heatRows();
  ASSERT_FALSE(rows.isEmpty());
  EXPECT_EQ(rows.last().mid(0, 4), (QStringList{"005", event, "少年男子", "决赛"}));
  EXPECT_EQ(rows.last().mid(4, 4), kNames);
  EXPECT_EQ(rows.last().mid(36, 4), (QStringList{"3", "1", "4", "2"}));

  // Step 3 takes places and points from the final, step 4 gives medals and
  // marks the record its winner broke.
  frmBaoming& b = loadForm<frmBaoming>();
  prompts().clear();
  b.CmdWrite->click();
  EXPECT_EQ(prompts().texts(), QStringList{"第三步操作结束！"});
  prompts().clear();
  prompts().answerYes().answerText("1").answerText("3").answerYes();
  b.Command1->click();
  EXPECT_EQ(prompts().texts().value(4), "第四步操作结束！");
  EXPECT_EQ(rowTexts("运动员", {"姓名", "名次", "得分", "奖牌", "记录", "加分"}),
            (QList<QStringList>{{"甲", "3", "4", "铜牌", "", "0"},
                                {"乙", "1", "7", "金牌", record, "3"},
                                {"丙", "4", "3", "", "", "0"},
                                {"丁", "2", "5", "银牌", "", "0"}}));
}

INSTANTIATE_TEST_SUITE_P(EveryPath, PlacedFinal,
                         ::testing::Values(Final{Kind::Field, Path::Typed}, Final{Kind::Field, Path::SheetRead},
                                           Final{Kind::Field, Path::Merged}, Final{Kind::Track, Path::Typed},
                                           Final{Kind::Track, Path::SheetRead}, Final{Kind::Track, Path::Merged}),
                         [](const auto& info) { return caseName(info.param); });

class EventOrderInThePanel : public PlacedFinal {};

TEST_F(EventOrderInThePanel, PlacesFollowTheEventTypedAfterTheResults) {
  FrmChair& w = loadChair();
  w.Command6_Click();
  const QStringList jumps{"5.20", "5.85", "4.90", "5.50"};
  for (int k = 0; k < 4; ++k) type(w.TexScode[k], jumps[k]);
  // No event yet: the track rule.
  EXPECT_EQ(shownPlaces(w, 4), (QStringList{" 2", " 4", " 1", " 3"}));
  w.CmbXiang->setCurrentIndex(w.CmbXiang->findText("跳远"));
  w.CmbXiang_Click();
  EXPECT_EQ(shownPlaces(w, 4), (QStringList{" 3", " 1", " 4", " 2"}));

  // The official's place stays while the event keeps the order (跳高 has no
  // capacity: a field event too) ...
  type(w.TexSort[0], "5");
  w.TexXiang->setText("跳高");
  w.TexXiang_Change();
  EXPECT_EQ(shownPlaces(w, 4), (QStringList{"5", " 1", " 4", " 2"}));
  // ... and goes when a result changes.
  type(w.TexScode[0], "5.25");
  EXPECT_EQ(shownPlaces(w, 4), (QStringList{" 3", " 1", " 4", " 2"}));

  // A track event turns the order round.
  w.TexXiang->setText("100米");
  w.TexXiang_Change();
  EXPECT_EQ(shownPlaces(w, 4), (QStringList{" 2", " 4", " 1", " 3"}));

  // Without a result the event leaves typed places alone.
  w.Command6_Click();
  type(w.TexSort[0], "1");
  w.TexXiang->setText("跳远");
  w.TexXiang_Change();
  EXPECT_EQ(shownPlaces(w, 2), (QStringList{"1", ""}));
}

// An event whose stored capacity is no number has no order: its lanes get no
// place, it is told when the event is typed, and a sheet of it is refused.
TEST_F(EventOrderInThePanel, AnEventWhoseCapacityIsNoNumberPlacesNoLane) {
  insert("项目", {"项目码", "小组容量"}, {"400米", "８"});
  FrmChair& w = loadChair();
  w.Command6_Click();
  for (int k = 0; k < 2; ++k) type(w.TexScode[k], QStringList{"55.1", "54.2"}[k]);
  EXPECT_EQ(shownPlaces(w, 2), (QStringList{" 2", " 1"}));
  prompts().clear();
  w.TexXiang->setText("400米");
  w.TexXiang_Change();
  EXPECT_EQ(prompts().texts(),
            QStringList{unreadableCapacityMessage("400米", "８", "本组成绩不能排名次，请在项目窗口中改正！")});
  type(w.TexScode[0], "53.9");
  EXPECT_EQ(shownPlaces(w, 2), (QStringList{"", ""}));

  prompts().clear();
  w.Command6_Click();
  w.msgPanel->TexAccept->setPlainText("Z,005,400米,少年男子,决赛," + kBibs.join(',') + ",,,,,55.1,54.2,,,,,,,E");
  w.msgPanel->TexAccept->selectAll();
  prompts().answerYes();
  w.CmdPas_Click();
  EXPECT_EQ(prompts().texts().last(),
            unreadableCapacityMessage("400米", "８", "成绩单未接收，请在项目窗口中改正后再接收！"));
  EXPECT_TRUE(w.TexScode[0]->text().isEmpty());
}
