#include "windows/pipe_reader.h"

#include <atomic>
#include <system_error>

#include "windows/break_watch.h"
#include "windows/printer_wait.h"

namespace vornek {

namespace {

constexpr DWORD kChunk = 4096;

}  // namespace

// What the reader and its thread share: a chunk is asked for through
// `wanted` and told of through `done`, so only one side touches it at a
// time.
struct PipeReader::Shared {
  explicit Shared(HANDLE p) : pipe(p) {}

  void serve() {
    for (;;) {
      if (WaitForSingleObject(wanted.handle(), INFINITE) != WAIT_OBJECT_0 ||
          stop.load()) {
        return;
      }
      got = 0;
      ok = ReadFile(pipe, chunk, kChunk, &got, nullptr) != 0 && got > 0;
      SetEvent(done.handle());
    }
  }

  HANDLE pipe;
  Event wanted;
  Event done;
  std::atomic<bool> stop{false};
  char chunk[kChunk]{};
  DWORD got = 0;
  bool ok = false;
};

PipeReader::PipeReader(HANDLE pipe) : shared_(std::make_shared<Shared>(pipe)) {}

PipeReader::~PipeReader() {
  if (!thread_.joinable()) return;
  shared_->stop = true;
  // A thread still in its read sees the stop once it is back.
  SetEvent(shared_->wanted.handle());
  thread_.detach();
}

PipeReader::Outcome PipeReader::read(std::string& into, HANDLE interrupt) {
  if (!shared_->wanted.ok() || !shared_->done.ok()) return Outcome::kEnd;
  if (!started_) {
    started_ = true;
    try {
      thread_ = std::thread([shared = shared_] { shared->serve(); });
    } catch (const std::system_error&) {
      return Outcome::kEnd;
    }
  }
  if (!thread_.joinable()) return Outcome::kEnd;
  if (!outstanding_) {
    outstanding_ = true;
    SetEvent(shared_->wanted.handle());
  }
  const HANDLE done[] = {shared_->done.handle()};
  switch (waitForAny(done, interrupt, -1)) {
    case 0:
      break;
    case 1:
      return Outcome::kInterrupted;
    default:
      return Outcome::kEnd;  // nothing can be waited on: no more input
  }
  outstanding_ = false;
  if (!shared_->ok) return Outcome::kEnd;
  into.append(shared_->chunk, shared_->got);
  return Outcome::kRead;
}

}  // namespace vornek
