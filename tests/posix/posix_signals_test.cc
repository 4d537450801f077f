#include "posix/posix_signals.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "support/deadline.h"

namespace vornek {
namespace {

// How a child that made a watch, got `signal` many times over while it
// held it and then ended it, went on: stopped, or ended with its status.
struct ChildEnd {
  bool stopped = false;
  bool exited = false;
  int status = -1;
};

ChildEnd endWatchAfter(int signal) {
  const pid_t child = fork();
  if (child == 0) {
    // A process group of its own under the test's, which a stop signal
    // does stop.
    setpgid(0, 0);
    {
      RawTerminal terminal;
      SignalWatch watch(terminal);
      for (int i = 0; i < 1000; ++i) kill(getpid(), signal);
    }
    _exit(0);
  }
  ChildEnd end;
  if (child < 0) return end;
  int status = 0;
  const bool seen = testing::waitUntil(
      [&] { return waitpid(child, &status, WNOHANG | WUNTRACED) == child; });
  if (!seen) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return end;
  }
  if (WIFSTOPPED(status)) {
    end.stopped = true;
    kill(child, SIGCONT);
    waitpid(child, &status, 0);
  }
  end.exited = WIFEXITED(status);
  end.status = end.exited ? WEXITSTATUS(status) : -1;
  return end;
}

TEST(SignalWatch, ItsEndActsOnlyOnTheStopsThatWereNotItsTerminalsOwn) {
  // SIGTTOU and SIGTTIN answered the program's own use of the terminal,
  // which is over: they stop nothing once the watch has ended. A SIGTSTP
  // that came meanwhile stops the program then, as the user asked.
  const std::pair<int, bool> cases[] = {
      {SIGTTOU, false},
      {SIGTTIN, false},
      {SIGTSTP, true},
  };
  for (const auto& [signal, stops] : cases) {
    const ChildEnd end = endWatchAfter(signal);
    EXPECT_EQ(stops, end.stopped) << sigabbrev_np(signal);
    EXPECT_TRUE(end.exited) << sigabbrev_np(signal);
    EXPECT_EQ(0, end.status) << sigabbrev_np(signal);
  }
}

}  // namespace
}  // namespace vornek
