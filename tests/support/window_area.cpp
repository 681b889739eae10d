/*
 * Measures where a window's visible controls sit and reports the ones that stick out, one line of
 * text each. windowsOutsideTheirArea() opens each window in turn under underEachChineseFamily()
 * and passes it to controlsOutsideArea(), which works out the area below the menu bar and has
 * check() walk the widget tree. holdsControls() decides where that walk goes deeper.
 */
#include "window_area.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QMainWindow>
#include <QMenuBar>
#include <QStackedWidget>
#include <QStringList>
#include <QTabWidget>

#include "text_fit.h"

namespace testenv {
namespace {

// "QLabel" passes; "Quote" does not, as its second letter is small. For a one-letter name c[1] is
// the terminating zero, so the read stays in bounds.
bool isQtClass(const QMetaObject* m) {
  const char* c = m->className();
  return c[0] == 'Q' && c[1] >= 'A' && c[1] <= 'Z';
}

// A widget whose children are controls of the window in their own right: a
// plain widget, frame or group box (or a class of the programs' own built on
// one), a tab widget's or a stack's pages. Any other control owns its
// children (editors, viewports, scroll bars).
bool holdsControls(const QWidget* w) {
  if (qobject_cast<const QTabWidget*>(w) || qobject_cast<const QStackedWidget*>(w)) return true;
  // The nearest Qt class decides: a program's class built on QFrame climbs to QFrame and counts,
  // while a QLabel stops at itself before its QFrame base is reached.
  for (const QMetaObject* m = w->metaObject(); m; m = m->superClass()) {
    if (m == &QWidget::staticMetaObject || m == &QFrame::staticMetaObject || m == &QGroupBox::staticMetaObject)
      return true;
    if (isQtClass(m)) return false;
  }
  return false;
}

QString where(const QRect& r) {
  return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Sums x and width because QRect::right() is one less than that. Touching edges count as inside: x
// 10 and width 90 fit an area from 0 to 100.
bool inside(const QRect& r, const QRect& area) {
  return r.x() >= area.x() && r.y() >= area.y() && r.x() + r.width() <= area.x() + area.width() &&
         r.y() + r.height() <= area.y() + area.height();
}

// Checks the shown controls among `parent`'s children, and theirs in turn.
void check(QWidget* window, const QRect& area, QWidget* parent, bool nested, QStringList& out) {
  for (QObject* o : parent->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    // isVisibleTo() asks whether the control would show with the window, so the result does not
    // depend on the window itself being on screen.
    if (!w || w->isWindow() || !w->isVisibleTo(window)) continue;
    if (qobject_cast<QMenuBar*>(w)) continue;
    const QRect inWindow(w->mapTo(window, QPoint()), w->size());
    // A control is reported once, against the area first; its parent's rectangle is tried only if
    // it lies within the area.
    if (!inside(inWindow, area))
      out << w->objectName() + QStringLiteral(" ") + where(inWindow) + QStringLiteral(" outside the area ") +
                 where(area);
    else if (nested && !inside(w->geometry(), parent->rect()))
      out << w->objectName() + QStringLiteral(" ") + where(w->geometry()) + QStringLiteral(" outside ") +
                 parent->objectName() + QStringLiteral(" ") + where(parent->rect());
    if (holdsControls(w)) check(window, area, w, true, out);
  }
}

}  // namespace

std::string controlsOutsideArea(QWidget* window) {
  int menuBottom = 0;
  QWidget* root = window;
  if (auto* mw = qobject_cast<QMainWindow*>(window)) {
    // QRect::bottom() is y + height - 1, so a bar at y 0 with height 24 needs the + 1 to give 24.
    if (QWidget* bar = mw->menuWidget(); bar && bar->isVisibleTo(window))
      menuBottom = bar->geometry().bottom() + 1;
    if (mw->centralWidget()) root = mw->centralWidget();
  }
  const QRect area(0, menuBottom, window->width(), window->height() - menuBottom);
  QStringList out;
  if (root != window && !inside(QRect(root->mapTo(window, QPoint()), root->size()), area))
    out << root->objectName() + QStringLiteral(" ") + where(QRect(root->mapTo(window, QPoint()), root->size())) +
               QStringLiteral(" outside the area ") + where(area);
  check(window, area, root, false, out);
  return out.join(QLatin1Char('\n')).toStdString();
}

std::string windowsOutsideTheirArea(const std::vector<OpenedWindow>& windows) {
  return underEachChineseFamily([&windows] {
    std::string out;
    for (const OpenedWindow& w : windows) {
      QWidget* window = w.open();
      if (!window) {
        out += std::string(w.name) + ": did not open\n";
        continue;
      }
      // Lets pending layout and resize events run, so that the final positions are measured.
      QCoreApplication::processEvents();
      const std::string faults = controlsOutsideArea(window);
      if (!faults.empty())
        out += std::string(w.name) + " " + std::to_string(window->width()) + "x" +
               std::to_string(window->height()) + ":\n" + faults + "\n";
      w.close();
      // processEvents() may leave deleteLater() requests waiting; this carries them out before the
      // next window opens.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return out;
  });
}

}  // namespace testenv
