#ifndef VORNEK_TESTS_E2E_PRIVATE_CUPSD_H_
#define VORNEK_TESTS_E2E_PRIVATE_CUPSD_H_

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "support/files.h"

namespace vornek::testing {

/// One queue of a private print system.
struct TestQueue {
  std::string name;      ///< the queue's name
  std::string settings;  ///< printers.conf lines of its own, such as
                         ///< "State Stopped" or "Reason media-empty-error"
  std::string reasonAfterJob = {};  ///< a state reason its backend reports
                                    ///< after each job
};

/// What the print system knows of one job.
struct TestJob {
  int id = 0;
  std::string title;
  int state = 0;  ///< job-state: 4 held, 7 canceled, 9 completed, ...
};

/// A print system of the tests' own, never the machine's: cupsd run in the
/// foreground in a temporary folder, listening only on a socket there, its
/// queues' jobs kept in files by a backend script. Programs started while
/// it lives reach it and only it (CUPS_SERVER, and a home and a client
/// configuration of their own, so no setting of the user's leaks in).
class PrivateCupsd {
 public:
  /// Starts cupsd with `queues`, `defaultQueue` the server's default (none
  /// when empty), also listening on 127.0.0.1:`port` unless it is 0; every
  /// wait is bounded.
  PrivateCupsd(const std::vector<TestQueue>& queues,
               const std::string& defaultQueue, int port = 0);
  /// Stops cupsd and removes its folder.
  ~PrivateCupsd();
  PrivateCupsd(const PrivateCupsd&) = delete;
  PrivateCupsd& operator=(const PrivateCupsd&) = delete;

  /// Why it does not run, with cupsd's log; empty when it runs.
  const std::string& failure() const { return failure_; }
  /// The folder of the print system.
  const std::string& folder() const { return folder_; }
  /// The socket it listens on.
  std::string socket() const { return folder_ + "/socket"; }
  /// Every job of `queue`, also those completed or cancelled.
  std::vector<TestJob> jobs(const std::string& queue) const;
  /// The bytes that job `id` brought to its printer, once the backend has
  /// them; nothing when they do not come within `seconds`.
  std::optional<std::string> printed(int id, double seconds = 10) const;
  /// The options that job `id` brought to its printer's backend, once
  /// printed().
  std::string options(int id) const;
  /// The process id of cupsd.
  pid_t pid() const { return pid_; }
  /// Stops cupsd (also when it was stopped by SIGSTOP) and starts it again
  /// with what it kept; false when it does not come back.
  bool restart();
  /// Waits until `queue` reports `reason`.
  bool waitForReason(const std::string& queue, const std::string& reason,
                     double seconds = 10) const;

 private:
  void writeConfiguration(const std::vector<TestQueue>& queues,
                          const std::string& defaultQueue, int port) const;
  bool launch();
  void stop();
  bool waitUntilListening(double seconds);

  ScratchDirectory scratch_;
  std::string folder_;
  std::string failure_;
  pid_t pid_ = -1;
};

}  // namespace vornek::testing

#endif  // VORNEK_TESTS_E2E_PRIVATE_CUPSD_H_
