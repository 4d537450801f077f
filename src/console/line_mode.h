#ifndef VORNEK_CONSOLE_LINE_MODE_H_
#define VORNEK_CONSOLE_LINE_MODE_H_

#include <cstddef>
#include <functional>
#include <string>

#include "console/devices.h"
#include "text/line_cutter.h"

namespace vornek {

/// The outcome of a keyboard's read of more input.
enum class LineFill {
  kMore,   ///< more bytes are in the buffer
  kEnd,    ///< the end of the input
  kBreak,  ///< Ctrl+C while the line was read
};

/// The line mode of every keyboard (a pipe, a file, a terminal or console
/// that edits its own lines): the next line that `cutter` takes from
/// `buffer`, from `start` on, reading more into `buffer` through `fill`
/// while no line is complete. A last line without its end is still a line;
/// a break gives what was typed of the line with it.
KeyboardLine readLineMode(const std::string& buffer, std::size_t& start,
                          LineCutter& cutter,
                          const std::function<LineFill()>& fill);

/// The same for a keyboard whose `fill` reads more into `buffer`, false at
/// the end of the input or at a break, which `broken` then tells.
inline KeyboardLine readLineMode(const std::string& buffer, std::size_t& start,
                                 LineCutter& cutter,
                                 const std::function<bool()>& fill,
                                 const bool& broken) {
  return readLineMode(buffer, start, cutter, [&] {
    if (fill()) return LineFill::kMore;
    return broken ? LineFill::kBreak : LineFill::kEnd;
  });
}

}  // namespace vornek

#endif  // VORNEK_CONSOLE_LINE_MODE_H_
