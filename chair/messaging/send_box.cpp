#include "chair/messaging/send_box.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace chair::messaging {

namespace {

// What setPlainText leaves of a one-line text: the cursor at the start with
// nothing selected, no undo or redo, not modified. An empty box has its
// cursor where the new text goes in, which would carry it to the end.
bool asSetPlainTextLeftIt(const QPlainTextEdit& box) {
  const QTextCursor cursor = box.textCursor();
  const QTextDocument& doc = *box.document();
  return cursor.position() == 0 && !cursor.hasSelection() && !doc.isUndoAvailable() && !doc.isRedoAvailable() &&
         !doc.isModified() && doc.blockCount() == 1 && !doc.isEmpty();
}

bool holdsLineBreak(const QString& text) {
  for (const QChar c : text)
    if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator) return true;
  return false;
}

// One edit over the whole text leaves the line to be laid out when it is
// painted, and the scroll bars would follow that paint late. The line is laid
// out when the window next takes its events, ahead of the paint, so the
// scroll bars are set before anything is drawn; messages put in one after
// another with no paint between them (all but the last before each pause of
// the sending) are never laid out at all.
void layOutBeforePaint(QPlainTextEdit& box) {
  static constexpr char kPending[] = "layoutPending";
  if (box.property(kPending).toBool()) return;
  box.setProperty(kPending, true);
  QMetaObject::invokeMethod(
      &box,
      [&box] {
        box.setProperty(kPending, false);
        QTextDocument& doc = *box.document();
        doc.documentLayout()->blockBoundingRect(doc.firstBlock());
      },
      Qt::QueuedConnection);
}

}  // namespace

void showInSendBox(QPlainTextEdit& box, const QString& text) {
  if (!asSetPlainTextLeftIt(box) || holdsLineBreak(text)) {
    box.setPlainText(text);
    return;
  }
  QTextDocument& doc = *box.document();
  const bool undo = doc.isUndoRedoEnabled();
  doc.setUndoRedoEnabled(false);
  // The new text goes in after the old one and the old one is taken out in
  // front of it: the box's own cursor stays at the start, as setPlainText
  // leaves it, with no further move and scroll to show it.
  QTextCursor edit(&doc);
  edit.beginEditBlock();
  // Set, not moved there: a move lays the line out to find its end.
  const int old = doc.characterCount() - 1;
  edit.setPosition(old);
  edit.insertText(text);
  edit.setPosition(0);
  edit.setPosition(old, QTextCursor::KeepAnchor);
  edit.removeSelectedText();
  edit.endEditBlock();
  doc.setUndoRedoEnabled(undo);
  doc.setModified(false);
  layOutBeforePaint(box);
}

}  // namespace chair::messaging
