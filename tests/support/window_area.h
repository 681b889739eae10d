#pragma once
// Whether every control a window shows lies in the area its controls share:
// the window's inside below its menu bar.
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace testenv {

// The visible controls of the top-level `window` that do not lie whole in
// its area below the menu bar, or whole in the frame or panel that holds
// them; one "name (x,y w x h) ..." line each, empty when every one does.
// Parts of a control (a grid's scroll bars, a list's editor) are its own.
std::string controlsOutsideArea(QWidget* window);

// One window of a program as it opens: `open` shows it and gives it (nullptr
// when it did not open), `close` takes it away again.
struct OpenedWindow {
  const char* name;
  std::function<QWidget*()> open;
  std::function<void()> close;
};

// controlsOutsideArea() of each window opened in turn, once with each Chinese
// family the programs may pick; a window that does not open is a fault too.
std::string windowsOutsideTheirArea(const std::vector<OpenedWindow>& windows);

}  // namespace testenv
