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
/// the console calls that move the cursor and fill cells. The program
/// breaks its own rows after column 80; the console wraps a row wider than
/// its buffer, as a terminal does. A row that fills the buffer's last
/// column is shown as a terminal shows it: the console has moved the
/// cursor to the next row already, where a terminal keeps it in the last
/// column until the next character, so a CR or a sequence that follows
/// starts from the row filled (CR LF then gives no empty row).
class ConsoleOutput {
 public:
  /// Output to the console screen buffer `console`.
  explicit ConsoleOutput(HANDLE console) : console_(console) {}

  /// The console mode this output needs, from the mode `found`: CR and LF
  /// done, rows wrapped at the buffer's edge.
  static DWORD mode(DWORD found);

  /// Shows `bytes`; false when a console call failed (GetLastError says
  /// why).
  [[nodiscard]] bool write(std::string_view bytes);

  /// How many sequences it was given that the program does not write
  /// (none, unless the program and this list disagree); they are not shown.
  std::size_t unknownSequences() const { return unknownSequences_; }

 private:
  bool writeText(std::string_view text);
  bool writeUnits(std::wstring_view text);
  bool sequence(const ScreenSequence& read);

  HANDLE console_;
  bool rowFilled_ = false;  ///< the last character written filled its row
  std::size_t unknownSequences_ = 0;
};

}  // namespace vornek

#endif  // VORNEK_WINDOWS_CONSOLE_OUTPUT_H_
