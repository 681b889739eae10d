// The lane panel: its controls, "预览", "清  除", the event and group lists,
// and the bib lookups.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "chair/forms.h"
#include "chair/mainwindow/lane_panel.h"
#include "intake_fixture.h"
#include "platform/db/recordset_model.h"
#include "platform/ui/prompter.h"

using namespace chair;

class LanePanelTest : public IntakeTest {};

TEST_F(LanePanelTest, ControlsStandUnderTheirNames) {
  FrmChair& w = loadChair();
  QStringList captions;
  for (QPushButton* b : {w.CmdPaixu, w.CmdXiao, w.CmdAdd, w.CmdDel, w.CmdDao, w.CmdView, w.Command7})
    captions << b->text();
  EXPECT_EQ(captions, (QStringList{"排序", "收缩", "添加", "删除", "导出", "预览", "打印"}));
  EXPECT_EQ(w.CmdPass->text(), "添加到统计表");
  EXPECT_EQ(w.Command6->text(), "清  除");
  // Captions count lanes from 1, while the arrays and object names count from 0.
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(w.LabDao[k]->text(), QString::number(k + 1));
    EXPECT_EQ(w.TexName[k]->objectName(), QString("TexName(%1)").arg(k));
    EXPECT_EQ(w.findChild<QLineEdit*>(QString("TexSort(%1)").arg(k)), w.TexSort[k]);
  }
  QStringList rounds;
  for (int i = 0; i < w.CmbProp->count(); ++i) rounds << w.CmbProp->itemText(i);
  EXPECT_EQ(rounds, (QStringList{"预赛", "复赛", "决赛"}));
  EXPECT_TRUE(w.CmbProp->isEditable());
  EXPECT_EQ(w.CmbProp->currentText(), "");
  // The panel lies under the grid and the buttons beside it.
  EXPECT_GT(w.TexName[0]->y(), w.DGdm->geometry().bottom());
  EXPECT_LT(w.Command7->geometry().bottom(), w.TexName[0]->y());
  // Questions open over the grid, so the panel stays in view while one is up.
  EXPECT_EQ(ui::promptArea(&w), w.DGdm);
}

TEST_F(LanePanelTest, PreviewLoadsTheSelectedRowAsStored) {
  addHeat("001", "100米", "甲组", "预赛", {"张三|12.5|一中|101|1"});
  // Written by column number, because this row needs stray spaces and a lane with gaps: 4, 12 and
  // 36 are lane 1's name, result and place, and 40 is lane 5's place.
  QVariantList second(44);
  second[0] = "002 ";
  second[1] = "100米";
  second[2] = "乙组";
  second[3] = "决赛";
  second[4] = " 李四";
  second[12] = "13.1";
  second[36] = " 1";
  second[40] = "0";  // lane 5: no name, place 0
  addHeatRow(second);
  FrmChair& w = loadChair();
  // Neither row fills lane 8, so this text survives only as long as the panel has not been
  // cleared.
  w.TexName[7]->setText("旧值");

  struct Case {
    QList<int> selected;
    QStringList answers;
    QStringList texts;
    bool loaded;
  };
  const QString oneRow = "须一次选定一行进行预览！";
  const QString question =
      "现在将第 002 小组放入下方栏目组内浏览 请确认栏目组内容为空或者其内容可以被覆盖，继续吗？";
  // The loading case has to stay last: it wipes the marker in lane 8 that the three refused cases
  // check. Positions count from 0, so {1} selects heat 002.
  const Case cases[] = {
      {{}, {}, {oneRow}, false},
      {{0, 1}, {}, {oneRow}, false},
      {{1}, {"No"}, {question}, false},
      {{1}, {"Yes"}, {question}, true},
  };
  for (const Case& c : cases) {
    prompts().clear();
    select(w, c.selected);
    // Answers are queued before the click, because the question is asked and answered inside
    // CmdView_Click().
    for (const QString& a : c.answers) a == "Yes" ? prompts().answerYes() : prompts().answerNo();
    w.CmdView_Click();
    EXPECT_EQ(prompts().texts(), c.texts);
    if (!c.texts.isEmpty() && c.texts[0] == question) EXPECT_EQ(prompts().last().title, "消息确认");
    if (!c.loaded) {
      EXPECT_EQ(w.TexName[7]->text(), "旧值");
      continue;
    }
    EXPECT_EQ(w.TexXz->text(), "002 ");  // the question shows it trimmed, the box as stored
    EXPECT_EQ(w.TexXiang->text(), "100米");
    EXPECT_EQ(w.TexZu->text(), "乙组");
    EXPECT_EQ(w.CmbProp->currentText(), "决赛");
    EXPECT_EQ(w.TexName[0]->text(), " 李四");
    EXPECT_EQ(w.TexScode[0]->text(), "13.1");
    EXPECT_EQ(w.TexSort[0]->text(), " 1");
    // Lane 5's name is Null in the table and shows as empty text, while its place "0" is a stored
    // value and must not be blanked.
    EXPECT_EQ(w.TexName[4]->text(), "");
    EXPECT_EQ(w.TexSort[4]->text(), "0");
    EXPECT_EQ(w.TexName[7]->text(), "");  // cleared first
  }
}

TEST_F(LanePanelTest, ClearKeepsTheRoundAndTheLists) {
  addCatalogue();
  FrmChair& w = loadChair();
  LanePanel p;
  p.heat = "003";
  p.event = "跳远";
  p.group = "甲组";
  p.round = "复赛";
  // Every box of every lane gets a text, so a box that the clearing skipped would show up in the
  // comparisons below.
  for (int k = 0; k < 8; ++k) p.name[k] = p.unit[k] = p.bib[k] = p.result[k] = p.place[k] = "x";
  w.setLanePanel(p);
  w.Command6_Click();
  // A default LanePanel stands for the empty panel; only the round is set, as the one value that
  // has to survive.
  LanePanel expected;
  expected.round = "复赛";
  const LanePanel after = w.lanePanel();
  EXPECT_EQ(after.heat, "");
  EXPECT_EQ(after.round, "复赛");
  EXPECT_EQ(after.name, expected.name);
  EXPECT_EQ(after.place, expected.place);
  EXPECT_EQ(after.result, expected.result);
  EXPECT_EQ(after.bib, expected.bib);
  EXPECT_EQ(after.unit, expected.unit);
  // The two events from addCatalogue() are still listed, so clearing empties the boxes and not the
  // list.
  EXPECT_EQ(w.CmbXiang->count(), 2);

  // Picking an event or group fills its box over what was typed.
  w.TexXiang->setText("手写");
  // The click handler is called by hand after the index is set. Index 1 is the second catalogue
  // event, 跳远.
  w.CmbXiang->setCurrentIndex(1);
  w.CmbXiang_Click();
  EXPECT_EQ(w.TexXiang->text(), "跳远");
  w.CmbZu->setCurrentIndex(0);
  w.CmbZu_Click();
  EXPECT_EQ(w.TexZu->text(), "甲组");
}

TEST_F(LanePanelTest, BibLookupsGiveTrimmedNameAndUnitOrEmptyText) {
  FrmChair& w = loadChair();
  EXPECT_EQ(w.spIDtoName("101"), "");  // empty entries table
  // The first window is unloaded before the entries are written, so the lookups below run on a
  // newly loaded one. From here on use v, not w.
  unloadAllForms();
  settle();
  addEntry("101", " 张三 ", " 一中 ", "甲组", "100米");
  addEntry("O'1", "欧阳", "二中", "甲组", "100米");
  addEntry("102", QString(), QString(), "甲组", "100米");
  FrmChair& v = loadChair();
  const struct {
    QString id, name, unit;
  } cases[] = {
      {"101", "张三", "一中"}, {"O'1", "欧阳", "二中"}, {"999", "", ""}, {"102", "", ""}, {"", "", ""},
      {" 101", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(v.spIDtoName(c.id), c.name) << c.id.toStdString();
    EXPECT_EQ(v.spIDtoUnit(c.id), c.unit) << c.id.toStdString();
  }
  // A lookup that finds nothing stays silent; the caller gets only the empty text.
  EXPECT_TRUE(prompts().texts().isEmpty());
}
