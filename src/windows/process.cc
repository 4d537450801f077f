#include "windows/process.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>

#include "platform/platform.h"

namespace vornek {

namespace {

// The exit status of a run that ended while a spooler call it gave up on
// had not come back; -1 while there is none.
std::atomic<int> stuckRunStatus{-1};

void endStuckRun() {
  const int status = stuckRunStatus.load();
  if (status >= 0) {
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  }
}

}  // namespace

void prepareProcess() {
  for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    const HANDLE handle = GetStdHandle(which);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) continue;
    const HANDLE null = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (null != INVALID_HANDLE_VALUE && SetStdHandle(which, null) == 0) {
      CloseHandle(null);
    }
  }
}

void endProcessAtExit(int exitStatus) {
  stuckRunStatus = exitStatus;
  // Without the hook the process would hang at its end: better to end now.
  if (std::atexit(endStuckRun) != 0) endStuckRun();
}

}  // namespace vornek
