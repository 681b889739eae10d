#pragma once
// The record navigation arrows shown under a grid for its recordset: first,
// previous, next, last, with the caption between them.
#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;

namespace db {
class Recordset;
}

namespace common {

class DataControlBar : public QWidget {
  Q_OBJECT
 public:
  DataControlBar(db::Recordset* rs, const QString& caption, QWidget* parent = nullptr);
  void setCaption(const QString& caption);
  // Stands the bar upright, first row at the top, for a narrow strip beside
  // a grid.
  void setVertical();

  QToolButton* first;
  QToolButton* previous;
  QToolButton* next;
  QToolButton* last;

 private:
  db::Recordset* rs_;
  QLabel* caption_;
};

}  // namespace common
