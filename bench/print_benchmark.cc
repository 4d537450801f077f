// The printed copy's cost against lp's: a whole run that prints minus one
// that does not, and `lp` of the same bytes, to the same private cupsd,
// side by side, median of many runs each. Prints the figures and the ratio.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/private_cupsd.h"
#include "e2e_paths.h"

namespace vornek::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds one run of `argv` took, standard input from `input`, its
// output to /dev/null; negative when it failed.
double timeRun(std::vector<std::string> argv, const std::string& input) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  const auto start = Clock::now();
  pid_t pid = -1;
  const int spawned =
      posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return -1;
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - start)
      .count();
}

double median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace
}  // namespace vornek::testing

int main(int argc, char** argv) {
  using namespace vornek::testing;
  const int runs = argc > 1 ? std::atoi(argv[1]) : 30;
  PrivateCupsd cupsd({{"desk", ""}}, "desk");
  if (!cupsd.failure().empty()) {
    std::fprintf(stderr, "%s\n", cupsd.failure().c_str());
    return 1;
  }
  const std::string& folder = cupsd.folder();
  std::ofstream(folder + "/yes") << "5\n6\n1\ny\n";
  std::ofstream(folder + "/no") << "5\n6\n1\nn\n";
  // lp prints the very bytes of the program's copy.
  if (timeRun({kVornekBinary}, folder + "/yes") < 0 ||
      cupsd.jobs("desk").size() != 1) {
    std::fprintf(stderr, "the program printed no copy\n");
    return 1;
  }
  std::ofstream(folder + "/copy")
      << cupsd.printed(cupsd.jobs("desk")[0].id).value_or("");
  const std::string lp = "/usr/bin/lp";
  std::vector<double> yes, no, lpTimes;
  for (int i = 0; i < runs; ++i) {
    // Side by side, so that the machine's load falls on each alike.
    yes.push_back(timeRun({kVornekBinary}, folder + "/yes"));
    no.push_back(timeRun({kVornekBinary}, folder + "/no"));
    lpTimes.push_back(timeRun(
        {lp, "-d", "desk", "-t", "vornek", folder + "/copy"}, "/dev/null"));
    if (yes.back() < 0 || no.back() < 0 || lpTimes.back() < 0) {
      std::fprintf(stderr, "a run failed\n");
      return 1;
    }
  }
  const double copy = median(yes) - median(no);
  const double byLp = median(lpTimes);
  std::printf(
      "printed copy (run with y minus run with n, median of %d): "
      "%.2f ms\nlp of the same bytes: %.2f ms\n"
      "ratio copy / lp: %.2f\n",
      runs, copy, byLp, copy / byLp);
  return 0;
}
