#pragma once
// The multi-event matrix window: for every pair of events, how many entries
// of the one belong to athletes also entered in the other, counted from the
// entries as last written to the database. Its grid follows the catalogue's
// events; it can be copied into a workbook.
#include <QWidget>

#include "platform/db/recordset.h"

class QPushButton;
class QTableWidget;

namespace chair {

class FrmJX : public QWidget {
  Q_OBJECT
 public:
  FrmJX();
  ~FrmJX() override;

  void Form_Load();
  void Cmdtongji_Click();
  void Cmd0_Click();
  void CmdClose_Click();
  void Command1_Click();

  // Sets the recordset's filter to strField1 = strFilter1 (compared as a
  // value, never put into query text) and returns the recordset.
  static db::Recordset& FilterField1(db::Recordset& rstTemp, const QString& strField1,
                                     const QString& strFilter1);

  // The grid's texts row by row, headings included.
  QVector<QStringList> gridTexts() const;

  QTableWidget* MSGd1;
  QPushButton* Cmdtongji;
  QPushButton* Cmd0;
  QPushButton* CmdClose;
  QPushButton* Command1;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // Sizes and heads the grid from the catalogue; the counts go when the
  // events have changed since they were made.
  void headGrid();
  void setCell(int row, int col, const QString& text);
};

}  // namespace chair
