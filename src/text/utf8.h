#ifndef VORNEK_TEXT_UTF8_H_
#define VORNEK_TEXT_UTF8_H_

#include <string>
#include <string_view>

namespace vornek {

/// Puts UTF-8 characters together from bytes that come one at a time. Only
/// well-formed sequences make a character: no overlong forms, no surrogates,
/// nothing above U+10FFFF.
class Utf8Decoder {
 public:
  /// What one byte did.
  enum class Step {
    kPending,        ///< the byte starts or goes on with a character
    kCharacter,      ///< the byte ends a character: see codePoint() and bytes()
    kInvalid,        ///< the byte, with those pending, forms no character
    kInvalidBefore,  ///< the pending bytes form no character; this byte was
                     ///< not taken and must be fed again
  };

  /// Takes one byte.
  Step feed(unsigned char byte);
  /// True while a character is begun and not yet complete.
  bool pending() const { return needed_ > 0; }
  /// The character that the last kCharacter completed.
  char32_t codePoint() const { return codePoint_; }
  /// Its bytes, or the bytes of the character begun so far.
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
  char32_t codePoint_ = 0;
  int needed_ = 0;  // continuation bytes still to come
  unsigned char low_ = 0x80;
  unsigned char high_ = 0xbf;
};

/// One character read from the front of a text.
struct TextCharacter {
  std::string_view bytes;  ///< a whole character, or bytes that form none
  char32_t codePoint = 0;  ///< the character, when `valid`
  bool valid = false;      ///< false for bytes that form no character
};

/// Reads the character at the front of `text`, which is not empty.
TextCharacter frontCharacter(std::string_view text);

/// True for the characters an answer keeps: all but the control characters
/// (C0, DEL and C1) and the byte order mark.
bool isPrintable(char32_t c);

/// Columns a character takes on the screen: 0 for the characters of no
/// width (combining marks, zero-width spaces and joiners, format
/// characters), which a terminal puts with the character before them; 2
/// for East Asian wide and fullwidth characters and emoji shown as emoji;
/// 1 for every other. The tables come from Unicode's data
/// (text/unicode_widths.h, made by scripts/unicode-widths).
int columnWidth(char32_t c);

/// Number of bytes at the front of `text` below 0x80: characters of one
/// byte and one column each.
std::size_t asciiPrefix(std::string_view text);

/// Columns a text takes on one row; a byte that forms no character counts
/// as one column.
int columnsOf(std::string_view text);

}  // namespace vornek

#endif  // VORNEK_TEXT_UTF8_H_
