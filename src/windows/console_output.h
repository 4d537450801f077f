#ifndef VORNEK_WINDOWS_CONSOLE_OUTPUT_H_
#define VORNEK_WINDOWS_CONSOLE_OUTPUT_H_

#include <windows.h>

#include <string>
#include <string_view>

namespace vornek {

/// Shows the program's screen bytes on a console through the console's own
/// calls, so that every console shows them alike, whether or not it reads
/// terminal sequences itself: UTF-8 text, CR, LF and BEL are written as
/// they are; ESC [ H (home), ESC [ 2 J (clear), ESC [ J (clear to the end),
/// ESC [ n A, ESC [ n B and ESC [ n C (cursor up, down, right) are done by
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

 private:
  bool writeText(std::string_view text);
  bool writeUnits(std::wstring_view text);
  bool sequence(std::string_view parameters, char final);

  HANDLE console_;
  bool rowFilled_ = false;  ///< the last character written filled its row
};

}  // namespace vornek

#endif  // VORNEK_WINDOWS_CONSOLE_OUTPUT_H_
