#include "common/sms_frames.h"

#include <stdexcept>

#include "platform/text/basic.h"
#include "platform/text/gbk.h"

namespace common {

namespace {

// One byte for a character in the stations' code page; false when the
// character needs two bytes there or has no code at all.
bool singleByte(QChar c, char* out) {
  if (c.unicode() < 0x80) {
    *out = char(c.unicode());
    return true;
  }
  QByteArray bytes;
  if (!gbk::encode(QString(c), &bytes) || bytes.size() != 1) return false;
  *out = bytes[0];
  return true;
}

bool singleBytes(const QString& text, QByteArray* out) {
  out->reserve(out->size() + text.size());
  for (QChar c : text) {
    char b;
    if (!singleByte(c, &b)) return false;
    out->append(b);
  }
  return true;
}

bool isHexDigit(QChar c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
}

int hexValue(QChar c) { return c <= u'9' ? c.unicode() - '0' : c.unicode() - 'A' + 10; }

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// A received byte as the stations' code page shows it by itself: ASCII, the
// one single-byte sign above it, else the replacement character.
QChar byteChar(unsigned char b) {
  if (b < 0x80) return QChar(b);
  if (b == 0x80) return QChar(0x20AC);
  return QChar(QChar::ReplacementCharacter);
}

}  // namespace

QString buildSendFrame(bool telType, const QString& telNo, const QString& dataType,
                       const QString& message, const QString& messageID, bool portOpen,
                       QByteArray* frame) {
  const QString number = basic::Trim(telNo);
  if (number.isEmpty()) return QStringLiteral("ERR1");
  if (message.isEmpty()) return QStringLiteral("ERR2");
  if (dataType != u"data" && dataType != u"char" && dataType != u"unicode") return QStringLiteral("ERR3");
  if (!portOpen) return QStringLiteral("ERR4");
  const QString id = basic::Trim(messageID);
  if (id.size() != 3) return QStringLiteral("ERR8");

  const QString m = basic::Trim(message);
  QByteArray payload;
  char typeCode = '8';
  if (dataType == u"char") {
    typeCode = '0';
    if (m.size() > kMaxCharMessage) return QStringLiteral("ERR5");
    for (QChar c : m)
      if (c.unicode() > 128) return QStringLiteral("ERR6");
    // U+0080 passes the test above yet has no byte of its own in the code
    // page: it fails like any other character that cannot be sent, never as
    // a silent "?".
    if (!singleBytes(m, &payload)) return QStringLiteral("ERR7");
  } else if (dataType == u"data") {
    typeCode = '4';
    for (QChar c : m)
      if (c.unicode() > 128) return QStringLiteral("ERR6");
    QString digits;
    for (QChar c : m.toUpper()) {
      if (c == u' ') continue;
      if (!isHexDigit(c)) return QStringLiteral("ERR6");
      digits += c;
    }
    if (digits.isEmpty()) return QStringLiteral("ERR7");
    if (digits.size() > kMaxDataDigits) return QStringLiteral("ERR5");
    if (digits.size() % 2 == 1) digits.insert(digits.size() - 1, QLatin1Char('0'));
    for (qsizetype i = 0; i < digits.size(); i += 2)
      payload.append(char(hexValue(digits[i]) * 16 + hexValue(digits[i + 1])));
  } else {
    if (m.size() > kMaxUnicodeMessage) return QStringLiteral("ERR5");
    payload.reserve(m.size() * 2);
    for (QChar c : m) {
      payload.append(char(c.unicode() >> 8));
      payload.append(char(c.unicode() & 0xFF));
    }
  }
  if (number.size() >= 100) return QStringLiteral("ERR7");

  QByteArray out;
  out += "~5";
  out += QStringLiteral("%1").arg(7 + number.size() + payload.size(), 3, 10, QLatin1Char('0')).toLatin1();
  out += typeCode;
  if (!singleBytes(id, &out)) return QStringLiteral("ERR7");
  out += telType ? '1' : '0';
  out += twoDigits(int(number.size())).toLatin1();
  if (!singleBytes(number, &out)) return QStringLiteral("ERR7");
  out += payload;
  out += '^';
  *frame = out;
  return QStringLiteral("OK");
}

// ---------------------------------------------------------------- receiving

int FrameGatherer::ParseFrameLength(const QString& text) {
  if (text.size() < 3) return -1;
  int value = 0;
  for (int i = 0; i < 3; ++i) {
    const QChar c = text[i];
    if (c < u'0' || c > u'9') return -1;
    value = value * 10 + (c.unicode() - '0');
  }
  return value;
}

bool FrameGatherer::feed(const QByteArray& batch) {
  try {
    for (char c : batch) take(static_cast<unsigned char>(c));
  } catch (...) {
    open_ = false;
    return false;
  }
  return true;
}

void FrameGatherer::silence() {
  const bool cutMessage = open_ && position_ >= 2 && buffer_[1] == '9';
  open_ = false;
  accumulator_.clear();
  if (!cutMessage || !onDropped) return;
  // The number is known once its length digits and all its digits came.
  QString number;
  if (position_ >= 8) {
    const unsigned char n1 = buffer_[6], n2 = buffer_[7];
    if (n1 >= '0' && n1 <= '9' && n2 >= '0' && n2 <= '9') {
      const int n = (n1 - '0') * 10 + (n2 - '0');
      if (8 + n <= position_)
        for (int i = 0; i < n; ++i) number += byteChar(buffer_[8 + i]);
    }
  }
  onDropped(number);
}

void FrameGatherer::take(unsigned char b) {
  if (!open_) {
    if (b != '~') return;
    open_ = true;
    sinceStart_ = 1;
    accumulator_ = QStringLiteral("~");
    buffer_[0] = b;
    buffer_[1] = 0;
    position_ = 1;
    return;
  }
  if (buffer_[1] == '9' || buffer_[1] == 'Z') {
    if (position_ >= kBufferSize) throw std::out_of_range("frame longer than its buffer");
    buffer_[position_] = b;
    if (position_ >= 2 && position_ <= 4) {
      accumulator_ += QChar(b);
    } else if (position_ == 5) {
      const int length = ParseFrameLength(accumulator_);
      if (length < 0)
        open_ = false;
      else
        expectedSize_ = length + 6;
    } else if (position_ > 5 && position_ == expectedSize_ - 1) {
      open_ = false;
      if (b == '^') ParseMessageFrame(buffer_.data(), expectedSize_);
    }
    ++position_;
    return;
  }
  if ((b == '9' || b == 'Z') && sinceStart_ == 1) {
    accumulator_.clear();
    buffer_[1] = b;
    position_ = 2;
  } else if (b == '^') {
    // An answer frame is known by its end alone: nothing of it is kept, so
    // a device that never ends one cannot fill the memory.
    open_ = false;
    if (onDeviceReport) onDeviceReport();
  }
  if (sinceStart_ < 2) ++sinceStart_;
}

void FrameGatherer::ParseMessageFrame(const unsigned char* frame, int size) {
  if (frame[1] == 'Z') {
    if (onReport) {
      QString report;
      for (int i = 5; i < size - 1; ++i) report += byteChar(frame[i]);
      onReport(report);
    }
    if (onDeviceReport) onDeviceReport();
    return;
  }
  ReceivedFrame r;
  switch (frame[5]) {
    case '0': r.dataType = QStringLiteral("char"); break;
    case '4': r.dataType = QStringLiteral("data"); break;
    case '8': r.dataType = QStringLiteral("unicode"); break;
    default: return;
  }
  // The number length must be two digits and the number must lie within the
  // frame: a frame that says otherwise is dropped rather than read past its
  // end.
  const unsigned char n1 = frame[6], n2 = frame[7];
  if (size < 9 || n1 < '0' || n1 > '9' || n2 < '0' || n2 > '9') return;
  const int n = (n1 - '0') * 10 + (n2 - '0');
  const int length = size - 6;
  if (3 + n > length) return;

  for (int i = 0; i < n; ++i) r.number += byteChar(frame[8 + i]);
  const unsigned char* payload = frame + 8 + n;
  const int p = size - 9 - n;
  if (r.dataType == u"char") {
    for (int i = 0; i < p; ++i) r.text += byteChar(payload[i]);
  } else if (r.dataType == u"data") {
    static const char* hex = "0123456789ABCDEF";
    for (int i = 0; i < p; ++i) {
      r.text += QLatin1Char(' ');
      r.text += QLatin1Char(hex[payload[i] >> 4]);
      r.text += QLatin1Char(hex[payload[i] & 0x0F]);
    }
  } else {
    for (int i = 0; i + 1 < p; i += 2) r.text += QChar(char16_t(payload[i] * 256 + payload[i + 1]));
  }
  r.receipt = r.dataType == u"char" && r.text == u"@@return receipt@@";
  if (onMessage) onMessage(r);
  if (r.receipt && onDeviceReport) onDeviceReport();
}

}  // namespace common
