// The columns the program gives a character against those the C library
// gives it in a UTF-8 locale, which terminals follow: the same for every
// character both know, but for the differences listed.
#include <gtest/gtest.h>
#include <locale.h>
#include <wchar.h>

#include "text/utf8.h"

namespace vornek {
namespace {

struct Difference {
  char32_t first;
  char32_t last;
  int ours;
  const char* why;
};

// Where the C library widens whole blocks beyond what Unicode's East Asian
// Width says, the program keeps to Unicode's data.
constexpr Difference kDeliberate[] = {
    {0x3248, 0x324f, 1,
     "circled numbers on black squares: ambiguous width in Unicode"},
    {0x4dc0, 0x4dff, 1, "Yijing hexagram symbols: neutral width in Unicode"},
};

const Difference* deliberate(char32_t c) {
  for (const Difference& d : kDeliberate) {
    if (c >= d.first && c <= d.last) return &d;
  }
  return nullptr;
}

// The C library's widths in C.UTF-8 while it lives.
class Utf8Locale {
 public:
  Utf8Locale() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{})) {
    if (locale_ != locale_t{}) previous_ = uselocale(locale_);
  }
  ~Utf8Locale() {
    if (locale_ == locale_t{}) return;
    uselocale(previous_);
    freelocale(locale_);
  }
  Utf8Locale(const Utf8Locale&) = delete;
  Utf8Locale& operator=(const Utf8Locale&) = delete;
  bool made() const { return locale_ != locale_t{}; }

 private:
  locale_t locale_;
  locale_t previous_{};
};

TEST(CharacterWidths, AreTheCLibrarysWhereBothKnowTheCharacter) {
  Utf8Locale utf8;
  ASSERT_TRUE(utf8.made());
  int compared = 0;
  int differences = 0;
  for (char32_t c = 0; c <= 0x10ffff; ++c) {
    if (c >= 0xd800 && c <= 0xdfff) continue;  // surrogates: no characters
    // The program keeps no control characters; the C library knows no
    // width for one it has no data for.
    const int theirs = wcwidth(static_cast<wchar_t>(c));
    if (!isPrintable(c) || theirs < 0) continue;
    ++compared;
    const int ours = columnWidth(c);
    const Difference* known = deliberate(c);
    if (known != nullptr) {
      EXPECT_EQ(known->ours, ours) << std::hex << static_cast<int>(c);
      EXPECT_NE(theirs, ours) << std::hex << static_cast<int>(c) << ", "
                              << known->why << ": no longer a difference";
      continue;
    }
    if (ours != theirs && ++differences <= 50) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<int>(c) << ": " << ours
                    << " columns, the C library's " << theirs;
    }
  }
  EXPECT_EQ(0, differences);
  // Every assigned character of the Unicode the C library knows.
  EXPECT_GT(compared, 140000);
}

}  // namespace
}  // namespace vornek
