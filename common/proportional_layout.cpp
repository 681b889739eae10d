#include "common/proportional_layout.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLayout>
#include <QMainWindow>
#include <QMetaObject>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVariant>

#include "platform/text/basic.h"

namespace common {
namespace {

bool nameHolds(const QString& name, const QStringList& words) {
  for (const QString& w : words)
    if (!w.isEmpty() && name.contains(w, Qt::CaseSensitive)) return true;
  return false;
}

bool isQtClass(const QMetaObject* m) {
  const char* c = m->className();
  return c[0] == 'Q' && c[1] >= 'A' && c[1] <= 'Z';
}

// A widget whose children are controls of the window: a plain QWidget, QFrame
// or QGroupBox, or a class of the programs' own built on one of them. Any
// other Qt widget owns its children (editors, viewports, scroll bars).
bool isPlainContainer(const QWidget* w) {
  for (const QMetaObject* m = w->metaObject(); m; m = m->superClass()) {
    if (m == &QWidget::staticMetaObject || m == &QFrame::staticMetaObject ||
        m == &QGroupBox::staticMetaObject)
      return true;
    if (isQtClass(m)) return false;
  }
  return false;
}

void collect(QWidget* parent, QList<QWidget*>& out);

void descend(QWidget* w, QList<QWidget*>& out) {
  if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
    for (int i = 0; i < tabs->count(); ++i) collect(tabs->widget(i), out);
  } else if (auto* stack = qobject_cast<QStackedWidget*>(w)) {
    for (int i = 0; i < stack->count(); ++i) collect(stack->widget(i), out);
  } else if (isPlainContainer(w)) {
    collect(w, out);
  }
}

void collect(QWidget* parent, QList<QWidget*>& out) {
  const QLayout* managed = parent->layout();
  for (QObject* o : parent->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w->isWindow() || w->objectName().startsWith(QLatin1String("qt_"))) continue;
    if (managed && managed->indexOf(w) >= 0) continue;
    out << w;
    descend(w, out);
  }
}

// Fractions are written with a point whatever the locale, a blank in front
// of a value that is not negative; 8 decimals keep far below a pixel on any
// window.
QString fraction(float f) {
  const QString digits = QString::number(double(f), 'f', 8);
  return digits.startsWith(QLatin1Char('-')) ? digits : QLatin1Char(' ') + digits;
}

}  // namespace

QString formatLayoutTag(const LayoutTag& t) {
  return fraction(t.left) + QLatin1Char('+') + fraction(t.top) + QLatin1Char('=') +
         fraction(t.width) + QLatin1Char('|') + fraction(t.height);
}

std::optional<LayoutTag> readLayoutTag(const QString& text) {
  const qsizetype plus = text.indexOf(QLatin1Char('+'));
  const qsizetype equals = text.indexOf(QLatin1Char('='));
  const qsizetype bar = text.indexOf(QLatin1Char('|'));
  if (plus < 0 || equals < plus || bar < equals) return std::nullopt;
  // Each fraction is the number its field begins with.
  auto number = [&text](qsizetype from, qsizetype length) {
    return float(basic::Val(text.mid(from, length)));
  };
  LayoutTag t;
  t.left = number(0, plus);
  t.top = number(plus + 1, equals - plus - 1);
  t.width = number(equals + 1, bar - equals - 1);
  t.height = number(bar + 1, -1);
  return t;
}

std::optional<LayoutTag> layoutTagOf(const QWidget* control) {
  const QVariant v = control->property(kLayoutTagProperty);
  if (!v.isValid()) return std::nullopt;
  return readLayoutTag(v.toString());
}

QWidget* layoutRoot(QWidget* window) {
  if (auto* mw = qobject_cast<QMainWindow*>(window))
    if (QWidget* central = mw->centralWidget()) {
      // A hidden main window defers laying out its bars and central widget
      // until it is shown; lay them out now so the central size is current.
      if (!mw->isVisible() && mw->layout()) {
        mw->layout()->invalidate();
        mw->layout()->activate();
      }
      return central;
    }
  return window;
}

QList<QWidget*> layoutControls(QWidget* window) {
  QList<QWidget*> out;
  if (window) collect(layoutRoot(window), out);
  return out;
}

void layoutSave(QWidget* window, const LayoutSettings& settings) {
  if (!window) return;
  const QWidget* root = layoutRoot(window);
  const float w = float(root->width());
  const float h = float(root->height());
  if (w <= 0 || h <= 0) return;  // nothing to take fractions of
  for (QWidget* c : layoutControls(window)) {
    if (nameHolds(c->objectName(), settings.recordSkip)) continue;
    const QRect g = c->geometry();
    const LayoutTag t{float(g.x()) / w, float(g.y()) / h, float(g.width()) / w,
                      float(g.height()) / h};
    c->setProperty(kLayoutTagProperty, formatLayoutTag(t));
  }
}

void layoutApply(QWidget* window, const LayoutSettings& settings) {
  if (!window) return;
  if (settings.guarded && (!settings.guard || !settings.guard->isVisible())) return;
  const QWidget* root = layoutRoot(window);
  const int w = root->width();
  const int h = root->height();
  for (QWidget* c : layoutControls(window)) {
    if (nameHolds(c->objectName(), settings.applySkip)) continue;
    const std::optional<LayoutTag> t = layoutTagOf(c);
    if (!t) continue;
    QRect g = c->geometry();
    const bool keepHeight =
        qobject_cast<QComboBox*>(c) != nullptr || nameHolds(c->objectName(), settings.noHeight);
    if (settings.applyLeft) g.moveLeft(qRound(double(t->left) * w));
    if (settings.applyTop) g.moveTop(qRound(double(t->top) * h));
    if (settings.applyWidth) g.setWidth(qRound(double(t->width) * w));
    if (settings.applyHeight && !keepHeight) g.setHeight(qRound(double(t->height) * h));
    c->setGeometry(g);
  }
  if (settings.after) settings.after(window);
}

}  // namespace common
