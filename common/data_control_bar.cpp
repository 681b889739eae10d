/*
 * Lays out four arrow buttons around a caption and turns each click into a move of the recordset.
 * The constructor builds the row and wires the clicks, and setVertical later turns the same
 * widgets upright, so it depends on the layout made there. The recordset pointer is kept and used
 * at every click, so the recordset must outlive the bar's use.
 */
#include "common/data_control_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "platform/db/recordset.h"

namespace common {

DataControlBar::DataControlBar(db::Recordset* rs, const QString& caption, QWidget* parent)
    : QWidget(parent), rs_(rs) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto button = [this, row](Qt::ArrowType arrow, const QString& text) {
    auto* b = new QToolButton(this);
    b->setText(text);
    b->setArrowType(arrow);
    b->setAutoRaise(false);
    b->setFixedWidth(18);
    row->addWidget(b);
    return b;
  };
  first = button(Qt::NoArrow, QStringLiteral("|◀"));
  previous = button(Qt::LeftArrow, QString());
  caption_ = new QLabel(caption, this);
  caption_->setAlignment(Qt::AlignCenter);
  caption_->setFrameShape(QFrame::Panel);
  caption_->setFrameShadow(QFrame::Sunken);
  row->addWidget(caption_, 1);
  next = button(Qt::RightArrow, QString());
  last = button(Qt::NoArrow, QStringLiteral("▶|"));
  connect(first, &QToolButton::clicked, this, [this] { rs_->moveFirst(); });
  // When the step back returns false, the first record is selected instead; the next button falls
  // back to the last one likewise.
  connect(previous, &QToolButton::clicked, this, [this] {
    if (!rs_->movePrevious()) rs_->moveFirst();
  });
  connect(next, &QToolButton::clicked, this, [this] {
    if (!rs_->moveNext()) rs_->moveLast();
  });
  connect(last, &QToolButton::clicked, this, [this] { rs_->moveLast(); });
}

void DataControlBar::setCaption(const QString& caption) { caption_->setText(caption); }

void DataControlBar::setVertical() {
  // The cast holds only because the constructor installs a QHBoxLayout, which is a QBoxLayout.
  auto* box = static_cast<QBoxLayout*>(layout());
  box->setDirection(QBoxLayout::TopToBottom);
  first->setText(QStringLiteral("▲"));
  previous->setArrowType(Qt::UpArrow);
  next->setArrowType(Qt::DownArrow);
  last->setText(QStringLiteral("▼"));
  for (QToolButton* b : {first, previous, next, last}) {
    // setFixedWidth(18) had set both width bounds, so both are released here.
    b->setMinimumWidth(0);
    b->setMaximumWidth(QWIDGETSIZE_MAX);
    b->setFixedHeight(18);
  }
}

}  // namespace common
