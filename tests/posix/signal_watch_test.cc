#include "posix/signal_watch.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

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
      RawTerminal terminal(STDIN_FILENO);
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

// Where the work in the handler of a child tells that it ran.
int workReport = -1;

void reportWork() { (void)!write(workReport, "W", 1); }

// How a child that made a BeforeSignalEnd with work in the handler, or
// had ended it (`ended`), and was sent `signal` went on: whether the work
// ran, and the signal that ended it (0: it exited).
struct WorkEnd {
  bool worked = false;
  int endedBy = -1;
};

WorkEnd sendDuringWork(int signal, bool ignored, bool ended) {
  int ends[2];
  if (pipe(ends) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    workReport = ends[1];
    if (ignored) std::signal(signal, SIG_IGN);
    {
      BeforeSignalEnd end([] {}, reportWork);
      if (!ended) kill(getpid(), signal);
    }
    if (ended) kill(getpid(), signal);
    _exit(0);
  }
  close(ends[1]);
  WorkEnd end;
  if (child < 0) {
    close(ends[0]);
    return end;
  }
  char byte = 0;
  end.worked = read(ends[0], &byte, 1) == 1 && byte == 'W';
  close(ends[0]);
  int status = 0;
  if (waitpid(child, &status, 0) != child) return end;
  end.endedBy = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return end;
}

TEST(BeforeSignalEnd, ItsWorkInTheHandlerRunsBeforeAnEndNoWatchCatches) {
  struct Case {
    int signal;
    bool ignored;  ///< by the parent
    bool ended;    ///< the work's owner is gone when the signal comes
    WorkEnd end;
  };
  std::vector<Case> cases = {
      {SIGTERM, false, false, {true, SIGTERM}},
      {SIGINT, false, false, {true, SIGINT}},
      {SIGHUP, false, false, {true, SIGHUP}},
      {SIGUSR1, false, false, {true, SIGUSR1}},
      {SIGTERM, true, false, {false, 0}},
      {SIGTERM, false, true, {false, SIGTERM}},
  };
#if defined(SIGRTMIN)
  cases.push_back({SIGRTMIN, false, false, {true, SIGRTMIN}});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.signal) + (c.ignored ? " ignored" : "") +
                 (c.ended ? " after" : ""));
    const WorkEnd end = sendDuringWork(c.signal, c.ignored, c.ended);
    EXPECT_EQ(c.end.worked, end.worked);
    EXPECT_EQ(c.end.endedBy, end.endedBy);
  }
}

}  // namespace
}  // namespace vornek
