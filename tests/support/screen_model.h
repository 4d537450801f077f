#ifndef VORNEK_TESTS_SUPPORT_SCREEN_MODEL_H_
#define VORNEK_TESTS_SUPPORT_SCREEN_MODEL_H_

#include <string>
#include <string_view>
#include <vector>

#include "text/utf8.h"

namespace vornek::testing {

/// A screen, 80 columns unless told, that understands exactly the bytes the
/// program emits: UTF-8 text (a wide character in two cells, one of no width in
/// the cell of the character before it), CR, LF, BEL, ESC[H, ESC[2J, ESC[nA/B/C
/// and ESC[J; and those that wine's console draws with: BS,
/// ESC[row;columnH, ESC[K and private modes (ESC[?25l), which show nothing.
/// With a height it scrolls like a terminal; without, it keeps every row.
class ScreenModel {
 public:
  /// A screen of `height` rows (0: unbounded) and `width` columns. For a
  /// transcript in a file a line feed also returns to column 1.
  explicit ScreenModel(int height = 0, bool lineFeedReturns = false,
                       int width = 80)
      : height_(height), width_(width), lineFeedReturns_(lineFeedReturns) {}

  /// Interprets bytes as a terminal would.
  void feed(std::string_view bytes);
  /// The rows, trailing blanks removed, trailing empty rows dropped.
  std::vector<std::string> rows() const;
  /// Cursor row and column (0-based).
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  /// Number of bytes seen that form no UTF-8 character.
  int brokenBytes() const { return brokenBytes_; }
  /// Number of BEL bytes seen.
  int bells() const { return bells_; }
  /// Number of screen clears seen.
  int clears() const { return clears_; }

 private:
  // One cell of a row: a character with those of no width that go with it,
  // or "" for the right half of a wide one.
  using Row = std::vector<std::string>;

  void put(const std::string& character, int width);
  void join(const std::string& character);
  void lineFeed();
  /// From the cursor to the end of its row (ESC[K, and ESC[J on the row).
  void eraseToEndOfRow();
  Row& row(int index);

  int height_;
  int width_;
  bool lineFeedReturns_;
  std::vector<Row> rows_;
  vornek::Utf8Decoder decoder_;
  int brokenBytes_ = 0;
  int row_ = 0;
  int column_ = 0;
  bool pendingWrap_ = false;
  int bells_ = 0;
  int clears_ = 0;
  std::string escape_;
};

}  // namespace vornek::testing

#endif  // VORNEK_TESTS_SUPPORT_SCREEN_MODEL_H_
