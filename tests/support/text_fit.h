#pragma once
// Whether controls show their whole text, measured with the font each
// control draws with.
#include <QFont>
#include <QHash>
#include <QStringList>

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
// other captions). Word-wrapped labels and editable lists are left out.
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

// panelFitFaults() of a station window built here under the programs' fonts;
// the window holds its panel as `msgPanel`.
template <class Window>
std::string stationPanelFitFaults() {
  ProgramFonts fonts;
  Window w;
  auto& m = *w.msgPanel;
  return panelFitFaults(&w, &m, m.btnOpenComm, m.lbCommState);
}

// Controls under `root` that a frame's border line runs through: a control
// beside a frame (not inside it) whose rectangle meets the frame's edge, one
// "control / frame" line each.
std::string crossedByFrames(QWidget* root);

}  // namespace testenv
