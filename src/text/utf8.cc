#include "text/utf8.h"

#include <algorithm>
#include <iterator>

namespace vornek {

namespace {

// An inclusive range of code points.
struct CodeRange {
  char32_t first;
  char32_t last;
};

// East Asian Wide and Fullwidth characters and the emoji shown two columns
// wide, in order.
// clang-format off
constexpr CodeRange kWide[] = {
    {0x1100, 0x115f},    // Hangul initial consonants
    {0x231a, 0x231b},    // watch, hourglass
    {0x2329, 0x232a},    // angle brackets
    {0x23e9, 0x23ec}, {0x23f0, 0x23f0}, {0x23f3, 0x23f3},
    {0x25fd, 0x25fe},
    {0x2614, 0x2615},
    {0x2648, 0x2653},    // zodiac
    {0x267f, 0x267f}, {0x2693, 0x2693}, {0x26a1, 0x26a1},
    {0x26aa, 0x26ab}, {0x26bd, 0x26be}, {0x26c4, 0x26c5},
    {0x26ce, 0x26ce}, {0x26d4, 0x26d4}, {0x26ea, 0x26ea},
    {0x26f2, 0x26f3}, {0x26f5, 0x26f5}, {0x26fa, 0x26fa},
    {0x26fd, 0x26fd}, {0x2705, 0x2705}, {0x270a, 0x270b},
    {0x2728, 0x2728}, {0x274c, 0x274c}, {0x274e, 0x274e},
    {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2795, 0x2797},
    {0x27b0, 0x27b0}, {0x27bf, 0x27bf}, {0x2b1b, 0x2b1c},
    {0x2b50, 0x2b50}, {0x2b55, 0x2b55},
    {0x2e80, 0x303e},    // CJK radicals, ideographic description, symbols
    {0x3041, 0x4dbf},    // kana, bopomofo, Hangul jamo, CJK extension A
    {0x4e00, 0x9fff},    // CJK unified ideographs
    {0xa000, 0xa4cf},    // Yi
    {0xa960, 0xa97f},    // Hangul jamo extended A
    {0xac00, 0xd7a3},    // Hangul syllables
    {0xf900, 0xfaff},    // CJK compatibility ideographs
    {0xfe10, 0xfe19},    // vertical forms
    {0xfe30, 0xfe6f},    // CJK compatibility and small forms
    {0xff00, 0xff60},    // fullwidth forms
    {0xffe0, 0xffe6},    // fullwidth signs
    {0x16fe0, 0x16fe4}, {0x17000, 0x18cff}, {0x1b000, 0x1b2ff},
    {0x1f004, 0x1f004}, {0x1f0cf, 0x1f0cf}, {0x1f18e, 0x1f18e},
    {0x1f191, 0x1f19a}, {0x1f200, 0x1f202}, {0x1f210, 0x1f23b},
    {0x1f240, 0x1f248}, {0x1f250, 0x1f251}, {0x1f260, 0x1f265},
    {0x1f300, 0x1f64f},  // pictographs, emoticons
    {0x1f680, 0x1f6ff},  // transport and map symbols
    {0x1f7e0, 0x1f7eb},  // coloured circles and squares
    {0x1f900, 0x1f9ff},  // supplemental pictographs
    {0x1fa70, 0x1faff},  // pictographs extended A
    {0x20000, 0x2fffd},  // CJK extensions B to F
    {0x30000, 0x3fffd},  // CJK extension G and on
};
// clang-format on

constexpr bool inOrder() {
  for (std::size_t i = 0; i < std::size(kWide); ++i) {
    if (kWide[i].first > kWide[i].last) return false;
    if (i > 0 && kWide[i - 1].last >= kWide[i].first) return false;
  }
  return true;
}
static_assert(inOrder(), "the wide ranges are sorted and apart");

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
  if (byte < low_ || byte > high_) {
    needed_ = 0;
    bytes_.clear();
    return Step::kInvalidBefore;
  }
  codePoint_ = (codePoint_ << 6) | (byte & 0x3fu);
  bytes_ += static_cast<char>(byte);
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
  if (c < kWide[0].first) return 1;
  const auto* range = std::lower_bound(
      std::begin(kWide), std::end(kWide), c,
      [](const CodeRange& r, char32_t v) { return r.last < v; });
  return range != std::end(kWide) && range->first <= c ? 2 : 1;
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
