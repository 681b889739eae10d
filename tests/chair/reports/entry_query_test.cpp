// The query window's conditions, statement and row limit, and the window
// through its handlers with both exports read back.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSet>
#include <QTableView>

#include "chair/forms.h"
#include "chair/reports/FrmQurry.h"
#include "chair/reports/entry_query.h"
#include "chair/vozer_module.h"
#include "chair_fixture.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/db/recordset_model.h"
#include "platform/workbook/workbook.h"

using namespace chair::reports;

// The same conditions take two forms: a readable text with the values pasted in as typed, and the
// statement that runs, where values are bound to placeholders. An apostrophe or an "or '1'='1"
// therefore remains part of the value compared.
TEST(QueryConditions, TextsAndTheBoundStatement) {
  const QList<QueryCondition> conditions{{"单位", ConditionKind::Equals, " O'Neil", {}},
                                         {"姓名", ConditionKind::Contains, "5%_x", {}},
                                         {"得分", ConditionKind::Between, "1.5", "10"},
                                         {"项目码", ConditionKind::Equals, "x' or '1'='1", {}}};
  QStringList texts;
  for (const QueryCondition& c : conditions) texts << conditionText(c);
  EXPECT_EQ(texts, (QStringList{"单位 = ' O'Neil'", "姓名 like '%5%_x%'", "得分 Between 1.5 and 10",
                                "项目码 = 'x' or '1'='1'"}));
  EXPECT_EQ(queryText({"姓名", "单位"}, conditions.mid(0, 1)), "select 姓名,单位 from 运动员 where 单位 = ' O'Neil'");
  EXPECT_EQ(queryText({"姓名"}, conditions.mid(0, 3)),
            "select 姓名 from 运动员 where 单位 = ' O'Neil' and 姓名 like '%5%_x%' and 得分 Between 1.5 and 10");

  // Column names cannot be bound, so they are checked against this list and quoted. ID is asked
  // for as the sort column but is not among the shown ones, so it is appended as a third column
  // and sortColumnAdded reports it.
  const QStringList fields{"ID", "姓名", "单位", "项目码", "得分"};
  const std::optional<QueryStatement> st = queryStatement({"姓名", "单位"}, conditions, fields, "ID");
  ASSERT_TRUE(st);
  EXPECT_EQ(st->sql,
            "select \"姓名\",\"单位\",\"ID\" from 运动员 where \"单位\" = ? COLLATE NOCASE and \"姓名\" LIKE ? "
            "ESCAPE '\\' and (" + plainNumberSql("\"得分\"") + " AND CAST(\"得分\" AS REAL) BETWEEN ? AND ?) and "
            "\"项目码\" = ? COLLATE NOCASE");
  // Binds stand in placeholder order, and Between takes two of them, as numbers. In the contains
  // value, % and _ get a backslash to match the ESCAPE clause, while the outer % signs remain
  // wildcards. The leading space of " O'Neil" is kept.
  EXPECT_EQ(st->binds, (QVariantList{" O'Neil", "%5\\%\\_x%", 1.5, 10.0, "x' or '1'='1"}));
  EXPECT_TRUE(st->sortColumnAdded);
  // An unknown name gives no statement at all, whether it is a shown column or the field of a
  // condition.
  EXPECT_FALSE(queryStatement({"姓名\" from x --"}, conditions, fields));
  EXPECT_FALSE(queryStatement({"姓名"}, {{"nope", ConditionKind::Equals, "a", {}}}, fields));

  EXPECT_TRUE(isQuantityField("得分"));
  EXPECT_FALSE(isQuantityField("姓名"));
  // Surrounding blanks, a sign and a decimal point are accepted. Full-width digits, exponents,
  // decimal commas and "inf" are not, though some number parsers would take them.
  EXPECT_TRUE(isNumberText(" -2.5 "));
  for (const char* bound : {"1 or 1=1", "１", "1e3", "2,5", "inf"}) EXPECT_FALSE(isNumberText(bound)) << bound;
}

// The limit runs from 1 to 9999, and anything outside it gives no limit value. A leading number is
// enough, so "12abc" is 12, and a fraction is rounded, so "2.5" is 3.
TEST(QueryExport, RowLimitFromTheBox) {
  const std::vector<std::pair<QString, std::optional<int>>> cases{
      {"10", 10}, {" 9999", 9999}, {"12abc", 12}, {"2.5", 3}, {"0", {}},      {"", {}},
      {"abc", {}}, {"10000", {}},  {"-3", {}}};
  for (const auto& [box, limit] : cases) EXPECT_EQ(exportRowLimit(box), limit) << box.toStdString();
}

class QueryWindowTest : public ChairTest {
 protected:
  QueryWindowTest() : ChairTest("query", Databases::Chair) {}
  void SetUp() override {
    ChairTest::SetUp();
    // The counts are set by hand and need not agree with the tables: unitCount is 3 though one
    // unit is inserted. This lets the test tell a label fed by the counts from a list fed by the
    // table.
    chair::VozerModule& m = chair::vz();
    m.eventCount = 2;
    m.groupCount = 1;
    m.unitCount = 3;
    insert("项目", {"项目码"}, {"100m"});
    // A blank event code, which the event box must leave out: three rows go in and two items are
    // expected.
    insert("项目", {"项目码"}, {"  "});
    insert("项目", {"项目码"}, {"跳远"});
    insert("分组", {"组码"}, {"A"});
    insert("单位", {"单位名称"}, {"O'Neil"});
    // The rows differ where the conditions are delicate: a unit in lower case, a code containing a
    // real % sign, and an empty score.
    const QList<QVariantList> rows{{"01", "张三", "O'Neil", "100m", "12"},
                                   {"02", "李四", "o'neil", "跳远", "9.5"},
                                   {"03", "王五", "一中", "100m", "30"},
                                   {"04", "赵六", "O'Neil", "100%", ""}};
    for (const QVariantList& r : rows) insert("运动员", {"ID", "姓名", "单位", "项目码", "得分"}, r);
  }
  // Replaces the selection, as clicking one item would. The text must be in the list, because
  // first() on an empty result is not allowed.
  static void pick(QListWidget* list, const QString& text) {
    list->clearSelection();
    list->findItems(text, Qt::MatchExactly).first()->setSelected(true);
  }
  // Reads by position in the recordset, so the result shows the current sort order as well as the
  // rows.
  static QStringList column(const chair::FrmQurry& w, int col) {
    QStringList out;
    for (int p = 0; p < w.Adodc1.recordCount(); ++p) out << w.Adodc1.valueAt(p, col).toString();
    return out;
  }
};

TEST_F(QueryWindowTest, ConditionsQuerySortsAndExports) {
  chair::FrmQurry& w = chair::loadForm<chair::FrmQurry>();
  // Both numbers come from the shared counts; the unit table holds a single row.
  EXPECT_EQ(w.Label5->text(), " 2个项目：");
  EXPECT_EQ(w.Label3->text(), " 3个单位：");
  EXPECT_EQ(w.CmbXiang->count(), 2);
  EXPECT_EQ(w.List1->item(0)->text(), "ID");
  EXPECT_EQ(w.List3->selectedItems().size(), w.List3->count());
  EXPECT_EQ(w.Combo1->currentIndex(), -1);

  // The seven handler calls from here to the last Command2_Click each raise one prompt, in the
  // order listed below. Moving or dropping a call shifts that list.
  w.Option1->setChecked(true);
  w.Option1_Click();
  w.Command2_Click();
  w.Command5_Click();
  w.CmdUp_Click();
  w.CmdShowAll_Click();
  pick(w.List1, "姓名");
  w.Option3->setChecked(true);
  w.Option3_Click();
  EXPECT_FALSE(w.Text3->isEnabled());
  // Setting the text from code works although the box is disabled, so the add button's own number
  // check is reached: 1 passes, x does not.
  w.Text3->setText("1");
  w.Text4->setText("x");
  w.Command2_Click();
  EXPECT_EQ(prompts().texts(), (QStringList{"请先选择一项查询元素！", "没有指定查询元素！", "组合列表内至少要有一项查询条件！",
                                            "请选择照按什么排序！", "没有查询结果！",
                                            "你所选择的查询元素不是数量值，不能使用介于查询！",
                                            "界于的两项内容必须是数字！"}));
  prompts().clear();

  // Equals ignores ASCII case and takes the apostrophe as itself; contains
  // takes % literally.
  pick(w.List1, "单位");
  w.Option1->setChecked(true);
  w.Text1->setText("O'Neil");
  w.Command2_Click();
  EXPECT_TRUE(w.List1->selectedItems().isEmpty());
  // setChecked does not emit clicked, so the handler is called by hand. It finds the box unchecked
  // and deselects all shown elements, which the query then refuses.
  w.Check1->setChecked(true);
  w.Check1->setChecked(false);
  w.Check1_Click();
  w.Command5_Click();
  EXPECT_EQ(prompts().texts(), QStringList{"显示元素列表内至少要选一项！"});
  prompts().clear();
  pick(w.List3, "ID");
  w.List3->findItems("姓名", Qt::MatchExactly).first()->setSelected(true);
  w.Command5_Click();
  EXPECT_EQ(w.curQuery, "select ID,姓名 from 运动员 where 单位 = 'O'Neil'");
  EXPECT_EQ(w.Label2->text(), " 3");
  // 李四 is stored under "o'neil" and is found all the same; 王五 of 一中 is not.
  EXPECT_EQ(column(w, 1), (QStringList{"张三", "李四", "赵六"}));

  pick(w.List1, "得分");
  w.Option3->setChecked(true);
  w.Option3_Click();
  // The blanks around 9 are trimmed before the condition is stored, as its text below shows.
  w.Text3->setText(" 9 ");
  w.Text4->setText("20");
  w.Command2_Click();
  EXPECT_EQ(w.List2->item(1)->text(), "得分 Between 9 and 20");
  w.Command5_Click();
  // Conditions are joined with "and": of the three O'Neil rows, 12 and 9.5 lie within 9 to 20, and
  // the empty score drops out.
  EXPECT_EQ(column(w, 0), (QStringList{"01", "02"}));

  // Sorts start again from the query each time; the sort field need not be shown.
  w.Combo1->setCurrentIndex(w.Combo1->findText("项目码"));
  // 项目码 is not a shown element, so the statement fetches it as a third column, which the grid
  // keeps hidden. Descending order puts 跳远 before 100m, hence 02 first.
  w.CmdDown_Click();
  EXPECT_EQ(w.recordSource,
            "select ID,姓名 from 运动员 where 单位 = 'O'Neil' and 得分 Between 9 and 20 ORDER BY 项目码 DESC");
  EXPECT_EQ(column(w, 0), (QStringList{"02", "01"}));
  EXPECT_EQ(w.Adodc1Model->columnCount(), 3);
  EXPECT_TRUE(w.Adodc1Model->isColumnHidden(2));
  w.Combo1->setCurrentIndex(w.Combo1->findText("ID"));
  w.CmdUp_Click();
  // There is one ORDER BY, not two: the sort is built on the query text and not on the previous
  // record source.
  EXPECT_EQ(w.recordSource,
            "select ID,姓名 from 运动员 where 单位 = 'O'Neil' and 得分 Between 9 and 20 ORDER BY ID ASC");
  EXPECT_EQ(column(w, 0), (QStringList{"01", "02"}));
  EXPECT_EQ(w.Label2->text(), " 2");

  w.Text5->setText("1");
  w.CmdPart_Click();
  workbook::WorkbookReader part;
  ASSERT_TRUE(part.open(newestExport()));
  EXPECT_EQ(part.sheetNames(), QStringList{"结果表"});
  EXPECT_EQ(part.cell(0, 1, 1), QVariant("ID"));
  EXPECT_EQ(part.cell(0, 1, 2), QVariant("姓名"));
  EXPECT_EQ(part.cell(0, 2, 1), QVariant("01"));
  // Row 1 holds the headings and row 2 the single record allowed, so the second record found must
  // be missing here.
  EXPECT_EQ(part.cell(0, 3, 1), QVariant());

  // The result cleared: sorting and exports refuse; the next query shows it again.
  w.Command7_Click();
  // Clearing the result leaves the conditions in place, which is why Command5_Click further down
  // can run the query again without adding any.
  EXPECT_EQ(w.Label2->text(), "0");
  w.CmdUp_Click();
  w.CmdShowAll_Click();
  w.Text5->setText("10000");
  w.Command5_Click();
  w.CmdPart_Click();
  EXPECT_EQ(prompts().texts(), (QStringList{"没有查询结果，不能排序！", "没有查询结果！", "条数框内未输入合法的值!"}));
  // The clear may detach the grid from its model, so the query has to leave the model attached.
  // The cast only brings both pointers to one type for the comparison.
  EXPECT_EQ(w.DataGrid1->model(), static_cast<QAbstractItemModel*>(w.Adodc1Model));
  w.CmdShowAll_Click();
  workbook::WorkbookReader all;
  ASSERT_TRUE(all.open(newestExport()));
  EXPECT_EQ(all.cell(0, 2, 2), QVariant("张三"));
  EXPECT_EQ(all.cell(0, 3, 2), QVariant("李四"));

  // A removed and a cleared condition list; No keeps it.
  w.Command3_Click();
  // The first call had no row chosen and only prompted. With row 0 chosen, the unit condition goes
  // and the score condition moves up.
  w.List2->setCurrentRow(0);
  w.Command3_Click();
  EXPECT_EQ(w.conditions(), (QList<QueryCondition>{{"得分", ConditionKind::Between, "9", "20"}}));
  // The answer is set before the click because the handler asks and acts within the same call.
  prompts().answerNo();
  w.Command4_Click();
  EXPECT_EQ(w.List2->count(), 1);
  prompts().answerYes();
  w.Command4_Click();
  EXPECT_EQ(w.List2->count(), 0);
  // The first three prompts were checked above and have not been cleared, so mid(3) skips them.
  EXPECT_EQ(prompts().texts().mid(3), (QStringList{"没有指定要删除的组合项！", "真的要请空当前拟定查询组合吗？",
                                                   "真的要请空当前拟定查询组合吗？"}));
}

// Between takes part only for values that are plain numbers, whether the
// column stores them as numbers (最后成绩) or as text (得分): "2:10.00" is
// not 2, nor "4.5米" 4.5.
TEST_F(QueryWindowTest, BetweenTakesOnlyPlainNumbers) {
  // The fixture's rows go first, so that the IDs found below can only be case numbers.
  ASSERT_TRUE(db::Database::execute(chair::vz().connString, "delete from 运动员"));
  // The range asked for is 1 to 5. "12" is false for its size, and "4.99" lies just inside the
  // upper bound. The others marked false would mostly pass if the cast took just their leading
  // digits: "2-3" would count as 2.
  const std::vector<std::pair<QString, bool>> cases{
      {"2:10.00", false}, {"3.5", true},   {"4.5米", false}, {"2,5", false},  {"12", false},
      {" 3 ", true},      {"+1", true},    {"5.", true},     {".5", false},   {"１２", false},
      {"３", false},      {"1.2.3", false}, {"2-3", false},  {"", false},     {"-", false},
      {"0x3", false},     {"+-3", false},  {"4.99", true}};
  // The case index becomes the ID, and the same text goes into both columns so that one
  // expectation serves for each.
  for (int k = 0; k < int(cases.size()); ++k)
    insert("运动员", {"ID", "得分", "最后成绩"}, {QString::number(k), cases[k].first, cases[k].first});
  const QStringList fields{"ID", "得分", "最后成绩"};
  for (const QString& field : {QStringLiteral("得分"), QStringLiteral("最后成绩")}) {
    const std::optional<QueryStatement> st =
        queryStatement({"ID"}, {{field, ConditionKind::Between, "1", "5"}}, fields);
    ASSERT_TRUE(st);
    db::Recordset rs;
    ASSERT_TRUE(rs.openQuery(chair::vz().connString, st->sql, st->binds)) << rs.lastError().toStdString();
    QSet<int> found;
    for (int p = 0; p < rs.recordCount(); ++p) found << rs.valueAt(p, 0).toInt();
    // Checks membership for each case, so both a missing row and one wrongly found are reported
    // with their value.
    for (int k = 0; k < int(cases.size()); ++k)
      EXPECT_EQ(found.contains(k), cases[k].second) << field.toStdString() << " " << cases[k].first.toStdString();
  }
}

TEST_F(QueryWindowTest, LiteralContainsNoRowsAndARefusedStatement) {
  chair::FrmQurry& w = chair::loadForm<chair::FrmQurry>();
  pick(w.List1, "项目码");
  w.Option2->setChecked(true);
  w.Option2_Click();
  // Contains refuses a blank value, whereas Equals further down accepts one.
  w.Text2->setText("  ");
  w.Command2_Click();
  w.Text2->setText(" 0% ");
  w.Command2_Click();
  EXPECT_EQ(w.List2->item(0)->text(), "项目码 like '%0%%'");
  w.Command5_Click();
  // Taken as a wildcard, the % would also let both 100m rows through, since they contain a 0.
  // Column 1 is 姓名 here because the load leaves all elements shown.
  EXPECT_EQ(column(w, 1), QStringList{"赵六"});

  pick(w.List1, "姓名");
  w.Option1->setChecked(true);
  w.Text1->setText(" ");
  w.Command2_Click();
  w.Command5_Click();
  EXPECT_EQ(w.Label2->text(), " 0");
  // A sort field is chosen first, so the refusal that follows is due to the empty result and not
  // to a missing field.
  w.Combo1->setCurrentIndex(0);
  w.CmdUp_Click();
  EXPECT_EQ(prompts().texts(), (QStringList{"包含的内容不能为空！", "这是查询选项内容为空的结果！",
                                            "没有查询结果，不能排序！"}));
  prompts().clear();

  // A statement the database refuses: told, and the count is 0.
  ASSERT_TRUE(db::Database::execute(chair::vz().connString, "drop table 运动员"));
  w.Command5_Click();
  ASSERT_EQ(prompts().texts().size(), 1);
  // Only the start of the message is compared, leaving whatever follows it free to vary.
  EXPECT_TRUE(prompts().texts()[0].startsWith("查询失败："));
  EXPECT_EQ(w.Label2->text(), " 0");
}
