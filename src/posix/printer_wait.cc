#include "posix/printer_wait.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "posix/descriptors.h"

namespace vornek {

namespace {

using std::chrono::milliseconds;

/// The longest single poll of a printer wait: a stop of the program in
/// the middle of one costs the printer's patience at most this much.
constexpr milliseconds kLongestPoll{100};

bool readyNow(int fd, short events) {
  pollfd p{fd, events, 0};
  return waitForDescriptors({&p, 1}, 0) > 0 && p.revents != 0;
}

}  // namespace

void PrinterWaitTime::begin() {
  if (!start_) start_ = PrinterClock::now();
}

void PrinterWaitTime::renew() {
  begin();
  quiet_ = {};
  // Once the whole copy's bound is spent, progress gives no further look.
  if (left() > PrinterClock::duration{}) lookedLast_ = false;
}

void PrinterWaitTime::count(PrinterClock::duration asked,
                            PrinterClock::duration took) {
  quiet_ += std::min(asked, took);
  if (took > asked) excused_ += took - asked;
}

PrinterClock::duration PrinterWaitTime::left() const {
  const PrinterClock::duration quiet = patience_.quiet - quiet_;
  return std::max(PrinterClock::duration{}, std::min(quiet, wholeLeft()));
}

PrinterClock::duration PrinterWaitTime::wholeLeft() const {
  if (patience_.whole == milliseconds::max()) {
    return PrinterClock::duration::max();
  }
  if (!start_) return patience_.whole;
  return std::max(PrinterClock::duration{},
                  patience_.whole - (PrinterClock::now() - *start_ - excused_));
}

PrinterFault waitForPrinter(int fd, short events, PrinterWaitTime& time,
                            BreakWatch& watch) {
  time.begin();
  for (;;) {
    const PrinterClock::duration left = time.left();
    // An answer that is there already is taken before any timeout.
    if (left <= PrinterClock::duration{}) {
      return time.lastLook() && readyNow(fd, events) ? PrinterFault::kNone
                                                     : PrinterFault::kTimeout;
    }
    const milliseconds slice =
        std::min(std::chrono::ceil<milliseconds>(left), kLongestPoll);
    const Waitable what{fd, (events & POLLOUT) != 0 ? Waitable::For::kWriting
                                                    : Waitable::For::kReading};
    const auto start = PrinterClock::now();
    const WaitOutcome outcome =
        watch.waitOrBreak({&what, 1}, static_cast<int>(slice.count()));
    // A wait that came back later than asked was stopped (or not run):
    // it counts as long as asked.
    time.count(slice, PrinterClock::now() - start);
    if (outcome.kind == WaitOutcome::Kind::kBreak) return PrinterFault::kBreak;
    // A wait that came back early with nothing ready goes on.
    if (outcome.kind == WaitOutcome::Kind::kReady) return PrinterFault::kNone;
  }
}

PrinterWrite writeToPrinter(int fd, std::string_view bytes,
                            PrinterWaitTime& time, BreakWatch& watch) {
  time.renew();
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      time.renew();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      return {PrinterFault::kNone, errno};
    }
    // Not taking bytes now: wait, but not for ever.
    const PrinterFault waited = waitForPrinter(fd, POLLOUT, time, watch);
    if (waited != PrinterFault::kNone) return {waited, 0};
  }
  return {};
}

}  // namespace vornek
