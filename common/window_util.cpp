#include "common/window_util.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace common {

void placeTw(QWidget* w, int left, int top, int width, int height) {
  w->setGeometry(tw(left), tw(top), tw(width), tw(height));
}

void placeTw(QWidget* w, const TwRect& r) { placeTw(w, r.left, r.top, r.width, r.height); }

void centreOnScreen(QWidget* window) {
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QSize size = window->frameGeometry().size();
  window->move(area.left() + (area.width() - size.width()) / 2,
               area.top() + (area.height() - size.height()) / 2);
}

BackgroundRun::BackgroundRun(QObject* owner, std::function<void(bool)> setBusy)
    : QObject(owner), setBusy_(std::move(setBusy)) {}

BackgroundRun::~BackgroundRun() {
  if (busy_) QApplication::restoreOverrideCursor();
}

void BackgroundRun::setBusy(bool on) {
  if (on == busy_) return;
  busy_ = on;
  if (on) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
  if (setBusy_) setBusy_(on);
}

}  // namespace common
