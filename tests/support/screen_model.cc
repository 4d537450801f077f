/*
 * Turns a stream of bytes into rows of character cells. `feed` sorts the bytes into UTF-8
 * characters, escape sequences and controls, and keeps an unfinished character or sequence for the
 * next call, so the stream may be split anywhere. Characters go through `put`, which hands those
 * of no width to `join`. A character that fills a row only marks a wrap as pending; the cursor
 * moves down when the next one with a width arrives. Unknown sequences and control bytes throw
 * instead of being skipped.
 */
#include "support/screen_model.h"

#include <algorithm>
#include <stdexcept>

namespace vornek::testing {

namespace {
const std::string kBlank = " ";
}  // namespace

void ScreenModel::eraseToEndOfRow() {
  // A row not stored yet is blank already, so erasing it need not make the grid grow.
  if (row_ >= static_cast<int>(rows_.size())) return;
  Row& cells = row(row_);
  const auto from = static_cast<std::size_t>(column_);
  // Erasing the right half of a wide character erases it.
  if (from > 0 && cells[from].empty()) cells[from - 1] = kBlank;
  for (std::size_t i = from; i < cells.size(); ++i) cells[i] = kBlank;
}

// Grows the grid on demand, since the cursor may stand on a row that has no cells yet. Growing can
// move the rows in memory, so a reference from an earlier call must not be used after another one.
ScreenModel::Row& ScreenModel::row(int index) {
  if (static_cast<int>(rows_.size()) <= index) {
    rows_.resize(static_cast<std::size_t>(index) + 1);
  }
  Row& cells = rows_[static_cast<std::size_t>(index)];
  const auto width = static_cast<std::size_t>(width_);
  if (cells.size() < width) cells.resize(width, kBlank);
  return cells;
}

// Leaves the column alone; a caller that wants the start of the row sets it to 0 itself.
void ScreenModel::lineFeed() {
  pendingWrap_ = false;
  ++row_;
  if (height_ > 0 && row_ >= height_) {
    rows_.erase(rows_.begin());
    row_ = height_ - 1;
  }
}

void ScreenModel::join(const std::string& character) {
  // Like a terminal: a character of no width goes with the one written last,
  // in the cell before the cursor (or under it, at the end of a row).
  int at = pendingWrap_ ? column_ : column_ - 1;
  if (at < 0) {
    throw std::runtime_error("a character of no width with none before it");
  }
  Row& cells = row(row_);
  if (cells[static_cast<std::size_t>(at)].empty()) --at;  // a wide one's half
  cells[static_cast<std::size_t>(at)] += character;
}

void ScreenModel::put(const std::string& character, int width) {
  if (width == 0) {
    join(character);
    return;
  }
  // Like a terminal: a wide character that does not fit into the last
  // column wraps first, and one written over half of another blanks it.
  if (pendingWrap_ || column_ + width > width_) {
    column_ = 0;
    lineFeed();
  }
  Row& cells = row(row_);
  const auto at = static_cast<std::size_t>(column_);
  // Overwriting the right half of a wide character blanks its left half, and the other way round,
  // so no lone half stays behind. The new character is stored only after the loop, which blanks
  // the cells it covers.
  for (std::size_t i = at; i < at + static_cast<std::size_t>(width); ++i) {
    if (cells[i].empty() && i > 0) cells[i - 1] = kBlank;
    if (i + 1 < cells.size() && cells[i + 1].empty()) cells[i + 1] = kBlank;
    cells[i] = kBlank;
  }
  cells[at] = character;
  if (width == 2) cells[at + 1] = "";
  column_ += width;
  // With 80 columns, a character in the last one leaves the cursor on column 79 with the wrap
  // pending. A CR, BS or cursor sequence then cancels the wrap and stays on this row.
  if (column_ == width_) {
    column_ = width_ - 1;
    pendingWrap_ = true;
  }
}

void ScreenModel::feed(std::string_view bytes) {
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // An ASCII byte goes to the decoder only while a character is unfinished, because it may cut
    // that character short.
    if (decoder_.pending() || byte >= 0x80) {
      switch (decoder_.feed(byte)) {
        case vornek::Utf8Decoder::Step::kPending:
          continue;
        case vornek::Utf8Decoder::Step::kCharacter:
          put(decoder_.bytes(), vornek::columnWidth(decoder_.codePoint()));
          continue;
        case vornek::Utf8Decoder::Step::kInvalid:
          ++brokenBytes_;
          continue;
        case vornek::Utf8Decoder::Step::kInvalidBefore:
          ++brokenBytes_;
          // The broken character ended before this byte, which may start a character of its own
          // and is therefore fed again.
          if (byte >= 0x80) {
            feed(std::string_view(&c, 1));
            continue;
          }
          break;  // an ASCII byte counts on its own, below
      }
    }
    if (!escape_.empty()) {
      escape_ += c;
      if (escape_.size() == 2) {
        if (c != '[') throw std::runtime_error("unknown escape: " + escape_);
        continue;
      }
      // A byte from 0x40 to 0x7e ends the sequence; what lies between the bracket and it are the
      // parameters.
      if (c >= 0x40 && c <= 0x7e) {
        const std::string params = escape_.substr(2, escape_.size() - 3);
        escape_.clear();
        // A private mode (ESC [ ? 25 l hides the cursor) shows nothing.
        if (!params.empty() && params.front() == '?') continue;
        const std::size_t semicolon = params.find(';');
        // A missing or zero count means 1. `std::stoi` stops at the semicolon, so "12;5" gives 12
        // here and the 5 is read under 'H': row 11, column 4, counted from 0.
        const int n = params.empty() || semicolon == 0
                          ? 1
                          : std::max(1, std::stoi(params));
        pendingWrap_ = false;
        switch (c) {
          case 'H':
            // ESC [ H home, ESC [ row ; column H anywhere.
            row_ = n - 1;
            column_ = 0;
            if (semicolon != std::string::npos &&
                semicolon + 1 < params.size()) {
              column_ = std::min(width_ - 1,
                                 std::stoi(params.substr(semicolon + 1)) - 1);
            }
            if (height_ > 0) row_ = std::min(row_, height_ - 1);
            break;
          case 'K':
            eraseToEndOfRow();
            break;
          case 'J':
            if (params == "2") {
              // Only the cells go; the cursor keeps its place until a sequence of its own moves
              // it.
              rows_.clear();
              ++clears_;
            } else {
              if (row_ < static_cast<int>(rows_.size())) {
                eraseToEndOfRow();
                rows_.resize(static_cast<std::size_t>(row_) + 1);
              }
            }
            break;
          case 'A':
            row_ = std::max(0, row_ - n);
            break;
          case 'B':
            row_ += n;
            break;
          case 'C':
            column_ = std::min(width_ - 1, column_ + n);
            break;
          default:
            throw std::runtime_error("unknown sequence: ESC[" + params + c);
        }
      }
      continue;
    }
    switch (c) {
      case '\x1b':
        escape_ = "\x1b";
        break;
      case '\r':
        column_ = 0;
        pendingWrap_ = false;
        break;
      case '\n':
        if (lineFeedReturns_) column_ = 0;
        lineFeed();
        break;
      case '\a':
        ++bells_;
        break;
      case '\b':
        column_ = std::max(0, column_ - 1);
        pendingWrap_ = false;
        break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          throw std::runtime_error("control byte on screen: " +
                                   std::to_string(static_cast<int>(c)));
        }
        put(std::string(1, c), 1);
    }
  }
}

std::vector<std::string> ScreenModel::rows() const {
  std::vector<std::string> out;
  for (const Row& cells : rows_) {
    std::string text;
    // The right half of a wide character adds nothing here, so a position in the text need not
    // match a column.
    for (const std::string& cell : cells) text += cell;
    const std::size_t end = text.find_last_not_of(' ');
    out.push_back(end == std::string::npos ? "" : text.substr(0, end + 1));
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

}  // namespace vornek::testing
