#include "windows/pipe_reader.h"

#include <system_error>

#include "windows/break_watch.h"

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
    while (WaitForSingleObject(wanted.handle(), INFINITE) == WAIT_OBJECT_0) {
      read();
      SetEvent(done.handle());
    }
  }

  void read() {
    got = 0;
    ok = ReadFile(pipe, chunk, kChunk, &got, nullptr) != 0 && got > 0;
  }

  HANDLE pipe;
  Event wanted;
  Event done;
  char chunk[kChunk]{};
  DWORD got = 0;
  bool ok = false;
};

PipeReader::PipeReader(HANDLE pipe) : shared_(std::make_shared<Shared>(pipe)) {}

PipeReader::~PipeReader() {
  // Woken, the thread would end as the process does, which wine does not
  // always take well; waiting, it is simply ended with the process.
  if (thread_.joinable()) thread_.detach();
}

bool PipeReader::readsWithoutWaiting() const {
  DWORD available = 0;
  if (PeekNamedPipe(shared_->pipe, nullptr, 0, nullptr, &available, nullptr) !=
      0) {
    return available > 0;
  }
  // The writer has gone: the read ends at once. A pipe that cannot be asked
  // is read on the thread.
  return GetLastError() == ERROR_BROKEN_PIPE;
}

PipeReader::Outcome PipeReader::read(std::string& into, HANDLE interrupt) {
  if (!outstanding_ && readsWithoutWaiting()) {
    shared_->read();
  } else if (const Outcome waited = waitForRead(interrupt);
             waited != Outcome::kRead) {
    return waited;
  }
  if (!shared_->ok) return Outcome::kEnd;
  into.append(shared_->chunk, shared_->got);
  return Outcome::kRead;
}

PipeReader::Outcome PipeReader::waitForRead(HANDLE interrupt) {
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
  return Outcome::kRead;
}

}  // namespace vornek
