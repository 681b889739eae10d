#include "platform/print/print_fonts.h"

#include <gtest/gtest.h>

using platform::CharMap;
using platform::oneCharacterPerGlyph;

// Which character stands for a glyph that several reach.
TEST(PrintFonts, EachGlyphKeepsTheCharacterChineseTextHolds) {
  const CharMap map{
      {0x2F00, 5}, {0x4E00, 5},  // ⼀ drawn as 一: the radical goes
      {0x3B35, 7}, {0x80F6, 7},  // 㬵 drawn as 胶: GB2312 before a character of neither
      {0x2215, 8}, {0xFF0F, 8},  // ∕ of GBK drawn as ／ of GB2312
      {0x58AB, 9}, {0x58FF, 9},  // both of GBK only: the lower stays, the higher too
      {0x0041, 1}, {0x0410, 1},  // A and Cyrillic А: ASCII is lowest already
      {0x90DE, 3}, {0xF92C, 3},  // a compatibility form above its ideograph stays
      {0x5C0F, 4},               // 小 alone
  };
  const CharMap want{{0x4E00, 5}, {0x80F6, 7}, {0xFF0F, 8}, {0x58AB, 9}, {0x58FF, 9}, {0x0041, 1},
                     {0x0410, 1}, {0x90DE, 3}, {0xF92C, 3}, {0x5C0F, 4}};
  EXPECT_EQ(oneCharacterPerGlyph(map), want);
}
