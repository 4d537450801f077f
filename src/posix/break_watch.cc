/*
 * Turns a list of Waitables into pollfd entries, waits on them through poll or select, and reports
 * the first ready one by its position. PlainWait chains these steps into the watch that
 * unwatched() hands out; it never gives kBreak.
 */
#include "posix/break_watch.h"

#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace vornek {

int waitForDescriptors(std::span<pollfd> fds, int waitMs) {
  // tcgetattr rather than isatty, which is not async-signal-safe.
  const bool terminal =
      std::any_of(fds.begin(), fds.end(), [](const pollfd& p) {
        struct termios settings {};
        return p.fd >= 0 && tcgetattr(p.fd, &settings) == 0;
      });
  // FD_SET on a descriptor of FD_SETSIZE or more would write outside the fd_set, so one such entry
  // sends the whole list to poll. Negative descriptors pass here and are skipped below.
  const bool selectReaches =
      std::all_of(fds.begin(), fds.end(),
                  [](const pollfd& p) { return p.fd < FD_SETSIZE; });
  if (!terminal || !selectReaches) {
    return poll(fds.data(), static_cast<nfds_t>(fds.size()), waitMs);
  }
  fd_set readable;
  fd_set writable;
  FD_ZERO(&readable);
  FD_ZERO(&writable);
  int highest = -1;
  for (pollfd& p : fds) {
    // select knows nothing of revents: a result left from an earlier wait would be counted as
    // ready below.
    p.revents = 0;
    if (p.fd < 0) continue;
    if ((p.events & POLLIN) != 0) FD_SET(p.fd, &readable);
    if ((p.events & POLLOUT) != 0) FD_SET(p.fd, &writable);
    highest = std::max(highest, p.fd);
  }
  // 2500 ms becomes 2 s and 500000 µs. For a negative waitMs this value is not used: select gets a
  // null pointer and waits without limit.
  timeval limit{};
  limit.tv_sec = waitMs / 1000;
  limit.tv_usec = static_cast<suseconds_t>(waitMs % 1000) * 1000;
  if (select(highest + 1, &readable, &writable, nullptr,
             waitMs < 0 ? nullptr : &limit) < 0) {
    return -1;
  }
  int ready = 0;
  for (pollfd& p : fds) {
    if (p.fd < 0) continue;
    if ((p.events & POLLIN) != 0 && FD_ISSET(p.fd, &readable)) {
      p.revents |= POLLIN;
    }
    if ((p.events & POLLOUT) != 0 && FD_ISSET(p.fd, &writable)) {
      p.revents |= POLLOUT;
    }
    // An entry ready for both reading and writing counts once, as with poll.
    if (p.revents != 0) ++ready;
  }
  return ready;
}

void fillPollEntries(std::span<const Waitable> what,
                     std::span<pollfd> entries) {
  for (std::size_t i = 0; i < what.size() && i < entries.size(); ++i) {
    const short events =
        what[i].direction == Waitable::For::kWriting ? POLLOUT : POLLIN;
    entries[i] = {what[i].handle, events, 0};
  }
}

std::vector<pollfd> pollEntries(std::span<const Waitable> what) {
  std::vector<pollfd> entries(what.size());
  fillPollEntries(what, entries);
  return entries;
}

WaitOutcome outcomeOf(std::span<const pollfd> entries) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Any bit counts, also POLLHUP, POLLERR and POLLNVAL, which poll sets unasked. Of several
    // ready entries the lowest index wins.
    if (entries[i].revents != 0) return {WaitOutcome::Kind::kReady, i};
  }
  return {};
}

namespace {

// Async-signal-safe for a few things waited on, as a signal's handler may
// wait through it (the print-system printer's, for its helper): nothing is
// allocated, and the watch is made before the program runs.
struct PlainWait final : BreakWatch {
  WaitOutcome waitOrBreak(std::span<const Waitable> what, int waitMs) override {
    std::array<pollfd, 4> few{};
    std::vector<pollfd> many;
    std::span<pollfd> entries =
        std::span(few).first(std::min(what.size(), few.size()));
    if (what.size() > few.size()) {
      many = pollEntries(what);
      entries = many;
    } else {
      fillPollEntries(what, entries);
    }
    // Interrupted or failed: nothing is known; the device tries again.
    if (waitForDescriptors(entries, waitMs) < 0) {
      // Only an interruption becomes kTimedOut. Another error could recur at once on each retry,
      // so it is passed on as ready.
      return errno == EINTR ? WaitOutcome{}
                            : WaitOutcome{WaitOutcome::Kind::kReady, 0};
    }
    return outcomeOf(entries);
  }
};

PlainWait plainWait;

}  // namespace

BreakWatch& unwatched() { return plainWait; }

}  // namespace vornek
