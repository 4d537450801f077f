#include "text/number_form.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace vornek {

namespace {

constexpr int kSignificantDigits = 7;

// The decimal digits of a value rounded to kSignificantDigits, trailing
// zeros dropped, and the power of ten of the first digit.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

// Rounds the exact decimal expansion of a positive finite value. Every float
// has a finite expansion of at most 112 significant digits, so asking for
// that many gives the exact digits and the rounding below is the only one.
Decimal roundToSignificant(float magnitude) {
  char buffer[160];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                              std::chars_format::scientific, 120);
  std::string text(buffer, result.ptr);
  // text is "d.ddd...e+XX"
  std::size_t e = text.find('e');
  int exponent = std::atoi(text.c_str() + e + 1);
  std::string all(1, text[0]);
  all.append(text, 2, e - 2);

  std::string digits = all.substr(0, kSignificantDigits);
  if (all[kSignificantDigits] >= '5') {
    int i = kSignificantDigits - 1;
    while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') {
      digits[static_cast<std::size_t>(i)] = '0';
      --i;
    }
    if (i < 0) {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++exponent;
    } else {
      ++digits[static_cast<std::size_t>(i)];
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return {digits, exponent};
}

std::string plainNotation(const Decimal& d, int lastPower) {
  const int n = static_cast<int>(d.digits.size());
  std::string out;
  if (lastPower >= 0) {
    out = d.digits;
    out.append(static_cast<std::size_t>(lastPower), '0');
    return out;
  }
  const int integerDigits = n + lastPower;
  if (integerDigits > 0) {
    const auto split = static_cast<std::size_t>(integerDigits);
    out.append(d.digits, 0, split);
    out += '.';
    out.append(d.digits, split);
    return out;
  }
  out = ".";
  out.append(static_cast<std::size_t>(-integerDigits), '0');
  out += d.digits;
  return out;
}

std::string exponentNotation(const Decimal& d) {
  std::string out(1, d.digits[0]);
  if (d.digits.size() > 1) {
    out += '.';
    out.append(d.digits, 1);
  }
  out += d.exponent < 0 ? "E-" : "E+";
  const int power = std::abs(d.exponent);
  if (power < 10) out += '0';
  out += std::to_string(power);
  return out;
}

}  // namespace

std::string formatNumber(float value) {
  if (value == 0.0f) return " 0 ";
  // Overflow ends a run before a value can leave the float range, so this
  // only keeps the function total.
  if (!std::isfinite(value)) return value < 0.0f ? "-INF " : " INF ";
  // A whole number of up to 7 digits, nearly every number of a sheet, is
  // its own seven significant digits, written in full.
  constexpr float kTenMillion = 10000000.0f;
  if (std::fabs(value) < kTenMillion && std::trunc(value) == value) {
    return formatWholeNumber(static_cast<std::int32_t>(value));
  }
  const Decimal d = roundToSignificant(std::fabs(value));
  const int n = static_cast<int>(d.digits.size());
  const int lastPower = d.exponent - (n - 1);
  const bool plain =
      lastPower >= -7 && lastPower <= 7 && n + lastPower <= kSignificantDigits;
  std::string out(1, value < 0.0f ? '-' : ' ');
  out += plain ? plainNotation(d, lastPower) : exponentNotation(d);
  out += ' ';
  return out;
}

std::string formatWholeNumber(std::int32_t value) {
  // Widened first, so that the lowest value has a magnitude too.
  const std::int64_t wide = value;
  std::string out(1, wide < 0 ? '-' : ' ');
  out += std::to_string(wide < 0 ? -wide : wide);
  out += ' ';
  return out;
}

}  // namespace vornek
