#include "text/number_form.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vornek {

namespace {

constexpr int kSignificantDigits = 7;

// The decimal digits of a value rounded to kSignificantDigits, trailing
// zeros dropped, and the power of ten of the first digit.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

// The exact decimal expansion of a positive finite float, computed in
// whole numbers: a float is m * 2^e with m below 2^24, so its expansion is
// the digits of m * 2^e, or of m * 5^-e with the point moved -e places.
// Zeros follow the digits, so that the digit after the seventh is always
// there.
struct Expansion {
  std::string digits;  ///< the first is not 0
  int exponent = 0;    ///< the power of ten of the first digit
};

Expansion exactExpansion(float magnitude) {
  std::uint32_t bits = 0;
  static_assert(sizeof bits == sizeof magnitude);
  std::memcpy(&bits, &magnitude, sizeof bits);
  const auto biased = static_cast<int>((bits >> 23) & 0xffu);
  std::uint32_t mantissa = bits & 0x7fffffu;
  int power = -149;  // of a subnormal's last bit
  if (biased != 0) {
    mantissa |= 0x800000u;
    power = biased - 150;
  }
  // The whole number in base 10^9, least significant limb first.
  constexpr std::uint32_t kLimb = 1000000000u;
  std::vector<std::uint32_t> limbs{mantissa % kLimb, mantissa / kLimb};
  const auto multiply = [&limbs](std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product % kLimb);
      carry = product / kLimb;
    }
    if (carry != 0) limbs.push_back(static_cast<std::uint32_t>(carry));
  };
  for (int i = 0; i < (power < 0 ? -power : power); ++i) {
    multiply(power < 0 ? 5u : 2u);
  }
  std::string digits;
  for (auto limb = limbs.rbegin(); limb != limbs.rend(); ++limb) {
    std::string part = std::to_string(*limb);
    if (!digits.empty()) digits.append(9 - part.size(), '0');
    if (!digits.empty() || *limb != 0) digits += part;
  }
  const int wholeDigits = static_cast<int>(digits.size());
  digits.append(kSignificantDigits + 1, '0');
  return {digits, wholeDigits - 1 + (power < 0 ? power : 0)};
}

// Rounds the exact decimal expansion of a positive finite value: this is
// the only rounding.
Decimal roundToSignificant(float magnitude) {
  const Expansion expansion = exactExpansion(magnitude);
  const std::string& all = expansion.digits;
  int exponent = expansion.exponent;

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
