#pragma once
// How a program ends when the system ends it rather than the official:
// SIGTERM (a shutdown, a service manager, `kill`) and the desktop's end of
// the session (a logout). Every program installs it first thing:
//
//   ui::endWhenAsked([] { ...save what 退出 saves...; QCoreApplication::exit(0); });
//
// Either way the program asks nothing and ends as ui::endWhenFree() ends it:
// a box standing is answered as its Escape answers it, a send or an import
// under way goes on to its end, then `end` runs once, from the event loop.
//
// The desktop asks before it ends the session (QGuiApplication's
// commitDataRequest, which the desktop sends only then). While a box stands
// or a send or an import runs, the logout is cancelled where the session
// lets the program speak to the official, who is told why (the hold's
// refusal, as at a close); where it does not, the program ends as above.
#include <functional>

namespace ui {

// Installs the handling of SIGTERM and of the session's end, once per
// process; `end` replaces the one given before. The handler of the signal
// only writes a byte to a pipe: the rest runs from the event loop.
void endWhenAsked(std::function<void()> end);

// The session manager's side of the question, as QSessionManager has it.
class SessionQuestion {
 public:
  virtual ~SessionQuestion() = default;
  // Asks to speak to the user; true when the session allows it, and then
  // release() is due once done.
  virtual bool allowsInteraction() = 0;
  virtual void release() = 0;
  // Keeps the session going.
  virtual void cancel() = 0;
};

// The program's answer when the session is about to end (what
// commitDataRequest runs).
void answerSessionEnd(SessionQuestion& session);

}  // namespace ui
