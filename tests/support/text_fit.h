#pragma once
// Whether controls show their whole text, measured with the font each
// control draws with.
#include <QFont>
#include <QHash>
#include <QStringList>

#include <functional>
#include <string>

class QWidget;

namespace testenv {

// The Chinese families the programs may pick (the one they prefer first)
// that are installed here.
QStringList chineseFamilies();

// The programs' fonts for the scope of one test; the test font comes back
// after it. A Chinese family given is the one the programs pick, as on a
// machine with no other.
class ProgramFonts {
 public:
  explicit ProgramFonts(const QString& chinese = {});
  ~ProgramFonts();

 private:
  QFont old_;
};

// The labels, push buttons and drop-down lists under `root` (and in its
// frames) whose text does not show whole, one "name: text (what is cut)"
// line each (empty when every text shows); `alsoShown` adds texts a control shows in turn (a port button's
// other captions). A word-wrapped label must hold all its lines; editable
// lists are left out.
std::string cutTexts(QWidget* root, const QHash<QWidget*, QStringList>& alsoShown = {});

// cutTexts() of a station's message panel, with the captions its port
// button and the texts its state label show in turn.
std::string panelTextsCut(QWidget* panel, QWidget* portButton, QWidget* portState);

// What of a station's message panel is cut or crossed (panelTextsCut() and
// crossedByFrames() of its window), at the window's design size and again
// after the window was shown, made half as large again and given its size
// back: the proportional layout keeps the grown sizes. The window must be
// built under ProgramFonts.
std::string panelFitFaults(QWidget* window, QWidget* panel, QWidget* portButton, QWidget* portState);

// What `faults` finds with each Chinese family the programs may pick that is
// installed (ProgramFonts of it), each under a line naming the family; with
// none installed, what it finds with the programs' fonts.
std::string underEachChineseFamily(const std::function<std::string()>& faults);

// panelFitFaults() of a station window built here under each Chinese family;
// the window holds its panel as `msgPanel`.
template <class Window>
std::string stationPanelFitFaults() {
  return underEachChineseFamily([] {
    Window w;
    auto& m = *w.msgPanel;
    return panelFitFaults(&w, &m, m.btnOpenComm, m.lbCommState);
  });
}

// Which of `controls` in `window` do not show their text whole (as cutTexts()
// tells), at the window's design size and again after it was shown, made half
// as large again and given its size back.
std::string textsFitFaults(QWidget* window, const QList<QWidget*>& controls);

// Controls under `root` that a frame's border line runs through: a control
// beside a frame (not inside it) whose rectangle meets the frame's edge, one
// "control / frame" line each.
std::string crossedByFrames(QWidget* root);

}  // namespace testenv
