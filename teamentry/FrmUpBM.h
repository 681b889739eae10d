#pragma once
// The unit entry window, the only window of Teamentry: the unit's entry
// officer fetches the meet's entry options (初始化), opens the unit's sheet
// with its password, edits the entries in the grid through in-cell
// drop-downs, keeps the sheet on local disk and submits it to the server.
//
// The grid's header is the sheet's row 0, so table row r - 1 holds sheet row
// r; messages count rows as the sheet does. Transfers run off the window
// thread: meanwhile the buttons are disabled, busy() is true and the window
// is held (a close is refused and told why).
#include <QComboBox>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include "common/network_entry_files.h"
#include "teamentry/entry_sheet.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace common {
class BackgroundRun;
struct EntryTransfer;
}

namespace teamentry {

class FrmUpBM : public QWidget {
  Q_OBJECT
 public:
  FrmUpBM();
  ~FrmUpBM() override;

  void Form_Load();
  void CmbUnit_Click();
  void MSFlexGrid1_DblClick();
  void CmbXiang_GotFocus() { dropDownGotFocus(CmbXiang); }
  void CmbXiang_LostFocus() { dropDownLostFocus(CmbXiang); }
  void CmbXM_GotFocus() { dropDownGotFocus(CmbXM); }
  void CmbXM_LostFocus() { dropDownLostFocus(CmbXM); }
  void CmbZu_GotFocus() { dropDownGotFocus(CmbZu); }
  void CmbZu_LostFocus() { dropDownLostFocus(CmbZu); }
  void CmdAdd_Click();
  void Command3_Click();
  void CmdSETUP_Click();
  void Command4_Click();
  void Command5_Click();
  void Command6_Click();
  void Command1_Click();
  void Command2_Click();

  bool busy() const;
  // Closes the window, which ends the program, once no transfer runs: how
  // SIGTERM and the desktop's logout end it (ui::endWhenAsked).
  void closeWhenIdle();

  // The sheet's entry rows as the grid holds them (columns 1 to 3).
  QVector<SheetRow> sheetRows() const;
  // Replaces the grid's entry rows.
  void setSheetRows(const QVector<SheetRow>& rows);
  // Sheet row r (1-based), column c (1 to 3).
  QString cellText(int r, int c) const;
  void setCellText(int r, int c, const QString& text);
  // Entry rows in the grid (the header row not counted).
  int entryRows() const;
  void setEntryRows(int n);

  QLabel* Label4;
  QLabel* Label6;
  QLineEdit* TexXiaoMing;
  QPushButton* CmdSETUP;
  QPushButton* Command6;
  QLabel* Label1;
  QPlainTextEdit* TxtNet;
  QPushButton* Command4;
  QLabel* Label3;
  QComboBox* CmbUnit;
  QLabel* Label5;
  QLineEdit* TxtMM;
  QLabel* Label2;
  QTableWidget* MSFlexGrid1;
  QComboBox* CmbXiang;
  QComboBox* CmbXM;
  QComboBox* CmbZu;
  QPushButton* Command2;
  QPushButton* Command1;
  QPushButton* Command5;
  QPushButton* CmdAdd;
  QPushButton* Command3;
  QLabel* Label7;
  QPlainTextEdit* Text2;

  // What the last successful 初始化 fetched (empty before).
  QString strNet;
  QString bmMM;
  QStringList ArrXM;
  QStringList ArrFZ;
  double xmRSmax = 0;
  double xmRSmin = 0;
  int nameXSmax = 0;
  // The school name of the last 初始化 or submission.
  QString TxtXiaoMing;
  // The server of every read and of the upload, chosen at the first 初始化
  // or at a submission. Kept in memory only.
  QString ftpDomain;
  QString ftpUserName;
  QString ftpPassWord;

  // The grid's default column width, in pixels.
  static int columnWidth();

 signals:
  // A transfer ended and its outcome has been shown.
  void transferDone();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void dropDownGotFocus(QComboBox* box);
  void dropDownLostFocus(QComboBox* box);
  // A drop-down still open over a cell writes into it before a command acts.
  void commitDropDown();
  void setBusy(bool on);
  void setRowHeight(int tableRow);
  common::EntryTransfer readTransfer() const;
  // The trimmed school name, or empty after its message.
  QString schoolName(const QString& emptyMessage);
  void loadServerSheet(const QString& unit);
  void submitChecked(const QString& unit, const QByteArray& bytes);
  void writeAndUpload(const QString& unit, const QByteArray& bytes);
  bool writeLocalFile(const QString& unit, const QByteArray& bytes, QString* path);

  common::BackgroundRun* run_;
  OptionsInHand options_;
  // The cell an open drop-down writes into (table row, column).
  int editRow_ = -1;
  int editColumn_ = -1;
};

}  // namespace teamentry
