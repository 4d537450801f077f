/*
 * Alternates between cutting buffered bytes and calling `fill` until a line, a break or the end of
 * input decides the result.
 */
#include "console/line_mode.h"

namespace vornek {

KeyboardLine readLineMode(const std::string& buffer, std::size_t& start,
                          LineCutter& cutter,
                          const std::function<LineFill()>& fill) {
  cutter.startLine();
  for (;;) {
    // Taking before filling returns a line that is already buffered without another read.
    if (cutter.take(buffer, start)) {
      return {KeyboardLine::Kind::kLine, cutter.line()};
    }
    switch (fill()) {
      case LineFill::kMore:
        break;
      case LineFill::kBreak:
        return {KeyboardLine::Kind::kBreak, cutter.line()};
      case LineFill::kEnd:
        if (cutter.line().empty()) return {KeyboardLine::Kind::kEnd, ""};
        return {KeyboardLine::Kind::kLine, cutter.line()};
    }
  }
}

}  // namespace vornek
