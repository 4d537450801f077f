#include "console/line_mode.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace vornek {
namespace {

// A keyboard's input as reads of it, each more bytes or its end or a
// break; the lines read from it until its end or a break.
struct Reads {
  std::deque<std::string> more;
  LineFill last = LineFill::kEnd;
};

std::vector<KeyboardLine> linesOf(Reads reads) {
  std::string buffer;
  std::size_t start = 0;
  LineCutter cutter;
  std::vector<KeyboardLine> lines;
  const auto fill = [&] {
    if (reads.more.empty()) return reads.last;
    buffer += reads.more.front();
    reads.more.pop_front();
    return LineFill::kMore;
  };
  for (;;) {
    lines.push_back(readLineMode(buffer, start, cutter, fill));
    if (lines.back().kind != KeyboardLine::Kind::kLine) return lines;
  }
}

TEST(LineMode, LinesAndTheirEnds) {
  using Kind = KeyboardLine::Kind;
  struct Case {
    Reads reads;
    std::vector<std::pair<Kind, std::string>> lines;
  };
  const Case cases[] = {
      {{{"5\n6\n"}, LineFill::kEnd},
       {{Kind::kLine, "5"}, {Kind::kLine, "6"}, {Kind::kEnd, ""}}},
      // A last line without its end is a line, and then the end.
      {{{"5\n", "6"}, LineFill::kEnd},
       {{Kind::kLine, "5"}, {Kind::kLine, "6"}, {Kind::kEnd, ""}}},
      // A line that comes in pieces, its CR LF split between reads.
      {{{"1", "2\r", "\n3\n"}, LineFill::kEnd},
       {{Kind::kLine, "12"}, {Kind::kLine, "3"}, {Kind::kEnd, ""}}},
      // A break gives what was typed of its line.
      {{{"5\n", "12"}, LineFill::kBreak},
       {{Kind::kLine, "5"}, {Kind::kBreak, "12"}}},
      {{{}, LineFill::kBreak}, {{Kind::kBreak, ""}}},
      {{{}, LineFill::kEnd}, {{Kind::kEnd, ""}}},
  };
  for (const Case& c : cases) {
    const std::vector<KeyboardLine> lines = linesOf(c.reads);
    ASSERT_EQ(c.lines.size(), lines.size()) << c.reads.more.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(c.lines[i].first, lines[i].kind) << i;
      EXPECT_EQ(c.lines[i].second, lines[i].text) << i;
    }
  }
}

TEST(LineMode, AKeyboardsFillTellsItsBreakOnceItHasRun) {
  // The break is known only once the fill has run, as a keyboard's is.
  const bool breaks[] = {false, true};
  for (const bool breaking : breaks) {
    std::string buffer = "12";
    std::size_t start = 0;
    LineCutter cutter;
    bool broken = false;
    const KeyboardLine line = readLineMode(
        buffer, start, cutter,
        [&] {
          broken = breaking;
          return false;
        },
        broken);
    EXPECT_EQ(breaking ? KeyboardLine::Kind::kBreak : KeyboardLine::Kind::kLine,
              line.kind);
    EXPECT_EQ("12", line.text);
  }
}

}  // namespace
}  // namespace vornek
