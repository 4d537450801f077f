#ifndef VORNEK_TEXT_OUTPUT_CHANNEL_H_
#define VORNEK_TEXT_OUTPUT_CHANNEL_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace vornek {

/// Width of a line on the screen and on the printer.
inline constexpr int kLineWidth = 80;

/// Where a channel's bytes go: the screen or the printer device.
struct ByteSink {
  virtual ~ByteSink() = default;
  /// Takes bytes to be shown or printed.
  virtual void put(std::string_view bytes) = 0;
  /// Told after every end of line, so a device can pass a whole line on.
  virtual void lineEnded() {}
};

/// The bytes a channel uses for its line ends and for clearing.
struct ChannelStyle {
  std::string lineEnd;        ///< "\n" on the screen, "\r\n" on a printer
  std::string clearSequence;  ///< empty where the device cannot clear
};

/// The screen or the printer: writes items and makes its own line breaks
/// at column 80, so every device shows the same rows.
class OutputChannel {
 public:
  /// A channel that writes to `sink` in `style`, starting in column 1.
  OutputChannel(ByteSink& sink, ChannelStyle style);

  /// Clears the screen; output goes on in row 1, column 1.
  void clearScreen();
  /// Writes one text item, ending the line first when it does not fit into
  /// the rest of a line that already holds something.
  void writeText(std::string_view text);
  /// Writes one number in the number form, as one item.
  void writeNumber(float value);
  /// Writes one whole number with all its digits, as one item.
  void writeWholeNumber(std::int32_t value);
  /// Ends the current line; alone, it writes an empty line.
  void endLine();
  /// Writes characters as typed: each goes on in the next column (two for
  /// a wide one), breaking to the next row after column 80.
  void writeTyped(std::string_view text);
  /// Writes control bytes that do not move the column (bell, cursor moves).
  void writeControl(std::string_view bytes);
  /// Tells the channel that something outside it moved the cursor.
  void setColumn(int column);
  /// Number of columns filled on the current line so far (0 to 80).
  int column() const { return column_; }
  /// The style this channel was made with.
  const ChannelStyle& style() const { return style_; }

 private:
  void putCharacters(std::string_view text);

  ByteSink& sink_;
  ChannelStyle style_;
  int column_ = 0;
};

}  // namespace vornek

#endif  // VORNEK_TEXT_OUTPUT_CHANNEL_H_
