#include "web/terminal.h"

#include <array>

#include "console/line_mode.h"
#include "console/run_ended.h"
#include "web/host.h"

namespace vornek {

namespace {

constexpr char kCtrlC = 0x03;

}  // namespace

WebScreen::WebScreen() : isTerminal_(hostIsTerminal()) {}

void WebScreen::flush() {
  if (buffer_.empty()) return;
  const bool written = hostWrite(buffer_);
  buffer_.clear();
  // A pipeline's reader that went away has all it wanted: the run ends
  // quietly with the error status, as where a broken pipe is no signal.
  if (!written) throw RunEnded{kExitError};
}

WebKeyboard::WebKeyboard()
    : mode_(hostIsTerminal() ? KeyboardMode::kEditor : KeyboardMode::kLines) {}

bool WebKeyboard::fill(int waitMs) {
  if (ended_) return false;
  if (bufferStart_ > 0) {
    buffer_.erase(0, bufferStart_);
    bufferStart_ = 0;
  }
  std::array<char, 4096> chunk{};
  const HostKeys keys = hostNextKeys(chunk, waitMs);
  if (keys.kind == HostKeys::Kind::kEnd) ended_ = true;
  if (keys.kind != HostKeys::Kind::kKeys) return false;
  buffer_.append(chunk.data(), keys.count);
  return true;
}

Key WebKeyboard::readKey(int waitMs) {
  if (bufferStart_ == buffer_.size() && !fill(waitMs)) {
    return {ended_ ? Key::Kind::kEnd : Key::Kind::kTimedOut, 0};
  }
  return {Key::Kind::kByte,
          static_cast<unsigned char>(buffer_[bufferStart_++])};
}

KeyboardLine WebKeyboard::readLine() {
  return readLineMode(buffer_, bufferStart_, lines_, [this] {
    return fill(-1) ? LineFill::kMore : LineFill::kEnd;
  });
}

void WebKeyboard::discardTypeAhead() {
  buffer_.clear();
  bufferStart_ = 0;
  hostDiscardKeys();
}

void WebKeyboard::waitForKey() {
  if (mode_ != KeyboardMode::kEditor) return;
  // The host gives a key whole, so nothing of it is left for later.
  fill(-1);
  buffer_.clear();
  bufferStart_ = 0;
}

WaitOutcome WebKeyboard::waitOrBreak(std::span<const Waitable> /*what*/,
                                     int waitMs) {
  if (mode_ == KeyboardMode::kEditor) fill(waitMs);
  if (buffer_.find(kCtrlC, bufferStart_) != std::string::npos) {
    return {WaitOutcome::Kind::kBreak, 0};
  }
  return {};
}

}  // namespace vornek
