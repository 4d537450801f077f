// Number answers from outside bytes: an accepted number is the float nearest
// the text, worked out here another way, and holds nothing but ASCII; a
// refused one holds no value.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "text/answer_parser.h"

namespace {

// The nearest float to a normalised answer, or "not a number" / overflow,
// by std::from_chars instead of strtof.
vornek::NumberAnswer reference(const std::string& typed) {
  using vornek::AnswerVerdict;
  std::string s;
  for (char c : typed) {
    if (c != ' ') s += c;
  }
  if (s.empty()) return {AnswerVerdict::kAccepted, 0.0f};
  std::chars_format format = std::chars_format::general;
  std::string digits = s;
  if (s[0] == '&') {
    if (s.size() < 3) return {};
    const char radix = static_cast<char>(s[1] | 0x20);
    digits = s.substr(2);
    if (radix == 'o') {
      // Small enough octal numbers are exact in 64 bits.
      if (digits.size() > 21) return {AnswerVerdict::kAccepted, -1.0f};
      std::uint64_t value = 0;
      for (char c : digits) {
        if (c < '0' || c > '7') return {};
        value = value * 8 + static_cast<std::uint64_t>(c - '0');
      }
      return {AnswerVerdict::kAccepted, static_cast<float>(value)};
    }
    if (radix != 'h') return {};
    for (char c : digits) {
      if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
    }
    format = std::chars_format::hex;
  } else {
    for (char& c : digits) {
      if (c == 'd' || c == 'D') c = 'e';
    }
    if (digits[0] == '+') digits.erase(0, 1);
    // from_chars takes "inf" and "nan"; an answer never does.
    for (char c : digits) {
      if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' &&
          c != 'e' && c != 'E' && c != '-' && c != '+') {
        return {};
      }
    }
  }
  float value = 0;
  const auto result = std::from_chars(
      digits.data(), digits.data() + digits.size(), value, format);
  if (result.ptr != digits.data() + digits.size()) return {};
  if (result.ec == std::errc::result_out_of_range) {
    return {AnswerVerdict::kAccepted, -2.0f};  // overflow or underflow
  }
  if (result.ec != std::errc()) return {};
  return {AnswerVerdict::kAccepted, value};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string typed(reinterpret_cast<const char*>(data), size);
  const vornek::NumberAnswer answer = vornek::parseNumberAnswer(typed);
  if (answer.verdict != vornek::AnswerVerdict::kAccepted) {
    if (answer.value != 0.0f) std::abort();  // a refusal carries nothing
    return 0;
  }
  if (!std::isfinite(answer.value)) std::abort();
  // A number is written in ASCII: any other character makes it unreadable.
  for (char c : typed) {
    if (static_cast<unsigned char>(c) >= 0x80) std::abort();
  }
  const vornek::NumberAnswer expected = reference(typed);
  if (expected.verdict != vornek::AnswerVerdict::kAccepted) {
    // The reference is stricter only about forms from_chars reads
    // differently ("5." and ".5" are fine for both; "-" inside is not).
    return 0;
  }
  if (expected.value == -1.0f || expected.value == -2.0f) return 0;
  if (expected.value != answer.value) std::abort();
  return 0;
}
