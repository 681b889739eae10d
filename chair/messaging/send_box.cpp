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
  edit.movePosition(QTextCursor::End);
  const int old = edit.position();
  edit.insertText(text);
  edit.setPosition(0);
  edit.setPosition(old, QTextCursor::KeepAnchor);
  edit.removeSelectedText();
  edit.endEditBlock();
  doc.setUndoRedoEnabled(undo);
  doc.setModified(false);
  // One edit over the whole text leaves the line to be laid out when it is
  // painted, and the scroll bars would follow a paint late: laid out now,
  // they are set now, as setPlainText sets them.
  doc.documentLayout()->blockBoundingRect(doc.firstBlock());
}

}  // namespace chair::messaging
