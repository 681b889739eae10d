#pragma once
// The round summary window: one finished round of an event and group is
// compiled from the statistics table into 赛次汇总, sorted, its qualifiers
// marked by one of the rules, and handed to the next-round heat builder.
#include <QString>
#include <QWidget>

#include "chair/qualification/qualifier_marking.h"
#include "platform/db/recordset.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace db {
class RecordsetModel;
}

namespace common {
class DataControlBar;
}

namespace chair {

using common::DataControlBar;

class FrmSaici : public QWidget {
  Q_OBJECT
 public:
  FrmSaici();
  ~FrmSaici() override;

  void Form_Load();
  void Form_Unload();
  void Form_MouseMove();
  void Command2_Click();
  void CmdSortUp_Click();
  void CmdSortDown_Click();
  void Cmdsort_Click();
  void CmdSortUnit_Click();
  void Command3_Click();
  void Command1_Click();
  void CmdGet_Click();
  void CmdDelGet_Click();
  void CmdLoadto_Click();

  // The summary's current sort, as the sort buttons and the top-up set it;
  // empty after the load, a compile and emptying.
  const QString& sortText() const { return sortText_; }
  // The rule of the selected option.
  qualification::Rule selectedRule() const;

  QLabel* Label1;
  QLabel* Label2;
  QComboBox* CmbXiang;
  QLabel* Label3;
  QComboBox* CmbZu;
  QLabel* Label5;
  QComboBox* Combo1;
  QLabel* Label10;
  QComboBox* Combo2;
  QPushButton* Command2;
  QTableView* DataGrid1;
  db::Recordset Adodc1;
  db::RecordsetModel* Adodc1Model = nullptr;
  DataControlBar* Adodc1Bar;
  QLabel* Label4;
  QPushButton* CmdSortUp;
  QPushButton* CmdSortDown;
  QPushButton* Cmdsort;
  QPushButton* CmdSortUnit;
  QPushButton* Command3;

  QGroupBox* Frame1;
  QRadioButton* OptCJ;
  QLineEdit* TexCJ;
  QRadioButton* OptMC;
  QLineEdit* TexMC;
  QRadioButton* OptMCandCJ;
  QLineEdit* TexMCBu;
  QLineEdit* TexBu;
  QRadioButton* OptHand;
  QLabel* Label8;

  QLabel* Label9;
  QPushButton* CmdGet;
  QPushButton* CmdDelGet;
  QPushButton* CmdLoadto;
  QPushButton* Command1;

 protected:
  // The window closes by "关 闭" only.
  void closeEvent(QCloseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void openSummary();
  // The grid shows the summary afresh, every column at the default width.
  void rebind();
  // Columns 0 to 5 at 0.1, 0.2, 0.1, 0.2, 0.1 and 0.1 of the grid's width.
  void applySummaryProportions();
  void sortBy(const QString& text);
  void allowMarkEdits();
  // Writes an edit still pending in the grid; false (and says why) when the
  // database refuses it.
  bool storePendingEdit();

  QString sortText_;
};

}  // namespace chair
