#include "platform/ui/prompter.h"

namespace ui {
namespace {
QtPrompter& qtPrompter() {
  static QtPrompter p;
  return p;
}
Prompter* current = nullptr;
}  // namespace

Prompter& prompter() { return current ? *current : qtPrompter(); }

Prompter* setPrompter(Prompter* p) {
  Prompter* previous = current ? current : &qtPrompter();
  current = (p == &qtPrompter()) ? nullptr : p;
  return previous;
}

ScopedPrompter::ScopedPrompter() : previous_(setPrompter(&scripted_)) {}
ScopedPrompter::~ScopedPrompter() { setPrompter(previous_); }

}  // namespace ui
