#pragma once
// Putting a text in the message panel's send box, message after message.
#include <QString>

class QPlainTextEdit;

namespace chair::messaging {

// Shows `text` in `box` exactly as QPlainTextEdit::setPlainText leaves it
// once the window has taken its events (the text, the cursor at its start,
// nothing to undo, not modified, the lines wrapped and the scroll bars as they
// follow from it). While the box is still as the last call left it, the old
// text is replaced in one edit and its one line laid out once before the next
// paint; setPlainText lays every line out three times at once, the whole cost
// of sending every heat in turn when the device is quick.
void showInSendBox(QPlainTextEdit& box, const QString& text);

}  // namespace chair::messaging
