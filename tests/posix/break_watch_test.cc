// The wait on descriptors at a pseudo-terminal of the test's own: through
// select while every descriptor is in its reach, through poll once one is
// beyond it (FD_SETSIZE), the same answers either way.
#include "posix/break_watch.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <unistd.h>

#include <array>

namespace vornek {
namespace {

class DescriptorWait : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(0, openpty(&master, &slave, nullptr, nullptr, nullptr));
    ASSERT_EQ(0, pipe(ends.data()));
  }
  void TearDown() override {
    for (int fd : {master, slave, ends[0], ends[1], high}) {
      if (fd >= 0) close(fd);
    }
  }
  /// The pipe's read end moved beyond select's reach, or -1 where the
  /// process may not open so many descriptors.
  int readEndBeyondSelect() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return -1;
    const rlim_t wanted = FD_SETSIZE + 16;
    if (limit.rlim_cur < wanted) {
      if (limit.rlim_max < wanted) return -1;
      limit.rlim_cur = wanted;
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return -1;
    }
    high = dup2(ends[0], FD_SETSIZE + 8);
    return high;
  }

  int master = -1;
  int slave = -1;
  std::array<int, 2> ends{-1, -1};
  int high = -1;
};

TEST_F(DescriptorWait, ATerminalBesideAPipeTellsWhichIsReady) {
  const int beyond = readEndBeyondSelect();
  if (beyond < 0) GTEST_SKIP() << "no descriptor beyond FD_SETSIZE here";
  for (const int readEnd : {ends[0], beyond}) {
    SCOPED_TRACE(readEnd);
    std::array<pollfd, 2> fds = {pollfd{slave, POLLIN, 0},
                                 pollfd{readEnd, POLLIN, 0}};
    EXPECT_EQ(0, waitForDescriptors(fds, 0));

    ASSERT_EQ(1, write(ends[1], "x", 1));
    ASSERT_EQ(1, waitForDescriptors(fds, 1000));
    EXPECT_EQ(0, fds[0].revents);
    EXPECT_NE(0, fds[1].revents & POLLIN);
    char byte = 0;
    ASSERT_EQ(1, read(readEnd, &byte, 1));

    ASSERT_EQ(2, write(master, "k\n", 2));  // a whole line: canonical mode
    ASSERT_EQ(1, waitForDescriptors(fds, 1000));
    EXPECT_NE(0, fds[0].revents & POLLIN);
    EXPECT_EQ(0, fds[1].revents);
    std::array<char, 2> line{};
    ASSERT_EQ(2, read(slave, line.data(), line.size()));
  }
}

}  // namespace
}  // namespace vornek
