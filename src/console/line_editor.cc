#include "console/line_editor.h"

#include <string>

#include "console/output_channel.h"

namespace vornek {

namespace {

constexpr unsigned char kCtrlC = 0x03;
constexpr unsigned char kCtrlD = 0x04;
constexpr unsigned char kCtrlH = 0x08;
constexpr unsigned char kEscapeByte = 0x1b;
constexpr unsigned char kDel = 0x7f;
constexpr std::size_t kMaxCsiLength = 32;

// Where an answer offset (columns from the start of the first row) stands
// on the screen. Rows are broken right after column 80, so an offset that is
// a multiple of 80 is the start of the next row.
int rowOf(int offset) { return offset / kLineWidth; }
int columnOf(int offset) { return offset % kLineWidth; }

}  // namespace

LineEditor::LineEditor(int startColumn) : start_(startColumn % kLineWidth) {}

int LineEditor::offsetOf(std::size_t position) const {
  return start_ + static_cast<int>(position);
}

LineEditor::Outcome LineEditor::feed(unsigned char byte, std::string& screen) {
  switch (escape_) {
    case Escape::kNone:
      return feedPlain(byte, screen);
    case Escape::kEscape:
      if (byte == '[') {
        escape_ = Escape::kCsi;
        csiParameters_.clear();
      } else if (byte == 'O') {
        escape_ = Escape::kSs3;
      } else if (byte != kEscapeByte) {
        escape_ = Escape::kNone;  // Alt with a key: ignored
      }
      return Outcome::kEditing;
    case Escape::kSs3:
      escape_ = Escape::kNone;
      cursorKey(byte, screen);
      return Outcome::kEditing;
    case Escape::kCsi:
      if (byte < 0x20) {
        // A control byte cuts the sequence short and counts on its own.
        escape_ = Escape::kNone;
        return feedPlain(byte, screen);
      }
      feedCsi(byte, screen);
      return Outcome::kEditing;
  }
  return Outcome::kEditing;
}

void LineEditor::keyTimedOut() { escape_ = Escape::kNone; }

LineEditor::Outcome LineEditor::feedPlain(unsigned char byte,
                                          std::string& screen) {
  if (byte >= 0x20 && byte < kDel) {
    insert(static_cast<char>(byte), screen);
    return Outcome::kEditing;
  }
  switch (byte) {
    case '\r':
    case '\n':
      return Outcome::kEnter;
    case kCtrlC:
      return Outcome::kBreak;
    case kCtrlD:
      return text_.empty() ? Outcome::kEnd : Outcome::kEditing;
    case kDel:
    case kCtrlH:
      if (cursor_ > 0) erase(cursor_ - 1, screen);
      return Outcome::kEditing;
    case kEscapeByte:
      escape_ = Escape::kEscape;
      return Outcome::kEditing;
    default:
      return Outcome::kEditing;  // every other control key is ignored
  }
}

void LineEditor::feedCsi(unsigned char byte, std::string& screen) {
  if (byte >= 0x40 && byte <= 0x7e) {
    escape_ = Escape::kNone;
    const std::string& p = csiParameters_;
    if (byte == '~') {
      if (p == "3" && cursor_ < text_.size()) erase(cursor_, screen);
      if (p == "1" || p == "7") cursorKey('H', screen);  // Home
      if (p == "4" || p == "8") cursorKey('F', screen);  // End
      return;
    }
    if (p.empty()) cursorKey(byte, screen);  // modified keys are ignored
    return;
  }
  csiParameters_ += static_cast<char>(byte);
  if (csiParameters_.size() > kMaxCsiLength) escape_ = Escape::kNone;
}

void LineEditor::cursorKey(unsigned char final, std::string& screen) {
  switch (final) {
    case 'D':
      if (cursor_ > 0) moveCursor(cursor_ - 1, screen);
      break;
    case 'C':
      if (cursor_ < text_.size()) moveCursor(cursor_ + 1, screen);
      break;
    case 'H':
      moveCursor(0, screen);
      break;
    case 'F':
      moveCursor(text_.size(), screen);
      break;
    default:
      break;  // any other key is ignored
  }
}

void LineEditor::insert(char c, std::string& screen) {
  if (text_.size() >= kMaxAnswerLength) {
    screen += '\a';
    return;
  }
  const bool atEnd = cursor_ == text_.size();
  const int before = offsetOf(cursor_);
  text_.insert(cursor_, 1, c);
  ++cursor_;
  if (atEnd) {
    // The common case: the character is echoed where the cursor stands.
    screen += c;
    if (columnOf(offsetOf(cursor_)) == 0) screen += "\r\n";
    return;
  }
  refresh(before, screen);
}

void LineEditor::erase(std::size_t at, std::string& screen) {
  const int before = offsetOf(cursor_);
  text_.erase(at, 1);
  cursor_ = at;
  refresh(before, screen);
}

void LineEditor::moveCursor(std::size_t to, std::string& screen) {
  moveFromTo(offsetOf(cursor_), offsetOf(to), screen);
  cursor_ = to;
}

void LineEditor::moveToEnd(std::string& screen) {
  moveCursor(text_.size(), screen);
}

void LineEditor::redraw(std::string& screen) {
  screen += '\r';
  if (start_ > 0) screen += "\x1b[" + std::to_string(start_) + "C";
  refresh(offsetOf(0), screen);
}

bool LineEditor::endsAtRowStart() const {
  return !text_.empty() && columnOf(offsetOf(text_.size())) == 0;
}

int LineEditor::endColumn() const { return columnOf(offsetOf(text_.size())); }

void LineEditor::moveFromTo(int fromOffset, int toOffset,
                            std::string& screen) const {
  if (fromOffset == toOffset) return;
  const int down = rowOf(toOffset) - rowOf(fromOffset);
  screen += '\r';
  if (down < 0) screen += "\x1b[" + std::to_string(-down) + "A";
  if (down > 0) screen += "\x1b[" + std::to_string(down) + "B";
  if (columnOf(toOffset) > 0) {
    screen += "\x1b[" + std::to_string(columnOf(toOffset)) + "C";
  }
}

void LineEditor::refresh(int cursorOffset, std::string& screen) {
  // Redraw the whole answer from its first column, clear what a longer old
  // answer left below it, then put the cursor back where it belongs.
  moveFromTo(cursorOffset, offsetOf(0), screen);
  for (std::size_t i = 0; i < text_.size(); ++i) {
    screen += text_[i];
    if (columnOf(offsetOf(i + 1)) == 0) screen += "\r\n";
  }
  screen += "\x1b[J";
  moveFromTo(offsetOf(text_.size()), offsetOf(cursor_), screen);
}

}  // namespace vornek
