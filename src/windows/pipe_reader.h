#ifndef VORNEK_WINDOWS_PIPE_READER_H_
#define VORNEK_WINDOWS_PIPE_READER_H_

#include <windows.h>

#include <memory>
#include <string>
#include <thread>

namespace vornek {

/// Reads a pipe on a thread of its own, one chunk at a time as asked, so
/// that a wait for what the pipe brings can end on another event too (an
/// anonymous pipe cannot be waited on, and a read of it cannot be broken
/// off everywhere). The thread may still be in its read when the reader
/// goes, as when the pipe's writer neither writes nor closes; it then ends
/// with its read, or with the process, and touches nothing that is gone.
class PipeReader {
 public:
  /// A reader of `pipe`, which stays open as long as the process runs.
  explicit PipeReader(HANDLE pipe);
  /// Lets the thread end once its read, if any, is back.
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
  struct Shared;
  std::shared_ptr<Shared> shared_;  // shared with the thread
  std::thread thread_;
  bool started_ = false;
  bool outstanding_ = false;  // a read asked for and not yet taken
};

}  // namespace vornek

#endif  // VORNEK_WINDOWS_PIPE_READER_H_
