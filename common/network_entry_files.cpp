/*
 * Writes and reads the two text files of network entry, a school's options file and a unit's entry
 * file, and builds the names and addresses they go by. Both composers check the values for
 * separator characters before writing, because the readers cut the text by plain searches for
 * markers, commas and semicolons and know no escaping. Composed text goes through encodeEntryFile
 * to become GBK bytes; bytes read go through decodeEntryFile before the section readers. Writers
 * and readers share the marker constants and the order of sections, so a change to the format has
 * to be made on both sides together.
 */
#include "common/network_entry_files.h"

#include <QHash>

#include "common/entry_password_token.h"
#include "platform/net/net.h"
#include "platform/text/basic.h"
#include "platform/text/gbk.h"
#include "platform/ui/settings_store.h"

namespace common {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Takes out line ends anywhere in the string and leaves blanks alone. List sections need it
// because the first item still carries the marker's line end and the last one the line ends before
// the next marker.
QString removeCrLf(QString s) {
  s.remove(QLatin1Char('\r'));
  s.remove(QLatin1Char('\n'));
  return s;
}

QString breakingMessage(const QString& kind, const QString& value, const QString& file) {
  return kind + QStringLiteral("“") + value + QStringLiteral("”中含有 [ ] , ; 或换行，不能写入") +
         file + QStringLiteral("，请改正后再试！");
}

const QString kOptionsFileWord = QStringLiteral("报名选项文件");

// The first value of the list that would break the file, with its kind.
bool firstBreaking(const QStringList& values, const QString& kind, QString* refusal) {
  // Stops at the first hit and leaves *refusal untouched when there is none, so chained calls
  // report one value, in the order of the calls.
  for (const QString& v : values) {
    if (breaksEntryFile(v)) {
      *refusal = breakingMessage(kind, v, kOptionsFileWord);
      return true;
    }
  }
  return false;
}

// A one-line value (the school, a limit): its section trimmed of blanks and
// line breaks, and of nothing else.
QString lineValue(const QString& text, const QString& marker, const QString& next) {
  QString s = sectionText(text, marker, next);
  // The two indexes close in from both ends; for a section of nothing but blanks they meet and the
  // result is empty.
  qsizetype b = 0, e = s.size();
  auto ws = [](QChar c) { return c == u' ' || c == u'\r' || c == u'\n'; };
  while (b < e && ws(s[b])) ++b;
  while (e > b && ws(s[e - 1])) --e;
  return s.mid(b, e - b);
}

// Splitting an empty section yields one empty item, so a missing marker gives a list with one
// empty string, not an empty list.
QStringList listOf(const QString& text, const QString& marker, const QString& next) {
  QStringList items = sectionText(text, marker, next).split(QLatin1Char(','));
  for (QString& item : items) item = removeCrLf(item);
  return items;
}

}  // namespace

// Unit "A" gives "[A名单]", which both opens and closes the unit's name block. It cannot be confused
// with unitEntryMarker's "[A]", where the bracket closes right after the name.
QString namePoolMarker(const QString& unit) {
  return QLatin1Char('[') + unit + QStringLiteral("名单]");
}

QString unitEntryMarker(const QString& unit) { return QLatin1Char('[') + unit + QLatin1Char(']'); }

QString entryFolderName(const QString& school) { return school + QStringLiteral("报名目录"); }

QString localOptionsFileName(const QString& school) { return school + kOptionsFileName; }

QString unitEntryFileName(const QString& unit) { return unit + QStringLiteral(".txt"); }

// Two dots are refused wherever they stand, so "a..b" fails while "a.b" passes. An empty name
// passes, so a caller that needs one has to test for that itself.
bool unfitForFileName(const QString& name) {
  if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QStringLiteral(".."))) {
    return true;
  }
  for (QChar c : name) {
    if (c.category() == QChar::Other_Control) return true;
  }
  return false;
}

QString schoolNameRefusal(const QString& school) {
  if (!unfitForFileName(school)) return QString();
  return QStringLiteral("校名“") + school +
         QStringLiteral("”中含有 / \\ .. 或控制字符，不能用作文件名和服务器目录名，请改正！");
}

// These characters are the file's own structure: brackets for markers, commas between fields,
// semicolons after entries, line ends between lines. Full-width forms such as "，" are different
// characters and pass, as does an empty value.
bool breaksEntryFile(const QString& value) {
  for (QChar c : value) {
    if (c == u'[' || c == u']' || c == u',' || c == u';' || c == u'\r' || c == u'\n') return true;
  }
  return false;
}

// A default-constructed struct supplies the fallback for a key the store does not have, so the
// default values are kept in one place.
NetEntrySettings netEntrySettings(const ui::SettingsStore& store) {
  const NetEntrySettings defaults;
  NetEntrySettings s;
  s.defaultServer = store.text(kDefaultServerKey, defaults.defaultServer);
  s.defaultFtpUser = store.text(kDefaultFtpUserKey, defaults.defaultFtpUser);
  s.defaultFtpPassword = store.text(kDefaultFtpPasswordKey, defaults.defaultFtpPassword);
  s.indexMarker = store.text(kIndexMarkerKey, defaults.indexMarker);
  s.pathEncoding = store.text(kPathEncodingKey, QString::fromLatin1(defaults.pathEncoding)).toLatin1();
  s.timeoutSec = store.number(kTimeoutKey, defaults.timeoutSec);
  // Zero or a negative timeout falls back to the default.
  if (s.timeoutSec <= 0) s.timeoutSec = defaults.timeoutSec;
  // Port 0 stands for not set; serverWithPort then leaves the address without a port.
  s.httpPort = store.number(kHttpPortKey, 0);
  s.ftpPort = store.number(kFtpPortKey, 0);
  return s;
}

// "host" with 8080 gives "host:8080". An address that already contains a colon keeps what was
// typed, and a port outside 1 to 65535 is ignored.
QString serverWithPort(const QString& server, int port) {
  if (port <= 0 || port > 65535 || server.contains(QLatin1Char(':'))) return server;
  return server + QLatin1Char(':') + QString::number(port);
}

QString serverAddressRefusal(const QString& address) {
  if (!address.startsWith(QStringLiteral("www."))) return QStringLiteral("服务器地址须以www.开头。");
  if (!address.mid(4).contains(QLatin1Char('.'))) return QStringLiteral("服务器地址须至少包含两个 . 符");
  return QString();
}

// Folder and file name are encoded one at a time so that the slashes between them remain
// separators. *url is written only when both succeed; otherwise the encoder has filled *error. The
// server goes in as given, port included.
bool entryFileUrl(const QString& server, const QString& school, const QString& fileName,
                  const QByteArray& encoding, QString* url, QString* error) {
  QByteArray folder, file;
  if (!platform::net::percentEncodeSegment(entryFolderName(school), encoding, &folder, error) ||
      !platform::net::percentEncodeSegment(fileName, encoding, &file, error)) {
    return false;
  }
  *url = QStringLiteral("http://") + server + QLatin1Char('/') + QString::fromLatin1(folder) +
         QLatin1Char('/') + QString::fromLatin1(file);
  return true;
}

// The same address with the names left readable, not percent-encoded as in entryFileUrl.
QString entryFileAddress(const QString& server, const QString& school, const QString& fileName) {
  return QStringLiteral("http://") + server + QLatin1Char('/') + entryFolderName(school) + QLatin1Char('/') +
         fileName;
}

QString indexPageUrl(const QString& server) {
  return QStringLiteral("http://") + server + QLatin1Char('/') + kIndexPage;
}

QStringList entryFilePath(const QString& school, const QString& fileName) {
  return {kWebRoot, entryFolderName(school), fileName};
}

// All checks run before the first line is composed, so a refusal comes with empty text. Callers
// should look at refusal first.
ComposedFile composeEntryOptions(const EntryOptions& o) {
  ComposedFile out;
  if (breaksEntryFile(o.school)) {
    out.refusal = breakingMessage(QStringLiteral("校名"), o.school, kOptionsFileWord);
    return out;
  }
  if (firstBreaking(o.eventCodes, QStringLiteral("项目码"), &out.refusal) ||
      firstBreaking(o.groupCodes, QStringLiteral("组码"), &out.refusal) ||
      firstBreaking(o.unitNames, QStringLiteral("单位名称"), &out.refusal)) {
    return out;
  }
  // Holds the trimmed names at the same indexes as o.passwords; the writing loop below relies on
  // that. The trimmed form is checked because it is the one written.
  QStringList passwordUnits;
  if (o.unitTableHasRows) {
    for (const UnitPasswordRow& row : o.passwords) passwordUnits << basic::Trim(row.unitName);
    if (firstBreaking(passwordUnits, QStringLiteral("单位名称"), &out.refusal)) return out;
  }
  // The pool grouped by unit once, so a large pool is not scanned per unit.
  QHash<QString, QStringList> pool;
  // Rows are matched by the exact unit name. A row whose unit is not in unitNames is neither
  // checked nor written, and names within a unit keep their table order.
  if (o.namePoolHasRows) {
    for (const NamePoolRow& row : o.namePool) pool[row.unit] << row.name;
    for (const QString& unit : o.unitNames) {
      if (firstBreaking(pool.value(unit), QStringLiteral("名单姓名"), &out.refusal)) return out;
    }
  }

  QString t;
  // The order of these sections is part of the format: readEntryOptions ends each one at the
  // marker expected next.
  t += kSchoolMarker + kCrLf + o.school + kCrLf + kCrLf;
  t += kEventsMarker + kCrLf + o.eventCodes.join(QLatin1Char(',')) + kCrLf + kCrLf;
  t += kGroupsMarker + kCrLf + o.groupCodes.join(QLatin1Char(',')) + kCrLf + kCrLf;
  t += kUnitsMarker + kCrLf + o.unitNames.join(QLatin1Char(',')) + kCrLf;
  t += kUpperLimitMarker + kCrLf + QString::number(o.upperLimit) + kCrLf;
  t += kLowerLimitMarker + kCrLf + QString::number(o.lowerLimit) + kCrLf;
  t += kEventsPerAthleteMarker + kCrLf + QString::number(o.eventsPerAthlete) + kCrLf;
  // Has to follow the limits, since readEntryOptions takes everything before the password marker
  // as the part to show.
  if (o.unitTableHasRows) {
    t += kPasswordMarker + kCrLf;
    for (qsizetype i = 0; i < o.passwords.size(); ++i) {
      const QString& unit = passwordUnits[i];
      // unitPasswordAccepted rebuilds this line, "unit,token;", and compares it whole, so the
      // separators here and there must stay identical.
      t += unit + QLatin1Char(',') +
           entryPasswordToken(o.school, unit, basic::Trim(o.passwords[i].password)) +
           QLatin1Char(';') + kCrLf;
    }
  }
  if (o.namePoolHasRows) {
    for (const QString& unit : o.unitNames) {
      const QString marker = namePoolMarker(unit);
      t += marker + kCrLf;
      // The last name gets a comma too; namePoolOf counts on it when it drops the piece after the
      // final comma. A unit without names still gets its pair of markers, which reads back as an
      // empty list.
      for (const QString& name : pool.value(unit)) t += name + QLatin1Char(',');
      t += kCrLf + marker + kCrLf;
    }
  }
  out.text = t;
  return out;
}

bool isEntryOptionsText(const QString& text) { return text.contains(kEventsMarker); }

// Returns the text after the first marker up to next, or to the end when next is empty or not
// found; a missing marker gives an empty result. The search for next begins behind the marker, so
// passing the same string twice yields a block enclosed by two equal markers.
QString sectionText(const QString& text, const QString& marker, const QString& next) {
  const qsizetype at = text.indexOf(marker);
  if (at < 0) return QString();
  const qsizetype from = at + marker.size();
  const qsizetype to = next.isEmpty() ? -1 : text.indexOf(next, from);
  return to < 0 ? text.mid(from) : text.mid(from, to - from);
}

EntryOptionsRead readEntryOptions(const QString& text) {
  EntryOptionsRead r;
  const qsizetype at = text.indexOf(kPasswordMarker);
  r.shown = at < 0 ? text : text.left(at);
  // composeEntryOptions writes the password marker once, so this part runs to the end of the text
  // and takes in the name blocks as well. Those lines hold no semicolon and so cannot equal a
  // password key.
  if (at >= 0) r.passwordPart = sectionText(text, kPasswordMarker, kPasswordMarker);
  // The lists and limits are read from the shown text only, so neither the
  // password lines nor the name blocks can enter them.
  r.school = lineValue(r.shown, kSchoolMarker, kEventsMarker);
  r.events = listOf(r.shown, kEventsMarker, kGroupsMarker);
  r.groups = listOf(r.shown, kGroupsMarker, kUnitsMarker);
  r.units = listOf(r.shown, kUnitsMarker, kUpperLimitMarker);
  r.upperLimit = basic::Val(lineValue(r.shown, kUpperLimitMarker, kLowerLimitMarker));
  r.lowerLimit = basic::Val(lineValue(r.shown, kLowerLimitMarker, kEventsPerAthleteMarker));
  // The last of the shown sections: with no next marker it reads to the end of r.shown, which
  // stops before the passwords.
  r.eventsPerAthlete = basic::Val(lineValue(r.shown, kEventsPerAthleteMarker, QString()));
  return r;
}

// An empty token is turned away first, so a line "unit,;" cannot be matched. Splitting at LF and
// dropping one CR accepts files with either line end.
bool unitPasswordAccepted(const QString& passwordPart, const QString& school,
                          const QString& unit, const QString& typedPassword) {
  const QString token = entryPasswordToken(school, unit, typedPassword);
  if (token.isEmpty()) return false;
  // A whole line must match: found anywhere in a line, the key of a unit
  // whose name ends another's would let it in with that unit's password.
  const QString key = unit + QLatin1Char(',') + token + QLatin1Char(';');
  for (QStringView line : QStringView(passwordPart).split(QLatin1Char('\n'))) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (line == key) return true;
  }
  return false;
}

// Needs the full options text, not the shown part, because the name blocks stand after the
// passwords. A block CR LF "n1,n2," CR LF splits into three pieces; the last is just the line end
// and is removed, and the rest lose their line breaks.
QStringList namePoolOf(const QString& optionsText, const QString& unit) {
  const QString marker = namePoolMarker(unit);
  if (!optionsText.contains(marker)) return {};
  QStringList names = sectionText(optionsText, marker, marker).split(QLatin1Char(','));
  names.removeLast();
  for (QString& n : names) n = removeCrLf(n);
  return names;
}

// Without entries the file is the two marker lines alone, which unitEntryItems reads back as an
// empty list.
ComposedFile composeUnitEntryFile(const QString& unit, const QVector<UnitEntry>& entries) {
  ComposedFile out;
  const QString fileWord = QStringLiteral("单位报名文件");
  if (breaksEntryFile(unit)) {
    out.refusal = breakingMessage(QStringLiteral("单位名称"), unit, fileWord);
    return out;
  }
  for (const UnitEntry& e : entries) {
    // Pairs a label with a pointer to the field, so one loop checks the three in order and the
    // refusal names the right kind. The pointers refer to e and are used only while it is in
    // scope.
    const std::pair<QString, const QString*> fields[] = {
        {QStringLiteral("项目"), &e.event}, {QStringLiteral("姓名"), &e.name},
        {QStringLiteral("分组"), &e.group}};
    for (const auto& [kind, value] : fields) {
      if (breaksEntryFile(*value)) {
        out.refusal = breakingMessage(kind, *value, fileWord);
        return out;
      }
    }
  }
  const QString marker = unitEntryMarker(unit);
  QString t = marker + kCrLf;
  for (const UnitEntry& e : entries) {
    t += e.event + QLatin1Char(',') + e.name + QLatin1Char(',') + e.group + QLatin1Char(';') + kCrLf;
  }
  t += marker + kCrLf;
  out.text = t;
  return out;
}

namespace {
// Where the first line that is a bracketed marker begins (a line after the
// first line end of `body`); -1 when there is none. No entry value can hold
// a bracket, so such a line opens another block.
qsizetype firstMarkerLine(const QString& body) {
  // The body starts on the marker's own line, so the search begins behind the first line end. For
  // CR LF "01,n,g;" CR LF "[B]" the lines start at 2 and 11, and 11 is returned. A bare "[]" is
  // too short to count.
  qsizetype lineEnd = body.indexOf(QLatin1Char('\n'));
  while (lineEnd >= 0) {
    const qsizetype start = lineEnd + 1;
    lineEnd = body.indexOf(QLatin1Char('\n'), start);
    QStringView line = QStringView(body).mid(start, lineEnd < 0 ? -1 : lineEnd - start);
    if (line.endsWith(u'\r')) line.chop(1);
    if (line.size() > 2 && line.startsWith(u'[') && line.endsWith(u']')) return start;
  }
  return -1;
}
}  // namespace

QStringList unitEntryItems(const QString& text, const QString& unit) {
  const QString marker = unitEntryMarker(unit);
  if (!text.contains(marker)) return {};
  QString body = sectionText(text, marker, marker);
  // A block whose closing marker is missing ends where another unit's block
  // opens; that marker line is never read as an entry.
  const qsizetype next = firstMarkerLine(body);
  if (next >= 0) body.truncate(next);
  // Done after the marker search, which needs the line ends to find where a line starts.
  body.remove(kCrLf);
  if (body.isEmpty()) return {};
  QStringList items = body.split(QLatin1Char(';'));
  // Entries end with a semicolon, so the last piece is empty in a complete block. In one that was
  // cut short it is the unfinished entry, which is dropped here and not counted in skipped.
  items.removeLast();
  return items;
}

// "01,n1" has two fields and is counted in skipped, so the caller can report it; fields past the
// third are ignored.
UnitEntriesRead readUnitEntries(const QString& text, const QString& unit) {
  UnitEntriesRead r;
  for (const QString& item : unitEntryItems(text, unit)) {
    const QStringList f = item.split(QLatin1Char(','));
    if (f.size() < 3) {
      ++r.skipped;
      continue;
    }
    r.entries.push_back({f[0], f[1], f[2]});
  }
  return r;
}

// error may be null when the caller needs just the result; bytes is handed on unchecked.
// decodeEntryFile mirrors this in the other direction.
bool encodeEntryFile(const QString& text, QByteArray* bytes, QString* error) {
  gbk::Error e;
  if (gbk::encode(text, bytes, &e)) return true;
  if (error) *error = e.message;
  return false;
}

bool decodeEntryFile(const QByteArray& bytes, QString* text, QString* error) {
  gbk::Error e;
  if (gbk::decode(bytes, text, &e)) return true;
  if (error) *error = e.message;
  return false;
}

}  // namespace common
