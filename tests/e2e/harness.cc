/*
 * Starts a built program as a child process, on a pseudo-terminal or with its standard streams on
 * pipes, and lets a test feed it, watch it and collect how it ended. The terminal side reads the
 * master into a byte log and a screen model, the piped side reads both pipes into one result;
 * either reads only inside calls the test makes. Helpers look into /proc to learn what the child
 * is doing, so tests can wait for a state rather than sleep. A child is reaped once: by the wait
 * for its end, or else by the destructor, which kills it first.
 */
#include "e2e/harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "e2e_paths.h"

namespace vornek::testing {

namespace {

// Exit status 3 gives exited and code 3 with signal still 0; death by SIGKILL gives signal 9 with
// code still -1.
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

// Reaps `pid` on both paths, so the caller must not signal or wait for it afterwards: the number
// may belong to another process by then.
Ending waitBounded(pid_t pid, double seconds) {
  int status = 0;
  if (waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, seconds,
                std::chrono::milliseconds(5))) {
    return endingOf(status);
  }
  kill(pid, SIGKILL);
  // SIGKILL cannot be caught, so this wait may block. The status is usually signal 9, but a child
  // that ended just before the kill keeps its own; timedOut is set either way.
  waitpid(pid, &status, 0);
  Ending e = endingOf(status);
  e.timedOut = true;
  return e;
}

// In a child, before the program starts: no core files from the signal
// tests, and the program's own directory.
void prepareChild(const std::string& directory) {
  struct rlimit noCore {};
  setrlimit(RLIMIT_CORE, &noCore);
  // _exit, not exit: the forked copy of the test must not run the test's exit handlers or flush
  // its buffered output a second time.
  if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
}

// The flags belong to the open file description, so they change for each descriptor that shares it
// through dup or fork, in other processes too.
void addFlags(int fd, int flags) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | flags);
}

// In the child: the program on the terminal `slave` as its standard
// streams.
[[noreturn]] void execOnTerminal(int slave, const std::string& binary,
                                 const TerminalOptions& options) {
  for (int fd : {0, 1, 2}) dup2(slave, fd);
  close(slave);
  // Descriptors 0, 1 and 2 are duplicates of one description here, so setting the flag through 0
  // also makes output and error non-blocking, unless 1 is replaced below.
  if (options.nonBlocking) addFlags(0, O_NONBLOCK);
  if (!options.screenFile.empty()) {
    const int screen =
        open(options.screenFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (screen < 0) _exit(126);
    dup2(screen, 1);
    close(screen);
  }
  if (options.screenReaderGone) {
    int screen[2];
    if (pipe(screen) != 0) _exit(126);
    // With the read end closed in the one process that had it, a write to standard output fails
    // with EPIPE and raises SIGPIPE.
    close(screen[0]);
    dup2(screen[1], 1);
    close(screen[1]);
  }
  // An ignored signal stays ignored across exec, and PipedRun ignores SIGPIPE in the test process.
  // The default comes back first, so that ignoredSignals can still name SIGPIPE.
  signal(SIGPIPE, SIG_DFL);
  for (int sig : options.ignoredSignals) ::signal(sig, SIG_IGN);
  // The directory changes after the screen file is opened: a relative screenFile is taken from the
  // test's directory, a relative `binary` from options.directory.
  prepareChild(options.directory);
  setenv("TERM", options.term.c_str(), 1);
  if (options.openFilesLimit > 0) {
    // The limit bounds descriptor numbers, so inherited ones would use up the allowance. With a
    // limit of 4, descriptor 3 is the one left to open.
    close_range(3, ~0U, 0);
    struct rlimit limit {};
    limit.rlim_cur = limit.rlim_max =
        static_cast<rlim_t>(options.openFilesLimit);
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(126);
  }
  execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

// In the shell: a job in a process group of its own that takes the
// terminal `slave` when told by SIGUSR1 and ends with the shell.
pid_t startSecondJob(int slave) {
  sigset_t usr1, old;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  sigprocmask(SIG_BLOCK, &usr1, &old);  // before the job can be told
  const pid_t shell = getpid();
  const pid_t other = fork();
  if (other == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The death signal is sent only for a parent that dies after prctl. If the shell was gone
    // before that, the parent has changed and the job ends itself here.
    if (getppid() != shell) _exit(0);
    setpgid(0, 0);
    int sig = 0;
    // SIGUSR1 is blocked, so one that was sent before this point stays pending and is taken here
    // rather than killing the job.
    sigwait(&usr1, &sig);
    ::signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(slave, getpgrp());
    for (;;) pause();
  }
  // The program is forked from this shell later and would inherit a blocked SIGUSR1 through exec.
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return other;
}

// The numbers in /proc/<pid>/syscall: the system call a sleeping process
// is in, then its arguments (empty when it runs).
std::vector<unsigned long> syscallOf(pid_t pid) {
  std::istringstream in(
      fileContents("/proc/" + std::to_string(pid) + "/syscall"));
  std::vector<unsigned long> numbers;
  std::string word;
  while (in >> word) {
    if (word == "running") return {};
    // Base 0 reads both forms in the file, the call number in decimal and the arguments with 0x. A
    // -1, for a process blocked outside any call, wraps to the largest value and matches no call.
    numbers.push_back(std::stoul(word, nullptr, 0));
  }
  return numbers;
}

}  // namespace

TerminalRun::TerminalRun(const std::string& binary, int columns,
                         const std::string& term)
    : TerminalRun(binary, [&] {
        TerminalOptions options;
        options.columns = columns;
        options.term = term;
        return options;
      }()) {}

TerminalRun::TerminalRun(const std::string& binary,
                         const TerminalOptions& options)
    : screen_(25, false, options.columns) {
  struct winsize size {};
  size.ws_row = 25;
  size.ws_col = static_cast<unsigned short>(options.columns);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("openpty failed");
  }
  tcgetattr(slave_, &before_);
  before_.c_lflag |= options.localFlags;
  before_.c_lflag &= ~options.localFlagsOff;
  if (options.suspendKey) before_.c_cc[VSUSP] = *options.suspendKey;
  before_.c_oflag &= ~options.outputFlagsOff;
  // Set before the fork, so the program finds these settings when it starts, and before_ holds
  // what hasSettingsBefore compares with. A local bit both set and cleared by the options ends up
  // cleared.
  tcsetattr(slave_, TCSANOW, &before_);
  if (options.ownSession) {
    pid_ = job_ = fork();
    if (pid_ == 0) {
      setsid();
      if (!options.noControllingTerminal) ioctl(slave_, TIOCSCTTY, 0);
      close(master_);
      execOnTerminal(slave_, binary, options);
    }
    // drain reads until read fails; on a blocking master it would hang as soon as the output ran
    // out.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    return;
  }
  int report[2];
  if (pipe(report) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ == 0) {
    // The shell dies of the program's own signal further down, so it must not leave a core file
    // either.
    prepareChild("");
    // Like a shell: lead a session on the terminal and run the program as
    // its foreground job, so the program's process group is not orphaned
    // and job-control signals act as they do for a user.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    close(master_);
    close(report[0]);
    const pid_t other = options.secondJob ? startSecondJob(slave_) : -1;
    const pid_t job = fork();
    if (job == 0) {
      setpgid(0, 0);
      ::signal(SIGTTOU, SIG_IGN);
      // The new group is still in the background, where taking the terminal raises SIGTTOU and
      // would stop it. The default action returns at once, before exec could hand the ignored
      // signal on to the program.
      tcsetpgrp(slave_, getpgrp());
      ::signal(SIGTTOU, SIG_DFL);
      close(report[1]);
      execOnTerminal(slave_, binary, options);
    }
    const pid_t jobs[] = {job, other};
    (void)!write(report[1], jobs, sizeof jobs);
    int status = 0;
    // Without WUNTRACED a stopped program does not end this wait, so the shell stays alive while a
    // test stops and continues the job.
    while (waitpid(job, &status, 0) < 0 && errno == EINTR) {
    }
    // `other` is -1 without a second job, and kill(-1) would reach every process it may signal.
    if (other > 0) {
      kill(other, SIGKILL);
      waitpid(other, nullptr, 0);
    }
    if (WIFSIGNALED(status)) {
      ::signal(WTERMSIG(status), SIG_DFL);
      // Dying of the same signal passes it on: a program killed by SIGTERM shows up in the test's
      // Ending as signal 15, not as an exit code.
      raise(WTERMSIG(status));
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
  }
  // Our own copy of the write end would keep the read below from seeing the end of the pipe if the
  // shell died before reporting.
  close(report[1]);
  pid_t jobs[2] = {-1, -1};
  if (read(report[0], jobs, sizeof jobs) == sizeof jobs) {
    job_ = jobs[0];
    secondJob_ = jobs[1];
  }
  close(report[0]);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

// The program is a process apart from the shell, so killing pid_ alone would leave it running. It
// is not the test's child, though, so only pid_ is waited for. The second job dies with the shell
// through its death signal.
TerminalRun::~TerminalRun() {
  if (!ended_ && pid_ > 0) {
    if (job_ > 0) kill(job_, SIGKILL);
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  close(master_);
  close(slave_);
}

// Waits at most `waitMs` for the first byte, then takes all there is without waiting again. The
// log and the screen model get the same bytes in the same order.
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
    // Gives the program up to 2 ms to respond to each key, and keeps its output from piling up in
    // the terminal during a long text.
    drain(2);
  }
}

void TerminalRun::typeAtOnce(const std::string& keys) {
  (void)!write(master_, keys.data(), keys.size());
  drain(2);
}

void TerminalRun::typeWithPause(const std::string& first,
                                std::chrono::microseconds pause,
                                const std::string& second) {
  (void)!write(master_, first.data(), first.size());
  // Spun, not slept: a sleep is rounded up to the timer's slack.
  const auto until = std::chrono::steady_clock::now() + pause;
  // Nothing is drained in between, since the poll in drain could outlast `pause`.
  while (std::chrono::steady_clock::now() < until) {
  }
  (void)!write(master_, second.data(), second.size());
  drain(2);
}

// Text written to the slave passes the terminal's output processing and comes out at the master,
// so drain puts it on the screen model like the program's own output.
void TerminalRun::writeFromOutside(const std::string& text) {
  (void)!write(slave_, text.data(), text.size());
  drain(2);
}

void TerminalRun::setSettings(const struct termios& settings) const {
  tcsetattr(slave_, TCSANOW, &settings);
}

bool TerminalRun::waitFor(const std::function<bool(const ScreenModel&)>& done,
                          double seconds) {
  return waitUntil([&] { return done(screen_); }, seconds, [&] { drain(20); });
}

// The order matters: draining first could miss what the program writes on its way to poll. The
// result of the wait is dropped, so after a timeout the screen may be incomplete.
void TerminalRun::settle() {
  waitForPoll(job_);
  drain(0);
}

// Rows are searched one at a time, so text that wraps onto the next row is not found. Text still
// on the screen from earlier matches at once.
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

bool TerminalRun::answer(const std::string& question, const std::string& keys) {
  if (!waitForText(question)) return false;
  type(keys);
  return true;
}

Ending TerminalRun::waitForEnd(double seconds) {
  const Ending e = waitBounded(pid_, seconds);
  // A program that outlived the shell's kill must not run on.
  if (e.timedOut && job_ > 0 && job_ != pid_) kill(job_, SIGKILL);
  // pid_ has been reaped, so the destructor must not kill that number any more.
  ended_ = true;
  drain(20);
  return e;
}

void TerminalRun::signal(int number) const {
  if (job_ > 0) kill(job_, number);  // never -1: that is every process
}

bool TerminalRun::waitForStop(double seconds) const {
  const std::string statFile = "/proc/" + std::to_string(job_) + "/stat";
  return waitUntil(
      [&] {
        std::istringstream stat(fileContents(statFile));
        std::string pid, name, state;
        stat >> pid >> name >> state;  // the program's name holds no blank
        return state == "T";
      },
      seconds, std::chrono::milliseconds(5));
}

bool TerminalRun::waitForRawMode(double seconds) const {
  return waitUntil([&] { return !(settings().c_lflag & ICANON); }, seconds,
                   std::chrono::milliseconds(5));
}

std::string TerminalRun::unreadInput() const {
  const struct termios saved = settings();
  struct termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  // While the terminal edits lines, read hands out finished lines only, so keys typed without
  // Enter would stay hidden. With VMIN and VTIME at 0, read returns 0 at once when the queue is
  // empty. TCSANOW keeps the queued keys, which a flushing change would discard. Reading takes
  // them out, so a second call finds nothing.
  tcsetattr(slave_, TCSANOW, &raw);
  std::string unread;
  char buffer[256];
  for (;;) {
    const ssize_t n = read(slave_, buffer, sizeof buffer);
    if (n <= 0) break;
    unread.append(buffer, static_cast<std::size_t>(n));
  }
  tcsetattr(slave_, TCSANOW, &saved);
  return unread;
}

struct termios TerminalRun::settings() const {
  struct termios now {};
  tcgetattr(slave_, &now);
  return now;
}

bool TerminalRun::waitForKeysRead(double seconds) const {
  return waitUntil(
      [&] {
        int waiting = -1;
        return ioctl(slave_, TIOCINQ, &waiting) == 0 && waiting == 0;
      },
      seconds);
}

// In line-editing mode the kernel counts finished lines only: three keys without Enter show as 0
// bytes.
bool TerminalRun::waitForKeysQueued(int count, double seconds) const {
  return waitUntil(
      [&] {
        int waiting = -1;
        return ioctl(slave_, TIOCINQ, &waiting) == 0 && waiting >= count;
      },
      seconds);
}

// The job takes the terminal on the first SIGUSR1 only and leaves the signal blocked, so a later
// call merely checks who is in the foreground.
bool TerminalRun::foregroundSecondJob() const {
  if (secondJob_ <= 0) return false;
  kill(secondJob_, SIGUSR1);
  // Asked through the master, because the slave answers only a process that has it as controlling
  // terminal, which the test does not.
  return waitUntil([&] { return tcgetpgrp(master_) == secondJob_; });
}

void TerminalRun::stopOutput(bool stop) const {
  tcflow(slave_, stop ? TCOOFF : TCOON);
}

bool waitForEndlessPoll(pid_t pid, double seconds) {
  return waitUntil(
      [&] {
        const std::vector<unsigned long> call = syscallOf(pid);
        // call[0] is the call's number, so poll's third argument, the time limit, is call[3]. A
        // running process gives an empty list and is looked at again.
        if (call.size() < 4) return false;
        // poll's limit is an int, -1 for none; ppoll's a pointer, null.
        return (call[0] == SYS_poll && static_cast<int>(call[3]) == -1) ||
               (call[0] == SYS_ppoll && call[3] == 0);
      },
      seconds);
}

bool waitForBlockedWrite(pid_t pid, double seconds) {
  return waitUntil(
      [&] {
        const std::vector<unsigned long> call = syscallOf(pid);
        return !call.empty() && call[0] == SYS_write;
      },
      seconds);
}

bool waitForDelivery(pid_t pid, int sig, double seconds) {
  const std::string file = "/proc/" + std::to_string(pid) + "/status";
  // Signal n is bit n - 1 of the mask: SIGTSTP, 20, is 0x80000. A signal that the process blocks
  // stays pending and lets the wait time out.
  const unsigned long long bit = 1ull << (sig - 1);
  return waitUntil(
      [&] {
        std::istringstream status(fileContents(file));
        bool pending = false;
        for (std::string line; std::getline(status, line);) {
          // The thread's own pending signals and the process's.
          if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0) {
            pending =
                pending || (std::stoull(line.substr(7), nullptr, 16) & bit);
          }
        }
        return !pending;
      },
      seconds);
}

long readCalls(pid_t pid) {
  std::istringstream io(fileContents("/proc/" + std::to_string(pid) + "/io"));
  for (std::string name; io >> name;) {
    long count = -1;
    io >> count;
    if (name == "syscr:") return count;
  }
  return -1;
}

bool waitForPoll(pid_t pid, double seconds) {
  const std::string file = "/proc/" + std::to_string(pid) + "/syscall";
  return waitUntil(
      [&] {
        std::istringstream in(fileContents(file));
        // For a running process the file holds a word, the extraction fails and leaves 0, which is
        // neither of the two calls below.
        long number = -1;
        in >> number;
        return number == SYS_poll || number == SYS_ppoll;
      },
      seconds);
}

std::string openFile(pid_t pid, int fd) {
  std::error_code error;
  const std::filesystem::path target = std::filesystem::read_symlink(
      "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), error);
  return error ? "" : target.string();
}

bool hasOpen(pid_t pid, const std::string& path) {
  std::error_code error;
  // absolute() puts the working directory in front but resolves no symbolic links, while /proc
  // names the resolved file. A `path` that leads through a link is therefore not found.
  const std::string wanted = std::filesystem::absolute(path).string();
  for (const auto& entry : std::filesystem::directory_iterator(
           "/proc/" + std::to_string(pid) + "/fd", error)) {
    // A descriptor may be closed between the listing and this look; the error then gives an empty
    // path, which does not match.
    std::error_code ignored;
    if (std::filesystem::read_symlink(entry.path(), ignored) == wanted) {
      return true;
    }
  }
  return false;
}

namespace {

// The fields of the terminal's settings that differ between `a` and `b`.
std::string settingsThatDiffer(const struct termios& a,
                               const struct termios& b) {
  // Stays empty when nothing differs, which both callers test for. With ECHO (010) switched off, a
  // c_lflag of 013 is reported as " c_lflag 013 now 03".
  std::string differ;
  const auto compare = [&](const char* name, tcflag_t x, tcflag_t y) {
    if (x == y) return;
    std::ostringstream s;
    s << ' ' << name << " 0" << std::oct << x << " now 0" << y;
    differ += s.str();
  };
  compare("c_iflag", a.c_iflag, b.c_iflag);
  compare("c_oflag", a.c_oflag, b.c_oflag);
  compare("c_cflag", a.c_cflag, b.c_cflag);
  compare("c_lflag", a.c_lflag, b.c_lflag);
  if (std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) != 0) differ += " c_cc";
  return differ;
}

}  // namespace

bool sameSettings(const struct termios& a, const struct termios& b) {
  return settingsThatDiffer(a, b).empty();
}

::testing::AssertionResult TerminalRun::hasSettingsBefore() const {
  const std::string differ = settingsThatDiffer(before_, settings());
  if (differ.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "the terminal's settings differ:" << differ;
}

PipedRun::PipedRun(const std::string& binary, const PipedOptions& options) {
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) {
    throw std::runtime_error("pipe failed");
  }
  (void)!::write(in[1], options.input.data(), options.input.size());
  if (options.outputPipeSize > 0) {
    fcntl(out[1], F_SETPIPE_SZ, options.outputPipeSize);
  }
  // On the program's ends, so the file descriptions are shared as with a
  // parent that set the flag.
  if (options.nonBlockingInput) addFlags(in[0], O_NONBLOCK);
  if (options.nonBlockingOutput) addFlags(out[1], O_NONBLOCK);
  if (options.closeScreen) {
    close(out[0]);  // before the program starts, so every write fails
    out[0] = -1;
  }
  // Lets a write to a program that has ended fail with EPIPE instead of killing the test. It holds
  // for the test process from here on, so each child sets SIGPIPE anew.
  signal(SIGPIPE, SIG_IGN);
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // The child must drop its copy of in[1], or it would never see the end of its input. Numbers
    // up to 2 are spared because they are the streams just set up, and this also skips an out[0]
    // of -1.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
      if (fd > 2) close(fd);
    }
    if (!options.outputFile.empty()) {
      const int file =
          open(options.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(file, 1);
      close(file);
    }
    // Comes after the output file is opened, since that open would take the lowest free number and
    // fill the gap again.
    if (options.closedDescriptor >= 0) close(options.closedDescriptor);
    signal(SIGPIPE, options.brokenPipeIgnored ? SIG_IGN : SIG_DFL);
    if (options.fileSizeLimit > 0) {
      struct rlimit limit {};
      limit.rlim_cur = limit.rlim_max =
          static_cast<rlim_t>(options.fileSizeLimit);
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    prepareChild(options.directory);
    execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  in_ = in[1];
  // The kept end shares its description with the program's standard input, so inputFlags sees what
  // the program does to the flags. Without nonBlockingInput, inRead_ stays -1 and inputFlags
  // returns -1.
  if (options.nonBlockingInput) {
    inRead_ = in[0];
  } else {
    close(in[0]);
  }
  // As long as the test held these write ends, pump would never see the end of the output.
  close(out[1]);
  close(err[1]);
  out_ = out[0];
  err_ = err[0];
}

PipedRun::~PipedRun() {
  if (!ended_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  for (int fd : {in_, inRead_, out_, err_}) {
    if (fd >= 0) close(fd);
  }
}

void PipedRun::write(const std::string& input) const {
  (void)!::write(in_, input.data(), input.size());
}

// Does at most one read per stream, so neither holds up the other. At its end a stream is closed
// and its member set to -1, which poll skips and the callers' loops take as finished.
void PipedRun::pump(int waitMs) {
  struct pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
  if (poll(fds, 2, waitMs) <= 0) return;
  for (int i = 0; i < 2; ++i) {
    // The end of a stream may come as POLLHUP without POLLIN; the read must still happen, to
    // return 0 and close it.
    if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
    char buffer[4096];
    const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
    int& fd = i == 0 ? out_ : err_;
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      close(fd);
      fd = -1;
      continue;
    }
    (i == 0 ? result_.out : result_.err)
        .append(buffer, static_cast<std::size_t>(n));
  }
}

bool PipedRun::waitForOutput(const std::string& text, double seconds) {
  const auto found = [&] {
    return result_.out.find(text) != std::string::npos;
  };
  waitUntil([&] { return found() || (out_ < 0 && err_ < 0); }, seconds,
            [&] { pump(20); });
  // The wait also stops when both streams have ended, so the text is looked for once more to tell
  // the two cases apart.
  return found();
}

// The output is read to its end before the wait for the exit, since a program blocked on a full
// pipe could not end. Both steps share one deadline: of 5 seconds, 4 spent reading leave 1 for the
// exit.
PipedResult PipedRun::finish(double seconds) {
  if (in_ >= 0) close(in_);
  in_ = -1;
  const Deadline deadline(seconds);
  waitUntil([&] { return out_ < 0 && err_ < 0; }, seconds, [&] { pump(50); });
  result_.ending = waitBounded(pid_, deadline.secondsLeft());
  ended_ = true;
  return result_;
}

int PipedRun::inputFlags() const { return fcntl(inRead_, F_GETFL); }

// Changes the soft limit alone and keeps the hard one, so a later call with 0 can raise it again.
// Descriptors already open stay open.
void PipedRun::limitDescriptors(int most) const {
  struct rlimit limit {};
  prlimit(pid_, RLIMIT_NOFILE, nullptr, &limit);
  limit.rlim_cur = most > 0 ? static_cast<rlim_t>(most) : limit.rlim_max;
  prlimit(pid_, RLIMIT_NOFILE, &limit, nullptr);
}

PipedResult runPiped(const std::string& binary, const std::string& input,
                     double seconds, bool closeScreen) {
  PipedOptions options;
  options.closeScreen = closeScreen;
  return runPiped(binary, input, options, seconds);
}

PipedResult runPiped(const std::string& binary, const std::string& input,
                     const PipedOptions& options, double seconds) {
  PipedRun run(binary, options);
  run.write(input);
  return run.finish(seconds);
}

StalledPrinter::StalledPrinter(const std::string& path) : path_(path) {
  if (mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo");
  // Opened for both directions, which on Linux does not wait for a partner and keeps a reader and
  // a writer on the FIFO. Non-blocking, so that the filling loop ends when the FIFO is full.
  fd_ = open(path.c_str(), O_RDWR | O_NONBLOCK);
  fcntl(fd_, F_SETPIPE_SZ, 4096);
  const std::string filler(4096, '#');
  for (;;) {
    const ssize_t n = ::write(fd_, filler.data(), filler.size());
    if (n <= 0) break;
    filler_ += static_cast<std::size_t>(n);
  }
}

StalledPrinter::~StalledPrinter() {
  close(fd_);
  unlink(path_.c_str());
}

// The filler went in first, so it comes out first: with 4096 bytes of it and 4100 taken, the last
// 4 are the program's. Calling this also makes room, so the printer takes characters again just as
// after release. The bytes stay in taken_, so each call returns everything since the start.
std::string StalledPrinter::received() {
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0) break;
    taken_.append(buffer, static_cast<std::size_t>(n));
  }
  return taken_.size() > filler_ ? taken_.substr(filler_) : "";
}

void StalledPrinter::release() { received(); }

// A final LF adds no empty line: "a\n" gives one line, "a\n\nb" gives three, and an empty text
// none.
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

::testing::AssertionResult withLineFeeds(const std::string& windows,
                                         std::string& unix) {
  // After a failure `unix` holds what was converted up to the fault. "a\r\r\n" fails at 1, as that
  // CR is followed by another.
  unix.clear();
  for (std::size_t i = 0; i < windows.size(); ++i) {
    if (windows[i] == '\r') {
      if (i + 1 == windows.size() || windows[i + 1] != '\n') {
        return ::testing::AssertionFailure() << "a CR without LF at " << i;
      }
      continue;
    }
    if (windows[i] == '\n' && (i == 0 || windows[i - 1] != '\r')) {
      return ::testing::AssertionFailure() << "an LF without CR at " << i;
    }
    unix += windows[i];
  }
  return ::testing::AssertionSuccess();
}

void expectReportAfterSheet(const PipedResult& r, const std::string& message) {
  ASSERT_FALSE(r.ending.timedOut) << message;
  EXPECT_EQ(1, r.ending.code) << message;
  EXPECT_EQ("", r.err);
  const std::vector<std::string> out = lines(r.out);
  // Guards the indexing below; on failure it leaves this function, while the calling test goes on.
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(0u, out[out.size() - 3].rfind("Hitpoints: ", 0)) << r.out;
  EXPECT_EQ("", out[out.size() - 2]);
  // rfind from position 0 returns 0 only when the line starts with the text, so what follows "at "
  // is left unchecked.
  EXPECT_EQ(0u, out.back().rfind(message + " in module VORNEK!  at ", 0))
      << out.back();
}

}  // namespace vornek::testing
