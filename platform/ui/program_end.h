#pragma once
// How a program ends when the system ends it rather than the official:
// SIGTERM (a shutdown, a service manager, `kill`) and the desktop's end of
// the session (a logout). Every program installs it first thing:
//
//   ui::endWhenAsked({.settle = [](bool ask) { ...as 退出 settles... },
//                     .end = [] { ...as 退出 ends...; QCoreApplication::exit(0); }});
//
// The rule: a program asked to end always ends, and its end runs only when
// no hold is under way (ui::WindowHold), checked when it runs: a send or an
// import under way, or one begun after the end was asked, goes on to its
// end first, and the end is put off again until the last hold has ended.
// From the moment it is asked, every box standing is answered as its Escape
// answers it and no box is shown any more (ui::execOver): its text goes to
// the error output.
//
// Nobody to ask (SIGTERM, or a logout where the session lets the program
// ask nothing): the program settles what 退出 settles as 退出 answered 是
// settles it, then ends. A logout where the session lets the program speak
// to the official: while a hold stands the logout is cancelled and the
// official told why (the hold's refusal, as at a close); otherwise the
// program asks at once what 退出 asks, in the same order, and an answer
// that keeps the program cancels the logout; any other ends the program as
// 退出 ends with that answer.
#include <functional>

namespace ui {

struct ProgramEnd {
  // What 退出 settles before the program ends (entries typed and not yet
  // written, a heat being timed). With `ask`, asks what 退出 asks and gives
  // false when an answer keeps the program. Without, asks nothing and
  // writes what 退出 answered 是 writes; its result is not heard.
  std::function<bool(bool ask)> settle;
  // Ends the program as 退出 ends it once settled: saves what that saves and
  // ends the event loop.
  std::function<void()> end;
};

// Installs the handling of SIGTERM and of the session's end, once per
// process; `end` replaces the one given before. The handler of the signal
// only writes a byte to a pipe: the rest runs from the event loop.
void endWhenAsked(ProgramEnd end);

// Whether the program has been asked to end (boxes are no longer shown).
bool ending();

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
