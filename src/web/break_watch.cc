// The waits of the platform: a page has nothing to wait on but the keys,
// which its keyboard waits for (web/terminal.h).
#include "platform/platform.h"

namespace vornek {

namespace {

struct PlainWait final : BreakWatch {
  WaitOutcome waitOrBreak(std::span<const Waitable> /*what*/,
                          int /*waitMs*/) override {
    return {};
  }
};

}  // namespace

BreakWatch& unwatched() {
  static PlainWait watch;
  return watch;
}

}  // namespace vornek
