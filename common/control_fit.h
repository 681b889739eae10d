#pragma once
// Controls whose design size cuts their text with the program's fonts grow
// to show it whole. A control that grows wider pushes the controls to its
// right in its row along by as much, so the row keeps its order and none
// covers another; the parent grows when its row no longer fits.
#include <QList>
#include <QSize>
#include <QStringList>

class QWidget;

namespace common {

// The size `control` needs to show `text` whole with its font (a label, a
// push button, a radio button or check box, a drop-down list: its widest
// item). Other controls need nothing.
QSize neededSize(const QWidget* control, const QString& text);
// The same for the control's own text (a drop-down list: every item).
QSize neededSize(const QWidget* control);

// A control that shows other texts in turn (a port button's captions).
struct TextsShown {
  QWidget* control;
  QStringList texts;
};

// Grows each label, button and drop-down list among the children of
// `parent` (and of its frames) that is too small for its text, or for every
// text `shown` names for it.
void fitControls(QWidget* parent, const QList<TextsShown>& shown = {});

}  // namespace common
