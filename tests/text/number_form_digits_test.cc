// The number form's digits against the C++ library's own exact expansion,
// where the library has one: the number form computes its digits itself,
// as not every C++ library formats a float with a precision.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "text/number_form.h"

namespace vornek {
namespace {

// The first seven significant digits of `magnitude`, a half in the eighth
// rounded up, trailing zeros dropped, and the power of ten of the first.
std::string librarysDigits(float magnitude) {
  char buffer[160];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                    std::chars_format::scientific, 120);
  const std::string text(buffer, result.ptr);
  const std::size_t e = text.find('e');
  int exponent = std::stoi(text.substr(e + 1));
  std::string all = text.substr(0, 1) + text.substr(2, e - 2);
  std::string digits = all.substr(0, 7);
  if (all[7] >= '5') {
    int i = 6;
    while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') {
      digits[static_cast<std::size_t>(i--)] = '0';
    }
    if (i < 0) {
      digits = "1" + digits.substr(0, 6);
      ++exponent;
    } else {
      ++digits[static_cast<std::size_t>(i)];
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return digits + "e" + std::to_string(exponent);
}

// The same read back from the number form's E notation, which shows every
// value's digits when it is far from 1.
std::string formsDigits(float magnitude) {
  const std::string shown = formatNumber(magnitude);
  const std::size_t e = shown.find('E');
  if (e == std::string::npos) return "";
  std::string digits = shown.substr(1, 1);
  if (shown[2] == '.') digits += shown.substr(3, e - 3);
  return digits + "e" + std::to_string(std::stoi(shown.substr(e + 1)));
}

TEST(NumberFormDigits, AreTheLibrarysExactExpansionRounded) {
  // Every 4099th float of the positive range, and the subnormals' edge.
  int compared = 0;
  for (std::uint64_t bits = 1; bits < 0x7f800000u; bits += 4099) {
    const auto pattern = static_cast<std::uint32_t>(bits);
    float value = 0;
    std::memcpy(&value, &pattern, sizeof value);
    if (value > 1e-8f && value < 1e7f) continue;  // shown plainly
    ASSERT_EQ(librarysDigits(value), formsDigits(value)) << pattern;
    ++compared;
  }
  EXPECT_GT(compared, 400000);
}

}  // namespace
}  // namespace vornek
