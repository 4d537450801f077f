/*
 * Builds cursor moves as CSI, a decimal count and a final byte, and parses sequences back into a
 * kind, a count and a length. The reader looks only at the front of its input, and the length it
 * returns tells a caller how far to step to get past that sequence.
 */
#include "text/screen_sequences.h"

#include <charconv>

namespace vornek {

std::string cursorMove(CursorMove move, int count) {
  return std::string(ControlSequence::kCsi) + std::to_string(count) +
         static_cast<char>(move);
}

ScreenSequence readSequence(std::string_view bytes) {
  using Kind = ScreenSequence::Kind;
  if (bytes.empty()) return {Kind::kIncomplete, 1, 0};
  if (bytes[0] != kEscapeCharacter) return {Kind::kUnknown, 1, 1};
  if (bytes.size() == 1) return {Kind::kIncomplete, 1, 1};
  if (bytes[1] != ControlSequence::kCsi[1]) return {Kind::kUnknown, 1, 1};
  // CSI, parameter and intermediate bytes, a final byte.
  std::size_t final = 2;
  // Stops at the first byte from 0x40 to 0x7e. For ESC [ 1 2 A that is index 4, so the parameters
  // are "12" and the length is 5.
  while (final < bytes.size() && (bytes[final] < 0x40 || bytes[final] > 0x7e)) {
    ++final;
  }
  if (final == bytes.size()) return {Kind::kIncomplete, 1, bytes.size()};
  const std::string_view parameters = bytes.substr(2, final - 2);
  const std::size_t length = final + 1;
  const auto plain = [&](Kind kind, std::string_view wanted) {
    return ScreenSequence{parameters == wanted ? kind : Kind::kUnknown, 1,
                          length};
  };
  const auto move = [&](Kind kind) {
    // A count left out, or 0, is 1; one of digits only.
    int count = 0;
    const char* end = parameters.data() + parameters.size();
    // from_chars would accept a leading minus sign, so the digits are checked first.
    const bool digits =
        parameters.find_first_not_of("0123456789") == std::string_view::npos;
    if (!digits || std::from_chars(parameters.data(), end, count).ptr != end) {
      return ScreenSequence{Kind::kUnknown, 1, length};
    }
    return ScreenSequence{kind, count > 0 ? count : 1, length};
  };
  switch (bytes[final]) {
    case ControlSequence::kCup.back():
      return plain(Kind::kCup, "");
    case ControlSequence::kEd.back():
      // Both erases end in J and differ only in the parameter; any other, such as "1", comes out
      // as kUnknown with its full length.
      return parameters == "2" ? plain(Kind::kEd2, "2") : plain(Kind::kEd, "");
    case static_cast<char>(CursorMove::kCuu):
      return move(Kind::kCuu);
    case static_cast<char>(CursorMove::kCud):
      return move(Kind::kCud);
    case static_cast<char>(CursorMove::kCuf):
      return move(Kind::kCuf);
    default:
      return {Kind::kUnknown, 1, length};
  }
}

}  // namespace vornek
