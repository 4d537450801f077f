#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "posix/posix_terminal.h"
#include "support/fake_platform.h"

namespace vornek {
namespace {

// The keyboard reading a pipe of the test's own; the test writes to the
// pipe what a file or another program would send.
class PipedKeyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    alarm(20);  // a read that waits for ever ends the test
    int ends[2];
    ASSERT_EQ(0, pipe(ends));
    reader = ends[0];
    writer_ = ends[1];
  }
  void TearDown() override {
    if (writer_ >= 0) close(writer_);
    if (reader >= 0) close(reader);
    writer_ = reader = -1;
    alarm(0);
  }
  void send(const std::string& bytes) const {
    ASSERT_EQ(static_cast<ssize_t>(bytes.size()),
              write(writer_, bytes.data(), bytes.size()));
  }
  void closeInput() {
    close(writer_);
    writer_ = -1;
  }
  // The lines read until the end of the input.
  std::vector<std::string> linesToTheEnd(PosixKeyboard& keyboard) {
    std::vector<std::string> read;
    for (;;) {
      const KeyboardLine line = keyboard.readLine();
      if (line.kind != KeyboardLine::Kind::kLine) return read;
      read.push_back(line.text);
    }
  }

  testing::RecordingScreen screen;

 protected:
  int reader = -1;

 private:
  int writer_ = -1;
};

TEST_F(PipedKeyboard, LfCrLfAndALoneCrEachEndALine) {
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"5\n6\n", {"5", "6"}},         {"5\r\n6\r\n", {"5", "6"}},
      {"5\r6\r", {"5", "6"}},         {"5\r6\n", {"5", "6"}},
      {"5\r\r6", {"5", "", "6"}},     {"5\n\r\n6", {"5", "", "6"}},
      {"5\r\n\n6\n", {"5", "", "6"}}, {"\r\n", {""}},
  };
  for (const auto& [input, expected] : cases) {
    TearDown();
    SetUp();
    PosixKeyboard keyboard(screen, reader);
    ASSERT_EQ(KeyboardMode::kLines, keyboard.mode());
    send(input);
    closeInput();
    EXPECT_EQ(expected, linesToTheEnd(keyboard)) << input;
  }
}

TEST_F(PipedKeyboard, ACrEndsItsLineAtOnceAndItsLfMayComeLater) {
  PosixKeyboard keyboard(screen, reader);
  send("5\r");
  KeyboardLine line = keyboard.readLine();  // must not wait for more
  EXPECT_EQ(KeyboardLine::Kind::kLine, line.kind);
  EXPECT_EQ("5", line.text);
  send("\n6\n");
  line = keyboard.readLine();
  EXPECT_EQ("6", line.text);
  closeInput();
  EXPECT_EQ(KeyboardLine::Kind::kEnd, keyboard.readLine().kind);
}

}  // namespace
}  // namespace vornek
