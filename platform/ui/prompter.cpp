/*
 * Holds the process-wide prompter, and keeps each window's prompt area as a property on that
 * window.
 */
#include "platform/ui/prompter.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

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
  // Null stands for the Qt prompter, whose own address is accepted too.
  current = (p == &qtPrompter()) ? nullptr : p;
  return previous;
}

namespace {
constexpr char kPromptArea[] = "meetPromptArea";
}  // namespace

void setPromptArea(QWidget* window, QWidget* area) {
  // Through QPointer, an area since destroyed reads back as null.
  window->setProperty(kPromptArea, QVariant::fromValue(QPointer<QWidget>(area)));
}

QWidget* promptArea(const QWidget* window) {
  return window ? window->property(kPromptArea).value<QPointer<QWidget>>().data() : nullptr;
}

ScopedPrompter::ScopedPrompter() : previous_(setPrompter(&scripted_)) {}
// Nested guards must end in reverse order, or a destroyed prompter gets reinstalled.
ScopedPrompter::~ScopedPrompter() { setPrompter(previous_); }

}  // namespace ui
