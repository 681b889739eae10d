#pragma once
// A window caught while one of its boxes stands: the box is the real one
// (ui::QtPrompter), whose event loop runs as the programs' does, behind the
// scripted prompter's records.
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <utility>

#include "platform/ui/prompter.h"

namespace testenv {

// Installed for its life in place of the prompter in use; every prompt is
// recorded and answered as the scripted prompter answers it, but the next
// message whose text is `shownText` is shown as the real box. `whileShown`
// runs from a timer that the box's own event loop fires; then the box, when
// it still stands, is closed as its Escape closes it.
class RealBoxPrompter : public ui::ScriptedPrompter {
 public:
  RealBoxPrompter() : previous_(ui::setPrompter(this)) {}
  ~RealBoxPrompter() override { ui::setPrompter(previous_); }
  RealBoxPrompter(const RealBoxPrompter&) = delete;
  RealBoxPrompter& operator=(const RealBoxPrompter&) = delete;

  QString shownText;
  std::function<void()> whileShown;

  void message(const QString& text, ui::MessageKind kind = ui::MessageKind::Plain,
               const QString& title = {}) override {
    ScriptedPrompter::message(text, kind, title);
    if (text != shownText || !whileShown) return;
    QTimer::singleShot(0, [act = std::exchange(whileShown, nullptr)] {
      const QPointer<QWidget> box = QApplication::activeModalWidget();
      act();
      if (box && box->isVisible()) qobject_cast<QDialog*>(box.data())->reject();
    });
    ui::QtPrompter().message(text, kind, title);
  }

 private:
  ui::Prompter* previous_;
};

}  // namespace testenv
