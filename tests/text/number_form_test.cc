/*
 * Tests the text forms of numbers, formatNumber for floats and formatWholeNumber for 32-bit
 * integers. Both put a minus or a blank before the digits and a blank after them. A float gets at
 * most seven significant digits and may turn to an exponent, while an integer keeps every digit.
 * The last test ties the two together over the range where their texts must agree.
 */
#include "text/number_form.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace vornek {
namespace {

struct NumberCase {
  float value;
  const char* shown;
};

TEST(NumberForm, WritesSignDigitsAndTrailingBlank) {
  // Plain digits end at 9999999 and the exponent form begins at 10000000. Negative zero gets the
  // blank, so the sign bit alone must not decide the sign.
  const NumberCase cases[] = {
      {0.0f, " 0 "},
      {-0.0f, " 0 "},
      {5.0f, " 5 "},
      {-2.0f, "-2 "},
      {17.0f, " 17 "},
      {100.0f, " 100 "},
      {1234.0f, " 1234 "},
      {99999.0f, " 99999 "},
      {123456.0f, " 123456 "},
      {1000000.0f, " 1000000 "},
      {1234567.0f, " 1234567 "},
      {1234567.5f, " 1234568 "},
      {2000000.25f, " 2000000 "},
      {9999999.0f, " 9999999 "},
      {-1234567.0f, "-1234567 "},
      {10000000.0f, " 1E+07 "},
      {12345670.0f, " 1.234567E+07 "},
      {12345678.0f, " 1.234568E+07 "},
      {100000000.0f, " 1E+08 "},
      {2147483520.0f, " 2.147484E+09 "},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(c.shown, formatNumber(c.value)) << c.value;
  }
}

TEST(NumberForm, HalfInTheEighthDigitRoundsUp) {
  // Exact ties that printf would round to even.
  EXPECT_EQ(" 1.234567E+07 ", formatNumber(12345665.0f));
  EXPECT_EQ(" 1.234568E+07 ", formatNumber(12345675.0f));
  // Floats from 8388608 to 16777216 are whole numbers, so with the usual rounding this literal is
  // already 10000000 when formatNumber gets it.
  EXPECT_EQ(" 1E+07 ", formatNumber(9999999.5f));
  EXPECT_EQ(" 2.5 ", formatNumber(2.5f));
  EXPECT_EQ(" 12345.5 ", formatNumber(12345.5f));
  // 0.1f is 0.100000001490116..., so seven digits give .1
  EXPECT_EQ(" .1 ", formatNumber(0.1f));
  EXPECT_EQ(" 1.1 ", formatNumber(1.1f));
  // Stored as 5.5999999..., it rounds to 5.600000 at seven digits, and the closing zeros are
  // dropped.
  EXPECT_EQ(" 5.6 ", formatNumber(5.6f));
  EXPECT_EQ(" 123456.8 ", formatNumber(123456.75f));
}

TEST(NumberForm, FractionsAndTinyValues) {
  // No zero stands before the point. The plain form reaches seven decimals: .0000001 fits, but
  // .01234567 would need eight, so it takes an exponent.
  const NumberCase cases[] = {
      {0.5f, " .5 "},
      {-0.5f, "-.5 "},
      {0.25f, " .25 "},
      {51.5f, " 51.5 "},
      {-2.5f, "-2.5 "},
      {0.0000001f, " .0000001 "},
      {0.1234567f, " .1234567 "},
      {0.01234567f, " 1.234567E-02 "},
      {0.00000001f, " 1E-08 "},
      {0.000001f, " .000001 "},
      {1e-30f, " 1E-30 "},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45 "},
      {std::numeric_limits<float>::max(), " 3.402823E+38 "},
      {-1e30f, "-1E+30 "},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(c.shown, formatNumber(c.value)) << c.value;
  }
}

TEST(WholeNumberForm, WritesEveryDigit) {
  const std::pair<std::int32_t, const char*> cases[] = {
      {0, " 0 "},
      {7, " 7 "},
      {-15, "-15 "},
      {9999999, " 9999999 "},
      {-9999999, "-9999999 "},
      {10000000, " 10000000 "},
      {15000007, " 15000007 "},
      {-10000001, "-10000001 "},
      {2147483647, " 2147483647 "},
      {-2147483647 - 1, "-2147483648 "},
  };
  for (const auto& [value, shown] : cases) {
    EXPECT_EQ(shown, formatWholeNumber(value)) << value;
  }
}

TEST(WholeNumberForm, BelowTenMillionReadsAsTheNumberForm) {
  for (std::int32_t value :
       {0, 1, -1, 50, -2, 999, 123456, 1000000, 9999999, -9999999}) {
    // A float holds integers up to 16777216 exactly, so the cast loses nothing here.
    EXPECT_EQ(formatNumber(static_cast<float>(value)), formatWholeNumber(value))
        << value;
  }
}

}  // namespace
}  // namespace vornek
