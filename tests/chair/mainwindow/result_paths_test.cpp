// A result reaches the statistics table only as empty, 0 or a plain number,
// by every way in: a sheet read in, the grid, a received result sheet and a
// merge (the lane panel: heat_add_test). Each refusal names where the value
// stands and writes nothing.
#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include "chair/mainwindow/heat_merge.h"
#include "chair/messaging/result_sheet_lanes.h"
#include "chair/vozer_module.h"
#include "common/MessagePanel.h"
#include "intake_fixture.h"
#include "platform/db/database.h"
#include "platform/db/recordset_model.h"
#include "platform/workbook/workbook.h"
#include "platform/workbook/xlsx_save.h"
#include "test_env.h"

using namespace chair;

namespace {
// Values as a sheet, the grid or a message give them; refused ones fail the
// place rule, which would read "2:10.00" as 2.
const struct {
  const char* value;
  bool accepted;
} kValues[] = {
    {"130.50", true},     {" 132.00 ", true}, {"0", true},          {"", true},
    {"12.", true},        {"2:10.00", false}, {"125.10秒", false},  {"2024-05-01", false},
    {"50%", false},       {"1/2", false},     {"1 2.5", false},     {"12.5.0", false},
    {"DNS", false},
};
}  // namespace

class ResultPathsTest : public IntakeTest {
 protected:
  // A field result sheet "成绩" of `rows` heats of 800米 甲组 决赛 (later rows
  // 预赛), lane 1 "130.50" and lane 2 holding `lane2(row)` as text.
  QString writeSheet(int rows, const std::function<QString(int row)>& lane2, int emptyARow = 0) {
    workbook::Workbook book;
    workbook::Sheet& s = book.addSheet("成绩");
    s.setText(1, 1, "小组序号");
    for (int r = 2; r <= rows + 1; ++r) {
      if (r != emptyARow) s.setText(r, 1, QString("%1").arg(r - 1, 3, 10, QChar('0')));
      s.setText(r, 2, "100米");
      s.setText(r, 3, "甲组");
      s.setText(r, 4, r == 2 ? "决赛" : "预赛");
      s.setText(r, 5, "中一");
      s.setText(r, 6, "中二");
      s.setText(r, 13, "130.50");
      s.setText(r, 14, lane2(r));
    }
    const QString path = testenv::freshDir("result_sheet") + "/场地成绩.xlsx";
    QString error;
    EXPECT_TRUE(workbook::detail::saveXlsx(book, path, false, &error)) << error.toStdString();
    return path;
  }

  // 添加 > 否, the sheet, 是: the last message shown.
  QString importSheet(FrmChair& w, const QString& path) {
    prompts().clear();
    prompts().answerNo().answerFile(path).answerYes();
    w.CmdAdd_Click();
    return prompts().last().text;
  }
};

TEST_F(ResultPathsTest, ASheetWithAResultThatIsNoNumberIsRefusedWhole) {
  addCatalogue();
  FrmChair& w = loadChair();
  for (const auto& c : kValues) {
    ASSERT_TRUE(db::Database::execute(vz().connString, "delete from 比赛进程"));
    EXPECT_TRUE(w.AdcM.requery());
    const QString value = QString::fromUtf8(c.value);
    const QString said = importSheet(w, writeSheet(3, [&](int r) { return r == 3 ? value : "132.00"; }));
    if (c.accepted) {
      EXPECT_EQ(said, "已添加  3个记录，注意新加的记录小组号是否需要自己另行编号!") << c.value;
      EXPECT_EQ(heatRows().size(), 3) << c.value;
    } else {
      EXPECT_EQ(said, "工作表“成绩”第3行第2道成绩“" + value.trimmed() +
                          "”不是有效的成绩，整张表未导入，请改正后再导入！" + kResultHint)
          << c.value;
      EXPECT_TRUE(heatRows().isEmpty()) << c.value;
      EXPECT_EQ(w.AdcM.recordCount(), 0) << c.value;
    }
  }

  // Every cell the import would take is named, the first five of them; a row
  // after the sheet's end (column A empty) is not taken and not looked at.
  const QString said = importSheet(w, writeSheet(9, [](int r) { return QString("%1:0%1.00").arg(r); }, 9));
  EXPECT_EQ(said, "有7处成绩不是有效的成绩，整张表未导入，请改正后再导入！\n"
                  "工作表“成绩”第2行第2道成绩“2:02.00”\n"
                  "工作表“成绩”第3行第2道成绩“3:03.00”\n"
                  "工作表“成绩”第4行第2道成绩“4:04.00”\n"
                  "工作表“成绩”第5行第2道成绩“5:05.00”\n"
                  "工作表“成绩”第6行第2道成绩“6:06.00”\n"
                  "……另有2处" + kResultHint);
  EXPECT_TRUE(heatRows().isEmpty());
  EXPECT_EQ(importSheet(w, writeSheet(4, [](int r) { return r == 5 ? "2:10.00" : "132.00"; }, 4)),
            "已添加  2个记录，注意新加的记录小组号是否需要自己另行编号!");
}

// A spreadsheet stores a typed 2:05.10 as a fraction of a day, a date as a
// day count: read as they show, they meet the refusal instead of coming in as
// 0.00144... or 45413. Fixed decimals keep coming in as the digits shown.
TEST_F(ResultPathsTest, CellsFormattedAsTimesDatesOrPercentsAreRefusedAsTheyShow) {
  addCatalogue();
  FrmChair& w = loadChair();
  const struct {
    double stored;
    const char* format;
    const char* shown;
    bool accepted;
  } cells[] = {
      {125.1 / 86400.0, "m:ss.00", "2:05.10", false},
      {45413, "yyyy-mm-dd", "2024-05-01", false},
      {0.5, "0%", "50%", false},
      {1.5, "# ?/?", "1 1/2", false},
      {0.00144791666666667, "mm:ss.0", "02:05.1", false},
      {-3.5, "0.00;0.00-", "3.50-", false},  // the sign a section writes stays: never +3.5
      {-3.5, "0.00;\"负\"0.00", "负3.50", false},
      {130.5, "0.00", "130.50", true},
      {12.2, "#,##0.00", "12.20", true},
  };
  for (const auto& c : cells) {
    ASSERT_TRUE(db::Database::execute(vz().connString, "delete from 比赛进程"));
    EXPECT_TRUE(w.AdcM.requery());
    workbook::Workbook book;
    workbook::Sheet& s = book.addSheet("成绩");
    s.setText(1, 1, "小组序号");
    s.setText(2, 1, "001");
    s.setText(2, 2, "100米");
    s.setText(2, 3, "甲组");
    s.setText(2, 4, "决赛");
    s.setText(2, 5, "中一");
    s.setNumber(2, 13, c.stored);
    s.setNumberFormat(*workbook::CellRange::parse("M2"), c.format);
    const QString path = testenv::freshDir("formatted_cell") + "/场地成绩.xlsx";
    QString error;
    ASSERT_TRUE(workbook::detail::saveXlsx(book, path, false, &error)) << error.toStdString();
    const QString said = importSheet(w, path);
    if (c.accepted) {
      EXPECT_EQ(said, "已添加  1个记录，注意新加的记录小组号是否需要自己另行编号!") << c.format;
      ASSERT_EQ(heatRows().size(), 1) << c.format;
    } else {
      EXPECT_EQ(said, QString("工作表“成绩”第2行第1道成绩“") + c.shown +
                          "”不是有效的成绩，整张表未导入，请改正后再导入！" + kResultHint)
          << c.format;
      EXPECT_TRUE(heatRows().isEmpty()) << c.format;
    }
  }
  // The row taken holds the digits the sheet showed.
  ASSERT_EQ(heatRows().size(), 1);
  EXPECT_EQ(heatRows()[0][12], "12.20");
}

TEST_F(ResultPathsTest, AResultTypedIntoTheGridIsRefusedUnlessItIsANumber) {
  addHeat("001", "100米", "甲组", "决赛", {"中一|130.50|一中|1|1", "中二|132.00|一中|2|2"});
  addHeatRow(QVariantList{QVariant(), "100米", "乙组"});
  FrmChair& w = loadChair();
  const QList<QStringList> before = heatRows();
  for (const auto& c : kValues) {
    const QString value = QString::fromUtf8(c.value);
    prompts().clear();
    const bool written = w.AdcMModel->setData(w.AdcMModel->index(0, 13), value);
    ASSERT_TRUE(w.AdcM.update());
    if (c.accepted) {
      EXPECT_TRUE(written) << c.value;
      EXPECT_TRUE(prompts().texts().isEmpty()) << c.value;
      EXPECT_EQ(heatRows()[0][13], value) << c.value;
    } else {
      EXPECT_FALSE(written) << c.value;
      EXPECT_EQ(prompts().texts(), QStringList{"第001小组第2道成绩“" + value.trimmed() +
                                               "”不是有效的成绩，未写入统计表，请改正后再输入！" + kResultHint})
          << c.value;
      EXPECT_EQ(w.AdcM.valueAt(0, 13).toString(), heatRows()[0][13]) << c.value;
    }
  }
  // The refused values left the row as the last accepted one wrote it.
  QStringList expected = before[0];
  expected[13] = "12.";
  EXPECT_EQ(heatRows()[0], expected);

  // A row without a heat number is named by its place; other columns take text.
  prompts().clear();
  EXPECT_FALSE(w.AdcMModel->setData(w.AdcMModel->index(1, 19), "1:02.35"));
  EXPECT_EQ(prompts().texts(), QStringList{"统计表第2行第8道成绩“1:02.35”不是有效的成绩，未写入统计表，请改正后再输入！" +
                                           kResultHint});
  EXPECT_TRUE(w.AdcMModel->setData(w.AdcMModel->index(0, 5), "1:02"));
  ASSERT_TRUE(w.AdcM.update());
  EXPECT_EQ(heatRows()[0][5], "1:02");
}

TEST(ReceivedResultSheet, AResultThatIsNoNumberRefusesTheSheet) {
  const QString sheet = "Z,005,100米,甲组,决赛,01,02,03,,,,,,12.10,12.30,%1,0,0,0,0,0,E";
  for (const auto& c : kValues) {
    const QString value = QString::fromUtf8(c.value);
    const messaging::ResultSheetFill fill = messaging::readResultSheet(sheet.arg(value), {}, {});
    if (c.accepted) {
      EXPECT_TRUE(fill.ok()) << c.value;
      EXPECT_EQ(fill.lanes[2].result.trimmed(), value.trimmed()) << c.value;
    } else {
      EXPECT_EQ(fill.refusal, "第005小组第3道成绩“" + value.trimmed() +
                                  "”不是有效的成绩，成绩单未接收，请与赛场核对！" + kResultHint)
          << c.value;
    }
  }
  // Every lane at fault is named.
  EXPECT_EQ(messaging::readResultSheet("Z,005,100米,甲组,决赛,01,02,,,,,,,2:01.30,2:02.00,0,0,0,0,0,0,E", {}, {})
                .refusal,
            "有2处成绩不是有效的成绩，成绩单未接收，请与赛场核对！\n"
            "第005小组第1道成绩“2:01.30”\n"
            "第005小组第2道成绩“2:02.00”" + kResultHint);
}

TEST_F(ResultPathsTest, AMergeCarryingAResultThatIsNoNumberIsRefusedBeforeItsQuestions) {
  auto heat = [](const QString& number, int athletes, int badLane, const QString& bad) {
    QStringList lanes;
    for (int k = 1; k <= athletes; ++k)
      lanes << QString("%1选手%2|%3|一中|%2|%2").arg(number).arg(k).arg(k == badLane ? bad : QString("12.%1").arg(k));
    return lanes;
  };
  // The lanes the new row takes are checked, the others not: heat 1 of
  // eight leaves no lane for heat 2.
  const struct {
    int athletes1, bad1, bad2;
    QString said;
  } cases[] = {
      {3, 2, 0, "第001小组第2道成绩“2:10.00”不是有效的成绩，不能合并，请先在统计表中改正！" + kResultHint},
      {3, 0, 5, "第002小组第5道成绩“2:10.00”不是有效的成绩，不能合并，请先在统计表中改正！" + kResultHint},
      {3, 1, 1, "有2处成绩不是有效的成绩，不能合并，请先在统计表中改正！\n第001小组第1道成绩“2:10.00”\n"
                "第002小组第1道成绩“2:10.00”" + kResultHint},
      {8, 0, 1, ""},
      {3, 0, 0, ""},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(db::Database::execute(vz().connString, "delete from 比赛进程"));
    addHeat("001", "100米", "甲组", "预赛", heat("001", c.athletes1, c.bad1, "2:10.00"));
    addHeat("002", "100米", "甲组", "预赛", heat("002", 5, c.bad2, "2:10.00"));
    unloadAllForms();
    settle();
    FrmChair& w = loadChair();
    const QList<QStringList> before = heatRows();
    prompts().clear();
    if (c.said.isEmpty()) prompts().answerYes().answerText("009").answerText("决赛");
    select(w, {0, 1});
    w.mnuMerge_Click();
    if (c.said.isEmpty()) {
      EXPECT_EQ(prompts().last().text, "已按要求完成合并！如要删除被合并的原两个小组请手工进行。");
      EXPECT_EQ(heatRows().size(), 3);
    } else {
      EXPECT_EQ(prompts().texts(), QStringList{c.said});
      EXPECT_EQ(heatRows(), before);
      EXPECT_EQ(w.AdcM.recordCount(), 2);
    }
  }
}
