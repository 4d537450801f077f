// The raw mode and the signal rules at a pseudo-terminal of the test's
// own. What stops or ends a process runs in a child of the test, in a
// process group of its own, which reports over a pipe what it reached.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>

#include "posix/signal_watch.h"
#include "posix/terminal.h"
#include "support/fake_platform.h"

namespace vornek {
namespace {

bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
         a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

bool isRaw(const termios& t) {
  constexpr tcflag_t kLineKeys = ICANON | ECHO | ISIG | IEXTEN;
  return (t.c_lflag & kLineKeys) == 0 && (t.c_iflag & (ICRNL | IXON)) == 0 &&
         t.c_cc[VMIN] == 1;
}

class PseudoTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    alarm(20);  // a child that never reports ends the test
    ASSERT_EQ(0, openpty(&master, &slave, nullptr, nullptr, nullptr));
    ASSERT_EQ(0, tcgetattr(slave, &own));
  }
  void TearDown() override {
    close(master);
    close(slave);
    alarm(0);
  }
  termios now() const {
    termios t{};
    tcgetattr(slave, &t);
    return t;
  }

  // Runs `body` in a child with raw mode held on the terminal under a
  // signal watch; `body` reports with report(). The child ends with
  // status 0 when `body` returns.
  using Body = std::function<void(RawTerminal&, SignalWatch&,
                                  std::function<void(char)>)>;
  pid_t start(const Body& body) {
    int ends[2];
    if (pipe(ends) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
      close(ends[0]);
      setpgid(0, 0);  // a group that can stop: its parent is outside it
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      const int out = ends[1];
      const auto report = [out](char c) { (void)!write(out, &c, 1); };
      {
        RawTerminal terminal(slave);
        SignalWatch watch(terminal);
        if (!watch.catching() || !terminal.hold()) _exit(90);
        watch.act();  // enters raw mode
        if (!RawTerminal::entered()) _exit(91);
        body(terminal, watch, report);
      }  // the terminal's own settings back
      _exit(0);
    }
    close(ends[1]);
    reports = ends[0];
    return child;
  }
  // The child's next report; '\0' once it is gone.
  char nextReport() const {
    char c = 0;
    return read(reports, &c, 1) == 1 ? c : '\0';
  }

  int master = -1;
  int slave = -1;
  int reports = -1;
  termios own{};
};

TEST_F(PseudoTerminal, RawModeIsEnteredAndTheOwnSettingsGivenBack) {
  {
    RawTerminal terminal(slave);
    ASSERT_TRUE(terminal.hold());
    ASSERT_TRUE(terminal.enter());
    EXPECT_TRUE(RawTerminal::entered());
    EXPECT_TRUE(isRaw(now()));
    EXPECT_EQ(own.c_cc[VSUSP], terminal.suspendKey());
    terminal.leave();  // as for a stop: still held
    EXPECT_TRUE(sameSettings(own, now()));
    EXPECT_TRUE(terminal.held());
    ASSERT_TRUE(terminal.enter());
    EXPECT_TRUE(isRaw(now()));
  }  // its end gives the settings back
  EXPECT_FALSE(RawTerminal::entered());
  EXPECT_TRUE(sameSettings(own, now()));
}

TEST_F(PseudoTerminal, AChangeBySomeoneElseIsRawModeLost) {
  RawTerminal terminal(slave);
  ASSERT_TRUE(terminal.hold());
  ASSERT_TRUE(terminal.enter());
  EXPECT_FALSE(terminal.lostWhileStopped());
  ASSERT_EQ(0, tcsetattr(slave, TCSANOW, &own));  // a shell, say
  EXPECT_TRUE(terminal.lostWhileStopped());
  EXPECT_FALSE(RawTerminal::entered());
}

TEST_F(PseudoTerminal, AKeyboardOnAPipeReadsLinesAndHoldsNoTerminal) {
  int ends[2];
  ASSERT_EQ(0, pipe(ends));
  testing::RecordingScreen screen(/*isTty=*/true);
  {
    PosixKeyboard keyboard(screen, ends[0]);
    EXPECT_EQ(KeyboardMode::kLines, keyboard.mode());
    PosixKeyboard onTerminal(screen, slave);
    EXPECT_EQ(KeyboardMode::kEditor, onTerminal.mode());
  }
  RawTerminal notTerminal(ends[0]);
  EXPECT_FALSE(notTerminal.hold());
  close(ends[0]);
  close(ends[1]);
}

// The suspend key's stop, as from outside: the terminal gets its own
// settings back while the program is stopped, and raw mode again when it
// is continued.
TEST_F(PseudoTerminal, AStopGivesTheTerminalBackAndAContinueTakesItAgain) {
  const pid_t child = start([this](RawTerminal&, SignalWatch& watch,
                                   const std::function<void(char)>& report) {
    report('R');
    const SignalNews news = watch.suspend();  // stopped in here
    report(news.continued && isRaw(now()) ? 'C' : 'x');
  });
  ASSERT_GT(child, 0);
  ASSERT_EQ('R', nextReport());
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, WUNTRACED));
  ASSERT_TRUE(WIFSTOPPED(status));
  EXPECT_EQ(SIGTSTP, WSTOPSIG(status));
  EXPECT_TRUE(sameSettings(own, now()));
  ASSERT_EQ(0, kill(child, SIGCONT));
  EXPECT_EQ('C', nextReport());  // raw again
  ASSERT_EQ(child, waitpid(child, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(sameSettings(own, now()));
}

// Each rule, for a signal sent while the terminal is raw: an ending signal
// or a fault ends the program by itself with the terminal given back; one
// the parent had ignored stays ignored; SIGINT is a break.
TEST_F(PseudoTerminal, EachSignalFollowsItsRule) {
  struct Case {
    int signal;
    bool ignoredBefore;
    int endsBy;  // 0: the child goes on
  };
  const Case cases[] = {
      {SIGTERM, false, SIGTERM},   {SIGHUP, false, SIGHUP},
      {SIGQUIT, false, SIGQUIT},   {SIGUSR1, false, SIGUSR1},
      {SIGALRM, false, SIGALRM},   {SIGSEGV, false, SIGSEGV},
      {SIGABRT, false, SIGABRT},   {SIGRTMIN + 1, false, SIGRTMIN + 1},
      {SIGRTMAX, false, SIGRTMAX}, {SIGUSR2, true, 0},
      {SIGTERM, true, 0},          {SIGINT, false, 0},
  };
  for (const Case& c : cases) {
    if (c.ignoredBefore) std::signal(c.signal, SIG_IGN);
    const pid_t child = start([&](RawTerminal&, SignalWatch& watch,
                                  const std::function<void(char)>& report) {
      report(isRaw(now()) ? 'R' : 'x');
      kill(getpid(), c.signal);
      watch.act();
      report(watch.takeBreak() ? 'B' : 'G');
      report(isRaw(now()) ? 'r' : 'x');
    });
    if (c.ignoredBefore) std::signal(c.signal, SIG_DFL);
    ASSERT_GT(child, 0);
    ASSERT_EQ('R', nextReport()) << c.signal;
    int status = 0;
    if (c.endsBy != 0) {
      EXPECT_EQ('\0', nextReport()) << c.signal;
      ASSERT_EQ(child, waitpid(child, &status, 0));
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.endsBy)
          << c.signal << " status " << status;
    } else {
      EXPECT_EQ(c.signal == SIGINT ? 'B' : 'G', nextReport()) << c.signal;
      EXPECT_EQ('r', nextReport()) << c.signal;
      ASSERT_EQ(child, waitpid(child, &status, 0));
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << c.signal << " status " << status;
    }
    EXPECT_TRUE(sameSettings(own, now())) << c.signal;
    close(reports);
  }
}

}  // namespace
}  // namespace vornek
