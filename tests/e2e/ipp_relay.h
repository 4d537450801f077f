#ifndef VORNEK_TESTS_E2E_IPP_RELAY_H_
#define VORNEK_TESTS_E2E_IPP_RELAY_H_

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace vornek::testing {

/// What the relay does to the answer of the operation it is set on.
enum class RelayAction {
  kDelay,     ///< the answer comes `delay` late
  kWithhold,  ///< the answer never comes
  kStop,      ///< the print server is stopped (SIGSTOP) with the request
  kHalve,     ///< half the answer comes, then the connection is closed
  kRefuse,    ///< the answer comes with its status made a refusal
              ///< (client-error-bad-request), all else kept
  kSwallow,   ///< the request never reaches the server nor is answered
  kHoldBack,  ///< the request reaches the server `delay` after it came,
              ///< also when the client has given up on it meanwhile
  kTrickle,   ///< from the request on, every answer comes in pieces of
              ///< `pieceBytes`, each `pieceGap` after the one before
};

/// What the relay does, and to which answers.
struct RelayRule {
  /// The IPP operation whose answers are dealt with (such as 0x0005,
  /// Create-Job); 0 for every request.
  int operation = 0;
  RelayAction action = RelayAction::kDelay;
  std::chrono::milliseconds delay{0};
  pid_t server = -1;  ///< stopped for kStop, continued by continueServer()
  /// Every answer (but the one the rule withholds) comes this late.
  std::chrono::milliseconds everyAnswerLate{0};
  /// Every answer (from the rule's request on, for kTrickle) comes in
  /// pieces of this many bytes, each `pieceGap` after the one before; 0 for
  /// as it comes.
  std::size_t pieceBytes = 0;
  std::chrono::milliseconds pieceGap{0};
  /// For kDelay: an interim "100 Continue" goes at once, and the delay is
  /// the final answer's.
  bool interimAtOnce = false;
};

/// A print server in front of a real one's socket: requests go on at once,
/// the answers as the rule says, the others at once. (A request is answered
/// late once: an answer in pieces, such as "100 Continue" and then the
/// rest, is late by its first piece.)
class IppRelay {
 public:
  /// Listens on `path` and passes on to the socket `target`.
  IppRelay(const std::string& path, std::string target, RelayRule rule);
  /// Continues the server if it was stopped, and stops relaying.
  ~IppRelay();
  IppRelay(const IppRelay&) = delete;
  IppRelay& operator=(const IppRelay&) = delete;

  bool listening() const { return listening_; }
  /// The socket it listens on.
  const std::string& path() const { return path_; }
  /// Lets a server stopped by the rule go on.
  void continueServer();
  /// The server stopped by the rule has been ended: nothing to continue.
  void serverGone() { stopped_ = false; }
  /// Whether the rule's operation was seen.
  bool sawOperation() const { return seen_; }
  /// Whether `operation` was seen at all.
  bool saw(int operation) const;
  /// Whether a whole answer to `operation` reached a client still there
  /// (answers that come in pieces are not counted).
  bool delivered(int operation) const;

 private:
  struct Link {
    int client = -1;
    int server = -1;
    std::string request;      ///< the start of the request being read
    int operation = -1;       ///< the request's, once known
    bool chosen = false;      ///< the request is the rule's
    bool asked = false;       ///< a request began since the last answer
    bool swallowing = false;  ///< the request goes nowhere
    std::string late;         ///< answer bytes held back until `due`
    std::chrono::steady_clock::time_point due;
    std::string refusing;  ///< the rule's answer until its status is there
    std::string held;      ///< the request held back until `heldDue`
    std::chrono::steady_clock::time_point heldDue;
    bool clientDone = false;  ///< the client sends nothing more
  };

  void serve();
  void accept();
  void fromClient(Link& link, bool& open);
  void fromServer(Link& link, bool& open);
  void passLate(Link& link) const;
  void passHeld(Link& link) const;

  int listener_;
  std::string path_;
  std::string target_;
  RelayRule rule_;
  bool listening_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<bool> seen_{false};
  std::atomic<bool> stopped_{false};
  std::atomic<unsigned long long> operations_{0};  ///< bit of each seen
  /// Bit of each whose answer was delivered.
  mutable std::atomic<unsigned long long> delivered_{0};
  bool stoppedOnce_ = false;  ///< only the relay's thread touches it
  bool trickling_ = false;    ///< only the relay's thread touches it
  std::vector<Link> links_;
  std::thread thread_;
};

}  // namespace vornek::testing

#endif  // VORNEK_TESTS_E2E_IPP_RELAY_H_
