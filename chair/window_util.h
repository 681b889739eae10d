#pragma once
// Small helpers the chair's windows share.
#include <QList>
#include <QPushButton>
#include <QString>

class QWidget;

namespace db {
class Recordset;
}

namespace chair {

// Window geometry is designed in twips; 15 twips make one pixel.
constexpr int tw(int twips) { return twips / 15; }
// Places `w` at (left, top) with size (width, height), all in twips.
void placeTw(QWidget* w, int left, int top, int width, int height);

// Centres the window on its screen: top = (screen height - window height) / 2,
// left likewise.
void centreOnScreen(QWidget* window);

// A failed write that no handler could be told about (the grid moving off an
// edited row) is shown to the user.
void reportWriteErrors(db::Recordset& rs, QWidget* owner);

// Deletes the bookmarked rows of a grid's recordset, then reads the table
// again. A row the database refuses to delete is reported and the others go.
void deleteRows(db::Recordset& rs, const QList<qint64>& bookmarks);

// A push button whose caption wraps onto several lines when it is too long
// for the button's width; text() is the caption as given.
class WrapButton : public QPushButton {
  Q_OBJECT
 public:
  explicit WrapButton(const QString& text, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace chair
