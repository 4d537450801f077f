// The calls of the program to its JavaScript host. Each waits for a promise
// of the host through Asyncify where it has to: the key that the next
// answer needs, the print dialog.
#include "web/host.h"

#include <emscripten.h>

#include "text/utf8.h"

/// Columns the character `codePoint` takes, as the program counts them:
/// the page's terminal lays characters out by it.
extern "C" EMSCRIPTEN_KEEPALIVE int vornekColumnWidth(char32_t codePoint) {
  return vornek::columnWidth(codePoint);
}

namespace vornek {

namespace {

// The host's JavaScript, in emscripten's own macros, as JavaScript is
// written.
// clang-format off
// NOLINTBEGIN
EM_JS(int, vornek_host_write, (const char* bytes, std::size_t size), {
  return Module.vornekHost.write(HEAPU8.slice(bytes, bytes + size)) ? 1 : 0;
});

EM_JS(int, vornek_host_is_terminal, (), {
  return Module.vornekHost.isTerminal() ? 1 : 0;
});

// The count of bytes put in `into`; 0 when timed out, -1 at the end.
EM_ASYNC_JS(int, vornek_host_next_keys, (char* into, int size, int waitMs), {
  const keys = await Module.vornekHost.nextKeys(size, waitMs);
  if (keys === null) return -1;
  HEAPU8.set(keys, into);
  return keys.length;
});

EM_JS(void, vornek_host_discard_keys, (), {
  Module.vornekHost.discardKeys();
});

EM_ASYNC_JS(int, vornek_host_print, (const char* copy, std::size_t size), {
  const text = new TextDecoder().decode(HEAPU8.slice(copy, copy + size));
  const opened = await Module.vornekHost.print(text);
  return opened ? 1 : 0;
});

EM_JS(double, vornek_host_now_ms, (), {
  return performance.timeOrigin + performance.now();
});
// NOLINTEND
// clang-format on

}  // namespace

bool hostWrite(std::string_view bytes) {
  return vornek_host_write(bytes.data(), bytes.size()) != 0;
}

bool hostIsTerminal() { return vornek_host_is_terminal() != 0; }

HostKeys hostNextKeys(std::span<char> into, int waitMs) {
  const int count =
      vornek_host_next_keys(into.data(), static_cast<int>(into.size()), waitMs);
  if (count < 0) return {HostKeys::Kind::kEnd, 0};
  if (count == 0) return {HostKeys::Kind::kTimedOut, 0};
  return {HostKeys::Kind::kKeys, static_cast<std::size_t>(count)};
}

void hostDiscardKeys() { vornek_host_discard_keys(); }

bool hostPrint(std::string_view copy) {
  return vornek_host_print(copy.data(), copy.size()) != 0;
}

double hostNowMs() { return vornek_host_now_ms(); }

}  // namespace vornek
