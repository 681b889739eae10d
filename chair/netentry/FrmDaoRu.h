#pragma once
// The entry-sheet import window: shows a sample entry sheet, hands out the
// blank sheet for the units to fill in, and imports one unit's filled sheet
// into the entries' working copy after checking every row against the
// catalogue: all rows or none.
#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;

namespace workbook {
class WorkbookReader;
}

namespace chair {

class FrmDaoRu : public QWidget {
  Q_OBJECT
 public:
  FrmDaoRu();
  ~FrmDaoRu() override;

  void Form_Load();
  void CmdSave_Click();
  void CmdDaoRu_Click();
  void Command2_Click();

  QLabel* Label2;
  QTableWidget* Grid1;
  QPushButton* CmdSave;
  QPushButton* CmdDaoRu;
  QPushButton* Command2;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void importEntrySheet(workbook::WorkbookReader& reader);
};

}  // namespace chair
