/*
 * Rebuilds an installed font face in memory under a new family name. printFamily() takes the raw
 * tables from Qt, readCharMap() decodes the character map, oneCharacterPerGlyph() thins it out,
 * and charMapTable() and fontFile() write the result back as bytes for Qt to register. Font data
 * is big-endian, so reads and writes go through the four small helpers. A stage that fails hands
 * on an empty map, empty bytes or a negative id, and printFamily() then stops copying.
 */
#include "platform/print/print_fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QRawFont>
#include <QtEndian>

#include <iconv.h>

#include <unordered_map>
#include <vector>

namespace platform {

namespace {

// Neither u16() nor u32() checks bounds: the caller has to know that the bytes at `at` lie inside
// the table.
quint16 u16(const QByteArray& b, qsizetype at) {
  return qFromBigEndian<quint16>(reinterpret_cast<const uchar*>(b.constData()) + at);
}
quint32 u32(const QByteArray& b, qsizetype at) {
  return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(b.constData()) + at);
}
void put16(QByteArray& b, quint16 v) {
  uchar c[2];
  qToBigEndian(v, c);
  b.append(reinterpret_cast<const char*>(c), 2);
}
void put32(QByteArray& b, quint32 v) {
  uchar c[4];
  qToBigEndian(v, c);
  b.append(reinterpret_cast<const char*>(c), 4);
}

bool readFormat12(const QByteArray& t, qsizetype at, CharMap* out) {
  if (at + 16 > t.size()) return false;
  const quint32 groups = u32(t, at + 12);
  // Dividing the bytes left, rather than multiplying the count, cannot overflow on a huge count:
  // 40 bytes after the header allow at most 3 groups.
  if (groups > quint32((t.size() - at - 16) / 12)) return false;
  for (quint32 i = 0; i < groups; ++i) {
    const qsizetype g = at + 16 + qsizetype(i) * 12;
    const quint32 first = u32(t, g), last = u32(t, g + 4), glyph = u32(t, g + 8);
    // The upper limit also bounds the loop below: with `last` at 0xFFFFFFFF, `c <= last` would
    // never become false.
    if (last < first || last > 0x10FFFF) return false;
    // Glyphs run on with the characters: first 0x4E00 and glyph 100 give 0x4E02 glyph 102. Glyph 0
    // means "missing" and is not entered.
    for (quint32 c = first; c <= last; ++c)
      if (glyph + (c - first)) (*out)[c] = glyph + (c - first);
  }
  return true;
}

bool readFormat4(const QByteArray& t, qsizetype at, CharMap* out) {
  if (at + 14 > t.size()) return false;
  // The table stores twice the segment count. Four parallel arrays follow, with two spare bytes
  // after the first: for 2 segments at 0 they start at 14, 20, 24 and 28.
  const int segs = u16(t, at + 6) / 2;
  const qsizetype ends = at + 14, starts = ends + 2 * segs + 2, deltas = starts + 2 * segs,
                  offsets = deltas + 2 * segs;
  if (offsets + 2 * segs > t.size()) return false;
  for (int i = 0; i < segs; ++i) {
    const quint16 first = u16(t, starts + 2 * i), last = u16(t, ends + 2 * i);
    const quint16 delta = u16(t, deltas + 2 * i), offset = u16(t, offsets + 2 * i);
    // 0xFFFF only closes the segment list and is no character. `c` is 32 bits wide so that
    // counting up to it cannot wrap.
    for (quint32 c = first; c <= last && c != 0xFFFF; ++c) {
      quint32 glyph = 0;
      if (offset == 0) {
        // The delta works modulo 65536, which is how it goes downwards: 0x4E00 + 0xB264 = 0x10064,
        // masked to glyph 0x64.
        glyph = (c + delta) & 0xFFFF;
      } else {
        // The offset counts bytes from its own entry in the offsets array, not from the start of
        // the table.
        const qsizetype g = offsets + 2 * i + offset + 2 * (c - first);
        if (g + 2 > t.size()) return false;
        glyph = u16(t, g);
        // Zero must stay zero here; adding the delta would turn a missing glyph into a real one.
        if (glyph) glyph = (glyph + delta) & 0xFFFF;
      }
      if (glyph) (*out)[c] = glyph;
    }
  }
  return true;
}

// Whether a character has a code in an encoding; one converter for many.
class Encodes {
 public:
  // The byte order is named so that input needs no byte order mark. If the converter cannot be
  // opened, operator() answers false for each character.
  explicit Encodes(const char* encoding) : cd_(iconv_open(encoding, "UTF-32LE")) {}
  ~Encodes() {
    if (cd_ != iconv_t(-1)) iconv_close(cd_);
  }
  // A copy would close the same converter a second time.
  Encodes(const Encodes&) = delete;
  Encodes& operator=(const Encodes&) = delete;
  bool operator()(char32_t c) const {
    if (cd_ == iconv_t(-1)) return false;
    // Returns the converter to its initial state, so that one character's result does not depend
    // on the one before.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    const uchar in[4] = {uchar(c), uchar(c >> 8), uchar(c >> 16), uchar(c >> 24)};
    char out[16];
    char* inp = reinterpret_cast<char*>(const_cast<uchar*>(in));
    char* outp = out;
    size_t inLeft = 4, outLeft = sizeof out;
    return iconv(cd_, &inp, &inLeft, &outp, &outLeft) != size_t(-1) && inLeft == 0;
  }

 private:
  iconv_t cd_;
};

QByteArray charMapTable(const CharMap& map) {
  QByteArray groups;
  quint32 count = 0;
  for (auto it = map.begin(); it != map.end();) {
    const char32_t first = it->first;
    const quint32 glyph = it->second;
    char32_t last = first;
    // A group goes on only while character and glyph both rise by one: 65→10, 66→11, 68→13 gives
    // the groups 65–66 from 10 and 68–68 from 13.
    for (++it; it != map.end() && it->first == last + 1 && it->second == glyph + (last + 1 - first); ++it)
      last = it->first;
    put32(groups, first);
    put32(groups, last);
    put32(groups, glyph);
    ++count;
  }
  QByteArray t;
  put16(t, 0);  // version
  put16(t, 2);
  // Unicode full repertoire, and the same for Windows: one subtable for both.
  for (quint16 platform : {0, 3}) {
    put16(t, platform);
    put16(t, platform == 0 ? 4 : 10);
    // Both records point just past themselves: 4 header bytes and two records of 8 make 20.
    put32(t, 20);
  }
  put16(t, 12);
  put16(t, 0);
  // The length counts the 16-byte header too, so three groups give 52.
  put32(t, 16 + 12 * count);
  put32(t, 0);  // language
  put32(t, count);
  return t + groups;
}

QByteArray nameTable(const QString& family, const QString& style) {
  QString postScript;
  for (const QChar ch : family + QLatin1Char('-') + style)
    if (ch.isLetterOrNumber() && ch.unicode() < 0x80) postScript += ch;
    else if (ch == QLatin1Char('-')) postScript += ch;
  // Records must stand in ascending id order. The PostScript name keeps ASCII letters, digits and
  // hyphens only, so "Noto Sans CJK SC Print" in bold becomes "NotoSansCJKSCPrint-Bold".
  const QList<std::pair<quint16, QString>> names{{1, family},
                                                  {2, style},
                                                  {3, family + QLatin1Char(' ') + style},
                                                  {4, family + QLatin1Char(' ') + style},
                                                  {6, postScript}};
  QByteArray strings, t;
  put16(t, 0);
  put16(t, quint16(names.size()));
  put16(t, quint16(6 + 12 * names.size()));
  for (const auto& [id, text] : names) {
    QByteArray utf16;
    for (const QChar ch : text) put16(utf16, ch.unicode());
    put16(t, 3);
    put16(t, 1);
    put16(t, 0x409);
    put16(t, id);
    put16(t, quint16(utf16.size()));
    // Taken before the text is appended, so it is where this text starts within the strings.
    put16(t, quint16(strings.size()));
    strings += utf16;
  }
  return t + strings;
}

quint32 checkSum(const QByteArray& data) {
  quint32 sum = 0;
  QByteArray padded = data;
  while (padded.size() % 4) padded.append('\0');
  // The sum wraps at 32 bits, as the format wants. Five bytes are padded to eight and added as two
  // words.
  for (qsizetype i = 0; i < padded.size(); i += 4) sum += u32(padded, i);
  return sum;
}

// Every table a face may draw with; missing ones are left out.
constexpr const char* kTables[] = {
    "BASE", "CBDT", "CBLC", "CFF ", "CFF2", "COLR", "CPAL", "EBDT", "EBLC", "EBSC", "GDEF", "GPOS",
    "GSUB", "HVAR", "JSTF", "LTSH", "MATH", "MVAR", "OS/2", "STAT", "SVG ", "VDMX", "VORG", "VVAR",
    "avar", "cvar", "cvt ", "fpgm", "fvar", "gasp", "glyf", "gvar", "hdmx", "head", "hhea", "hmtx",
    "kern", "loca", "maxp", "post", "prep", "vhea", "vmtx"};

// The face's tables with `cmap` and a name table of its own, as one font file.
QByteArray fontFile(const QRawFont& raw, const QByteArray& cmap, const QString& family,
                    const QString& style) {
  // The map's order matters: the table directory must be sorted by tag, and the directory and data
  // loops below must walk the tables alike for the offsets to hold.
  std::map<QByteArray, QByteArray> tables;
  for (const char* tag : kTables)
    if (QByteArray t = raw.fontTable(tag); !t.isEmpty()) tables[QByteArray(tag, 4)] = t;
  if (!tables.count("head") || tables["head"].size() < 12 || !tables.count("maxp")) return {};
  tables["cmap"] = cmap;
  tables["name"] = nameTable(family, style);
  tables["head"].replace(8, 4, QByteArray(4, '\0'));  // the whole file's sum comes after

  const auto n = quint16(tables.size());
  // Search hints for the directory, from the largest power of two not above n: 17 tables give 16
  // and log2 4, written as 256, 4 and 16.
  quint16 power = 1, log2 = 0;
  while (power * 2 <= n) power *= 2, ++log2;
  QByteArray file;
  put32(file, tables.count("CFF ") || tables.count("CFF2") ? 0x4F54544F : 0x00010000);
  put16(file, n);
  put16(file, power * 16);
  put16(file, log2);
  put16(file, n * 16 - power * 16);
  quint32 offset = 12 + 16 * n;
  for (const auto& [tag, data] : tables) {
    file += tag;
    put32(file, checkSum(data));
    put32(file, offset);
    put32(file, quint32(data.size()));
    // Rounds up to four bytes, just as the data is padded below: a 10-byte table moves the next
    // one by 12, while its entry still says 10.
    offset += (data.size() + 3) & ~3;
  }
  qsizetype headAt = 0;
  for (const auto& [tag, data] : tables) {
    if (tag == "head") headAt = file.size();
    file += data;
    while (file.size() % 4) file.append('\0');
  }
  uchar adjust[4];
  // Summed while the field in `head` is still zero; with the difference filled in, the whole file
  // adds up to the constant.
  qToBigEndian(quint32(0xB1B0AFBA - checkSum(file)), adjust);
  file.replace(headAt + 8, 4, reinterpret_cast<const char*>(adjust), 4);
  return file;
}

}  // namespace

CharMap readCharMap(const QByteArray& t) {
  if (t.size() < 4) return {};
  const int n = u16(t, 2);
  if (4 + 8 * n > t.size()) return {};
  qsizetype full = -1, basic = -1;
  for (int i = 0; i < n; ++i) {
    const quint16 platform = u16(t, 4 + 8 * i), encoding = u16(t, 6 + 8 * i);
    const quint32 at = u32(t, 8 + 8 * i);
    if (at + 2 > quint32(t.size())) continue;
    const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
    if (!unicode) continue;
    const quint16 format = u16(t, at);
    if (format == 12 && full < 0) full = at;
    if (format == 4 && basic < 0) basic = at;
  }
  CharMap map;
  if (full >= 0 && readFormat12(t, full, &map)) return map;
  // A damaged format 12 table may have filled part of the map before it was refused.
  map.clear();
  if (basic >= 0 && readFormat4(t, basic, &map)) return map;
  return {};
}

CharMap oneCharacterPerGlyph(const CharMap& map) {
  std::unordered_map<quint32, std::vector<char32_t>> byGlyph;
  for (const auto& [c, g] : map) byGlyph[g].push_back(c);
  CharMap out = map;
  const Encodes inGb2312("GB2312"), inGbk("GBK");
  for (const auto& [g, chars] : byGlyph) {
    if (chars.size() < 2) continue;
    // Characters come in ascending order: the first of the best class wins.
    char32_t kept = chars.front();
    // Worse than any real class, so the first character is always taken. For U+2F00 and U+4E00 on
    // one glyph, the first is held at class 2, then the second replaces it at class 0 and U+2F00
    // is erased.
    int keptClass = 3;
    for (const char32_t c : chars) {
      const int k = inGb2312(c) ? 0 : inGbk(c) ? 1 : 2;  // ASCII is in GB2312
      if (k < keptClass) kept = c, keptClass = k;
    }
    for (const char32_t c : chars)
      if (c < kept) out.erase(c);
  }
  return out;
}

QString printFamily(const QString& family) {
  // Holds failures as well: a family that got no copy maps to itself and is not tried again.
  static QHash<QString, QString> made;
  if (const auto it = made.constFind(family); it != made.constEnd()) return *it;
  QString chosen = family;
  if (QGuiApplication::instance() && QFontDatabase::families().contains(family)) {
    const QString copy = family + QStringLiteral(" Print");
    QByteArray regularName;
    // The regular face first: without its copy, no copy is used.
    for (const bool bold : {false, true}) {
      QFont font(family);
      font.setBold(bold);
      const QRawFont raw = QRawFont::fromFont(font);
      // Qt may answer with a substitute font, and its glyphs must not be registered as a copy of
      // this family.
      if (!raw.isValid() || raw.familyName() != family) break;
      const QByteArray name = raw.fontTable("name");
      if (bold && name == regularName) break;  // no bold face of its own: Qt makes one
      regularName = name;
      const CharMap map = readCharMap(raw.fontTable("cmap"));
      const CharMap single = oneCharacterPerGlyph(map);
      if (map.empty() || single == map) break;  // nothing to mend
      const QByteArray file = fontFile(raw, charMapTable(single), copy,
                                       bold ? QStringLiteral("Bold") : QStringLiteral("Regular"));
      // Leaving the loop in the bold round keeps the regular copy already chosen; leaving it in
      // the regular round keeps the original family.
      if (file.isEmpty()) break;
      const int id = QFontDatabase::addApplicationFontFromData(file);
      // Qt reads the family from the new name table; printing asks for the copy by that name, so
      // it has to be found there.
      if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(copy)) break;
      chosen = copy;
    }
  }
  made.insert(family, chosen);
  return chosen;
}

}  // namespace platform
