#pragma once
// The help page: a static chart of the chair's workflow. Dashed lines mark
// the steps done at the check-in desk and the field.
#include <QList>
#include <QWidget>

class QLabel;

namespace chair {

class FrmHelp : public QWidget {
  Q_OBJECT
 public:
  FrmHelp();
  void Form_Load();

  // Every text of the chart, top to bottom and left to right.
  QStringList texts() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Esc closes the page.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct Link {
    QWidget* from;
    QWidget* to;
    bool dashed;
    int elbowX = 0;  // twips; a link to the next column runs down this gap
  };
  QLabel* box(const QString& text, int left, int top, int width, int height, bool framed = true);
  QList<QLabel*> labels_;
  QList<Link> links_;
};

}  // namespace chair
