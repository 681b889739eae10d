#pragma once
// The enlarged display of the heat being called: its event, group and heat
// number in one heading and the eight lanes' names, in large type over the
// whole screen. It reads the desk's current-heat boxes once, when loaded.
#include <QWidget>

class QLabel;

namespace check {

class FrmShow0 : public QWidget {
  Q_OBJECT
 public:
  FrmShow0();

  void Form_Load();
  void Form_Resize();

  // 0: the heading; 1 to 8: lanes 1 to 8.
  QLabel* Label1[9];

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace check
