// The round summary window and the next-round heat builder, driven through
// their handlers on a meet database of their own: heats in the statistics
// table as the main window loads them, the summary and the later-round heats
// read back from the file.
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableView>

#include <memory>

#include "chair/forms.h"
#include "chair/heats/FrmJLB.h"
#include "chair/mainwindow/FrmChair.h"
#include "chair/qualification/FrmLQset.h"
#include "chair/qualification/FrmSaici.h"
#include "chair/vozer_module.h"
#include "chair_fixture.h"
#include "platform/db/database.h"
#include "platform/db/recordset_model.h"

using namespace chair;

namespace {

const QString kStatistics = QStringLiteral("比赛进程");
const QString kSummary = QStringLiteral("赛次汇总");
const QString kLater = QStringLiteral("后续进程");
const QStringList kSummaryColumns{"小组序号", "单位", "姓名", "成绩", "编码", "小组名次", "录取"};

QStringList items(QComboBox* box) {
  QStringList out;
  for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
  return out;
}

chair::heats::RandomSource scripted(QVector<double> values) {
  auto pos = std::make_shared<int>(0);
  return [values, pos]() { return *pos < values.size() ? values[(*pos)++] : 0.0; };
}

}  // namespace

class Qualification : public ChairTest {
 protected:
  Qualification() : ChairTest("qualification", Databases::Chair) {}

  // A heat of the statistics table; lanes as "name/result/unit/bib/place".
  void insertResultHeat(const QString& number, const QString& event, const QString& group, const QString& round,
                        const QStringList& lanes) {
    QStringList cols{"小组序号", "项目码", "组码", "属性"};
    QVariantList values{number, event, group, round};
    for (int lane = 1; lane <= lanes.size(); ++lane) {
      const QStringList f = lanes[lane - 1].split('/');
      const char* stems[] = {"姓名", "成绩", "单位", "编码", "名次"};
      for (int i = 0; i < 5; ++i) {
        cols << QString::fromUtf8(stems[i]) + QString::number(lane);
        values << f.value(i);
      }
    }
    insert(kStatistics, cols, values);
  }

  // Summary rows "heat/unit/name/result/bib/place/mark".
  void insertSummary(const QStringList& rows) {
    for (const QString& r : rows) {
      QVariantList values;
      for (const QString& v : r.split('/')) values << v;
      insert(kSummary, kSummaryColumns, values);
    }
  }

  // A meet with two first-round heats of 100m for 男甲, a final, and a heat
  // of another group, in the statistics table.
  void firstRound() {
    insertResultHeat("2", "100m", "男甲", "初赛",
                     {"a/12.5/一中/11/3", "b/9.8/二中/12/1", "c/10.35/三中/13/2", "d//四中/14/"});
    insertResultHeat("1", "100m ", "男甲", "初赛", {"e/11.0/一中/21/2", "f/10.1/二中/22/1", "g/0/三中/23/0"});
    insertResultHeat("7", "100m", "男甲", "决赛", {"x/9/u/9/1"});
    insertResultHeat("4", "100M", "男甲", "初赛", {"y/9/u/9/1"});
    insertResultHeat("3", "100m", "女甲", "初赛", {"z/9/u/9/1"});
  }

  FrmSaici& compiled(const QString& mask = QStringLiteral("00.00")) {
    loadForm<FrmChair>();
    prompts().clear();  // the start's notice of a catalogue without events
    FrmSaici& w = loadForm<FrmSaici>();
    w.CmbXiang->setEditText("100m");
    w.CmbZu->setEditText("男甲");
    w.Combo2->setEditText(mask);
    w.Command2_Click();
    return w;
  }

  QStringList marks() { return column(kSummary, "录取"); }
  QStringList names(db::Recordset& rs) {
    QStringList out;
    for (int p = 0; p < rs.recordCount(); ++p) out << rs.valueAt(p, 2).toString();
    return out;
  }

  void failWrites(const QString& table, const QString& when, const QString& event = QStringLiteral("insert")) {
    QString error;
    ASSERT_TRUE(db::Database::execute(vz().connString,
                                      QStringLiteral("create trigger refuse before %1 on %2 when %3 begin "
                                                     "select raise(abort, '磁盘已满'); end")
                                          .arg(event, table, when),
                                      {}, &error))
        << error.toStdString();
  }
};

TEST_F(Qualification, MenuOpensTheSummaryWindowBesideTheOthers) {
  FrmChair& main = loadForm<FrmChair>();
  ASSERT_TRUE(main.loadSucceeded());
  EXPECT_TRUE(main.mnuSaici->isEnabled());
  EXPECT_TRUE(main.workingMenus().contains(main.mnuSaici));
  main.mnuSaici->trigger();
  FrmSaici* w = loadedForm<FrmSaici>();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->isModal());
  w->Combo2->setEditText("00.0");
  main.mnuSaici->trigger();
  EXPECT_EQ(loadedForm<FrmSaici>(), w);
  EXPECT_EQ(w->Combo2->currentText(), "00.0");
}

TEST_F(Qualification, LoadFillsTheBoxesAndShowsTheStoredSummary) {
  for (const QVariant& e : {QVariant("100m"), QVariant("   "), QVariant(""), QVariant(), QVariant("跳远")})
    insert("项目", {"项目码"}, {e});
  for (const QVariant& g : {QVariant("男甲 "), QVariant("  "), QVariant(), QVariant("女甲")})
    insert("分组", {"组码"}, {g});
  insertSummary({"1/一中/a/10.00/11/1/N"});
  FrmSaici& w = loadForm<FrmSaici>();
  EXPECT_EQ(w.windowTitle(), "后续赛次录取");
  EXPECT_EQ(items(w.CmbXiang), (QStringList{"100m", "   ", "跳远"}));
  EXPECT_EQ(items(w.CmbZu), (QStringList{"男甲 ", "女甲"}));
  EXPECT_EQ(items(w.Combo1), (QStringList{"初赛", "预赛", "复赛", "决赛"}));
  EXPECT_EQ(items(w.Combo2).size(), 13);
  EXPECT_EQ(w.Combo1->currentText(), "初赛");
  for (QComboBox* box : {w.CmbXiang, w.CmbZu, w.Combo2}) {
    EXPECT_TRUE(box->isEditable());
    EXPECT_TRUE(box->currentText().isEmpty());
  }
  EXPECT_TRUE(w.OptCJ->isChecked());
  EXPECT_EQ(w.selectedRule(), qualification::Rule::ByResult);
  EXPECT_TRUE(w.CmdGet->isEnabled());
  EXPECT_EQ(w.Adodc1.recordCount(), 1);
  EXPECT_TRUE(w.Adodc1Model->isColumnHidden(0));
  EXPECT_TRUE(w.sortText().isEmpty());
  // The window closes by its own button; the summary stays.
  w.close();
  EXPECT_EQ(loadedForm<FrmSaici>(), &w);
  w.Command1_Click();
  settle();
  EXPECT_EQ(loadedForm<FrmSaici>(), nullptr);
  EXPECT_EQ(column(kSummary, "姓名"), (QStringList{"a"}));
  EXPECT_TRUE(prompts().prompts().isEmpty());
}

TEST_F(Qualification, CompileTakesTheRoundFromTheStatisticsTable) {
  firstRound();
  FrmSaici& w = compiled();
  EXPECT_TRUE(prompts().prompts().isEmpty());
  const QList<QStringList> rows = rowTexts(kSummary, kSummaryColumns);
  ASSERT_EQ(rows.size(), 16);
  EXPECT_EQ(rows[0], (QStringList{"2", "一中", "a", "12.50", "11", "3", "N"}));
  EXPECT_EQ(rows[1], (QStringList{"2", "二中", "b", "09.80", "12", "1", "N"}));
  EXPECT_EQ(rows[3], (QStringList{"2", "四中", "d", "00.00", "14", "", "N"}));
  EXPECT_EQ(rows[4], (QStringList{"2", "0", "0", "00.00", "0", "0", "N"}));
  EXPECT_EQ(rows[8], (QStringList{"1", "一中", "e", "11.00", "21", "2", "N"}));
  EXPECT_EQ(w.Adodc1.recordCount(), 16);
  // A compile with a mask shows the summary proportions, the first column too.
  EXPECT_FALSE(w.Adodc1Model->isColumnHidden(0));
  EXPECT_EQ(w.Adodc1Model->columnWidth(1), qRound(w.DataGrid1->width() * 0.2));
  w.Form_MouseMove();
  EXPECT_TRUE(w.Adodc1Model->isColumnHidden(0));

  // One round at a time: a second compile waits for "清 空", which asks nothing.
  w.Command2_Click();
  EXPECT_EQ(prompts().texts(), (QStringList{"请先清空下表，才能编汇。"}));
  EXPECT_EQ(w.Adodc1.recordCount(), 16);
  w.Cmdsort_Click();
  w.Command3_Click();
  EXPECT_EQ(prompts().prompts().size(), 1);
  EXPECT_TRUE(column(kSummary, "姓名").isEmpty());
  EXPECT_TRUE(w.sortText().isEmpty());
  EXPECT_EQ(w.Adodc1.recordCount(), 0);

  // Without a mask the results stay as copied, after a reminder.
  w.Combo2->setEditText(" ");
  w.Command2_Click();
  EXPECT_EQ(prompts().last().text,
            "提示：没有指定成绩格式，编汇结果会影响成绩排序 建议先指定成绩格式后再编排。");
  EXPECT_EQ(column(kSummary, "成绩").mid(0, 3), (QStringList{"12.5", "9.8", "10.35"}));
  w.Command3_Click();

  for (QComboBox* box : {w.CmbXiang, w.CmbZu, w.Combo1}) {
    const QString kept = box->currentText();
    box->setEditText("  ");
    w.Command2_Click();
    EXPECT_EQ(prompts().last().text, "项目栏，分组栏，属性栏内容均不能为空！");
    box->setEditText(kept);
  }
  EXPECT_TRUE(column(kSummary, "姓名").isEmpty());
  // A round with no heats compiles to nothing, silently.
  w.Combo2->setEditText("00.00");
  w.Combo1->setEditText("复赛");
  const int shown = prompts().prompts().size();
  w.Command2_Click();
  EXPECT_EQ(prompts().prompts().size(), shown);
  EXPECT_TRUE(column(kSummary, "姓名").isEmpty());
}

TEST_F(Qualification, CompileUnderAFormatStopsOnAResultThatIsNoNumberAndWritesNothing) {
  insertResultHeat("5", "800m", "男甲", "初赛", {"a/128.4/一中/11/1", "b/131/二中/12/2"});
  FrmChair& statistics = loadForm<FrmChair>();
  prompts().clear();
  FrmSaici& w = loadForm<FrmSaici>();
  w.CmbXiang->setEditText("800m");
  w.CmbZu->setEditText("男甲");
  w.Combo1->setEditText("初赛");
  const QString hint = "\n成绩只填数字：时间以秒计，如1:02.35填62.35；距离和高度以米计，如5.85；无成绩留空或填0。";
  auto store = [&](const QString& result) {
    ASSERT_TRUE(db::Database::execute(vz().connString, "update 比赛进程 set 成绩2 = ?", {result}));
    EXPECT_TRUE(statistics.AdcM.requery());
    prompts().clear();
  };
  // Masked by its first digits, each would become a result nobody ran:
  // 002.00, 130.50, 130.00.
  for (const QString& bad : {"2:10.00", "130.5秒", "130,5", "１３０.５"}) {
    SCOPED_TRACE(bad.toStdString());
    store(bad);
    w.Combo2->setEditText("000.00");
    w.Command2_Click();
    EXPECT_EQ(prompts().texts(), QStringList{"第5小组第2道成绩“" + bad +
                                             "”不是有效的成绩，编汇未作任何改动，请在主席台统计表中改正后再编汇！" + hint});
    EXPECT_TRUE(column(kSummary, "姓名").isEmpty());
    EXPECT_EQ(w.Adodc1.recordCount(), 0);
  }
  // Without a format nothing is read: the result is copied as it stands.
  w.Combo2->setEditText("");
  w.Command2_Click();
  EXPECT_EQ(column(kSummary, "成绩").mid(0, 2), (QStringList{"128.4", "１３０.５"}));
  w.Command3_Click();

  store(" 130.5 ");
  w.Combo2->setEditText("000.00");
  w.Command2_Click();
  EXPECT_TRUE(prompts().texts().isEmpty());
  EXPECT_EQ(column(kSummary, "成绩").mid(0, 3), (QStringList{"128.40", "130.50", "000.00"}));
}

TEST_F(Qualification, SortsAndMarkingRules) {
  firstRound();
  FrmSaici& w = compiled();
  w.TexCJ->setText("3");
  w.CmdGet_Click();
  EXPECT_EQ(prompts().last().text, "须将当前汇总表按成绩排序后再录取！");

  w.CmdSortUp_Click();
  EXPECT_EQ(w.sortText(), "成绩");
  EXPECT_EQ(names(w.Adodc1).mid(0, 8), (QStringList{"d", "0", "0", "0", "0", "g", "0", "0"}));
  const QString countHint = "”不是有效的名额，录取未作任何改动！\n名额只填半角数字：1至";
  w.TexCJ->setText(" ");
  w.CmdGet_Click();
  EXPECT_EQ(prompts().last().text, "按成绩录取名额栏不能为空！");
  // A count typed full-width, as a Chinese input method gives it, is no
  // count: read as 0 it would mark the first result without a word.
  for (const char* count : {"８", "0", "-3", "x"}) {
    w.TexCJ->setText(count);
    w.CmdGet_Click();
    EXPECT_EQ(prompts().last().text, "按成绩录取名额“" + QString::fromUtf8(count) + countHint + "32767之间的整数。")
        << count;
  }
  EXPECT_EQ(marks(), QStringList(16, "N"));
  w.TexCJ->setText("3");
  w.CmdGet_Click();
  // b 9.8, f 10.1, c 10.35 are the best three; g's 0 and the empty lanes never qualify.
  QStringList best = QStringList(16, "N");
  best[1] = best[2] = best[9] = "Y";
  EXPECT_EQ(marks(), best);
  EXPECT_EQ(w.sortText(), "成绩");

  // Marking again waits for the marks to be cleared.
  w.CmdGet_Click();
  EXPECT_EQ(prompts().last().text, "请先清除已录取符号！");
  EXPECT_FALSE(w.CmdGet->isEnabled());
  w.CmdDelGet_Click();
  EXPECT_TRUE(w.CmdGet->isEnabled());
  EXPECT_EQ(marks(), QStringList(16, ""));

  w.CmdSortDown_Click();
  EXPECT_EQ(names(w.Adodc1).front(), "a");
  w.CmdSortUnit_Click();
  EXPECT_EQ(w.sortText(), "单位");
  w.OptMC->setChecked(true);
  w.TexMC->setText("1");
  w.CmdGet_Click();
  EXPECT_EQ(prompts().last().text, "须将当前汇总表按各小组排名次后再录取！");
  w.Cmdsort_Click();
  EXPECT_EQ(w.sortText(), "小组序号,小组名次");
  w.TexMC->setText("9");
  w.CmdGet_Click();
  EXPECT_EQ(prompts().last().text, "小组录取名额大于8，超限！");
  w.TexMC->setText("２");
  w.CmdGet_Click();
  EXPECT_EQ(prompts().last().text, "小组录取名额“２" + countHint + "8之间的整数。");
  EXPECT_EQ(marks(), QStringList(16, ""));
  w.TexMC->setText("1");
  w.CmdGet_Click();
  QStringList byPlace = QStringList(16, "");
  byPlace[1] = byPlace[9] = "Y";
  EXPECT_EQ(marks(), byPlace);

  w.CmdDelGet_Click();
  w.OptMCandCJ->setChecked(true);
  // Nobody by place and one by result, without a word, was what a
  // full-width K gave here.
  w.TexMCBu->setText("２");
  w.TexBu->setText("1");
  w.CmdGet_Click();
  EXPECT_EQ(prompts().last().text, "小组录取名额“２" + countHint + "8之间的整数。");
  w.TexMCBu->setText("1");
  w.TexBu->setText("３");
  w.CmdGet_Click();
  EXPECT_EQ(prompts().last().text, "按成绩递补名额“３" + countHint + "32767之间的整数。");
  EXPECT_EQ(marks(), QStringList(16, ""));
  EXPECT_EQ(w.sortText(), "小组序号,小组名次");
  w.TexBu->setText("");
  w.CmdGet_Click();
  EXPECT_EQ(prompts().last().text, "按成绩递补名额栏不能为空！");
  w.TexBu->setText("2");
  w.CmdGet_Click();
  QStringList toppedUp = QStringList(16, "");
  toppedUp[1] = toppedUp[9] = "Y";
  toppedUp[2] = toppedUp[8] = "Yb";  // c 10.35, e 11.00
  EXPECT_EQ(marks(), toppedUp);
  EXPECT_EQ(w.sortText(), "录取 desc,成绩");
  EXPECT_EQ(names(w.Adodc1).mid(0, 4), (QStringList{"c", "e", "b", "f"}));
  const int asked = prompts().prompts().size();
  // The sort by result after a top-up is still a sort by result.
  w.CmdDelGet_Click();
  w.OptCJ->setChecked(true);
  w.TexCJ->setText("1");
  w.CmdGet_Click();
  EXPECT_EQ(prompts().prompts().size(), asked);
  EXPECT_EQ(marks().count("Y"), 1);
}

TEST_F(Qualification, MarksByHandOnlyUnderTheHandOption) {
  insertSummary({"1/一中/a/10.00/11/1/N", "1/二中/b/11.00/12/2/N"});
  FrmSaici& w = loadForm<FrmSaici>();
  db::RecordsetModel& grid = *w.Adodc1Model;
  EXPECT_FALSE(grid.setData(grid.index(0, 6), "Y"));
  EXPECT_TRUE(grid.setData(grid.index(0, 2), "甲"));
  w.OptHand->setChecked(true);
  EXPECT_TRUE(grid.setData(grid.index(1, 6), "y"));
  EXPECT_TRUE(grid.setData(grid.index(0, 6), "Y"));
  // The hand rule touches no row; "录 取" then meets the typed "Y".
  w.CmdGet_Click();
  EXPECT_EQ(prompts().texts(), (QStringList{"请先清除已录取符号！"}));
  EXPECT_FALSE(w.CmdGet->isEnabled());
  EXPECT_EQ(marks(), (QStringList{"Y", "y"}));
  EXPECT_EQ(column(kSummary, "姓名"), (QStringList{"甲", "b"}));
  w.OptCJ->setChecked(true);
  EXPECT_FALSE(grid.setData(grid.index(1, 6), "Y"));
}

TEST_F(Qualification, HandOverToTheHeatBuilder) {
  loadForm<FrmChair>();
  FrmSaici& w = loadForm<FrmSaici>();
  w.CmdLoadto_Click();
  EXPECT_EQ(prompts().last().text, "项目码和组码 属性均不能为空！请选定这三项后重新进行 编汇 操作。");
  w.CmbXiang->setEditText("100m");
  w.CmbZu->setEditText("男甲");
  w.CmdLoadto_Click();
  EXPECT_EQ(prompts().last().text, "赛次汇编记录为空！请先进行编汇操作！");

  insertSummary({"1/一中/a/10.00/11/1/N"});
  EXPECT_TRUE(w.Adodc1.requery());
  prompts().answerYes();
  w.CmdLoadto_Click();
  const QString question =
      "确认已录取符合要求的选手了吗，这些有‘Y’录取符的运动员都是从 100m 男甲 初赛项目组 编汇 获得且经过排序后刚刚录取的吗？";
  EXPECT_EQ(prompts().prompts().at(prompts().prompts().size() - 2).text, question);
  EXPECT_EQ(prompts().last().text, "尚没有录取任何选手！请先进行录取操作。");

  w.Command3_Click();
  insertSummary({"1/一中/a/10.00/11/1/Y", "1/二中/b/11.00/12/2/y", "2/三中/c/10.50/13/1/Yb",
                 "2/四中/d/12.00/14/2/N", "2/五中/e/12.50/15/3/ Y"});
  EXPECT_TRUE(w.Adodc1.requery());
  prompts().answerNo();
  w.CmdLoadto_Click();
  EXPECT_EQ(prompts().last().text, question);
  EXPECT_EQ(loadedForm<FrmLQset>(), nullptr);
  prompts().answerYes();
  w.CmdLoadto_Click();
  FrmLQset* builder = loadedForm<FrmLQset>();
  ASSERT_NE(builder, nullptr);
  EXPECT_TRUE(builder->isVisible());
  EXPECT_EQ(builder->windowTitle(), "录取后的编组设置");
  EXPECT_EQ(builder->Label1->text(), "共有:  3 名选手被录取。");
  EXPECT_EQ(builder->Combo1->currentText(), "7");
  EXPECT_TRUE(builder->Text1->text().isEmpty());
  EXPECT_TRUE(builder->Combo2->currentText().isEmpty());
  EXPECT_EQ(builder->laneOrder(), qualification::LaneOrder::None);
  EXPECT_EQ(loadedForm<FrmSaici>(), &w);
  // Closing the summary window takes its builder with it.
  w.Command1_Click();
  settle();
  EXPECT_EQ(loadedForm<FrmLQset>(), nullptr);
}

class Builder : public Qualification {
 protected:
  // Ten qualifiers a..j (and rows that do not qualify between them) in the
  // summary window's order, handed over to the builder.
  FrmLQset& handedOver() {
    QStringList rows;
    const QString letters = "abcdefghij";
    for (int i = 0; i < letters.size(); ++i) {
      rows << QStringLiteral("%1/U%2/%3/1%2.00/B%2/%4/%5")
                  .arg(i < 5 ? "1" : "2")
                  .arg(i)
                  .arg(letters[i])
                  .arg(i % 5 + 1)
                  .arg(i % 3 == 1 ? "Yb" : "Y");
      if (i % 4 == 0) rows << QStringLiteral("9/X/n%1/0/0/0/N").arg(i);
    }
    insertSummary(rows);
    FrmSaici& w = loadForm<FrmSaici>();
    w.CmbXiang->setEditText(" 100m ");
    w.CmbZu->setEditText("男甲");
    prompts().answerYes();
    w.CmdLoadto_Click();
    prompts().clear();
    return *loadedForm<FrmLQset>();
  }
  QStringList laneNames(int row) {
    QStringList out;
    for (int lane = 1; lane <= 8; ++lane) out << column(kLater, QStringLiteral("姓名%1").arg(lane)).value(row);
    return out;
  }
};

TEST_F(Builder, RunAddsTheHeatsAndShowsTheLaterRoundPage) {
  FrmLQset& b = handedOver();
  b.Combo1->setEditText("4");
  b.Text1->setText("21");
  b.Combo2->setEditText("决赛");
  b.Option2->setChecked(true);
  b.Command1_Click();
  EXPECT_EQ(prompts().texts(), (QStringList{"已将录取结果添加到后续赛次进程表中，请查看检录进程表。"}));
  EXPECT_EQ(column(kLater, "小组序号"), (QStringList{"21", " 22", " 23"}));
  EXPECT_EQ(column(kLater, "项目码"), QStringList(3, "100m"));
  EXPECT_EQ(column(kLater, "组码"), QStringList(3, "男甲"));
  EXPECT_EQ(column(kLater, "属性"), QStringList(3, "决赛"));
  EXPECT_EQ(laneNames(0), (QStringList{"c", "a", "b", "d", "<null>", "<null>", "<null>", "<null>"}));
  EXPECT_EQ(laneNames(1), (QStringList{"g", "e", "f", "h", "<null>", "<null>", "<null>", "<null>"}));
  EXPECT_EQ(laneNames(2), (QStringList{"<null>", "i", "j", "<null>", "<null>", "<null>", "<null>", "<null>"}));
  EXPECT_EQ(rowTexts(kLater, {"单位2", "编码2", "成绩2", "名次2"}).front(), (QStringList{"U0", "B0", "10.00", "1"}));

  FrmJLB* checkIn = loadedForm<FrmJLB>();
  ASSERT_NE(checkIn, nullptr);
  EXPECT_TRUE(checkIn->isVisible());
  EXPECT_EQ(checkIn->frameInFront(), checkIn->Frame2);
  EXPECT_EQ(checkIn->TabStrip1->currentIndex(), 1);
  EXPECT_EQ(checkIn->TabStrip1->tabText(1), "后续赛次");
  EXPECT_EQ(checkIn->Adodc1.recordCount(), 3);
  settle();
  EXPECT_EQ(loadedForm<FrmLQset>(), nullptr);

  // Handing over again and running again adds the same heats again.
  FrmSaici& w = *loadedForm<FrmSaici>();
  prompts().answerYes();
  w.CmdLoadto_Click();
  FrmLQset& again = *loadedForm<FrmLQset>();
  again.Combo1->setEditText("8");
  again.Text1->setText("31");
  again.Combo2->setEditText("复赛");
  again.Option1->setChecked(true);
  again.random = scripted({0.3, 0.9, 0.1, 0.5, 0.7, 0.2, 0.6, 0.4});
  again.Command1_Click();
  EXPECT_EQ(column(kLater, "小组序号").mid(3), (QStringList{"31", " 32"}));
  EXPECT_EQ(laneNames(3), (QStringList{"f", "c", "h", "a", "e", "d", "b", "g"}));
  EXPECT_EQ(laneNames(4), (QStringList{"<null>", "<null>", "<null>", "i", "<null>", "<null>", "j", "<null>"}));
}

TEST_F(Builder, RefusedRunsWriteNothingAndStayOpen) {
  const QString random = "跑道数超出限制，本软件仅支持3,4,5,6,7,8赛道分组。 ";
  const QString centre = "跑道数超出限制，本软件支持3,4，5，6，7，8道。 ";
  const struct {
    const char* size;
    const char* start;
    const char* round;
    int option;  // 0 none, 1..3
    QString refusal;
  } cases[] = {
      {"4", "21", "", 2, "请指定属性!"},
      {"4", "", "决赛", 2, "给定序号不能为空！"},
      {"  ", "21", "决赛", 2, "小组人数不能为空！"},
      {"4", "21", "决赛", 0, "请指定编组原则!"},
      {"9", "21", "决赛", 1, random},
      {"编组", "21", "决赛", 2, "每小组人数“编组”不是数字，请填3至8之间的数字！"},
      {"８", "21", "决赛", 2, "每小组人数“８”不是数字，请填3至8之间的数字！"},
      {"1", "21", "决赛", 2, centre},
      {"2", "21", "决赛", 3, random},
      {"9", "21", "决赛", 3, random},
  };
  FrmLQset& b = handedOver();
  for (const auto& c : cases) {
    b.Combo1->setEditText(QString::fromUtf8(c.size));
    b.Text1->setText(QString::fromUtf8(c.start));
    b.Combo2->setEditText(QString::fromUtf8(c.round));
    for (QRadioButton* o : {b.Option1, b.Option2, b.Option3}) {
      o->setAutoExclusive(false);
      o->setChecked(false);
      o->setAutoExclusive(true);
    }
    if (c.option == 1) b.Option1->setChecked(true);
    if (c.option == 2) b.Option2->setChecked(true);
    if (c.option == 3) b.Option3->setChecked(true);
    prompts().clear();
    b.Command1_Click();
    settle();
    EXPECT_EQ(prompts().texts(), QStringList{c.refusal}) << c.size << " " << c.option;
    EXPECT_EQ(loadedForm<FrmLQset>(), &b);
  }
  EXPECT_TRUE(column(kLater, "小组序号").isEmpty());

  // Marks cleared after the hand-over: nothing to build.
  loadedForm<FrmSaici>()->CmdDelGet_Click();
  b.Combo1->setEditText("4");
  b.Option3->setChecked(true);
  prompts().clear();
  b.Command1_Click();
  settle();
  EXPECT_EQ(prompts().texts(), (QStringList{"尚没有录取任何选手！请先进行录取操作。"}));
  EXPECT_EQ(loadedForm<FrmLQset>(), &b);
  EXPECT_FALSE(loadedForm<FrmJLB>()->isVisible());
  EXPECT_TRUE(column(kLater, "小组序号").isEmpty());

  b.Command2_Click();
  settle();
  EXPECT_EQ(loadedForm<FrmLQset>(), nullptr);
}

TEST_F(Builder, HeatNumbersOfTheFirstRoundAreNotTakenAgain) {
  // First-round numbers as heat making writes them; the largest by serial is
  // 101SP (QN002 only sorts last as text), named as the 101 to type above.
  for (const char* n : {"001", "QN002", "003SP", "099", " 100 ", "101SP"})
    insert("预备进程", {"小组序号"}, {QString::fromUtf8(n)});
  const QString taken = "小组序号 %1 已被占用，当前最大的小组序号为 101，请输入更大的起始小组序号！";
  const struct {
    const char* start;  // three heats of four: start, then two more
    QString refusal;    // empty: accepted
  } cases[] = {
      {"001", taken.arg("001")},
      {" 099", taken.arg("099")},
      {"97", taken.arg("99")},  // 97, 98 are free; the third heat names 099
      {"102", ""},
  };
  FrmLQset& b = handedOver();
  b.Combo1->setEditText("4");
  b.Combo2->setEditText("决赛");
  b.Option3->setChecked(true);
  for (const auto& c : cases) {
    prompts().clear();
    b.Text1->setText(QString::fromUtf8(c.start));
    b.Command1_Click();
    settle();
    if (!c.refusal.isEmpty()) {
      EXPECT_EQ(prompts().texts(), QStringList{c.refusal}) << c.start;
      EXPECT_TRUE(column(kLater, "小组序号").isEmpty()) << c.start;
      ASSERT_EQ(loadedForm<FrmLQset>(), &b);
      EXPECT_FALSE(loadedForm<FrmJLB>()->isVisible());
    } else {
      EXPECT_EQ(prompts().texts(), (QStringList{"已将录取结果添加到后续赛次进程表中，请查看检录进程表。"}));
      EXPECT_EQ(column(kLater, "小组序号"), (QStringList{"102", " 103", " 104"}));
      EXPECT_EQ(loadedForm<FrmLQset>(), nullptr);
    }
  }
}

TEST_F(Builder, HeatNumbersOfALaterRoundNotYetPassedOnAreNotTakenAgain) {
  // A combined event's QN005 holds the largest serial; a later round made
  // before, still in 后续进程, holds 003 and the builder's own " 4".
  for (const char* n : {"001", "002", "QN005"}) insert("预备进程", {"小组序号"}, {QString::fromUtf8(n)});
  for (const char* n : {"003", " 4"}) insert(kLater, {"小组序号"}, {QString::fromUtf8(n)});
  FrmLQset& b = handedOver();
  b.Combo1->setEditText("4");
  b.Combo2->setEditText("决赛");
  b.Option3->setChecked(true);
  const QString taken = "小组序号 %1 已被占用，当前最大的小组序号为 005，请输入更大的起始小组序号！";
  const struct {
    const char* start;  // three heats: start, then two more
    QString refusal;
  } cases[] = {{"3", taken.arg("3")}, {"004", taken.arg("004")}, {"0", taken.arg("1")}};
  for (const auto& c : cases) {
    prompts().clear();
    b.Text1->setText(QString::fromUtf8(c.start));
    b.Command1_Click();
    settle();
    EXPECT_EQ(prompts().texts(), QStringList{c.refusal}) << c.start;
    EXPECT_EQ(column(kLater, "小组序号"), (QStringList{"003", " 4"})) << c.start;
    ASSERT_EQ(loadedForm<FrmLQset>(), &b);
  }
  b.Text1->setText("006");
  b.Command1_Click();
  settle();
  EXPECT_EQ(column(kLater, "小组序号"), (QStringList{"003", " 4", "006", " 7", " 8"}));
}

TEST_F(Builder, HeatNumbersOfTheStatisticsTableAreNotTakenAgain) {
  // A field final typed at the chair never passed through the check-in
  // tables: its 005 stands in the statistics table alone, above the track
  // heats of the first round.
  insertResultHeat("005", "跳远", "男甲", "决赛", {"x/5.85/一中/9/1"});
  insertResultHeat("002", "100m", "男甲", "初赛", {"y/12.1/一中/8/1"});
  for (const char* n : {"001", "002"}) insert("预备进程", {"小组序号"}, {QString::fromUtf8(n)});
  FrmLQset& b = handedOver();
  b.Combo1->setEditText("4");
  b.Combo2->setEditText("决赛");
  b.Option3->setChecked(true);
  const QString taken = "小组序号 %1 已被占用，当前最大的小组序号为 005，请输入更大的起始小组序号！";
  const struct {
    const char* start;  // three heats: start, then two more
    QString refusal;
  } cases[] = {
      {"5", taken.arg("5")}, {" 5", taken.arg("5")}, {"05", taken.arg("05")}, {"005", taken.arg("005")},
      {"4", taken.arg("5")},  // 4 is free, the second heat names 005
      {"2", taken.arg("2")},  // in 预备进程 and 比赛进程 both
  };
  for (const auto& c : cases) {
    prompts().clear();
    b.Text1->setText(QString::fromUtf8(c.start));
    b.Command1_Click();
    settle();
    EXPECT_EQ(prompts().texts(), QStringList{c.refusal}) << c.start;
    EXPECT_TRUE(column(kLater, "小组序号").isEmpty()) << c.start;
    EXPECT_EQ(column(kStatistics, "小组序号"), (QStringList{"005", "002"})) << c.start;
    ASSERT_EQ(loadedForm<FrmLQset>(), &b);
  }
  prompts().clear();
  b.Text1->setText("6");
  b.Command1_Click();
  settle();
  EXPECT_EQ(prompts().texts(), (QStringList{"已将录取结果添加到后续赛次进程表中，请查看检录进程表。"}));
  EXPECT_EQ(column(kLater, "小组序号"), (QStringList{"6", " 7", " 8"}));
}

TEST_F(Builder, FailedRunRollsBackAndStaysOpen) {
  FrmLQset& b = handedOver();
  failWrites(kLater, "new.小组序号 = ' 23'");
  b.Combo1->setEditText("4");
  b.Text1->setText("21");
  b.Combo2->setEditText("决赛");
  b.Option3->setChecked(true);
  b.Command1_Click();
  settle();
  ASSERT_EQ(prompts().prompts().size(), 1);
  EXPECT_TRUE(prompts().last().text.startsWith("添加后续赛次失败，后续进程表没有改动：")) << prompts().last().text.toStdString();
  EXPECT_TRUE(prompts().last().text.contains("磁盘已满"));
  EXPECT_TRUE(column(kLater, "小组序号").isEmpty());
  EXPECT_EQ(loadedForm<FrmLQset>(), &b);
  EXPECT_FALSE(loadedForm<FrmJLB>()->isVisible());
}

TEST_F(Qualification, FailedSummaryWritesChangeNothing) {
  firstRound();
  failWrites(kSummary, "new.姓名 = 'f'");
  FrmSaici& w = compiled();
  EXPECT_TRUE(prompts().last().text.startsWith("编汇失败，赛次汇总表没有改动：")) << prompts().last().text.toStdString();
  EXPECT_TRUE(column(kSummary, "姓名").isEmpty());
  EXPECT_EQ(w.Adodc1.recordCount(), 0);

  ASSERT_TRUE(db::Database::execute(vz().connString, "drop trigger refuse"));
  w.Command2_Click();
  ASSERT_EQ(column(kSummary, "姓名").size(), 16);
  w.CmdSortUp_Click();
  failWrites(kSummary, "new.录取 = 'Y' and old.姓名 = 'c'", "update");
  w.TexCJ->setText("3");
  w.CmdGet_Click();
  EXPECT_TRUE(prompts().last().text.startsWith("录取失败，录取栏没有改动：")) << prompts().last().text.toStdString();
  EXPECT_EQ(marks(), QStringList(16, "N"));
  EXPECT_TRUE(w.CmdGet->isEnabled());

  ASSERT_TRUE(db::Database::execute(vz().connString, "drop trigger refuse"));
  w.CmdGet_Click();
  failWrites(kSummary, "new.录取 = '' and old.姓名 = 'c'", "update");
  w.CmdDelGet_Click();
  EXPECT_TRUE(prompts().last().text.startsWith("清除录取失败，录取栏没有改动：")) << prompts().last().text.toStdString();
  EXPECT_EQ(marks().count("Y"), 3);
  EXPECT_EQ(marks().count("N"), 13);

  ASSERT_TRUE(db::Database::execute(vz().connString, "drop trigger refuse"));
  failWrites(kSummary, "1", "delete");
  w.Command3_Click();
  EXPECT_TRUE(prompts().last().text.startsWith("清空赛次汇总表失败，表内各行保持不变：")) << prompts().last().text.toStdString();
  EXPECT_EQ(column(kSummary, "姓名").size(), 16);
}
