/*
 * Turns a typed line into a number or a text together with a verdict. Number answers lose their
 * blanks, then go by their first character to the radix or the decimal reader; both check the
 * syntax themselves and rebuild the digits in a form that strtof accepts. Text answers are handled
 * apart, by their quotes or the lack of them. An empty result in braces means refused, the default
 * verdict.
 */
#include "text/answer_parser.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace vornek {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Lower-case ASCII letters lie 32 above their capitals; other characters pass unchanged.
char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// Converts a normalised C number text (decimal, or hexadecimal with 0x) to
// the nearest float; out-of-range magnitudes are an overflow.
NumberAnswer convert(const std::string& text) {
  char* end = nullptr;
  const float value = std::strtof(text.c_str(), &end);
  // The whole text must be consumed, or the answer is refused.
  if (end != text.c_str() + text.size()) return {AnswerVerdict::kRefused, 0};
  // strtof gives infinity for a magnitude beyond the float range.
  if (std::isinf(value)) return {AnswerVerdict::kOverflow, 0};
  return {AnswerVerdict::kAccepted, value};
}

// "&H1F" and "&O17" (the ampersand already taken off).
NumberAnswer parseRadix(std::string_view s) {
  if (s.empty()) return {};
  const char radix = upper(s[0]);
  const std::string_view digits = s.substr(1);
  if (digits.empty() || (radix != 'H' && radix != 'O')) return {};
  if (radix == 'H') {
    for (char c : digits) {
      const char u = upper(c);
      if (!isDigit(c) && !(u >= 'A' && u <= 'F')) return {};
    }
    return convert("0x" + std::string(digits));
  }
  // Octal goes to hexadecimal through its bits, so strtof rounds it once.
  std::string bits;
  // Each octal digit gives three bits: "17" becomes 001111, is padded in front to 00001111, and
  // ends as 0x0F, which is 15.
  for (char c : digits) {
    if (c < '0' || c > '7') return {};
    const int d = c - '0';
    bits += static_cast<char>('0' + ((d >> 2) & 1));
    bits += static_cast<char>('0' + ((d >> 1) & 1));
    bits += static_cast<char>('0' + (d & 1));
  }
  while (bits.size() % 4 != 0) bits.insert(bits.begin(), '0');
  std::string hex = "0x";
  for (std::size_t i = 0; i < bits.size(); i += 4) {
    const int nibble = (bits[i] - '0') * 8 + (bits[i + 1] - '0') * 4 +
                       (bits[i + 2] - '0') * 2 + (bits[i + 3] - '0');
    hex += "0123456789ABCDEF"[nibble];
  }
  return convert(hex);
}

// [sign] digits [. digits] [E|D [sign] digits], at least one mantissa digit.
NumberAnswer parseDecimal(std::string_view s) {
  std::string text;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) text += s[i++];
  int mantissaDigits = 0;
  while (i < s.size() && isDigit(s[i])) {
    text += s[i++];
    ++mantissaDigits;
  }
  if (i < s.size() && s[i] == '.') {
    text += s[i++];
    while (i < s.size() && isDigit(s[i])) {
      text += s[i++];
      ++mantissaDigits;
    }
  }
  // Refuses a lone sign or point, yet allows "5." and ".5".
  if (mantissaDigits == 0) return {};
  if (i < s.size() && (upper(s[i]) == 'E' || upper(s[i]) == 'D')) {
    // strtof does not know D as an exponent letter, so both letters become e: "1D3" is read as
    // 1e3.
    text += 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) text += s[i++];
    int exponentDigits = 0;
    while (i < s.size() && isDigit(s[i])) {
      text += s[i++];
      ++exponentDigits;
    }
    if (exponentDigits == 0) return {};
  }
  if (i != s.size()) return {};
  return convert(text);
}

}  // namespace

NumberAnswer parseNumberAnswer(std::string_view line) {
  std::string s;
  // Blanks inside the number go too, so "1 2" is read as 12.
  for (char c : line) {
    if (c != ' ') s += c;
  }
  if (s.empty()) return {AnswerVerdict::kAccepted, 0.0f};
  if (s[0] == '&') return parseRadix(std::string_view(s).substr(1));
  return parseDecimal(s);
}

TextAnswer parseTextAnswer(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos) return {AnswerVerdict::kAccepted, ""};
  std::string_view rest = line.substr(first);
  if (rest[0] == '"') {
    rest.remove_prefix(1);
    const std::size_t close = rest.find('"');
    // Without a closing quote the rest of the line is the text, trailing blanks included.
    if (close == std::string_view::npos) {
      return {AnswerVerdict::kAccepted, std::string(rest)};
    }
    if (rest.substr(close + 1).find_first_not_of(' ') !=
        std::string_view::npos) {
      return {};
    }
    return {AnswerVerdict::kAccepted, std::string(rest.substr(0, close))};
  }
  // An unquoted comma anywhere refuses the whole line; within quotes it is kept.
  if (rest.find(',') != std::string_view::npos) return {};
  // The text starts with a non-blank, so a last one is always found.
  const std::size_t last = rest.find_last_not_of(' ');
  return {AnswerVerdict::kAccepted, std::string(rest.substr(0, last + 1))};
}

}  // namespace vornek
