#include "e2e/ipp_relay.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

namespace vornek::testing {

namespace {

sockaddr_un addressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  return address;
}

// Everything there now on `from`; false when it hung up.
bool takeAll(int from, std::string& got) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = recv(from, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0) return false;
    if (n < 0) return errno == EAGAIN || errno == EINTR;
    got.append(buffer, static_cast<std::size_t>(n));
  }
}

// Whether all of `bytes` went.
bool sendAll(int to, const std::string& bytes) {
  return send(to, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
         static_cast<ssize_t>(bytes.size());
}

// The IPP operation of a request that starts with `request`, once its
// HTTP header and the first bytes of its body are there; -1 before.
int operationOf(const std::string& request) {
  const std::size_t end = request.find("\r\n\r\n");
  if (end == std::string::npos) return -1;
  std::size_t body = end + 4;
  if (request.find("chunked") < end) {
    const std::size_t line = request.find("\r\n", body);
    if (line == std::string::npos) return -1;
    body = line + 2;
  }
  if (request.size() < body + 4) return -1;
  return (static_cast<unsigned char>(request[body + 2]) << 8) |
         static_cast<unsigned char>(request[body + 3]);
}

// Operations are numbered from 1 (Print-Job 2 ... Release-Job 13); the
// CUPS ones (0x4001 ...) count from 32 on.
int bitOf(int operation) {
  return operation >= 0x4000 ? 32 + (operation & 0x1f) : operation & 0x1f;
}

// The place of the IPP status code in an answer that starts with `answer`
// (an interim "100 Continue" first, perhaps), once its header and the first
// bytes of its body are there; npos before.
std::size_t statusAt(const std::string& answer) {
  std::size_t start = 0;
  constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
  if (answer.rfind(kContinue, 0) == 0) start = kContinue.size();
  const std::size_t end = answer.find("\r\n\r\n", start);
  if (end == std::string::npos) return std::string::npos;
  std::size_t body = end + 4;
  if (answer.find("chunked", start) < end) {
    const std::size_t line = answer.find("\r\n", body);
    if (line == std::string::npos) return std::string::npos;
    body = line + 2;
  }
  return answer.size() < body + 4 ? std::string::npos : body + 2;
}

}  // namespace

IppRelay::IppRelay(const std::string& path, std::string target, RelayRule rule)
    : listener_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)),
      path_(path),
      target_(std::move(target)),
      rule_(rule) {
  const sockaddr_un address = addressOf(path);
  listening_ = bind(listener_, reinterpret_cast<const sockaddr*>(&address),
                    sizeof address) == 0 &&
               listen(listener_, 16) == 0;
  if (listening_) thread_ = std::thread([this] { serve(); });
}

IppRelay::~IppRelay() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  continueServer();
  for (const Link& link : links_) {
    if (link.client >= 0) close(link.client);
    if (link.server >= 0) close(link.server);
  }
  close(listener_);
}

bool IppRelay::saw(int operation) const {
  return (operations_.load() >> bitOf(operation)) & 1;
}

bool IppRelay::delivered(int operation) const {
  return (delivered_.load() >> bitOf(operation)) & 1;
}

void IppRelay::continueServer() {
  if (stopped_.exchange(false)) kill(rule_.server, SIGCONT);
}

// Every wait bounded by the poll below, until the test ends.
void IppRelay::serve() {
  while (!stop_) {
    std::vector<pollfd> fds{{listener_, POLLIN, 0}};
    for (const Link& link : links_) {
      fds.push_back({link.clientDone ? -1 : link.client, POLLIN, 0});
      fds.push_back({link.server, POLLIN, 0});
    }
    const int ready = poll(fds.data(), fds.size(), 10);
    for (Link& link : links_) {
      passHeld(link);
      passLate(link);
    }
    if (ready <= 0) continue;
    // Only the links that were polled; a new one joins the next round.
    const std::size_t polled = (fds.size() - 1) / 2;
    for (std::size_t i = 0; i < polled; ++i) {
      Link& link = links_[i];
      bool open = true;
      if (fds[1 + 2 * i].revents) fromClient(link, open);
      if (open && fds[2 + 2 * i].revents) fromServer(link, open);
      if (!open) {
        // One end hung up: so does the link (poll skips closed ones).
        close(link.client);
        close(link.server);
        link = Link{};
      }
    }
    if (fds[0].revents & POLLIN) accept();
  }
}

void IppRelay::accept() {
  const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un address = addressOf(target_);
  if (client < 0 || server < 0 ||
      connect(server, reinterpret_cast<const sockaddr*>(&address),
              sizeof address) != 0) {
    close(client);
    close(server);
    return;
  }
  Link link;
  link.client = client;
  link.server = server;
  links_.push_back(std::move(link));
}

void IppRelay::fromClient(Link& link, bool& open) {
  std::string bytes;
  open = takeAll(link.client, bytes);
  if (!open && rule_.action == RelayAction::kHoldBack) {
    // The end of the client's requests follows what is held back; the
    // link lives until the server closes it, as a network's would.
    open = true;
    link.clientDone = true;
    passHeld(link);
  }
  // A request starts with its method; the rest of one follows it.
  if (bytes.rfind("POST ", 0) == 0) {
    link.request.clear();
    link.operation = -1;
    link.chosen = false;
    link.asked = true;
    link.swallowing = false;
    link.due = std::chrono::steady_clock::now() + rule_.everyAnswerLate;
  }
  const bool known = operationOf(link.request) >= 0;
  if (!known) {
    link.request += bytes;
    const int operation = operationOf(link.request);
    if (operation >= 0 &&
        (rule_.operation == 0 || operation == rule_.operation)) {
      link.chosen = true;
      if (rule_.operation != 0) seen_ = true;
      if (rule_.action == RelayAction::kTrickle) trickling_ = true;
    }
    if (operation >= 0) {
      operations_ |= 1ull << bitOf(operation);
      link.operation = operation;
    }
    if (rule_.action == RelayAction::kSwallow) {
      // Held back until the operation is known; then it goes, or not.
      if (operation < 0) return;
      link.swallowing = link.chosen;
      bytes = link.request;
    }
    if (rule_.action == RelayAction::kHoldBack) {
      if (operation < 0) return;
      bytes = link.request;
      if (link.chosen) {
        link.held = std::move(bytes);
        link.heldDue = std::chrono::steady_clock::now() + rule_.delay;
        return;
      }
    }
  }
  if (!link.held.empty()) {
    link.held += bytes;
    return;
  }
  if (link.swallowing) return;
  sendAll(link.server, bytes);
  // Once: a server continued goes on with the rest of the request.
  if (link.chosen && rule_.action == RelayAction::kStop && !stoppedOnce_ &&
      rule_.server > 0) {
    stoppedOnce_ = true;
    stopped_ = kill(rule_.server, SIGSTOP) == 0;
  }
}

void IppRelay::fromServer(Link& link, bool& open) {
  std::string bytes;
  open = takeAll(link.server, bytes);
  if (link.chosen && rule_.action == RelayAction::kRefuse) {
    link.refusing += bytes;
    const std::size_t at = statusAt(link.refusing);
    if (at == std::string::npos) return;
    link.refusing[at] = 0x04;  // client-error-bad-request
    link.refusing[at + 1] = 0x00;
    bytes = std::exchange(link.refusing, {});
    link.chosen = false;  // the rest of the answer as it comes
  }
  if (link.chosen && rule_.action == RelayAction::kWithhold) return;
  if (link.chosen && rule_.action == RelayAction::kHalve) {
    // The interim "100 Continue" goes whole: half of the answer proper
    // comes, from a server that did what was asked.
    constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
    if (bytes.rfind(kContinue, 0) == 0) {
      sendAll(link.client, std::string(kContinue));
      bytes.erase(0, kContinue.size());
    }
    if (bytes.empty()) return;
    sendAll(link.client, bytes.substr(0, bytes.size() / 2));
    open = false;
    return;
  }
  constexpr std::string_view kInterim = "HTTP/1.1 100 Continue\r\n\r\n";
  if (link.chosen && rule_.action == RelayAction::kDelay &&
      rule_.interimAtOnce && link.asked && bytes.rfind(kInterim, 0) == 0) {
    sendAll(link.client, std::string(kInterim));
    bytes.erase(0, kInterim.size());
    if (bytes.empty()) return;
  }
  if (link.chosen && rule_.action == RelayAction::kDelay &&
      std::exchange(link.asked, false)) {
    link.due = std::chrono::steady_clock::now() + rule_.delay;
  }
  link.late += bytes;
  passLate(link);
}

void IppRelay::passHeld(Link& link) const {
  if (link.server < 0) return;
  if (!link.held.empty()) {
    if (std::chrono::steady_clock::now() < link.heldDue) return;
    sendAll(link.server, std::exchange(link.held, {}));
  }
  if (link.clientDone) (void)shutdown(link.server, SHUT_WR);  // again is fine
}

void IppRelay::passLate(Link& link) const {
  const bool inPieces = rule_.pieceBytes != 0 &&
                        (rule_.action != RelayAction::kTrickle || trickling_);
  while (!link.late.empty() && link.client >= 0 &&
         std::chrono::steady_clock::now() >= link.due) {
    if (!inPieces) {
      if (sendAll(link.client, link.late) && link.operation >= 0) {
        delivered_ |= 1ull << bitOf(link.operation);
      }
      link.late.clear();
      return;
    }
    const std::size_t n = std::min(rule_.pieceBytes, link.late.size());
    sendAll(link.client, link.late.substr(0, n));
    link.late.erase(0, n);
    link.due = std::chrono::steady_clock::now() + rule_.pieceGap;
  }
}

}  // namespace vornek::testing
