/*
 * Decodes UTF-8 one byte at a time and measures text in screen columns. frontCharacter runs a
 * fresh decoder over the front of a text and returns one character or the bytes that form none;
 * columnsOf repeats this on the rest, counting ASCII runs whole. Widths come from two range tables
 * searched by bisection, whose order is checked at compile time.
 */
#include "text/utf8.h"

#include <algorithm>
#include <iterator>

#include "text/unicode_widths.h"

namespace vornek {

namespace {

using unicode_widths::CodeRange;
using unicode_widths::kWide;
using unicode_widths::kZeroWidth;

template <std::size_t N>
constexpr bool inOrder(const CodeRange (&ranges)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    if (ranges[i].first > ranges[i].last) return false;
    if (i > 0 && ranges[i - 1].last >= ranges[i].first) return false;
  }
  return true;
}
static_assert(inOrder(kZeroWidth), "the zero-width ranges are sorted, apart");
static_assert(inOrder(kWide), "the wide ranges are sorted and apart");

template <std::size_t N>
bool inRanges(const CodeRange (&ranges)[N], char32_t c) {
  // Finds the first range that does not end before c; as the ranges are sorted and apart, no other
  // can hold it. With 10-20 and 30-40, 25 lands on the second, which starts above it, so the
  // answer is false.
  const auto* range = std::lower_bound(
      std::begin(ranges), std::end(ranges), c,
      [](const CodeRange& r, char32_t v) { return r.last < v; });
  return range != std::end(ranges) && range->first <= c;
}

constexpr char32_t kByteOrderMark = 0xfeff;

}  // namespace

Utf8Decoder::Step Utf8Decoder::feed(unsigned char byte) {
  if (needed_ == 0) {
    bytes_.clear();
    low_ = 0x80;
    high_ = 0xbf;
    if (byte < 0x80) {
      codePoint_ = byte;
      needed_ = 0;
    } else if (byte >= 0xc2 && byte <= 0xdf) {
      codePoint_ = byte & 0x1fu;
      needed_ = 1;
    } else if (byte >= 0xe0 && byte <= 0xef) {
      codePoint_ = byte & 0x0fu;
      needed_ = 2;
      if (byte == 0xe0) low_ = 0xa0;   // no overlong forms
      if (byte == 0xed) high_ = 0x9f;  // no surrogates
    } else if (byte >= 0xf0 && byte <= 0xf4) {
      codePoint_ = byte & 0x07u;
      needed_ = 3;
      if (byte == 0xf0) low_ = 0x90;   // no overlong forms
      if (byte == 0xf4) high_ = 0x8f;  // nothing above U+10FFFF
    } else {
      return Step::kInvalid;  // a continuation byte, or no lead byte at all
    }
    bytes_ += static_cast<char>(byte);
    return needed_ == 0 ? Step::kCharacter : Step::kPending;
  }
  // The refused byte may itself begin a character, so it is not consumed; with needed_ back at 0,
  // feeding it again starts afresh.
  if (byte < low_ || byte > high_) {
    needed_ = 0;
    bytes_.clear();
    return Step::kInvalidBefore;
  }
  // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
  codePoint_ = (codePoint_ << 6) | (byte & 0x3fu);
  bytes_ += static_cast<char>(byte);
  // The narrower bounds set by some lead bytes apply to the second byte alone.
  low_ = 0x80;
  high_ = 0xbf;
  return --needed_ > 0 ? Step::kPending : Step::kCharacter;
}

TextCharacter frontCharacter(std::string_view text) {
  Utf8Decoder decoder;
  for (std::size_t i = 0; i < text.size(); ++i) {
    switch (decoder.feed(static_cast<unsigned char>(text[i]))) {
      case Utf8Decoder::Step::kPending:
        break;
      case Utf8Decoder::Step::kCharacter:
        return {text.substr(0, i + 1), decoder.codePoint(), true};
      case Utf8Decoder::Step::kInvalid:
        return {text.substr(0, i + 1), 0, false};
      case Utf8Decoder::Step::kInvalidBefore:
        // A byte was pending, so i is at least 1 and the piece is not empty; the loop in columnsOf
        // relies on this to advance.
        return {text.substr(0, i), 0, false};
    }
  }
  return {text, 0, false};  // a character cut short by the end
}

bool isPrintable(char32_t c) {
  if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) return false;
  return c != kByteOrderMark;
}

int columnWidth(char32_t c) {
  // This shortcut skips the wide table too, so it holds only while no wide range starts below the
  // first zero-width one.
  if (c < kZeroWidth[0].first) return 1;  // ASCII and Latin-1 above all
  if (inRanges(kZeroWidth, c)) return 0;
  return inRanges(kWide, c) ? 2 : 1;
}

std::size_t asciiPrefix(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && static_cast<unsigned char>(text[n]) < 0x80) ++n;
  return n;
}

int columnsOf(std::string_view text) {
  int columns = 0;
  while (!text.empty()) {
    const std::size_t ascii = asciiPrefix(text);
    columns += static_cast<int>(ascii);
    text.remove_prefix(ascii);
    if (text.empty()) break;
    const TextCharacter c = frontCharacter(text);
    columns += c.valid ? columnWidth(c.codePoint) : 1;
    text.remove_prefix(c.bytes.size());
  }
  return columns;
}

}  // namespace vornek
