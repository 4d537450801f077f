#ifndef VORNEK_WINDOWS_CONSOLE_OUTPUT_H_
#define VORNEK_WINDOWS_CONSOLE_OUTPUT_H_

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "text/screen_sequences.h"

namespace vornek {

/// Shows the program's screen bytes on a console through the console's own
/// calls, so that every console shows them alike, whether or not it reads
/// terminal sequences itself: UTF-8 text, CR, LF and BEL are written as
/// they are; the sequences the program writes (text/screen_sequences.h:
/// home, clear, erase to the end, cursor up, down and right) are done by
/// the console calls that move the cursor and fill cells. Rows are not
/// wrapped by the console: the program breaks its own rows after column 80,
/// and the cursor waits in the last column as on a terminal.
class ConsoleOutput {
 public:
  /// Output to the console screen buffer `console`.
  explicit ConsoleOutput(HANDLE console) : console_(console) {}

  /// The console mode this output needs, from the mode `found`.
  static DWORD mode(DWORD found);

  /// Shows `bytes`; false when a console call failed (GetLastError says
  /// why).
  [[nodiscard]] bool write(std::string_view bytes);

  /// How many sequences it was given that the program does not write
  /// (none, unless the program and this list disagree); they are not shown.
  std::size_t unknownSequences() const { return unknownSequences_; }

 private:
  bool writeText(std::string_view text);
  bool sequence(const ScreenSequence& read);

  HANDLE console_;
  std::size_t unknownSequences_ = 0;
};

}  // namespace vornek

#endif  // VORNEK_WINDOWS_CONSOLE_OUTPUT_H_
