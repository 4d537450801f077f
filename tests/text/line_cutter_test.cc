#include "text/line_cutter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vornek {
namespace {

// The lines cut from `reads`, each read appended as it comes; a line not
// complete at the end is left out.
std::vector<std::string> linesOf(const std::vector<std::string>& reads) {
  LineCutter cutter;
  std::vector<std::string> lines;
  std::string buffer;
  std::size_t start = 0;
  for (const std::string& read : reads) {
    buffer += read;
    while (cutter.take(buffer, start)) {
      lines.push_back(cutter.line());
      cutter.startLine();
    }
  }
  return lines;
}

TEST(LineCutter, EachLineEndEndsOneLine) {
  struct Case {
    std::vector<std::string> reads;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {{"5\n6\n"}, {"5", "6"}},
      {{"5\r\n6\r\n"}, {"5", "6"}},
      {{"5\r6\r"}, {"5", "6"}},
      {{"5\r", "\n6\n"}, {"5", "6"}},            // the LF of a CR LF read later
      {{"5\r", "7", "\n3\n"}, {"5", "7", "3"}},  // a key came between
      {{"5\n", "\n"}, {"5", ""}},                // an LF after an LF is a line
      {{"5\r\r\n"}, {"5", ""}},
      {{"1", "2", "\n"}, {"12"}},
      {{"7"}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.lines, linesOf(c.reads)) << c.reads.front();
  }
}

TEST(LineCutter, AVeryLongLineIsCutAtAMegabyte) {
  const std::string longLine(std::size_t{3} << 20, 'x');
  const std::vector<std::string> lines = linesOf({longLine + "\n5\n"});
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ(std::size_t{1} << 20, lines[0].size());
  EXPECT_EQ("5", lines[1]);
}

}  // namespace
}  // namespace vornek
