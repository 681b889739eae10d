#pragma once
// Fonts for printed pages whose text layer reads back as the text printed.
//
// A PDF tells the character behind each glyph by a map that Qt builds from
// the font's own character map, taking the lowest character that reaches the
// glyph. A font that draws a radical and the ideograph it looks like with one
// glyph (Noto Sans CJK draws ⼀ and 一 alike) would have every 一 read back
// as ⼀, and a name or a school could not be found in the file. Pages are
// therefore printed with a copy of the font whose character map leaves each
// glyph one character to stand for.
#include <QByteArray>
#include <QString>

#include <map>

namespace platform {

// Character -> glyph, as a font's character map gives it.
using CharMap = std::map<char32_t, quint32>;

// The Unicode map of an sfnt 'cmap' table (format 12, else format 4); empty
// when the table holds neither or is damaged.
CharMap readCharMap(const QByteArray& cmap);

// `map` without the characters that would stand for a glyph in place of the
// one Chinese text holds: for each glyph reached by several characters, the
// one kept is the first in GB2312, else in GBK, else in neither (the lowest
// of its class), and every character below it that reaches the same glyph goes.
// Characters above it stay: they still draw, and read back as the kept one.
CharMap oneCharacterPerGlyph(const CharMap& map);

// The family to print `family` with: a copy of its regular (and bold) face
// registered with the application under a family name of its own, whose
// character map is oneCharacterPerGlyph() of the original's; `family` itself
// when it is not installed, its map already leaves each glyph one character,
// or no copy could be made. Made once per family; needs the application's
// font database (the GUI thread).
QString printFamily(const QString& family);

}  // namespace platform
