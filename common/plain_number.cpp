#include "common/plain_number.h"

namespace common {
namespace {

// Bounds of `text` without the spaces around it, and whether what is between
// them is a plain number. A scan in place: asked of every lane of every heat
// the results steps read.
bool plainSpan(const QString& text, qsizetype& begin, qsizetype& end) {
  begin = 0;
  end = text.size();
  while (begin < end && text[begin] == u' ') ++begin;
  while (end > begin && text[end - 1] == u' ') --end;
  qsizetype i = begin;
  if (i < end && (text[i] == u'+' || text[i] == u'-')) ++i;
  bool digit = false, point = false;
  for (; i < end; ++i) {
    const QChar c = text[i];
    if (c >= u'0' && c <= u'9') {
      digit = true;
    } else if (c == u'.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

}  // namespace

std::optional<double> readPlainNumber(const QString& text) {
  qsizetype begin, end;
  if (!plainSpan(text, begin, end)) return std::nullopt;
  // Only ASCII is left, so the C locale's reading is exact; a leading "+" and
  // a bare trailing point are both taken by it.
  QByteArray ascii = QStringView(text).mid(begin, end - begin).toLatin1();
  if (ascii.endsWith('.')) ascii.chop(1);
  bool ok = false;
  const double value = ascii.toDouble(&ok);
  if (!ok) return std::nullopt;
  return value;
}

bool isEmptyOrPlainNumber(const QString& text) {
  // The reader's own answer: digits past what a double holds are no number to
  // the reader, so none to this test either. Under 300 characters a plain
  // number can neither pass the largest double nor fall short of the
  // smallest, and the reader's conversion, many times the scan's cost, is
  // spared.
  qsizetype begin, end;
  if (!plainSpan(text, begin, end)) return begin == end;
  return end - begin < 300 || readPlainNumber(text).has_value();
}

}  // namespace common
