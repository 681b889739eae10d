/*
 * Places and centres windows, deletes recordset rows, tells the user about failed writes and
 * paints a button with a wrapped caption. The functions keep no state of their own.
 */
#include "chair/window_util.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QWidget>

#include "platform/db/recordset.h"
#include "platform/ui/prompter.h"

namespace chair {

void placeTw(QWidget* w, int left, int top, int width, int height) {
  w->setGeometry(tw(left), tw(top), tw(width), tw(height));
}

void centreOnScreen(QWidget* window) {
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QSize size = window->frameGeometry().size();
  window->move(area.left() + (area.width() - size.width()) / 2,
               area.top() + (area.height() - size.height()) / 2);
}

void reportWriteErrors(db::Recordset& rs, QWidget* owner) {
  // With owner as the context, the connection ends when owner is destroyed.
  QObject::connect(&rs, &db::Recordset::errorOccurred, owner,
                   [](const QString& text) { ui::prompter().message(text, ui::MessageKind::Warning); });
}

void deleteRows(db::Recordset& rs, const QList<qint64>& bookmarks) {
  // Bookmarks are used because positions shift as rows go. One that can't be reached is skipped,
  // and a failed deletion is reported without stopping the rest.
  for (const qint64 bm : bookmarks) {
    if (!rs.setBookmark(bm)) continue;
    if (!rs.deleteCurrent()) ui::prompter().message(rs.lastError(), ui::MessageKind::Warning);
  }
  if (!rs.requery()) ui::prompter().message(rs.lastError(), ui::MessageKind::Warning);
}

WrapButton::WrapButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

QSize WrapButton::sizeHint() const { return QPushButton::sizeHint(); }

void WrapButton::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionButton opt;
  initStyleOption(&opt);
  // QPushButton does not wrap its caption, so the style paints an empty button and the text is
  // drawn over it with word wrap.
  opt.text.clear();
  p.drawControl(QStyle::CE_PushButton, opt);
  p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  p.drawText(rect().adjusted(4, 2, -4, -2), Qt::AlignCenter | Qt::TextWordWrap, text());
}

}  // namespace chair
