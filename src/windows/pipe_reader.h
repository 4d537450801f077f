#ifndef VORNEK_WINDOWS_PIPE_READER_H_
#define VORNEK_WINDOWS_PIPE_READER_H_

#include <windows.h>

#include <memory>
#include <string>
#include <thread>

namespace vornek {

/// Reads a pipe so that a wait for what it brings can end on another event
/// too: an anonymous pipe cannot be waited on, and a read of it cannot be
/// broken off everywhere. What the pipe holds already is read at once; a
/// read that would wait goes to a thread of its own, started then. That
/// thread stays until the process ends, in its read or waiting for the
/// next, and touches nothing that is gone.
class PipeReader {
 public:
  /// A reader of `pipe`, which stays open as long as the process runs.
  explicit PipeReader(HANDLE pipe);
  /// Leaves the thread, if any, to the end of the process.
  ~PipeReader();
  PipeReader(const PipeReader&) = delete;  ///< owns a thread
  PipeReader& operator=(const PipeReader&) = delete;

  enum class Outcome {
    kRead,         ///< bytes were appended
    kEnd,          ///< the writer is gone, or the pipe failed
    kInterrupted,  ///< `interrupt` came first: the read stays out
  };
  /// Appends the next chunk of the pipe to `into`, waiting for it as long
  /// as it takes, unless the event `interrupt` is signalled first. A read
  /// left out is taken by the next call.
  Outcome read(std::string& into, HANDLE interrupt);

 private:
  /// True when a read would not wait: the pipe holds bytes, or its writer
  /// has gone.
  bool readsWithoutWaiting() const;
  /// Has the thread read the next chunk, started when first needed; kRead
  /// once it is in the shared chunk.
  Outcome waitForRead(HANDLE interrupt);

  struct Shared;
  std::shared_ptr<Shared> shared_;  // shared with the thread
  std::thread thread_;
  bool started_ = false;
  bool outstanding_ = false;  // a read asked for and not yet taken
};

}  // namespace vornek

#endif  // VORNEK_WINDOWS_PIPE_READER_H_
