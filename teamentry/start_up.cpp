/*
 * Registers the handler for end requests, prepares the program folder and opens the entry window,
 * keeping a guarded pointer through which a later end request finds it.
 */
#include "teamentry/start_up.h"

#include <QCoreApplication>
#include <QPointer>

#include "platform/ui/program_end.h"
#include "platform/ui/prompter.h"
#include "teamentry/FrmUpBM.h"
#include "teamentry/teamentry_module.h"

namespace teamentry {

namespace {
QPointer<FrmUpBM>& entryWindow() {
  static QPointer<FrmUpBM> window;
  return window;
}
}  // namespace

void endAsAsked() {
  if (FrmUpBM* window = entryWindow())
    window->closeWhenIdle();
  else
    QCoreApplication::exit(0);
}

FrmUpBM* Main() {
  ui::endWhenAsked({.settle = {}, .end = &endAsAsked});
  QString error;
  if (!setAppPath(&error)) {
    ui::prompter().message(error, ui::MessageKind::Critical);
    return nullptr;
  }
  auto* window = new FrmUpBM;
  // QPointer turns null when WA_DeleteOnClose deletes the window, so endAsAsked then takes the
  // exit branch instead of calling into a dead object.
  entryWindow() = window;
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
  return window;
}

}  // namespace teamentry
