#pragma once
// The heat picker: a small frameless bar that puts one heat of the statistics
// table on the results board, on demand or in a timed rotation, and keeps
// itself above the board.
#include <QElapsedTimer>
#include <QPoint>
#include <QTimer>
#include <QWidget>

class QComboBox;
class QPushButton;

namespace chair {

class FrmGG : public QWidget {
  Q_OBJECT
 public:
  FrmGG();
  void Form_Load();

  // Shows the selected heat on the board; false when nothing was shown.
  bool ggShow();
  // Brings the bar to the top of the window order and makes it active.
  void raiseBar();

  void Command1_Click();
  void Command2_Click();
  void Command3_Click();
  void Timer1_Timer();

  QComboBox* CmbxiaozuHao = nullptr;
  QPushButton* Command1 = nullptr;
  QPushButton* Command2 = nullptr;
  QPushButton* Command3 = nullptr;
  QTimer Timer1;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void fitControls();

  bool dragging_ = false;
  QPoint grab_;
  bool raisePending_ = false;
  QElapsedTimer lastRaise_;  // a repaint caused by our own raise does not raise again
};

}  // namespace chair
