/*
 * Enlarges the controls of a parent widget until their texts fit, without ever shrinking one.
 * neededSize works out from fonts and style how much room a text takes; fitControls takes the
 * largest need among a control's current text and the others listed for it, and grow applies it,
 * pushing neighbours right and enlarging the parent. Containers are fitted from the inside out,
 * and geometry is read afresh at each step, since earlier growth may have moved later controls.
 */
#include "common/control_fit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include <algorithm>

#include "common/window_util.h"

namespace common {

// A side of 0 or less asks for nothing, as grow() takes only what exceeds the present size; the
// invalid QSize {} is -1 by -1.
QSize neededSize(const QWidget* control, const QString& text) {
  if (const auto* l = qobject_cast<const QLabel*>(control)) {
    if (l->wordWrap()) return {};
    const int extra = 2 * (l->margin() + l->frameWidth()) + std::max(0, l->indent());
    const QSize t = l->fontMetrics().size(0, text);
    return {t.width() + extra, l->fontMetrics().height() + 2 * (l->margin() + l->frameWidth())};
  }
  if (qobject_cast<const WrapButton*>(control)) return {};
  if (const auto* b = qobject_cast<const QPushButton*>(control)) {
    const QStyle* s = b->style();
    const int margin = s->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
    const int frame = 2 * s->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
    // TextShowMnemonic leaves the "&" of a shortcut out of the width.
    const QSize t = b->fontMetrics().size(Qt::TextShowMnemonic, text);
    return {t.width() + margin + frame, b->fontMetrics().height() + frame};
  }
  if (qobject_cast<const QRadioButton*>(control) || qobject_cast<const QCheckBox*>(control)) {
    auto* b = static_cast<const QAbstractButton*>(control);
    const QSize box = b->sizeHint();
    const int own = b->fontMetrics().horizontalAdvance(b->text());
    // Swapping the text's width keeps the style's indicator and spacing: a hint of 90 with 60 of
    // own text gives 130 for a text of 100.
    return {box.width() - own + b->fontMetrics().horizontalAdvance(text), box.height()};
  }
  if (const auto* c = qobject_cast<const QComboBox*>(control)) {
    // An editable list is typed in: its items are offered, not shown whole.
    if (c->isEditable()) return {};
    return {c->sizeHint().width(), 0};
  }
  return {};
}

QSize neededSize(const QWidget* control) {
  if (const auto* l = qobject_cast<const QLabel*>(control)) return neededSize(l, l->text());
  if (const auto* b = qobject_cast<const QAbstractButton*>(control)) return neededSize(b, b->text());
  if (qobject_cast<const QComboBox*>(control)) return neededSize(control, QString());
  return {};
}

namespace {

// A plain container: its children are controls in their own right.
bool isContainer(const QWidget* w) {
  // Exact classes, not qobject_cast: a QLabel is a QFrame too and would pass as a container.
  const QMetaObject* m = w->metaObject();
  return m == &QWidget::staticMetaObject || m == &QFrame::staticMetaObject || m == &QGroupBox::staticMetaObject;
}

bool sameRow(const QRect& a, const QRect& b) { return a.top() < b.bottom() && b.top() < a.bottom(); }

// Grows `w` to `need`; what lies to its right in its row moves along.
void grow(QWidget* w, QSize need) {
  QWidget* parent = w->parentWidget();
  const QRect old = w->geometry();
  const int wider = std::max(0, need.width() - old.width());
  const int taller = std::max(0, need.height() - old.height());
  if (!wider && !taller) return;
  // A taller control grows about its middle, as its text is centred.
  QRect now(old.left(), old.top() - taller / 2, old.width() + wider, old.height() + taller);
  if (now.top() < 0) now.moveTop(0);
  w->setGeometry(now);
  if (wider) {
    // What the wider control now reaches moves right, keeping a small gap,
    // and pushes on what it reaches in turn.
    constexpr int kGap = 4;
    QList<QWidget*> row;
    for (QObject* o : parent->children()) {
      auto* s = qobject_cast<QWidget*>(o);
      if (s && s != w && !s->isWindow() && s->x() >= old.right() - 1 && sameRow(s->geometry(), old)) row << s;
    }
    std::sort(row.begin(), row.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    int edge = now.right();
    for (QWidget* s : row) {
      // With the edge at 100, a control at 102 and 40 wide moves to 105 and ends at 144; the next
      // moves only if it starts at 148 or before.
      if (s->x() <= edge + kGap && sameRow(s->geometry(), now)) s->move(edge + 1 + kGap, s->y());
      edge = std::max(edge, s->geometry().right());
    }
  }
  QRect all;
  for (QObject* o : parent->children())
    if (auto* s = qobject_cast<QWidget*>(o); s && !s->isWindow()) all |= s->geometry();
  // right() is the last pixel inside, so a child ending at 200 needs a parent 201 wide.
  if (all.right() >= parent->width() || all.bottom() >= parent->height())
    parent->resize(std::max(parent->width(), all.right() + 1), std::max(parent->height(), all.bottom() + 1));
}

}  // namespace

void fitControls(QWidget* parent, const QList<TextsShown>& shown) {
  QList<QWidget*> controls;
  for (QObject* o : parent->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w->isWindow()) continue;
    if (isContainer(w)) fitControls(w, shown);
    controls << w;
  }
  // Left to right, so a control pushed by an earlier one grows from its new place and pushes on
  // those after it.
  std::sort(controls.begin(), controls.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
  for (QWidget* w : controls) {
    QSize need = neededSize(w);
    for (const TextsShown& t : shown)
      if (t.control == w)
        for (const QString& text : t.texts) need = need.expandedTo(neededSize(w, text));
    grow(w, need);
  }
}

}  // namespace common
