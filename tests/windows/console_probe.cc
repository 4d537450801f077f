// Runs a program on this console and says whether the console has the
// same modes and code pages after it as before: "console kept" or what
// changed, then its exit status. (Wine cannot send Ctrl+Break to a
// program, so that end is left to the program's own code.) With --kill
// first, the program is ended from outside (TerminateProcess, as taskkill
// /F and Task Manager do) once it has changed the console's input mode,
// which nothing can give back; it says "output kept" when the output mode
// and the code pages are as before, and "line input kept" when the input
// mode is too, but for the processed input (Ctrl+C as a signal) that a
// program reading Ctrl+C as a key must switch off.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

struct ConsoleState {
  DWORD inputMode = 0;
  DWORD outputMode = 0;
  UINT inputCodePage = 0;
  UINT outputCodePage = 0;
  bool operator==(const ConsoleState&) const = default;
};

ConsoleState consoleState() {
  ConsoleState state;
  GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &state.inputMode);
  GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &state.outputMode);
  state.inputCodePage = GetConsoleCP();
  state.outputCodePage = GetConsoleOutputCP();
  return state;
}

void say(const std::string& text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(),
            static_cast<DWORD>(text.size()), &written, nullptr);
}

std::string shown(const ConsoleState& s) {
  char text[128];
  std::snprintf(text, sizeof text, "input %lx output %lx cp %u/%u", s.inputMode,
                s.outputMode, s.inputCodePage, s.outputCodePage);
  return text;
}

BOOL WINAPI keepGoing(DWORD) { return TRUE; }

}  // namespace

// Waits until the program has changed the console's input mode, then ends
// it; bounded.
void killOnceItReads(HANDLE process, DWORD inputModeBefore) {
  for (int i = 0; i < 2000; ++i) {
    if (WaitForSingleObject(process, 10) != WAIT_TIMEOUT) return;
    DWORD mode = 0;
    GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode);
    if (mode != inputModeBefore) {
      TerminateProcess(process, 9);
      return;
    }
  }
}

int main(int argc, char** argv) {
  const bool kill = argc > 1 && std::string(argv[1]) == "--kill";
  if (kill) {
    --argc;
    ++argv;
  }
  if (argc < 2) return 2;
  const ConsoleState before = consoleState();
  std::string command = "\"" + std::string(argv[1]) + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // Ctrl+C typed for the program reaches the probe too: it waits on.
  SetConsoleCtrlHandler(keepGoing, TRUE);
  if (CreateProcessA(argv[1], command.data(), nullptr, nullptr, FALSE, 0,
                     nullptr, nullptr, &startup, &process) == 0) {
    say("cannot start\r\n");
    return 2;
  }
  if (kill) killOnceItReads(process.hProcess, before.inputMode);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  ConsoleState after = consoleState();
  if (kill) {
    const DWORD processed = ENABLE_PROCESSED_INPUT;
    if ((after.inputMode | processed) == (before.inputMode | processed)) {
      say("\r\nline input kept");
    }
    after.inputMode = before.inputMode;
  }
  const char* kept = kill ? "output kept" : "console kept";
  say("\r\n" +
      (after == before
           ? std::string(kept)
           : "console changed from " + shown(before) + " to " + shown(after)) +
      "\r\n");
  char ending[64];
  std::snprintf(ending, sizeof ending, "status %lx\r\n", status);
  say(ending);
  return 0;
}
