#include "text/line_editor.h"

#include <string>
#include <utility>

#include "text/output_channel.h"
#include "text/screen_sequences.h"

namespace vornek {

namespace {

constexpr unsigned char kCtrlC = 0x03;
constexpr unsigned char kCtrlD = 0x04;
constexpr unsigned char kCtrlH = 0x08;
constexpr auto kEscapeByte = static_cast<unsigned char>(kEscapeCharacter);
constexpr unsigned char kDel = 0x7f;
constexpr unsigned char kFirstNonAscii = 0x80;
constexpr std::size_t kMaxCsiLength = 32;

// Where an answer offset (columns from the start of the first row) stands
// on the screen. Rows are broken right after column 80, so an offset that is
// a multiple of 80 is the start of the next row.
int rowOf(int offset) { return offset / kLineWidth; }
int columnOf(int offset) { return offset % kLineWidth; }

}  // namespace

LineEditor::LineEditor(int startColumn, std::string_view lineEnd,
                       bool afterCarriageReturn)
    : start_(startColumn % kLineWidth),
      lineEnd_(lineEnd),
      lineFeedOfLastEnter_(afterCarriageReturn) {}

std::vector<int> LineEditor::offsets() const {
  // Where each character starts, and at the back where the end is. A wide
  // character that would start in the last column starts the next row.
  std::vector<int> at;
  at.reserve(characters_.size() + 1);
  int offset = start_;
  for (const Character& c : characters_) {
    if (c.width == 2 && columnOf(offset) == kLineWidth - 1) ++offset;
    at.push_back(offset);
    offset += c.width;
  }
  at.push_back(offset);
  return at;
}

std::string LineEditor::text() const {
  std::string text;
  for (const Character& c : characters_) text += c.bytes;
  return text;
}

LineEditor::Outcome LineEditor::feed(unsigned char byte, std::string& screen) {
  if (lineFeedOfLastEnter_) {
    lineFeedOfLastEnter_ = false;
    if (byte == '\n') return Outcome::kEditing;
  }
  if (decoder_.pending()) return feedUtf8(byte, screen);
  switch (escape_) {
    case Escape::kNone:
      return feedPlain(byte, screen);
    case Escape::kEscape:
      if (byte == '[') {
        escape_ = Escape::kCsi;
        csiParameters_.clear();
      } else if (byte == 'O') {
        escape_ = Escape::kSs3;
      } else if (byte >= kFirstNonAscii) {
        escape_ = Escape::kNone;  // Alt with a UTF-8 character: ignored
        altCharacter_ = true;
        return feedUtf8(byte, screen);
      } else if (byte != kEscapeByte) {
        escape_ = Escape::kNone;  // Alt with a key: ignored
      }
      return Outcome::kEditing;
    case Escape::kSs3:
      escape_ = Escape::kNone;
      if (byte >= kFirstNonAscii) return feedPlain(byte, screen);
      cursorKey(byte, screen);
      return Outcome::kEditing;
    case Escape::kCsi:
      if (byte < 0x20 || byte >= kFirstNonAscii) {
        // A control byte or a character cuts the sequence short and counts
        // on its own.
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
  if (byte >= kFirstNonAscii) return feedUtf8(byte, screen);
  if (byte >= 0x20 && byte < kDel) {
    insert({std::string(1, static_cast<char>(byte)), 1}, screen);
    return Outcome::kEditing;
  }
  switch (byte) {
    case '\r':
      endedByCarriageReturn_ = true;
      return Outcome::kEnter;
    case '\n':
      return Outcome::kEnter;
    case kCtrlC:
      return Outcome::kBreak;
    case kCtrlD:
      return characters_.empty() ? Outcome::kEnd : Outcome::kEditing;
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

LineEditor::Outcome LineEditor::feedUtf8(unsigned char byte,
                                         std::string& screen) {
  switch (decoder_.feed(byte)) {
    case Utf8Decoder::Step::kPending:
      return Outcome::kEditing;
    case Utf8Decoder::Step::kCharacter: {
      const bool withAlt = std::exchange(altCharacter_, false);
      const char32_t c = decoder_.codePoint();
      // C1 controls are ignored like the other control keys.
      if (withAlt || !isPrintable(c)) return Outcome::kEditing;
      const int width = columnWidth(c);
      if (width == 0) {
        join(decoder_.bytes(), screen);
      } else {
        insert({decoder_.bytes(), width}, screen);
      }
      return Outcome::kEditing;
    }
    case Utf8Decoder::Step::kInvalid:
      altCharacter_ = false;
      screen += '\a';
      return Outcome::kEditing;
    case Utf8Decoder::Step::kInvalidBefore:
      // The byte that broke the character counts on its own.
      altCharacter_ = false;
      screen += '\a';
      return feed(byte, screen);
  }
  return Outcome::kEditing;
}

void LineEditor::feedCsi(unsigned char byte, std::string& screen) {
  if (byte >= 0x40 && byte <= 0x7e) {
    escape_ = Escape::kNone;
    const std::string& p = csiParameters_;
    if (byte == '~') {
      if (p == "3" && cursor_ < characters_.size()) erase(cursor_, screen);
      // Home and End as other terminals send them.
      if (p == "1" || p == "7") cursorKey(EditingKey::kKhome.back(), screen);
      if (p == "4" || p == "8") cursorKey(EditingKey::kKend.back(), screen);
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
    case EditingKey::kKcub1.back():
      if (cursor_ > 0) moveCursor(cursor_ - 1, screen);
      break;
    case EditingKey::kKcuf1.back():
      if (cursor_ < characters_.size()) moveCursor(cursor_ + 1, screen);
      break;
    case EditingKey::kKhome.back():
      moveCursor(0, screen);
      break;
    case EditingKey::kKend.back():
      moveCursor(characters_.size(), screen);
      break;
    default:
      break;  // any other key is ignored
  }
}

std::size_t LineEditor::characterCount() const {
  std::size_t n = 0;
  for (const Character& c : characters_) n += c.count;
  return n;
}

void LineEditor::insert(Character c, std::string& screen) {
  if (characterCount() >= kMaxAnswerLength) {
    screen += '\a';
    return;
  }
  const std::vector<int> before = offsets();
  const bool atEnd = cursor_ == characters_.size();
  characters_.insert(characters_.begin() + static_cast<std::ptrdiff_t>(cursor_),
                     std::move(c));
  ++cursor_;
  if (atEnd) {
    // The common case: the character is echoed where the cursor stands.
    draw(cursor_ - 1, before.back(), offsets(), screen);
    return;
  }
  refresh(before[cursor_ - 1], screen);
}

void LineEditor::join(const std::string& bytes, std::string& screen) {
  if (cursor_ == 0 || characterCount() >= kMaxAnswerLength) {
    screen += '\a';
    return;
  }
  const std::vector<int> at = offsets();
  Character& before = characters_[cursor_ - 1];
  before.bytes += bytes;
  ++before.count;
  // A terminal puts a character of no width with the one it wrote last: at
  // the end of the answer that is the one before, unless a row was ended
  // after it. Anywhere else the answer is drawn again.
  if (cursor_ == characters_.size() && columnOf(at.back()) != 0) {
    screen += bytes;
    return;
  }
  refresh(at[cursor_], screen);
}

void LineEditor::erase(std::size_t at, std::string& screen) {
  const int before = offsets()[cursor_];
  characters_.erase(characters_.begin() + static_cast<std::ptrdiff_t>(at));
  cursor_ = at;
  refresh(before, screen);
}

void LineEditor::moveCursor(std::size_t to, std::string& screen) {
  const std::vector<int> at = offsets();
  moveFromTo(at[cursor_], at[to], screen);
  cursor_ = to;
}

void LineEditor::moveToEnd(std::string& screen) {
  moveCursor(characters_.size(), screen);
}

void LineEditor::redraw(std::string& screen) {
  screen += '\r';
  if (start_ > 0) screen += cursorMove(CursorMove::kCuf, start_);
  refresh(start_, screen);
}

bool LineEditor::endsAtRowStart() const {
  const int end = offsets().back();
  return end > start_ && columnOf(end) == 0;
}

int LineEditor::endColumn() const { return columnOf(offsets().back()); }

void LineEditor::moveFromTo(int fromOffset, int toOffset,
                            std::string& screen) const {
  if (fromOffset == toOffset) return;
  const int down = rowOf(toOffset) - rowOf(fromOffset);
  screen += '\r';
  if (down < 0) screen += cursorMove(CursorMove::kCuu, -down);
  if (down > 0) screen += cursorMove(CursorMove::kCud, down);
  if (columnOf(toOffset) > 0) {
    screen += cursorMove(CursorMove::kCuf, columnOf(toOffset));
  }
}

void LineEditor::draw(std::size_t first, int offset, const std::vector<int>& at,
                      std::string& screen) const {
  // Writes the characters from `first` on, the cursor standing at `offset`
  // right after the one before them, and breaks the rows.
  for (std::size_t i = first; i < characters_.size(); ++i) {
    if (at[i] > offset) {
      // A wide character that does not fit into the last column.
      screen += ' ';
      screen += lineEnd_;
    }
    screen += characters_[i].bytes;
    offset = at[i] + characters_[i].width;
    if (columnOf(offset) == 0) screen += lineEnd_;
  }
}

void LineEditor::refresh(int cursorOffset, std::string& screen) {
  // Redraw the whole answer from its first column, clear what a longer old
  // answer left below it, then put the cursor back where it belongs.
  moveFromTo(cursorOffset, start_, screen);
  const std::vector<int> at = offsets();
  draw(0, start_, at, screen);
  screen += ControlSequence::kEd;
  moveFromTo(at.back(), at[cursor_], screen);
}

}  // namespace vornek
