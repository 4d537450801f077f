#ifndef VORNEK_WEB_HOST_H_
#define VORNEK_WEB_HOST_H_

#include <cstddef>
#include <span>
#include <string_view>

namespace vornek {

// What the page (or Node.js, for the tests) gives the program: the
// JavaScript object `Module.vornekHost` that holds the terminal widget, its
// keys and the print view. Each call below is one call to it.

/// Shows bytes on the terminal, as a terminal takes them; false when they
/// cannot be shown (a pipe whose reader went away).
[[nodiscard]] bool hostWrite(std::string_view bytes);

/// True when keys come from a terminal on the page, false when they come
/// from a pipe (Node.js).
bool hostIsTerminal();

/// What a wait for keys came to.
struct HostKeys {
  enum class Kind { kKeys, kTimedOut, kEnd } kind = Kind::kEnd;
  std::size_t count = 0;  ///< bytes put in the buffer, for kKeys
};

/// Waits at most `waitMs` milliseconds (negative: no limit) for the next
/// key, or what a paste or a pipe gave at once, and puts at most
/// `into.size()` of its bytes there; the rest stays for the next call.
HostKeys hostNextKeys(std::span<char> into, int waitMs);

/// Throws away the keys typed and not yet taken.
void hostDiscardKeys();

/// Shows `copy` (lines ended by CR LF) in the page's print view and opens
/// the browser's print dialog for it; false when it could not open.
bool hostPrint(std::string_view copy);

/// Milliseconds since the epoch, with the fraction the browser gives.
double hostNowMs();

}  // namespace vornek

#endif  // VORNEK_WEB_HOST_H_
