#pragma once
// The network-entry window: in five steps the meet's entry limits are set,
// the entry options file is composed and uploaded, the server's copy is read
// back, the units are told their passwords, and every unit's entry file is
// collected and added to the entries. Loaded hidden at start, shown and hidden
// from then on, so what it shows stays for the run.
//
// Transfers run on a worker thread: while one runs the window's buttons are
// disabled and the wait cursor shows; busy() tells whether one is running.
// A transfer holds the program's windows: a close meanwhile, of this window
// or any other, is refused and told why.
#include <QWidget>

#include "common/window_util.h"

#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabBar;

namespace common {
struct EntryTransfer;
}

namespace chair {

class FrmNetS : public QWidget {
  Q_OBJECT
 public:
  FrmNetS();
  ~FrmNetS() override;

  void Form_Load();
  void TabStrip1_Click();
  void CmdEdit_Click();
  void CmdUP_Click();
  void CmdView_Click();
  void Command4_Click();
  void CmdAddBM_Click();
  void Command3_Click();
  void Command1_Click();

  // Every space, LF and CR removed.
  static QString trimSP(const QString& s);

  bool busy() const;

  QLabel* LabXiaoMing;
  QLineEdit* TxtXiaoMing;
  QLabel* LabHint;
  QTabBar* TabStrip1;
  QFrame* FrmNetBM[5];
  QPushButton* Command1;
  // Step 1.
  QLabel* Label3;
  QLineEdit* Text3;
  QLabel* Label4;
  QLineEdit* Text4;
  QLabel* Label5;
  QLineEdit* Text5;
  // Step 2.
  QLabel* LabLocal;
  QPushButton* CmdEdit;
  QPushButton* CmdUP;
  QPlainTextEdit* TxtLocal;
  // Step 3.
  QLabel* LabNet;
  QPushButton* CmdView;
  QPlainTextEdit* TxtNet;
  QLabel* LabNetNote;
  // Step 4.
  QLabel* LabOpen;
  // Step 5.
  QLabel* LabCollect;
  QPlainTextEdit* Text1;
  QPushButton* Command4;
  QPushButton* CmdAddBM;
  QPushButton* Command3;

 signals:
  // A transfer ended and its outcome has been shown.
  void transferDone();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // The trimmed school name, written back into its box; empty (after the
  // message) when it is empty or cannot name a folder.
  QString schoolForStep(bool writeBack);
  bool chooseReadServer(bool forCollect);
  common::EntryTransfer readTransfer() const;
  void upload(const QString& school);
  void setBusy(bool on);

  template <class T>
  void runInBackground(std::function<T()> work, std::function<void(const T&)> then,
                       const QString& refusal = common::kTransferRefusal) {
    run_->run<T>(std::move(work), std::move(then), refusal);
  }

  common::BackgroundRun* run_;
};

}  // namespace chair
