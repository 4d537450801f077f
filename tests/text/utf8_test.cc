#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace vornek {
namespace {

struct FrontCase {
  std::string text;
  std::string bytes;  ///< what the first character takes
  bool valid;
  char32_t codePoint;
};

TEST(Utf8, OnlyWellFormedSequencesMakeACharacter) {
  const FrontCase cases[] = {
      {"a", "a", true, 'a'},
      {"\xc2\x80", "\xc2\x80", true, 0x80},
      {"\xc3\xa9x", "\xc3\xa9", true, 0xe9},
      {"\xe2\x82\xac", "\xe2\x82\xac", true, 0x20ac},
      {"\xed\x9f\xbf", "\xed\x9f\xbf", true, 0xd7ff},
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80", true, 0x1f600},
      {"\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf", true, 0x10ffff},
      {"\x80", "\x80", false, 0},              // a continuation byte alone
      {"\xc0\xaf", "\xc0", false, 0},          // overlong
      {"\xc1\xbf", "\xc1", false, 0},          // overlong
      {"\xe0\x80\x80", "\xe0", false, 0},      // overlong
      {"\xed\xa0\x80", "\xed", false, 0},      // a surrogate
      {"\xf0\x8f\xbf\xbf", "\xf0", false, 0},  // overlong
      {"\xf4\x90\x80\x80", "\xf4", false, 0},  // above U+10FFFF
      {"\xf5\x80", "\xf5", false, 0},
      {"\xff", "\xff", false, 0},
      {"\xc3"
       "a",
       "\xc3", false, 0},                  // cut short by another character
      {"\xe2\x82", "\xe2\x82", false, 0},  // cut short by the end
  };
  for (const FrontCase& c : cases) {
    const TextCharacter got = frontCharacter(c.text);
    EXPECT_EQ(c.bytes, got.bytes) << c.text;
    EXPECT_EQ(c.valid, got.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(c.codePoint, got.codePoint) << c.text;
    }
  }
}

TEST(Utf8, WideCharactersTakeTwoColumns) {
  const std::pair<char32_t, int> cases[] = {
      {'a', 1},
      {0xe9, 1},
      {0x20ac, 1},
      {0x10ff, 1},
      {0x1100, 2},
      {0x115f, 2},
      {0x1160, 0},
      {0x2e7f, 1},
      {0x2e80, 2},
      {0x303e, 2},
      {0x303f, 1},
      {0x3042, 2},
      {0x65e5, 2},
      {0xac00, 2},
      {0xd7a3, 2},
      {0xd7a4, 1},
      {0xff21, 2},
      {0xff61, 1},
      {0x26bd, 2},
      {0x1f600, 2},
      {0x1f650, 1},
      {0x20000, 2},
      {0x3fffd, 2},
      {0xe01f0, 1},
      {0x10ffff, 1},
      // Pictographs shown as text unless asked otherwise take one column,
      // the emoji among them two; a regional indicator alone takes one.
      {0x1f321, 1},
      {0x1f336, 1},
      {0x1f5fa, 1},
      {0x1f5fb, 2},
      {0x1f1e6, 1},
      {0x16ff0, 2},
      {0x18d00, 2},
      {0x18d08, 2},
  };
  for (const auto& [c, width] : cases) {
    EXPECT_EQ(width, columnWidth(c)) << std::hex << static_cast<int>(c);
  }
  EXPECT_EQ(7, columnsOf("a\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80\xff"));
}

TEST(Utf8, CharactersOfNoWidthTakeNoColumn) {
  const std::pair<char32_t, int> cases[] = {
      {0x02ff, 1},   // modifier letter, shown
      {0x0300, 0},   // combining grave accent, the first mark
      {0x0301, 0},   // combining acute accent
      {0x036f, 0},   // the last combining diacritical mark
      {0x0370, 1},   // a Greek letter after them
      {0x00ad, 1},   // soft hyphen: a format character that terminals show
      {0x0488, 0},   // combining cyrillic hundred thousands sign, enclosing
      {0x0600, 1},   // Arabic number sign: prepended, shown
      {0x064b, 0},   // Arabic fathatan
      {0x093f, 1},   // Devanagari vowel sign I: a spacing mark
      {0x0941, 0},   // Devanagari vowel sign U: nonspacing
      {0x1160, 0},   // Hangul medial vowel filler
      {0x11ff, 0},   // the last Hangul final consonant
      {0x1200, 1},   // Ethiopic, after them
      {0x200a, 1},   // hair space
      {0x200b, 0},   // zero-width space
      {0x200c, 0},   // zero-width non-joiner
      {0x200d, 0},   // zero-width joiner
      {0x200f, 0},   // right-to-left mark
      {0x2010, 1},   // hyphen
      {0x2060, 0},   // word joiner
      {0x20dd, 0},   // combining enclosing circle
      {0x302a, 0},   // ideographic tone mark, among the wide characters
      {0x3099, 0},   // combining kana voiced sound mark
      {0x309b, 2},   // kana voiced sound mark, spacing
      {0xd7b0, 0},   // Hangul jungseong extended B
      {0xfe0f, 0},   // variation selector 16
      {0x1f3fb, 2},  // emoji modifier: a wide character of its own
      {0xe0001, 0},  // language tag
      {0xe0100, 0},  // variation selector 17
      {0xe01ef, 0},  // variation selector 256
  };
  for (const auto& [c, width] : cases) {
    EXPECT_EQ(width, columnWidth(c)) << std::hex << static_cast<int>(c);
  }
  EXPECT_EQ(4, columnsOf("e\xcc\x81x\xe2\x80\x8b\xe6\x97\xa5\xef\xb8\x8f"));
}

TEST(Utf8, ControlCharactersAndTheByteOrderMarkAreNotPrintable) {
  for (char32_t c :
       {0x00u, 0x09u, 0x1fu, 0x7fu, 0x80u, 0x85u, 0x9fu, 0xfeffu}) {
    EXPECT_FALSE(isPrintable(c)) << static_cast<int>(c);
  }
  for (char32_t c : {0x20u, 0x7eu, 0xa0u, 0xe9u, 0x65e5u, 0x1f600u}) {
    EXPECT_TRUE(isPrintable(c)) << static_cast<int>(c);
  }
}

}  // namespace
}  // namespace vornek
