#pragma once
// What the tests of a program's end share: the station prints each step it
// sees on a line of its own for the test to read back, and a logout's session
// that lets the program ask and keeps whether it was cancelled.
#include <QString>

#include <cstdio>

#include "platform/ui/program_end.h"

namespace testenv {

inline void say(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

struct AskingSession : ui::SessionQuestion {
  bool allowsInteraction() override { return true; }
  void release() override {}
  void cancel() override { cancelled = true; }
  bool cancelled = false;
};

}  // namespace testenv
