// "添加到统计表" and the combined-event points it looks up.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "chair/mainwindow/heat_add.h"
#include "chair/mainwindow/points_conversion.h"
#include "chair/vozer_module.h"
#include "common/MessagePanel.h"
#include "data/combined_points.h"
#include "intake_fixture.h"
#include "platform/db/database.h"
#include "platform/text/basic.h"

using namespace chair;

namespace {
// Exercises adding a heat from the lane panel to the statistics table, from the checks and
// questions to the stored row and the grid's position. Most tests fill the panel at once and press
// the button; others type into the boxes key by key, because typing a result also works out the
// places. Combined events take a further step, where a scoring table turns results into points
// that go into the place boxes. Answers must be queued before the click, and stored rows are read
// by column: names from 4, results from 12, places from 36.
const QString kAsk = "现在将第 %1 小组成绩记录写入上方统计表，继续吗？";
const QString kOverwrite = "统计表中已有相同序号的记录，用新值覆盖它吗？";
const QString kFormat = "数据格式出错,请检查后重做!";

LanePanel panel(const QString& heat, const QString& event, const QString& group, const QString& round,
                int lanes = 6) {
  // Lanes past the count stay empty in each box. The filled ones get rising results and matching
  // places, lane 1 having 12.1 and place 1, so a test changes just the value it is about.
  LanePanel p;
  p.heat = heat;
  p.event = event;
  p.group = group;
  p.round = round;
  for (int k = 0; k < lanes; ++k) {
    p.name[k] = QString("选手%1").arg(k + 1);
    p.result[k] = QString("12.%1").arg(k + 1);
    p.unit[k] = "一中";
    p.bib[k] = QString("10%1").arg(k + 1);
    p.place[k] = QString::number(k + 1);
  }
  return p;
}
}  // namespace

class HeatAddTest : public IntakeTest {
 protected:
  // Adds through the window's button with the panel filled from `p`.
  // `table` answers the scoring table's input box (nullopt: cancelled).
  QStringList add(FrmChair& w, const LanePanel& p, const QStringList& answers = {},
                  std::optional<QString> table = std::nullopt) {
    // One answer is used per question, in the order asked. Tests that pass none still see the heat
    // stored, so an unanswered question lets the add go on. The scoring table's reply is queued
    // each time, though an ordinary event never asks for it.
    prompts().clear();
    for (const QString& a : answers) a == "Yes" ? prompts().answerYes() : prompts().answerNo();
    table ? prompts().answerText(*table) : prompts().cancelText();
    w.setLanePanel(p);
    w.CmdPass_Click();
    return prompts().texts();
  }
  // Takes "insert" or "update", the statement to be refused. Other heat numbers still go through,
  // so a test can set up its rows around 009.
  void refuseWrites(const char* when) {
    QString error;
    ASSERT_TRUE(db::Database::execute(
        vz().connString,
        QString("create trigger refuse before %1 on 比赛进程 when new.小组序号 = '009' "
                "begin select raise(abort, '不许写入'); end")
            .arg(when),
        {}, &error))
        << error.toStdString();
  }
};

TEST_F(HeatAddTest, ChecksComeInOrderAndAMissingHeatNumberWritesNothing) {
  // The first case leaves four fields blank and gets just the round's message; the next ones show
  // the group checked before the event. A blank heat number is treated differently: it is
  // announced, the question still follows, and the add is refused after that, whether or not the
  // table has rows.
  const struct {
    bool tableHasRow;
    LanePanel p;
    QStringList texts;
  } cases[] = {
      {false, panel(" ", " ", "", " "), {"属性栏不能为空！"}},
      {false, panel("1", "", " ", "预赛"), {"分组不能为空！"}},
      {false, panel("1", "  ", "甲组", "预赛"), {"项目不能为空！"}},
      {false, panel(" ", "100米", "甲组", "预赛"),
       {"提示：小组序号栏不能为空！", kAsk.arg(" "), "序号为空，不能添加！"}},
      {true, panel("", "100米", "甲组", "预赛"),
       {"提示：小组序号栏不能为空！", kAsk.arg(""), "序号为空，不能添加！"}},
  };
  for (const auto& c : cases) {
    // The window goes before its rows are deleted, so that the next one loads the table as this
    // case sets it.
    unloadAllForms();
    settle();
    ASSERT_TRUE(db::Database::execute(vz().connString, "delete from 比赛进程"));
    if (c.tableHasRow) addHeat("001", "跳远", "乙组", "预赛");
    FrmChair& w = loadChair();
    EXPECT_EQ(add(w, c.p), c.texts);
    EXPECT_EQ(heatRows().size(), c.tableHasRow ? 1 : 0);
  }
}

TEST_F(HeatAddTest, AResultThatIsNoNumberIsRefusedBeforeAnythingIsWritten) {
  const QString refused = "第3道成绩“%1”不是有效的成绩，请改正后再添加！";
  const struct {
    const char* result;  // lane 3's box
    bool accepted;
  } cases[] = {
      {"12.34", true}, {" 9.8 ", true}, {"125.50", true}, {"7", true},   {"12.", true},   {".5", true},
      {"0", true},     {"0.00", true},  {"", true},       {"  ", true},  {"9.9.9", false}, {"abc", false},
      {"1:02.34", false}, {"1.02.34", false}, {"12.3a", false}, {"1 2.3", false}, {"１２.３", false},
      {"1E2", false},  {"-", false},    {".", false},
  };
  // With a row already stored, an empty result stays null. In an empty table the first row would
  // get "0" instead, and the blank cases below would not hold.
  addHeat("001", "100米", "甲组", "预赛", {"甲|11.0|一中|1|1"});
  for (const auto& c : cases) {
    unloadAllForms();
    settle();
    ASSERT_TRUE(db::Database::execute(vz().connString, "delete from 比赛进程 where 小组序号 <> '001'"));
    const QList<QStringList> before = heatRows();
    FrmChair& w = loadChair();
    LanePanel p = panel("002", "100米", "甲组", "预赛");
    p.result[2] = QString::fromUtf8(c.result);
    // The trimmed text is both what the message quotes and what is stored: " 9.8 " becomes 9.8,
    // while "12." and ".5" are kept as typed.
    const QString shown = basic::Trim(p.result[2]);
    if (c.accepted) {
      EXPECT_EQ(add(w, p, {"Yes"}), QStringList{kAsk.arg("002")}) << c.result;
      ASSERT_EQ(heatRows().size(), 2) << c.result;
      // Lane 3's result is in column 14, counted from 12 for lane 1.
      EXPECT_EQ(heatRows()[1][14], shown.isEmpty() ? "<null>" : shown) << c.result;
    } else {
      // A Yes is waiting, yet the question is not among the texts: the results are checked before
      // the official is asked.
      EXPECT_EQ(add(w, p, {"Yes"}), QStringList{refused.arg(shown) + kResultHint}) << c.result;
      EXPECT_EQ(heatRows(), before) << c.result;
      EXPECT_EQ(w.AdcM.recordCount(), 1);
      EXPECT_EQ(w.TexScode[2]->text(), QString::fromUtf8(c.result));  // left for correcting
    }
  }
  // Lanes are named by their number; an empty table stays empty.
  ASSERT_TRUE(db::Database::execute(vz().connString, "delete from 比赛进程"));
  unloadAllForms();
  settle();
  FrmChair& w = loadChair();
  LanePanel p = panel("001", "100米", "甲组", "预赛", 8);
  p.result[7] = "abc";
  EXPECT_EQ(add(w, p, {"Yes"}), QStringList{"第8道成绩“abc”不是有效的成绩，请改正后再添加！" + kResultHint});
  EXPECT_TRUE(heatRows().isEmpty());
}

TEST_F(HeatAddTest, FirstRowOfAnEmptyTableFillsEmptyResultsWithZero) {
  FrmChair& w = loadChair();
  // Blanks surround these values on purpose. The question quotes the heat number with its blanks,
  // while the stored row has them trimmed.
  LanePanel p = panel(" 001 ", " 100米", "甲组 ", " 预赛", 6);
  p.place[0] = " 1";
  EXPECT_EQ(add(w, p), (QStringList{kAsk.arg(" 001 ")}));
  EXPECT_EQ(prompts().last().title, "消息确认");
  const QList<QStringList> rows = heatRows();
  ASSERT_EQ(rows.size(), 1);
  const QStringList& r = rows[0];
  EXPECT_EQ(r.mid(0, 4), (QStringList{"001", "100米", "甲组", "预赛"}));
  EXPECT_EQ(r[4], "选手1");
  EXPECT_EQ(r[36], "1");  // stored trimmed
  EXPECT_EQ(r.mid(18, 2), (QStringList{"0", "0"}));  // lanes 7, 8: result "0"
  EXPECT_EQ(r.mid(42, 2), (QStringList{"0", "0"}));  // and place "0"
  // Names of the unused lanes are stored as empty text, not null; the zero filling covers results
  // and places.
  EXPECT_EQ(r.mid(10, 2), (QStringList{"", ""}));
  // The zeros appear in the panel too, not just in the stored row.
  EXPECT_EQ(w.TexScode[6]->text(), "0");
  EXPECT_EQ(w.TexScode[7]->text(), "0");
  EXPECT_EQ(w.AdcM.absolutePosition(), 0);
}

TEST_F(HeatAddTest, NewRowAndOverwriteOnATableWithRows) {
  addHeat("001", "100米", "甲组", "预赛", {"甲|11.0|一中|1|1", "乙|11.5|二中|2|2"});
  FrmChair& w = loadChair();

  // A new row: empty results are not written, empty places are "0".
  EXPECT_EQ(add(w, panel("002", "100米", "甲组", "预赛", 6)), (QStringList{kAsk.arg("002")}));
  QList<QStringList> rows = heatRows();
  ASSERT_EQ(rows.size(), 2);
  // Same empty lanes as in the first-row test, but here the results stay null and the boxes stay
  // empty. Places are stored as "0" in both.
  EXPECT_EQ(rows[1].mid(18, 2), (QStringList{"<null>", "<null>"}));
  EXPECT_EQ(rows[1].mid(42, 2), (QStringList{"0", "0"}));
  EXPECT_EQ(w.TexScode[6]->text(), "");
  EXPECT_EQ(w.AdcM.absolutePosition(), 1);

  // Same heat number, No: nothing changes.
  LanePanel again = panel(" 001", "跳远", "乙组", "复赛", 2);
  // A blank result does not erase a stored one. Lane 2 gets the new name 丙 and keeps 11.5, whereas
  // lane 1 changes from 11.0 to 12.1.
  again.result[1] = " ";
  again.name[1] = "丙";
  EXPECT_EQ(add(w, again, {"Yes", "No"}), (QStringList{kAsk.arg(" 001"), kOverwrite}));
  EXPECT_EQ(prompts().last().title, "消息确认");
  EXPECT_EQ(heatRows(), rows);

  // Yes: the row takes the panel, but lane 2 keeps its stored result.
  EXPECT_EQ(add(w, again, {"Yes", "Yes"}), (QStringList{kAsk.arg(" 001"), kOverwrite}));
  rows = heatRows();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].mid(0, 4), (QStringList{"001", "跳远", "乙组", "复赛"}));
  EXPECT_EQ(rows[0][5], "丙");
  EXPECT_EQ(rows[0][13], "11.5");
  EXPECT_EQ(rows[0][12], "12.1");
  // The grid moves to the row that was written: 0 for the overwritten first row, 1 for the row
  // appended above.
  EXPECT_EQ(w.AdcM.absolutePosition(), 0);
}

TEST_F(HeatAddTest, OnlyTheFirstRowWithTheHeatNumberInGridOrderIsOverwritten) {
  addHeat("005", "100米", "甲组", "预赛", {"甲|11.0|一中|1|1"});
  addHeat("005 ", "跳远", "甲组", "预赛", {"乙|5.0|一中|2|1"});
  FrmChair& w = loadChair();
  // Descending by event puts 跳远 ahead of 100米, so the row stored second is first in the grid. Both
  // heat numbers match 005 once trimmed, and the grid's first match is the one that becomes 铅球.
  ASSERT_TRUE(w.AdcM.setSort("项目码 DESC"));
  add(w, panel("005", "铅球", "甲组", "预赛", 1), {"Yes", "Yes"});
  const QList<QStringList> rows = heatRows();
  EXPECT_EQ(rows[0][1], "100米");
  EXPECT_EQ(rows[1][1], "铅球");
}

TEST_F(HeatAddTest, OneFinalPerEventAndGroupComparedAsAPair) {
  addHeat("001", "100米", "甲组", " 决赛 ", {"甲|11.0|一中|1|1"});
  addHeat("002", "100", "米乙组", "决赛");  // joined it reads like 100米乙组
  FrmChair& w = loadChair();
  const QString refused = "一个项目分组只能有一组决赛记录！请检查:100米甲组";
  // The cases build on each other: the two refusals leave 2 rows, then each accepted heat adds
  // one, up to 5. The stored round " 决赛 " counts as a final despite its blanks. 100米 with 乙组, and
  // 100 with 米甲组, each join to the same text as a stored final but are different pairs, so they
  // pass.
  const struct {
    LanePanel p;
    QStringList texts;
    int rowsAfter;
  } cases[] = {
      {panel("003", " 100米 ", "甲组", "决赛"), {kAsk.arg("003"), refused}, 2},
      {panel("001", "100米", "甲组", "决赛"), {kAsk.arg("001"), refused}, 2},  // not even over itself
      {panel("004", "100米", "甲组", "复赛"), {kAsk.arg("004")}, 3},
      {panel("005", "100米", "乙组", "决赛"), {kAsk.arg("005")}, 4},
      {panel("006", "100", "米甲组", "决赛"), {kAsk.arg("006")}, 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(add(w, c.p), c.texts);
    EXPECT_EQ(heatRows().size(), c.rowsAfter);
  }
}

TEST_F(HeatAddTest, AFailedWriteChangesNothing) {
  addHeat("009", "100米", "甲组", "预赛", {"甲|11.0|一中|1|1"});
  refuseWrites("update");
  FrmChair& w = loadChair();
  const QList<QStringList> before = heatRows();
  // Two Yes answers bring the add as far as the write, where the trigger stops it. The changed
  // values must then be gone from the recordset as well, or a later save could try to write them
  // again.
  EXPECT_EQ(add(w, panel("009", "跳远", "甲组", "预赛"), {"Yes", "Yes"}),
            (QStringList{kAsk.arg("009"), kOverwrite, kFormat}));
  EXPECT_EQ(heatRows(), before);
  EXPECT_EQ(w.AdcM.valueAt(0, 1).toString(), "100米");  // the grid too
  EXPECT_FALSE(w.AdcM.hasPendingChanges());

  // The second trigger has the same name, so the first must be dropped before it can be created.
  ASSERT_TRUE(db::Database::execute(vz().connString, "drop trigger refuse"));
  ASSERT_TRUE(db::Database::execute(vz().connString, "delete from 比赛进程"));
  unloadAllForms();
  settle();
  // A row with another number makes the add of 009 a plain insert into a table that isn't empty.
  addHeat("001", "100米", "甲组", "预赛");
  refuseWrites("insert");
  FrmChair& v = loadChair();
  EXPECT_EQ(add(v, panel("009", "跳远", "甲组", "预赛")), (QStringList{kAsk.arg("009"), kFormat}));
  EXPECT_EQ(heatRows().size(), 1);
  EXPECT_EQ(v.AdcM.recordCount(), 1);
}

// ---- places beside the results ----

namespace {
// Types into a box as the official does, key by key (ASCII only): what it
// held is replaced.
void type(QLineEdit* box, const QString& text) {
  // Selecting first makes the first key replace the old text. Qt emits textEdited for key presses
  // but not for setText(), so these keys reach code that follows the official's typing.
  box->selectAll();
  QTest::keyClicks(box, text);
}
QStringList shownPlaces(const FrmChair& w) {
  QStringList out;
  // The text is taken untrimmed: a place worked out by the panel has a leading blank, as in " 3",
  // and one typed by hand has none.
  for (QLineEdit* box : w.TexSort) out << box->text();
  return out;
}
}  // namespace

TEST_F(HeatAddTest, ACorrectedResultIsPlacedAgainBeforeTheHeatIsStored) {
  // The sheet carries seven bibs and an empty eighth, then eight results of which the last is 0.
  // Only lane 1's result varies.
  FrmChair& w = loadChair();
  const QString sheet =
      "Z,002,100米,少年男子,初赛,01007,03007,04007,07007,02003,05007,06003,,"
      "%1,11.30,11.02,11.48,11.02,11.60,11.24,0,E";
  // A sheet with a result that is no number is refused whole: the panel
  // would place it on the part that reads as one.
  w.msgPanel->TexAccept->setPlainText(sheet.arg("9.9.9"));
  w.msgPanel->TexAccept->selectAll();
  prompts().clear();
  prompts().answerYes();
  w.CmdPas_Click();
  EXPECT_EQ(prompts().texts().last(),
            "第002小组第1道成绩“9.9.9”不是有效的成绩，成绩单未接收，请与赛场核对！" + kResultHint);
  // The empty heat number and place boxes show that none of the sheet's good lanes were taken over
  // either.
  EXPECT_EQ(w.TexXz->text(), "");
  EXPECT_EQ(shownPlaces(w), QStringList(8, ""));
  EXPECT_TRUE(w.msgPanel->TexAccept->textCursor().hasSelection());

  w.msgPanel->TexAccept->setPlainText(sheet.arg("11.40"));
  w.msgPanel->TexAccept->selectAll();
  prompts().clear();
  prompts().answerYes();
  w.CmdPas_Click();
  // Typed over in the panel, 9.9.9 is no number: it gets no place (never
  // 9.9, ahead of both 11.02) and is refused at the add.
  type(w.TexScode[0], "9.9.9");
  // Equal results share a place and the next one follows without a gap: 11.02 twice is 1, 11.24 is
  // 2, 11.30 is 3. Lane 8's result of 0 gets no place.
  EXPECT_EQ(shownPlaces(w), (QStringList{"", " 3", " 1", " 4", " 1", " 5", " 2", ""}));
  EXPECT_EQ(add(w, w.lanePanel(), {"Yes"}),
            QStringList{"第1道成绩“9.9.9”不是有效的成绩，请改正后再添加！" + kResultHint});

  type(w.TexScode[0], "11.40");
  // With 11.40 back, lane 1 comes in fourth, and 11.48 and 11.60 each move down one.
  EXPECT_EQ(shownPlaces(w), (QStringList{" 4", " 3", " 1", " 5", " 1", " 6", " 2", ""}));
  EXPECT_EQ(add(w, w.lanePanel(), {"Yes"}), QStringList{kAsk.arg("002")});
  const QList<QStringList> rows = heatRows();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].mid(12, 8), (QStringList{"11.40", "11.30", "11.02", "11.48", "11.02", "11.60", "11.24", "0"}));
  // Stored without the leading blank, and lane 8's empty place becomes "0".
  EXPECT_EQ(rows[0].mid(36, 8), (QStringList{"4", "3", "1", "5", "1", "6", "2", "0"}));
}

TEST_F(HeatAddTest, AFinalTypedByHandIntoAnEmptyPanelIsStoredPlaced) {
  // A heat, not a final, of the same event and group, so the final below is allowed. It also keeps
  // the first-row zero filling out of this test.
  addHeat("001", "100米", "甲组", "预赛", {"甲|11.0|一中|1|1"});
  FrmChair& w = loadChair();
  type(w.TexXz, "F01");
  w.TexXiang->setText("100米");
  w.TexZu->setText("甲组");
  w.CmbProp->setEditText("决赛");
  const QStringList results{"12.8", "12.1", "", "12.5", "12.1", "0", "13.05", ""};
  for (int k = 0; k < 8; ++k) {
    // Empty lanes are not touched at all, as when an official skips them.
    if (results[k].isEmpty()) continue;
    w.TexName[k]->setText(QString("选手%1").arg(k + 1));
    type(w.TexScode[k], results[k]);
  }
  prompts().clear();
  prompts().answerYes();
  w.CmdPass_Click();
  EXPECT_EQ(prompts().texts(), QStringList{kAsk.arg("F01")});
  const QList<QStringList> rows = heatRows();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[1].mid(0, 4), (QStringList{"F01", "100米", "甲组", "决赛"}));
  // 12.1 twice gives place 1, 12.5 is 2, 12.8 is 3 and 13.05 is 4. The typed 0 and the two empty
  // lanes are stored with place 0.
  EXPECT_EQ(rows[1].mid(36, 8), (QStringList{"3", "1", "0", "2", "1", "0", "4", "0"}));
}

TEST_F(HeatAddTest, APlaceTypedAfterTheResultsIsTheOfficialsUntilAResultChanges) {
  FrmChair& w = loadChair();
  w.setLanePanel(panel("H01", "100米", "甲组", "预赛", 0));
  const QStringList results{"12.10", "12.1", "12.30"};
  for (int k = 0; k < 3; ++k) type(w.TexScode[k], results[k]);
  // 12.10 and 12.1 tie because results are compared by value, not by their text.
  EXPECT_EQ(shownPlaces(w).mid(0, 3), (QStringList{" 1", " 1", " 2"}));
  // The photo splits the tie.
  type(w.TexSort[1], "2");
  type(w.TexSort[2], "3");
  // Adding stores the boxes as they stand; it does not work out the places again, or the split tie
  // would be lost.
  EXPECT_EQ(add(w, w.lanePanel(), {"Yes"}), QStringList{kAsk.arg("H01")});
  EXPECT_EQ(heatRows().at(0).mid(36, 4), (QStringList{"1", "2", "3", "0"}));

  // A result corrected afterwards places the heat by the rule again.
  type(w.TexScode[2], "12.05");
  // 12.05 now leads and the two 12.1 tie again for 2, so the places typed by hand are gone.
  EXPECT_EQ(shownPlaces(w).mid(0, 3), (QStringList{" 2", " 2", " 1"}));
  // The heat is already stored, so the second Yes agrees to overwrite it.
  add(w, w.lanePanel(), {"Yes", "Yes"});
  EXPECT_EQ(heatRows().at(0).mid(36, 4), (QStringList{"2", "2", "1", "0"}));
}

// ---- combined-event points ----

TEST(PointsLookup, NearestRowSameTextAndEqualDistances) {
  // Times run upwards and distances downwards, so the better performance is listed first in both.
  // Halfway between two rows the earlier one wins: 12.25 takes 12.00's 850, and 6.75 takes 7.00's
  // 950. Outside the table nothing is found, even just past an end, as with 11.49 or 13.01.
  const QList<ScoringRow> seconds{{"11.50", "900"}, {"12.00", "850"}, {"12.50", "800"}, {"13.00", " 750 "}};
  const QList<ScoringRow> metres{{"7.50", "1000"}, {"7.00", "950"}, {"6.50", "900"}, {"6.00", "850"}};
  const QList<ScoringRow> tenths{{"12.00", "A"}, {"12.10", "B"}};
  const struct {
    const QList<ScoringRow>* rows;
    bool metres;
    QString r;
    std::optional<QString> points;
  } cases[] = {
      {&seconds, false, "12.00", "850"},  {&seconds, false, "12.25", "850"}, {&seconds, false, "12.20", "850"},
      {&seconds, false, "12.30", "800"},  {&seconds, false, "11.50", "900"}, {&seconds, false, "13.0", "750"},
      {&seconds, false, "12.0", "850"},   {&seconds, false, "11.49", std::nullopt},
      {&seconds, false, "13.01", std::nullopt},
      {&metres, true, "6.75", "950"},     {&metres, true, "6.80", "950"},    {&metres, true, "6.70", "900"},
      {&metres, true, "6.000", "850"},    {&metres, true, "7.51", std::nullopt},
      {&metres, true, "5.99", std::nullopt},
      // 12.05 is nearer 12.10 in binary arithmetic.
      {&tenths, false, "12.05", "B"},
  };
  for (const auto& c : cases) EXPECT_EQ(pointsFor(*c.rows, c.metres, c.r), c.points) << c.r.toStdString();
  // An empty table finds nothing and does not fail.
  EXPECT_EQ(pointsFor({}, false, "12"), std::nullopt);
}

TEST(PointsLookup, TableNumberIsRoundedHalfToEven) {
  // The limits 1 to 24 apply to the number as typed, before rounding: 0.6 and 24.4 are refused
  // although they would round to 1 and 24. Within the limits a half goes to the even neighbour, so
  // 6.5 gives 6 and 7.5 gives 8.
  const struct {
    QString answer;
    std::optional<int> number;
  } cases[] = {{"6.5", 6}, {"7.5", 8}, {"12", 12}, {" 1", 1}, {"23.5", 24}, {"24.4", std::nullopt},
               {"0", std::nullopt}, {"0.6", std::nullopt}, {"25", std::nullopt}, {"三", std::nullopt},
               {"", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(scoringTableNumber(c.answer), c.number) << c.answer.toStdString();
  const QStringList lines = scoringTablePrompt().split('\n');
  // A heading, 24 tables and the empty piece after the last line break. A table's number is
  // therefore also its index here.
  ASSERT_EQ(lines.size(), 26);
  EXPECT_TRUE(lines[0].startsWith("   此为全能项目，须查评分表将其成绩转换为全能分数（全能分数将写到名次栏内）"));
  EXPECT_EQ(lines[1], " 1 男子100米");
  EXPECT_EQ(lines[24], " 24 男子铁饼");
  EXPECT_EQ(lines[25], "");
}

class CombinedAddTest : public HeatAddTest {
 protected:
  // Replaces a scoring table's rows in the second database, which is apart from the statistics
  // table's. The performance column's name is passed in because it belongs to the table, such as
  // 米数 for the jumps.
  void setTable(const QString& table, const QString& column, const QList<ScoringRow>& rows) {
    db::Database d;
    ASSERT_TRUE(d.open(vz().qnConnString));
    ASSERT_TRUE(d.exec(QString("delete from \"%1\"").arg(table)));
    for (const ScoringRow& r : rows)
      ASSERT_TRUE(d.exec(QString("insert into \"%1\" (\"%2\", 评分) values (?, ?)").arg(table, column),
                         {r.performance, r.points}));
  }
  LanePanel sub() {
    LanePanel p = panel("Q01", "十项%跳高", "甲组", "决赛", 3);
    // Replaces the three generated results. Lane 4 is given a place but no result, to show that
    // conversion passes such a lane by.
    p.result = {"2.00", "1.75", "2.50", "", "", "", "", ""};
    p.place[3] = "4";
    return p;
  }
};

TEST_F(CombinedAddTest, PointsGoIntoThePlacesAndTheRow) {
  setTable("男子跳高", "米数", {{"2.20", "992"}, {"2.00", "803"}, {"1.80", "636"}, {"1.60", "488"}});
  FrmChair& w = loadChair();
  const QStringList texts = add(w, sub(), {"Yes"}, "12");
  ASSERT_EQ(texts.size(), 3);
  EXPECT_EQ(texts[1], scoringTablePrompt());
  EXPECT_EQ(prompts().prompts()[1].title, "查表");
  EXPECT_EQ(texts[2], "第 3道成绩2.50 在评分表内没有查到!");
  EXPECT_EQ(w.TexSort[0]->text(), "803");
  EXPECT_EQ(w.TexSort[1]->text(), "636");  // 1.75 is nearer 1.80
  // 2.50 lies beyond the table's best, 2.20, so the lane's old place 3 is cleared rather than left
  // to pass for points. The row then stores "0".
  EXPECT_EQ(w.TexSort[2]->text(), "");
  EXPECT_EQ(w.TexSort[3]->text(), "4");  // no result: keeps its box
  const QStringList row = heatRows().at(0);
  EXPECT_EQ(row.mid(36, 4), (QStringList{"803", "636", "0", "4"}));
}

TEST_F(CombinedAddTest, GeneratedTableGivesTheFormulaPoints) {
  FrmChair& w = loadChair();
  LanePanel p = panel("Q02", "十项%100米", "甲组", "预赛", 1);
  p.result[0] = "11.00";
  add(w, p, {"Yes"}, "1");
  const data::CombinedPointsTable& t = data::combinedPointsTables().at(0);
  // Table 1 is at index 0, and 1100 is 11.00 in hundredths. The expected points come from the
  // formula, so the test ties the stored table to it.
  EXPECT_EQ(w.TexSort[0]->text(), QString::number(data::combinedPoints(t, 1100)));
}

TEST_F(CombinedAddTest, WrongNumbersEmptyAndUnreadableTables) {
  setTable("男子铅球", "米数", {});
  ASSERT_TRUE(db::Database::execute(vz().qnConnString, "drop table 男子标枪"));
  const QString wrong = "选择了不正确的表号,如果继续，则仍将比赛数据添加到统计表但不转换全能分。继续吗？";
  // A cancelled box counts as a wrong number. Going on after a wrong number stores 0 for the
  // places, while going on with an empty table keeps the panel's 1, 2 and 3. Places are compared
  // only where a row was stored.
  const struct {
    std::optional<QString> number;
    QStringList answers;
    QString lastText;
    int rows;
    QStringList places;
  } cases[] = {
      {"25", {"Yes", "No"}, wrong, 0, {"", "", ""}},
      {std::nullopt, {"Yes", "Yes"}, wrong, 1, {"0", "0", "0"}},
      {"字", {"Yes", "Yes"}, wrong, 1, {"0", "0", "0"}},
      {"11", {"Yes", "No"}, "评分表为空！继续吗？", 0, {"1", "2", "3"}},
      {"11", {"Yes", "Yes"}, "评分表为空！继续吗？", 1, {"1", "2", "3"}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(db::Database::execute(vz().connString, "delete from 比赛进程"));
    unloadAllForms();
    settle();
    FrmChair& w = loadChair();
    add(w, sub(), c.answers, c.number);
    EXPECT_EQ(prompts().last().text, c.lastText);
    EXPECT_EQ(heatRows().size(), c.rows);
    if (c.rows) EXPECT_EQ(heatRows()[0].mid(36, 3), c.places);
  }
  FrmChair& w = *loadedForm<FrmChair>();
  ASSERT_TRUE(db::Database::execute(vz().connString, "delete from 比赛进程"));
  // Table 9 is the one dropped above. Unlike an empty table it offers no choice to go on: the add
  // is called off, and the message's second line gives the cause.
  add(w, sub(), {"Yes"}, "9");
  EXPECT_TRUE(prompts().last().text.startsWith("评分表无法读取，不能转换全能分数，本次添加已取消！\n"));
  EXPECT_GT(prompts().last().text.split('\n').value(1).size(), 0);
  EXPECT_EQ(heatRows().size(), 0);
}
