#include "e2e/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace vornek::testing {

namespace {

using SteadyClock = std::chrono::steady_clock;

Ending endingOf(int status) {
  Ending e;
  if (WIFEXITED(status)) {
    e.exited = true;
    e.code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    e.signal = WTERMSIG(status);
  }
  return e;
}

Ending waitBounded(pid_t pid, double seconds) {
  const auto deadline =
      SteadyClock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return endingOf(status);
    if (SteadyClock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      Ending e = endingOf(status);
      e.timedOut = true;
      return e;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

TerminalRun::TerminalRun(const std::string& binary, int columns,
                         const std::string& term, tcflag_t outputFlagsOff) {
  struct winsize size {};
  size.ws_row = 25;
  size.ws_col = static_cast<unsigned short>(columns);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("openpty failed");
  }
  tcgetattr(slave_, &before_);
  if (outputFlagsOff != 0) {
    before_.c_oflag &= ~outputFlagsOff;
    tcsetattr(slave_, TCSANOW, &before_);
  }
  int report[2];
  if (pipe(report) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ == 0) {
    // Like a shell: lead a session on the terminal and run the program as
    // its foreground job, so the program's process group is not orphaned
    // and job-control signals act as they do for a user.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    close(master_);
    close(report[0]);
    const pid_t job = fork();
    if (job == 0) {
      setpgid(0, 0);
      ::signal(SIGTTOU, SIG_IGN);
      tcsetpgrp(slave_, getpgrp());
      ::signal(SIGTTOU, SIG_DFL);
      dup2(slave_, 0);
      dup2(slave_, 1);
      dup2(slave_, 2);
      close(slave_);
      close(report[1]);
      setenv("TERM", term.c_str(), 1);
      execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    (void)!write(report[1], &job, sizeof job);
    int status = 0;
    while (waitpid(job, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) {
      ::signal(WTERMSIG(status), SIG_DFL);
      raise(WTERMSIG(status));
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
  }
  close(report[1]);
  if (read(report[0], &job_, sizeof job_) != sizeof job_) job_ = -1;
  close(report[0]);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

TerminalRun::~TerminalRun() {
  if (!ended_ && pid_ > 0) {
    if (job_ > 0) kill(job_, SIGKILL);
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  close(master_);
  close(slave_);
}

void TerminalRun::drain(int waitMs) {
  struct pollfd p {
    master_, POLLIN, 0
  };
  if (poll(&p, 1, waitMs) <= 0) return;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return;
    output_.append(buffer, static_cast<std::size_t>(n));
    screen_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
}

void TerminalRun::type(const std::string& keys) {
  for (char c : keys) {
    (void)!write(master_, &c, 1);
    drain(2);
  }
}

bool TerminalRun::waitFor(const std::function<bool(const ScreenModel&)>& done,
                          double seconds) {
  const auto deadline =
      SteadyClock::now() + std::chrono::duration<double>(seconds);
  while (!done(screen_)) {
    if (SteadyClock::now() > deadline) return false;
    drain(20);
  }
  return true;
}

bool TerminalRun::waitForText(const std::string& text, double seconds) {
  return waitFor(
      [&](const ScreenModel& s) {
        for (const std::string& row : s.rows()) {
          if (row.find(text) != std::string::npos) return true;
        }
        return false;
      },
      seconds);
}

Ending TerminalRun::waitForEnd(double seconds) {
  const Ending e = waitBounded(pid_, seconds);
  ended_ = true;
  drain(20);
  return e;
}

void TerminalRun::signal(int number) { kill(job_, number); }

bool TerminalRun::waitForStop(double seconds) {
  const auto deadline =
      SteadyClock::now() + std::chrono::duration<double>(seconds);
  const std::string statFile = "/proc/" + std::to_string(job_) + "/stat";
  while (SteadyClock::now() < deadline) {
    std::ifstream stat(statFile);
    std::string pid, name, state;
    stat >> pid >> name >> state;  // the program's name holds no blank
    if (state == "T") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

bool TerminalRun::waitForRawMode(double seconds) {
  const auto deadline =
      SteadyClock::now() + std::chrono::duration<double>(seconds);
  while (SteadyClock::now() < deadline) {
    if (!(settings().c_lflag & ICANON)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

struct termios TerminalRun::settings() const {
  struct termios now {};
  tcgetattr(slave_, &now);
  return now;
}

bool sameSettings(const struct termios& a, const struct termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
         a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

PipedResult runPiped(const std::string& binary, const std::string& input,
                     double seconds, bool closeScreen) {
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) {
    throw std::runtime_error("pipe failed");
  }
  if (closeScreen) {
    close(out[0]);  // before the program starts, so every write fails
    out[0] = -1;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
      if (fd >= 0) close(fd);
    }
    execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);

  signal(SIGPIPE, SIG_IGN);
  (void)!write(in[1], input.data(), input.size());
  close(in[1]);

  PipedResult result;
  const auto deadline =
      SteadyClock::now() + std::chrono::duration<double>(seconds);
  struct pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = closeScreen ? 1 : 2;
  while (open > 0 && SteadyClock::now() < deadline) {
    if (poll(fds, 2, 50) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
        continue;
      }
      (i == 0 ? result.out : result.err)
          .append(buffer, static_cast<std::size_t>(n));
    }
  }
  for (const pollfd& f : fds) {
    if (f.fd >= 0) close(f.fd);
  }
  const double left =
      std::chrono::duration<double>(deadline - SteadyClock::now()).count();
  result.ending = waitBounded(pid, left > 0 ? left : 0);
  return result;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      out.push_back(text.substr(start));
      break;
    }
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace vornek::testing
