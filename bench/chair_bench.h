#pragma once
// The chair program on the generated whole meet, as the official has it
// before a click: its own folder (exports written there, never opened), the
// databases, the catalogue in vz() and the scripted prompter answering. The
// benches of the chair's buttons press them through the windows' handlers.
#include <QString>

#include "platform/ui/prompter.h"

namespace bench {

class ChairBench {
 public:
  // The one session of the bench program, made on first use from a copy of
  // the kept whole meet (bench::meet::copyWholeMeet).
  static ChairBench& get();

  const QString& meetFile() const { return meetFile_; }
  const QString& folder() const { return folder_; }
  ui::ScriptedPrompter& prompts() { return prompter_.get(); }

  // Lets the windows finish what a click left them: the grids' refresh and
  // repaint, deferred deletions.
  static void settle();

 private:
  ChairBench();
  QString folder_, meetFile_;
  ui::ScopedPrompter prompter_;
};

}  // namespace bench
