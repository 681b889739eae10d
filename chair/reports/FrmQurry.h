#pragma once
// The query window: conditions on the fields of 运动员 put together one by
// one, run into a grid, sorted by any field and exported. It only reads the
// database, and lives hidden for the rest of the run once opened, so its
// lists, conditions and result stay between openings.
#include <QList>
#include <QStringList>
#include <QWidget>

#include "chair/reports/entry_query.h"
#include "platform/db/recordset.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableView;

namespace db {
class RecordsetModel;
}

namespace chair {

class FrmQurry : public QWidget {
  Q_OBJECT
 public:
  FrmQurry();
  ~FrmQurry() override;

  void Form_Load();
  void Form_Resize();
  void Option1_Click();
  void Option2_Click();
  void Option3_Click();
  void Command2_Click();  // 加入组合
  void Command1_Click();  // 取消
  void Command3_Click();  // 删 除
  void Command4_Click();  // 清 空 (conditions)
  void Command5_Click();  // 查 询
  void Check1_Click();
  void CmdUp_Click();
  void CmdDown_Click();
  void CmdPart_Click();
  void CmdShowAll_Click();
  void Command7_Click();  // 清 空 (result)
  void Command6_Click();  // 关 闭

  // The conditions as kept, in List2's order.
  const QList<reports::QueryCondition>& conditions() const { return conditions_; }

  QGroupBox* Frame5;
  QLabel *Label5, *Label4, *Label3;
  QComboBox *CmbXiang, *CmbZu, *CmbUnit;
  QGroupBox* Frame1;
  QListWidget* List1;
  QGroupBox* frame3;
  QRadioButton *Option1, *Option2, *Option3;
  QLineEdit *Text1, *Text2, *Text3, *Text4;
  QPushButton *Command2, *Command1;
  QGroupBox* Frame2;
  QListWidget* List2;
  QPushButton *Command3, *Command4, *Command5;
  QGroupBox* Frame4;
  QListWidget* List3;
  QCheckBox* Check1;
  QLabel *Label1, *Label2;
  QTableView* DataGrid1;
  db::Recordset Adodc1;
  db::RecordsetModel* Adodc1Model = nullptr;
  QLabel* Label6;
  QComboBox* Combo1;
  QLabel* Label7;
  QPushButton *CmdUp, *CmdDown, *CmdPart;
  QLineEdit* Text5;
  QLabel* Label8;
  QPushButton *CmdShowAll, *Command7, *Command6;

  // The last query's text ("" at load) and the data control's record source:
  // the query as last run or sorted, as the user reads it.
  QString curQuery;
  QString recordSource;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QString selectedElement() const;
  bool optionNeedsElement();
  QStringList selectedDisplayElements() const;
  bool resultShown() const;
  // Runs the last query, sorted by `sortField` when given; the count label
  // then shows the rows.
  void runQuery(const QString& sortField, bool descending);
  void sortBy(bool descending);
  void exportResult(std::optional<int> limit);
  QList<QPushButton*> buttons() const;

  QStringList fields_;  // of 运动员, in table order
  QList<reports::QueryCondition> conditions_;
  QStringList queryColumns_;
  QList<reports::QueryCondition> queryConditions_;
  int shownColumns_ = 0;  // of the result; a sort column added past them is hidden
};

}  // namespace chair
