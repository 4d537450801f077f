#include "windows/console_output.h"

#include <algorithm>
#include <utility>

namespace vornek {

namespace {

constexpr std::size_t kWriteChunk = 8192;  // UTF-16 units per console write

std::wstring toUtf16(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
  if (length > 0) {
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  }
  return wide;
}

// The count of a cursor move, as far as the console reaches.
SHORT countOf(const ScreenSequence& read) {
  return static_cast<SHORT>(std::clamp(read.count, 1, int{SHRT_MAX}));
}

}  // namespace

DWORD ConsoleOutput::mode(DWORD found) {
  return found | ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;
}

bool ConsoleOutput::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t escape = bytes.find(kEscapeCharacter);
    if (!writeText(bytes.substr(0, escape))) return false;
    if (escape == std::string_view::npos) return true;
    bytes.remove_prefix(escape);
    const ScreenSequence read = readSequence(bytes);
    if (read.kind == ScreenSequence::Kind::kIncomplete) return true;
    if (!sequence(read)) return false;
    bytes.remove_prefix(read.length);
  }
  return true;
}

bool ConsoleOutput::writeText(std::string_view text) {
  const std::wstring wide = toUtf16(text);
  std::wstring_view rest = wide;
  while (!rest.empty()) {
    const wchar_t first = rest.front();
    if (rowFilled_ && (first == L'\r' || first == L'\n')) {
      rowFilled_ = false;
      rest.remove_prefix(1);
      if (first == L'\n') continue;  // the console is on the next row
      // CR: to the start of the row filled, as on a terminal.
      CONSOLE_SCREEN_BUFFER_INFO info{};
      if (GetConsoleScreenBufferInfo(console_, &info) == 0) return false;
      const COORD start{
          0, static_cast<SHORT>(std::max(info.dwCursorPosition.Y - 1, 0))};
      if (SetConsoleCursorPosition(console_, start) == 0) return false;
      continue;
    }
    // A piece up to the next CR, LF or BEL, or one of them alone: the
    // cursor is looked at after the characters.
    const bool alone = first == L'\r' || first == L'\n' || first == L'\a';
    const std::size_t end = alone ? 1 : rest.find_first_of(L"\r\n\a");
    const std::wstring_view piece = rest.substr(0, end);
    rest.remove_prefix(piece.size());
    if (!writeUnits(piece)) return false;
    if (piece.back() < L' ' || piece.back() == 0x7f) {
      // A BEL leaves the cursor where it was; CR and LF end a row.
      if (piece.back() != L'\a') rowFilled_ = false;
      continue;
    }
    // The console takes the cursor to the start of the next row when a
    // character fills the last column.
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(console_, &info) == 0) return false;
    rowFilled_ = info.dwCursorPosition.X == 0;
  }
  return true;
}

bool ConsoleOutput::writeUnits(std::wstring_view rest) {
  while (!rest.empty()) {
    std::size_t chunk = std::min(rest.size(), kWriteChunk);
    // A surrogate pair is written in one piece.
    if (chunk < rest.size() && rest[chunk - 1] >= 0xd800 &&
        rest[chunk - 1] <= 0xdbff) {
      --chunk;
    }
    DWORD written = 0;
    if (WriteConsoleW(console_, rest.data(), static_cast<DWORD>(chunk),
                      &written, nullptr) == 0) {
      return false;
    }
    if (written == 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    rest.remove_prefix(std::min<std::size_t>(written, rest.size()));
  }
  return true;
}

bool ConsoleOutput::sequence(const ScreenSequence& read) {
  using Kind = ScreenSequence::Kind;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(console_, &info) == 0) return false;
  const SMALL_RECT window = info.srWindow;
  const SHORT width = info.dwSize.X;
  COORD cursor = info.dwCursorPosition;
  if (std::exchange(rowFilled_, false)) {
    // Where a terminal keeps the cursor: in the last column of that row.
    cursor = {static_cast<SHORT>(width - 1),
              static_cast<SHORT>(std::max(cursor.Y - 1, 0))};
  }
  const auto fill = [&](COORD from, SHORT rows, SHORT firstColumn) {
    const DWORD cells = static_cast<DWORD>(rows) * static_cast<DWORD>(width) -
                        static_cast<DWORD>(firstColumn);
    DWORD done = 0;
    return FillConsoleOutputCharacterW(console_, L' ', cells, from, &done) !=
               0 &&
           FillConsoleOutputAttribute(console_, info.wAttributes, cells, from,
                                      &done) != 0;
  };
  switch (read.kind) {
    case Kind::kCup:
      cursor = {window.Left, window.Top};
      break;
    case Kind::kEd2:
      return fill({0, window.Top},
                  static_cast<SHORT>(window.Bottom - window.Top + 1), 0);
    case Kind::kEd:
      return fill(cursor, static_cast<SHORT>(window.Bottom - cursor.Y + 1),
                  cursor.X);
    case Kind::kCuu:
      cursor.Y = static_cast<SHORT>(
          std::max<int>(window.Top, cursor.Y - countOf(read)));
      break;
    case Kind::kCud:
      cursor.Y = static_cast<SHORT>(
          std::min<int>(window.Bottom, cursor.Y + countOf(read)));
      break;
    case Kind::kCuf:
      cursor.X = static_cast<SHORT>(
          std::min<int>(width - 1, cursor.X + countOf(read)));
      break;
    case Kind::kUnknown:
    case Kind::kIncomplete:
      // The program writes no other sequence (text/screen_sequences.h);
      // one is counted, for the tests, and not shown.
      ++unknownSequences_;
      return true;
  }
  return SetConsoleCursorPosition(console_, cursor) != 0;
}

}  // namespace vornek
