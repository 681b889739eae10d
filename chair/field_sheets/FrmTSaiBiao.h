#pragma once
// The field-event group window: counts the entered athletes of every event
// without heats, group by group, and writes recording sheets for the field
// judges from that count. It has no close box; only 关  闭 closes it.
#include <QWidget>

#include "chair/field_sheets/field_groups.h"
#include "platform/db/recordset.h"

class QPushButton;

namespace chair {

class ReportGrid;

class FrmTSaiBiao : public QWidget {
  Q_OBJECT
 public:
  FrmTSaiBiao();
  ~FrmTSaiBiao() override;

  void Form_Load();
  void CmdShowTS_Click();
  void CmdExl_Click();
  void Cmd1EXL_Click();
  void Cmd2EXL_Click();
  void CmdClose_Click();

  ReportGrid* MSgd1;
  QPushButton* CmdShowTS;
  QPushButton* CmdExl;
  QPushButton* Cmd1EXL;
  QPushButton* Cmd2EXL;
  QPushButton* CmdClose;
  // The entries as the last count read them (select * from 运动员).
  db::Recordset Adodc3;
  // A count has filled the table since the window was loaded.
  bool fieldGroupsShown = false;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void exportSheets(field_sheets::Recording which);
  QList<QPushButton*> buttons() const;
};

}  // namespace chair
