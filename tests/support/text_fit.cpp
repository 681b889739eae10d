/*
 * Measures with font metrics whether controls show their texts, and by rectangles whether frame
 * borders cross controls, reporting faults as text, so an empty string means none was found.
 * controlsUnder() gathers the controls, textsCut() picks the texts of each, and cut() judges one
 * text on one control. The fit functions run these checks before and after a resize, and
 * underEachChineseFamily() repeats a whole check per installed font. A window must be built inside
 * that callback, while ProgramFonts holds the application's font.
 */
#include "text_fit.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>

#include <algorithm>

#include "platform/ui/app_setup.h"

namespace testenv {

QStringList chineseFamilies() {
  QStringList out;
  const QStringList installed = QFontDatabase::families();
  for (const QString& f : {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")})
    if (installed.contains(f)) out << f;
  return out;
}

// The initialiser list takes the font in use before setProgramFonts() can change it, so that the
// destructor can give it back.
ProgramFonts::ProgramFonts(const QString& chinese) : old_(QApplication::font()) {
  ui::setProgramFonts();
  if (chinese.isEmpty()) return;
  // The other Chinese families out of the list, the given one first.
  QFont font = QApplication::font();
  // From a list of X, Noto Sans CJK SC and WenQuanYi Micro Hei, choosing the last gives WenQuanYi
  // Micro Hei, X. The chosen family is in the filter too, so it does not come twice.
  QStringList families{chinese};
  for (const QString& f : font.families())
    if (!QStringList{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
                     QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("WenQuanYi Zen Hei"),
                     QStringLiteral("AR PL UMing CN")}
             .contains(f))
      families << f;
  font.setFamilies(families);
  QApplication::setFont(font);
}
ProgramFonts::~ProgramFonts() { QApplication::setFont(old_); }

namespace {

// Gives descendants at every depth, containers as well as the controls in them; crossedByFrames()
// needs both.
QList<QWidget*> controlsUnder(QWidget* root) {
  QList<QWidget*> out;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (w->isWindow() || w->objectName().startsWith(QLatin1String("qt_"))) continue;
    // Children of a combo box or a text box are their own parts.
    QWidget* p = w->parentWidget();
    bool inside = false;
    // The walk stops below `root`, so a `root` that is itself a scroll area does not shut out its
    // own children.
    for (; p && p != root; p = p->parentWidget())
      if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractScrollArea*>(p)) inside = true;
    if (!inside) out << w;
  }
  return out;
}

// What of `text` does not show on `w`, or empty.
QString cut(QWidget* w, const QString& text) {
  const QFontMetrics fm = w->fontMetrics();
  const int textWidth = fm.horizontalAdvance(text);
  if (auto* l = qobject_cast<QLabel*>(w)) {
    const QRect r = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    QRect shown;
    if (l->wordWrap()) {
      // Every line must show whole; the last line's leading below is blank.
      shown = fm.boundingRect(r, int(l->alignment()) | Qt::TextWordWrap, text);
      const int height = shown.height() - fm.leading();
      // With no leading, three lines of 16 pixels in a label with 40 to spare give "height 48 >
      // 40".
      if (height > r.height()) return QStringLiteral("height %1 > %2").arg(height).arg(r.height());
      // Moved from the label's own coordinates to its parent's, in which the siblings' geometry()
      // below is given.
      shown = shown.intersected(r).translated(l->pos());
    } else {
      if (textWidth > r.width()) return QStringLiteral("width %1 > %2").arg(textWidth).arg(r.width());
      if (fm.height() > r.height()) return QStringLiteral("height %1 > %2").arg(fm.height()).arg(r.height());
      // The glyphs fill ascent and descent; the line's leading below is blank.
      shown = l->style()->itemTextRect(fm, r, int(l->alignment()), true, text).translated(l->pos());
      shown.setHeight(std::min(shown.height(), fm.ascent() + fm.descent()));
    }
    // A control stacked above the label must leave its text uncovered.
    const QObjectList siblings = l->parentWidget()->children();
    for (qsizetype i = siblings.indexOf(l) + 1; i < siblings.size(); ++i) {
      auto* above = qobject_cast<QWidget*>(siblings[i]);
      // isHidden() tells only of controls hidden on their own account. isVisible() would be false
      // for all of them while the window is not yet shown, as at the first check, and no cover
      // would be found.
      if (above && !above->isWindow() && !above->isHidden() && above->geometry().intersects(shown))
        return QStringLiteral("under ") + above->objectName();
    }
    return {};
  }
  if (auto* b = qobject_cast<QPushButton*>(w)) {
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = text;
    // The style's contents area leaves out the button's border. Only the width is held to it; the
    // height below may use the whole button.
    const QRect r = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
    if (textWidth > r.width()) return QStringLiteral("width %1 > %2").arg(textWidth).arg(r.width());
    if (fm.ascent() + fm.descent() > b->height())
      return QStringLiteral("height %1 > %2").arg(fm.ascent() + fm.descent()).arg(b->height());
    return {};
  }
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    // A list is judged by its size hint, which makes room for the frame and arrow as well, so
    // `text` plays no part here.
    if (c->sizeHint().width() > c->width())
      return QStringLiteral("width %1 > %2").arg(c->sizeHint().width()).arg(c->width());
  }
  return {};
}

// cutTexts() of the controls given.
std::string textsCut(const QList<QWidget*>& controls, const QHash<QWidget*, QStringList>& alsoShown = {}) {
  QStringList out;
  for (QWidget* w : controls) {
    QStringList texts;
    if (auto* l = qobject_cast<QLabel*>(w)) {
      // Rich text is passed over because the metrics would measure its tags as if they were shown.
      // For AutoText the same guess is made as the label makes.
      if (l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text())))
        continue;
      texts << l->text();
    } else if (auto* b = qobject_cast<QPushButton*>(w)) {
      if (b->metaObject()->className() != QByteArray("QPushButton")) continue;  // wrapping buttons
      texts << b->text();
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
      if (c->isEditable()) continue;
      texts << c->currentText();
    } else {
      continue;
    }
    // Added only for the kinds of control let through above. A caption that is both current and
    // listed here is measured twice and can give two equal lines.
    texts << alsoShown.value(w);
    for (const QString& t : texts)
      if (const QString why = t.isEmpty() ? QString() : cut(w, t); !why.isEmpty()) out << w->objectName() + ": " + t + " (" + why + ")";
  }
  return out.join(QLatin1Char('\n')).toStdString();
}

}  // namespace

std::string cutTexts(QWidget* root, const QHash<QWidget*, QStringList>& alsoShown) {
  return textsCut(controlsUnder(root), alsoShown);
}

std::string panelTextsCut(QWidget* panel, QWidget* portButton, QWidget* portState) {
  return cutTexts(panel, {{portButton, {QStringLiteral("打开串口"), QStringLiteral("关闭串口")}},
                          {portState, {QStringLiteral("串口已打开"), QStringLiteral("串口已关闭")}}});
}

std::string crossedByFrames(QWidget* root) {
  QStringList out;
  const QList<QWidget*> controls = controlsUnder(root);
  // Containers hold controls; what a line can cut is a control holding none.
  QList<QWidget*> leaves;
  for (QWidget* w : controls)
    if (std::none_of(controls.begin(), controls.end(), [w](QWidget* c) { return c != w && w->isAncestorOf(c); }))
      leaves << w;
  for (QWidget* f : controls) {
    // Labels and scroll areas derive from QFrame too, so a frame counts only when its class is
    // QFrame itself and it draws a box; a group box counts at once.
    const bool isFrame = qobject_cast<QGroupBox*>(f) ||
                         (qobject_cast<QFrame*>(f) && f->metaObject() == &QFrame::staticMetaObject &&
                          static_cast<QFrame*>(f)->frameShape() == QFrame::Box);
    if (!isFrame) continue;
    // Frame and control may have different parents, so both rectangles are put into the
    // coordinates of `root` before they are compared.
    const QRect frame(f->mapTo(root, QPoint()), f->size());
    for (QWidget* w : leaves) {
      if (w == f || f->isAncestorOf(w) || w->isHidden()) continue;
      const QRect r(w->mapTo(root, QPoint()), w->size());
      // A frame spanning x 10 to 109 and a control spanning 100 to 129 at the same height meet
      // without the frame holding the control, so the border crosses it. A control wholly within
      // the rectangle is not reported.
      if (r.intersects(frame) && !frame.contains(r))
        out << w->objectName() + " / " + f->objectName();
    }
  }
  return out.join(QLatin1Char('\n')).toStdString();
}

}  // namespace testenv

namespace testenv {

std::string underEachChineseFamily(const std::function<std::string()>& faults) {
  const QStringList families = chineseFamilies();
  if (families.isEmpty()) {
    ProgramFonts fonts;
    return faults();
  }
  std::string out;
  for (const QString& family : families) {
    // Lives for one turn of the loop, so each family starts from the test's own font and not from
    // the previous family's.
    ProgramFonts fonts(family);
    if (const std::string f = faults(); !f.empty()) out += family.toStdString() + ":\n" + f;
  }
  return out;
}

namespace {

// The faults at the window's design size and again after a resize and back,
// where a proportional layout that rounds one way and then the other shows.
std::string atDesignSizeAndResizedBack(QWidget* window, const std::function<std::string(const char*)>& faults) {
  std::string out = faults("design size");
  const QSize size = window->size();
  // A hidden widget puts off its resize events, and the two resizes below would reach the layout
  // as one. Shown, the window is laid out at both sizes: 400x300 goes to 600x450 and back.
  window->show();
  window->resize(size * 3 / 2);
  window->resize(size);
  return out + faults("resized and back");
}

}  // namespace

std::string textsFitFaults(QWidget* window, const QList<QWidget*>& controls) {
  return atDesignSizeAndResizedBack(window, [&](const char* when) {
    std::string out;
    // Controls are judged one at a time so that each one's fault carries the moment it was seen,
    // as in "design size: name: text (width 90 > 80)".
    for (QWidget* c : controls)
      if (const std::string f = textsCut({c}); !f.empty()) out += std::string(when) + ": " + f + "\n";
    return out;
  });
}

std::string panelFitFaults(QWidget* window, QWidget* panel, QWidget* portButton, QWidget* portState) {
  return atDesignSizeAndResizedBack(window, [&](const char* when) {
    std::string out;
    // Cut texts are sought in the panel alone, crossings in the whole window, since a control
    // beside the panel can run into a frame too.
    for (const std::string& f : {panelTextsCut(panel, portButton, portState), crossedByFrames(window)})
      if (!f.empty()) out += std::string(when) + ":\n" + f + "\n";
    return out;
  });
}

}  // namespace testenv
