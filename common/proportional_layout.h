#pragma once
// Proportional layout of the larger windows: layoutSave() records, once when
// the window is built, each control's place and size as fractions of the
// window's size; layoutApply(), from the window's resizeEvent, puts every
// control back from those fractions. The fractions are never recomputed, so
// any number of resizes brings each control back to the same relative place.
//
// The fractions live in each control's dynamic property "layoutTag" as the
// text "<left>+<top>=<width>|<height>" (each number with a blank or a minus
// sign in front, a point as decimal separator whatever the locale).
//
// Which widgets are controls: the window's descendants in creation order
// (QObject::findChildren order), whose object name does not start with
// "qt_" (Qt's own helper widgets), that are not windows themselves, and that
// are not managed by a QLayout. Children of plain containers (QWidget,
// QFrame, QGroupBox) and of QTabWidget / QStackedWidget pages are controls
// too; children of other controls (a combo box's editor, a grid's viewport)
// are not.
//
// Size measured: the window's client size (QWidget::size()), on both sides.
// The window system's frame is unknown until a window is first shown, so
// measuring the outer frame would record against one size and re-apply
// against another. For a QMainWindow the root is its central widget (its
// menu and status bars are not controls), measured by its own size.
//
// Controls inside a frame keep their positions relative to the frame (as Qt
// places them) but are scaled by the window's factors: the frame is scaled
// by the same factors, so the control stays in step with it.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace common {

// Name of the dynamic property holding a control's layout tag.
inline constexpr const char* kLayoutTagProperty = "layoutTag";

struct LayoutTag {
  float left = 0, top = 0, width = 0, height = 0;
};

// Per-window differences of the layout. The defaults are the common form:
// recording skips the base words, re-applying skips "mnu", "MSComm", "MNU",
// no guard, all four values applied, drop-down lists keep their height.
struct LayoutSettings {
  // A control whose object name contains one of these (case-sensitive,
  // anywhere) is not recorded / not re-applied.
  QStringList recordSkip{"mnu", "MSComm", "MNU", "CDg"};
  QStringList applySkip{"mnu", "MSComm", "MNU"};
  // When set, layoutApply() moves nothing unless this window is visible
  // (the program's main window). A guard that has been destroyed also
  // stops it.
  bool guarded = false;
  QPointer<QWidget> guard;
  // Controls whose names contain one of these keep their height. Drop-down
  // lists (QComboBox) keep their height always.
  QStringList noHeight;
  // Which of the four values layoutApply() sets.
  bool applyLeft = true, applyTop = true, applyWidth = true, applyHeight = true;
  // The window's own placing after the common pass (only when the pass ran,
  // i.e. the guard let it).
  std::function<void(QWidget* window)> after;
};

// The text form of a tag, and its reading. readLayoutTag() gives nullopt for
// a text lacking "+", "=" or "|" in that order.
QString formatLayoutTag(const LayoutTag& tag);
std::optional<LayoutTag> readLayoutTag(const QString& text);
// The tag a control holds, if any.
std::optional<LayoutTag> layoutTagOf(const QWidget* control);

// The controls of `window` as described above, in creation order.
QList<QWidget*> layoutControls(QWidget* window);
// The widget whose size is the window's size (the central widget of a
// QMainWindow, else the window itself).
QWidget* layoutRoot(QWidget* window);

// Writes a layout tag into each control not named by a recording skip word.
void layoutSave(QWidget* window, const LayoutSettings& settings = {});
// Moves and sizes the controls from their tags (see LayoutSettings).
void layoutApply(QWidget* window, const LayoutSettings& settings = {});

}  // namespace common
