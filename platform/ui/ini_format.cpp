#include "platform/ui/ini_format.h"

#include <QDataStream>
#include <QIODevice>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

// Every rule here is Qt's own, quirks included (a file read back must give
// what Qt gives, byte for byte what Qt writes): the tests hold each against
// QSettings itself.
namespace ui::ini {
namespace {

using namespace Qt::StringLiterals;

// ------------------------------------------------------------------ lines

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool endsNothing(char c) { return c != '\n' && c != '\r' && c != '"' && c != ';' && c != '=' && c != '\\'; }

// One line of the text from `pos` on, as Qt's reader cuts it: blanks before
// it, blank lines and comment lines skipped; a quote left open or a
// backslash before the line's end carries the line on to the next. `equals`
// is where its first "=" outside quotes stands, or -1. False at the end.
bool nextLine(QByteArrayView text, qsizetype& pos, qsizetype& start, qsizetype& length, qsizetype& equals) {
  const qsizetype size = text.size();
  bool quoted = false;
  equals = -1;
  start = pos;
  while (start < size && isBlank(text[start])) ++start;
  qsizetype i = start;
  qsizetype end = -1;
  while (i < size && end < 0) {
    const char ch = text[i++];
    if (endsNothing(ch)) continue;
    if (ch == '=') {
      if (!quoted && equals == -1) equals = i - 1;
    } else if (ch == '\n' || ch == '\r') {
      if (i == start + 1) ++start;
      else if (!quoted) end = i - 1;
    } else if (ch == '\\') {
      if (i < size) {
        const char next = text[i++];
        if (i < size) {
          const char after = text[i];
          if ((next == '\n' && after == '\r') || (next == '\r' && after == '\n')) ++i;
        }
      }
    } else if (ch == '"') {
      quoted = !quoted;
    } else if (i == start + 1) {  // ';' opening a comment line
      while (i < size && text[i] != '\n' && text[i] != '\r') ++i;
      while (i < size && isBlank(text[i])) ++i;
      start = i;
    } else if (!quoted) {  // ';' ending the line
      end = i - 1;
    }
  }
  if (end < 0) end = i;
  pos = end;
  length = end - start;
  return length > 0;
}

// ------------------------------------------------------------------ keys

// A key or section name of the text: "\" stands for "/", %XX and %UXXXX for
// the character of that code; anything else is taken as it stands (UTF-8).
void appendKey(QByteArrayView escaped, QString& out) {
  const QString decoded = QString::fromUtf8(escaped);
  const qsizetype size = decoded.size();
  qsizetype i = 0;
  while (i < size) {
    const QChar ch = decoded.at(i);
    if (ch == u'\\') {
      out += u'/';
      ++i;
      continue;
    }
    if (ch != u'%' || i == size - 1) {
      out += ch;
      ++i;
      continue;
    }
    qsizetype first = i + 1;
    int digits = 2;
    if (decoded.at(i + 1) == u'U') {
      ++first;
      digits = 4;
    }
    bool ok = false;
    const ushort code = first + digits > size ? 0 : QStringView(decoded).sliced(first, digits).toUShort(&ok, 16);
    if (!ok) {
      out += u'%';
      ++i;
      continue;
    }
    out += QChar(code);
    i = first + digits;
  }
}

void escapeKey(const QString& key, QByteArray& out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const QChar qc : key) {
    uint ch = qc.unicode();
    if (ch == '/') {
      out += '\\';
    } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' ||
               ch == '-' || ch == '.') {
      out += char(ch);
    } else if (ch <= 0xFF) {
      out += '%';
      out += kHex[ch / 16];
      out += kHex[ch % 16];
    } else {
      out += "%U";
      char code[4];
      for (int d = 3; d >= 0; --d, ch >>= 4) code[d] = kHex[ch % 16];
      out.append(code, 4);
    }
  }
}

// ------------------------------------------------------------------ values

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void chopBlanks(QString& s, qsizetype limit) {
  qsizetype n = s.size();
  while (n > limit && (s.at(n - 1) == u' ' || s.at(n - 1) == u'\t')) --n;
  s.truncate(n);
}

// The text after a key's "=": one text, or (true) a list where unquoted
// commas part it. Quotes keep blanks and commas; C escapes (\n, \x41, \101,
// \\, \", ...) stand for their character; blanks around an unquoted item go.
bool readValue(QByteArrayView str, QString& text, QStringList& items) {
  static constexpr char kEscapes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'},  {'n', '\n'},
                                         {'r', '\r'}, {'t', '\t'}, {'v', '\v'},  {'"', '"'},
                                         {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
  enum class State { Blanks, Plain, Hex, Octal, End, EndUnchopped };
  bool isList = false;
  bool inQuotes = false;
  bool quoted = false;  // the item so far had a quote
  char16_t escaped = 0;
  qsizetype chopLimit = 0;
  const qsizetype size = str.size();
  qsizetype i = 0;
  // Decodes the plain runs of the whole value as one stream, as Qt does: a
  // character whose bytes an escape or a comma parts is still one.
  QStringDecoder utf8(QStringDecoder::Utf8);
  State state = State::Blanks;
  while (state != State::End && state != State::EndUnchopped) {
    switch (state) {
      case State::Blanks:
        while (i < size && (str[i] == ' ' || str[i] == '\t')) ++i;
        state = State::Plain;
        chopLimit = text.size();
        break;
      case State::Plain:
        state = State::End;
        while (i < size && state == State::End) {
          const char ch = str[i];
          if (ch == '\\') {
            if (++i >= size) {
              state = State::EndUnchopped;
              break;
            }
            const char e = str[i++];
            bool known = false;
            for (const auto& code : kEscapes) {
              if (e == code[0]) {
                text += QLatin1Char(code[1]);
                known = true;
                break;
              }
            }
            if (!known && e == 'x') {
              escaped = 0;
              if (i >= size) {
                state = State::EndUnchopped;
                break;
              }
              if (hexDigit(str[i]) >= 0) {
                state = State::Hex;
                break;
              }
            } else if (!known && e >= '0' && e <= '7') {
              escaped = char16_t(e - '0');
              state = State::Octal;
              break;
            } else if (!known && (e == '\n' || e == '\r') && i < size) {
              const char next = str[i];
              if ((next == '\n' || next == '\r') && next != e) ++i;
            }
            chopLimit = text.size();
          } else if (ch == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) state = State::Blanks;
          } else if (ch == ',' && !inQuotes) {
            if (!quoted) chopBlanks(text, chopLimit);
            if (!isList) {
              isList = true;
              items.clear();
            }
            items.append(text);
            text.clear();
            quoted = false;
            ++i;
            state = State::Blanks;
          } else {
            qsizetype j = i + 1;
            while (j < size && str[j] != '\\' && str[j] != '"' && str[j] != ',') ++j;
            text += utf8(str.sliced(i, j - i));
            i = j;
          }
        }
        if (state == State::End && !quoted) chopBlanks(text, chopLimit);
        break;
      case State::Hex:
      case State::Octal: {
        if (i >= size) {
          text += QChar(escaped);
          state = State::EndUnchopped;
          break;
        }
        const int digit = state == State::Hex ? hexDigit(str[i]) : (str[i] >= '0' && str[i] <= '7' ? str[i] - '0' : -1);
        if (digit < 0) {
          text += QChar(escaped);
          state = State::Plain;
          chopLimit = text.size();
          break;
        }
        escaped = char16_t((escaped << (state == State::Hex ? 4 : 3)) + digit);
        ++i;
        break;
      }
      case State::End:
      case State::EndUnchopped:
        break;
    }
  }
  if (isList) items.append(text);
  return isList;
}

QStringList splitArgs(const QString& s, qsizetype open) {
  QStringList args;
  QString item;
  for (qsizetype i = open + 1; i < s.size(); ++i) {
    const QChar c = s.at(i);
    if (c == u')') {
      args.append(item);
    } else if (c == u' ') {
      args.append(item);
      item.clear();
    } else {
      item.append(c);
    }
  }
  return args;
}

QVariant valueOf(const QString& s) {
  if (s.startsWith(u'@')) {
    if (s.endsWith(u')')) {
      if (s.startsWith("@ByteArray("_L1)) return QVariant(QStringView(s).sliced(11).chopped(1).toLatin1());
      if (s.startsWith("@String("_L1)) return QVariant(QStringView(s).sliced(8).chopped(1).toString());
      if (s.startsWith("@Variant("_L1) || s.startsWith("@DateTime("_L1)) {
        const bool dateTime = s.at(1) == u'D';
        QByteArray bytes = QStringView(s).sliced(dateTime ? 10 : 9).toLatin1();
        QDataStream stream(&bytes, QIODevice::ReadOnly);
        stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
        QVariant v;
        stream >> v;
        return v;
      }
      if (s.startsWith("@Rect("_L1)) {
        const QStringList a = splitArgs(s, 5);
        if (a.size() == 4) return QVariant(QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt()));
      } else if (s.startsWith("@Size("_L1)) {
        const QStringList a = splitArgs(s, 5);
        if (a.size() == 2) return QVariant(QSize(a[0].toInt(), a[1].toInt()));
      } else if (s.startsWith("@Point("_L1)) {
        const QStringList a = splitArgs(s, 6);
        if (a.size() == 2) return QVariant(QPoint(a[0].toInt(), a[1].toInt()));
      } else if (s == "@Invalid()"_L1) {
        return QVariant();
      }
    }
    if (s.startsWith("@@"_L1)) return QVariant(s.sliced(1));
  }
  return QVariant(s);
}

// A list whose items are all plain texts is a list of texts; one item
// marked with @ makes it a list of values.
QVariant valueOf(const QStringList& items) {
  QStringList texts = items;
  for (QString& item : texts) {
    if (!item.startsWith(u'@')) continue;
    if (item.size() < 2 || item.at(1) != u'@') {
      QVariantList values;
      values.reserve(items.size());
      for (const QString& each : items) values.append(valueOf(each));
      return values;
    }
    item.remove(0, 1);
  }
  return texts;
}

QString textOf(const QVariant& v) {
  switch (v.metaType().id()) {
    case QMetaType::UnknownType:
      return u"@Invalid()"_s;
    case QMetaType::QByteArray: {
      const QByteArray a = v.toByteArray();
      return "@ByteArray("_L1 + QLatin1StringView(a) + u')';
    }
    case QMetaType::QKeySequence:
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Float:
    case QMetaType::Double: {
      QString s = v.toString();
      if (s.contains(QChar::Null)) return "@String("_L1 + s + u')';
      if (s.startsWith(u'@')) s.prepend(u'@');
      return s;
    }
    case QMetaType::QRect: {
      const QRect r = v.toRect();
      return QString::asprintf("@Rect(%d %d %d %d)", r.x(), r.y(), r.width(), r.height());
    }
    case QMetaType::QSize: {
      const QSize s = v.toSize();
      return QString::asprintf("@Size(%d %d)", s.width(), s.height());
    }
    case QMetaType::QPoint: {
      const QPoint p = v.toPoint();
      return QString::asprintf("@Point(%d %d)", p.x(), p.y());
    }
    default: {
      const bool dateTime = v.userType() == QMetaType::QDateTime;
      QByteArray a;
      {
        QDataStream s(&a, QIODevice::WriteOnly);
        s.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
        s << v;
      }
      return QLatin1StringView(dateTime ? "@DateTime(" : "@Variant(") + QLatin1StringView(a) + u')';
    }
  }
}

// A text as the file holds it: C escapes for control characters, quotes
// around it when it holds ";", "," or "=" or begins or ends with a blank.
// The bytes of a @ByteArray, @Variant or @DateTime stay bytes (\x escapes
// above 0x7E); any other text is UTF-8.
void escapeText(const QString& str, QByteArray& out) {
  bool needsQuotes = false;
  bool escapeNextIfDigit = false;
  const bool utf8 = !str.startsWith("@ByteArray("_L1) && !str.startsWith("@Variant("_L1) &&
                    !str.startsWith("@DateTime("_L1);
  QStringEncoder toUtf8(QStringEncoder::Utf8);
  const qsizetype startPos = out.size();
  for (const QChar qc : str) {
    const uint ch = qc.unicode();
    if (ch == ';' || ch == ',' || ch == '=') needsQuotes = true;
    if (escapeNextIfDigit && hexDigit(ch < 0x80 ? char(ch) : 'g') >= 0) {
      out += "\\x" + QByteArray::number(ch, 16);
      continue;
    }
    escapeNextIfDigit = false;
    switch (ch) {
      case '\0':
        out += "\\0";
        escapeNextIfDigit = true;
        break;
      case '\a': out += "\\a"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\v': out += "\\v"; break;
      case '"':
      case '\\':
        out += '\\';
        out += char(ch);
        break;
      default:
        if (ch <= 0x1F || (ch >= 0x7F && !utf8)) {
          out += "\\x" + QByteArray::number(ch, 16);
          escapeNextIfDigit = true;
        } else if (utf8) {
          out += toUtf8(QStringView(&qc, 1));
        } else {
          out += char(ch);
        }
    }
  }
  if (needsQuotes || (startPos < out.size() && (out.at(startPos) == ' ' || out.back() == ' '))) {
    out.insert(startPos, '"');
    out += '"';
  }
}

void escapeValue(const QVariant& value, QByteArray& out) {
  const int type = value.metaType().id();
  if (type != QMetaType::QStringList && (type != QMetaType::QVariantList || value.toList().size() == 1)) {
    escapeText(textOf(value), out);
    return;
  }
  const QVariantList items = value.toList();
  // An empty list is written as nothing at all would be.
  if (items.isEmpty()) out += "@Invalid()";
  for (qsizetype i = 0; i < items.size(); ++i) {
    if (i != 0) out += ", ";
    escapeText(textOf(items[i]), out);
  }
}

// The lines of one section (all its parts, in the order they stand) into
// `values`, each key under `section` ("name/", or "" for [General]).
void readSection(const QString& section, QByteArrayView lines, Values& values) {
  qsizetype pos = 0, start = 0, length = 0, equals = -1;
  while (nextLine(lines, pos, start, length, equals)) {
    if (equals == -1) continue;
    const QByteArrayView line = lines.sliced(start, length);
    equals -= start;
    QString key = section;
    appendKey(line.first(equals).trimmed(), key);
    QString text;
    QStringList items;
    values.insert(key, readValue(line.sliced(equals + 1), text, items) ? valueOf(items) : valueOf(text));
  }
}

}  // namespace

Values read(QByteArrayView text) {
  // Each section's lines, gathered from every part of the text where the
  // section stands and read section by section in the order of their names,
  // as Qt reads them: a key that two sections both give ("[a]" b=, and
  // [General] "a\b=") takes the value of the later name.
  QMap<QString, QByteArray> sections;
  QString section;
  qsizetype sectionStart = 0, pos = 0, start = 0, length = 0, equals = -1;
  // Qt skips a byte-order mark, though [General]'s lines before any section
  // are taken from the very start, the mark with them.
  if (text.startsWith("\xEF\xBB\xBF")) pos = 3;
  const auto closeSection = [&] {
    QByteArray& lines = sections[section];
    if (!lines.isEmpty()) lines.append('\n');
    lines += text.sliced(sectionStart, start - sectionStart);
  };
  while (nextLine(text, pos, start, length, equals)) {
    const QByteArrayView line = text.sliced(start, length);
    if (!line.startsWith('[')) continue;
    closeSection();
    qsizetype close = line.indexOf(']');
    if (close < 0) close = length;
    const QByteArrayView name = line.first(close).sliced(1).trimmed();
    section.clear();
    if (name.compare("general", Qt::CaseInsensitive) != 0) {
      if (name.compare("%general", Qt::CaseInsensitive) == 0) section = QLatin1StringView(name.sliced(1));
      else appendKey(name, section);
      section += u'/';
    }
    sectionStart = pos;
  }
  closeSection();
  Values values;
  for (auto it = sections.cbegin(); it != sections.cend(); ++it) readSection(it.key(), it.value(), values);
  return values;
}

QByteArray write(const Values& values) {
  QMap<QString, Values> sections;
  for (auto it = values.cbegin(); it != values.cend(); ++it) {
    const qsizetype slash = it.key().indexOf(u'/');
    if (slash < 0) sections[QString()].insert(it.key(), it.value());
    else sections[it.key().left(slash)].insert(it.key().sliced(slash + 1), it.value());
  }
  QByteArray out;
  for (auto s = sections.cbegin(); s != sections.cend(); ++s) {
    QByteArray name;
    escapeKey(s.key(), name);
    if (s != sections.cbegin()) out += '\n';
    if (name.isEmpty()) out += "[General]";
    else if (name.compare("general", Qt::CaseInsensitive) == 0) out += "[%General]";
    else out += '[' + name + ']';
    out += '\n';
    for (auto k = s->cbegin(); k != s->cend(); ++k) {
      escapeKey(k.key(), out);
      out += '=';
      escapeValue(k.value(), out);
      out += '\n';
    }
  }
  return out;
}

}  // namespace ui::ini
