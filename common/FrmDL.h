#pragma once
// The start splash of the chair, the field and the check-in desk: a picture
// with an enter and an exit button that light up under the mouse. Enter opens
// the program's main window and closes the splash once that window shows;
// exit takes the skin off and ends the program at once.
#include <QWidget>

#include <functional>

class QLabel;

namespace common {

class FrmDL : public QWidget {
  Q_OBJECT
 public:
  // `title` and `station` are drawn on the background picture. `enter` loads
  // and shows the program's main window and returns it (nullptr when it could
  // not be opened). `exit` ends the program; by default the application's
  // event loop ends with code 0.
  FrmDL(const QString& title, const QString& station, std::function<QWidget*()> enter,
        std::function<void()> exit = {});

  void Form_Load();
  void Form_MouseMove();
  void Label1_MouseMove();
  void Image1_MouseMove();
  void Image3_MouseMove();
  void Image2_Click();
  void Image4_Click();

  QLabel* Label1;
  QLabel* Image1;  // enter, normal
  QLabel* Image2;  // enter, highlighted
  QLabel* Image3;  // exit, normal
  QLabel* Image4;  // exit, highlighted

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Enter is the enter button's key: the splash takes the keyboard when shown.
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QString title_;
  QString station_;
  std::function<QWidget*()> enter_;
  std::function<void()> exit_;
};

}  // namespace common
