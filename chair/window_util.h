#pragma once
// Small helpers the chair's windows share.
#include <QAction>
#include <QList>
#include <QPushButton>
#include <QString>

#include <utility>

#include "common/window_util.h"

class QGroupBox;
class QLabel;
class QWidget;

namespace db {
class Recordset;
class RecordsetModel;
}

namespace chair {

// Design places in twips and named controls, shared with the other programs.
using common::control;
using common::namedChild;
using common::placeTw;
using common::tw;
using common::TwRect;

// How a label shows its text; the values combine.
enum LabelStyle : unsigned {
  kPlainLabel = 0,
  kWrap = 1,     // long text wraps onto further lines
  kRed = 2,      // the red notices windows carry beside their controls
  kTopLeft = 4,  // text starts at the top left corner
};
// The red notice most windows show: wrapped and red.
constexpr unsigned kNotice = kWrap | kRed;

QLabel* label(QWidget* parent, const char* name, const QString& text, const TwRect& r,
              unsigned style = kPlainLabel);
QPushButton* button(QWidget* parent, const char* name, const QString& caption, const TwRect& r);
// A frame with a title around a group of controls.
QGroupBox* frame(QWidget* parent, const char* name, const QString& title, const TwRect& r);

// A named item of a menu or menu bar, kept in `slot`.
template <class Menu>
QAction* menuItem(Menu* menu, QAction*& slot, const char* name, const QString& caption) {
  slot = menu->addAction(caption);
  slot->setObjectName(QString::fromLatin1(name));
  return slot;
}

using common::centreOnScreen;

// A failed write that no handler could be told about (the grid moving off an
// edited row) is shown to the user.
void reportWriteErrors(db::Recordset& rs, QWidget* owner);

// Deletes the bookmarked rows of a grid's recordset, then reads the table
// again. A row the database refuses to delete is reported and the others go.
void deleteRows(db::Recordset& rs, const QList<qint64>& bookmarks);

// Asks "确认要删除所选的 <count> <what>吗?" (titled "Edit records" unless
// `title` is given); true on Yes.
bool confirmDeletion(int count, const QString& what, const QString& title = QStringLiteral("Edit records"));
// Deletes the rows selected in a grid once the user agrees; `what` names them
// for the question ("个单位").
void deleteSelectedRows(const db::RecordsetModel& model, db::Recordset& rs, const QString& what,
                        const QString& title = QStringLiteral("Edit records"));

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
