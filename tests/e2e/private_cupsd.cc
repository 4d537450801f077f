/*
 * Runs a cupsd of its own for a test and tells what became of the jobs sent to it. Construction
 * lays out a temporary folder, writes the three configuration files, forks cupsd and polls its
 * socket until it takes connections; the process environment is pointed at it only after that. Job
 * lists and printer states are then asked over the socket through libcups, while printed bytes and
 * options are read from the files that the backend script leaves in the jobs folder. The child's
 * process id is the state that start, stop and restart share: it is -1 whenever there is no child
 * left to signal or reap.
 */
#include "e2e/private_cupsd.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "e2e_paths.h"
#include "support/deadline.h"

namespace vornek::testing {

namespace {

namespace fs = std::filesystem;

// The backend of every test queue. Its device is "vtest:FOLDER" or
// "vtest:FOLDER?REASON": it keeps the job's bytes in FOLDER/job-ID (written
// whole, then renamed), its title in FOLDER/job-ID.title and its options in
// FOLDER/job-ID.options, then reports
// REASON, if any, as the printer's state.
constexpr const char* kBackend = R"(#!/bin/sh
[ $# -eq 0 ] && { echo 'direct vtest "Unknown" "vornek test printer"'; exit 0; }
device=${DEVICE_URI#vtest:}
out=${device%%\?*}
printf '%s' "$3" > "$out/job-$1.title" || exit 1
printf '%s' "$5" > "$out/job-$1.options" || exit 1
if [ -n "$6" ]; then cat "$6"; else cat; fi > "$out/.job-$1" || exit 1
mv "$out/.job-$1" "$out/job-$1" || exit 1
[ "$device" != "$out" ] && echo "STATE: +${device#*\?}" >&2
exit 0
)";

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A connection that is accepted proves that cupsd listens; the socket's file alone would not, as
// it can exist with nobody behind it.
bool canConnect(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The zeroed struct and the size less one keep the path terminated.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address),
                          sizeof address) == 0;
  close(fd);
  return ok;
}

struct CloseHttp {
  void operator()(http_t* http) const { httpClose(http); }
};
using Http = std::unique_ptr<http_t, CloseHttp>;

// Returning 0 makes libcups drop a request that has timed out; any other value would have it wait
// on.
int giveUp(http_t* /*http*/, void* /*data*/) { return 0; }

// Null when no connection comes about within 5000 ms, so callers test the result before use.
Http connectTo(const std::string& socket) {
  Http http(httpConnect2(socket.c_str(), 0, nullptr, AF_LOCAL,
                         HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr));
  if (http) httpSetTimeout(http.get(), 5.0, giveUp, nullptr);
  return http;
}

}  // namespace

// In /tmp, not the build tree: the user its jobs run as must reach it.
PrivateCupsd::PrivateCupsd(const std::vector<TestQueue>& queues,
                           const std::string& defaultQueue, int port)
    : scratch_("/tmp", "vornek-cups-") {
  folder_ = scratch_.path();
  // cupsd runs nothing from a folder that others can write to, and its
  // jobs run as another user, who must reach the backend's folder.
  chmod(folder_.c_str(), 0755);
  // Parents stand before their children, as create_directory makes one level only. The chmod is
  // needed because the umask may have narrowed the mode at creation.
  for (const char* sub :
       {"bin", "bin/backend", "bin/daemon", "bin/filter", "cache", "state",
        "spool", "spool/tmp", "log", "jobs", "client", "home"}) {
    fs::create_directory(folder_ + "/" + sub);
    chmod((folder_ + "/" + sub).c_str(), 0755);
  }
  // cupsd looks for its helper programs below ServerBin, which is this bin folder, so the system's
  // cups-exec has to be found here too.
  fs::create_symlink(kCupsExec, folder_ + "/bin/daemon/cups-exec");
  writeFile(folder_ + "/bin/backend/vtest", kBackend);
  // Only its owner may run it, so cupsd runs it as that owner.
  chmod((folder_ + "/bin/backend/vtest").c_str(), 0700);
  writeConfiguration(queues, defaultQueue, port);

  // On failure the environment stays untouched and failure() holds the reason.
  if (!launch()) return;
  // The programs under test reach this print system only.
  setenv("CUPS_SERVER", socket().c_str(), 1);
  setenv("CUPS_SERVERROOT", (folder_ + "/client").c_str(), 1);
  setenv("HOME", (folder_ + "/home").c_str(), 1);
  // These could otherwise choose another default queue, user, port or encryption for the programs
  // that inherit this environment.
  for (const char* name : {"PRINTER", "LPDEST", "CUPS_USER", "CUPS_ENCRYPTION",
                           "IPP_PORT", "CUPS_GSSSERVICENAME"}) {
    unsetenv(name);
  }
}

void PrivateCupsd::writeConfiguration(const std::vector<TestQueue>& queues,
                                      const std::string& defaultQueue,
                                      int port) const {
  // cupsd will not run jobs as root, so as root it runs them as lp.
  const std::string user = geteuid() == 0 ? "User lp\nGroup lp\n" : "";
  writeFile(folder_ + "/cups-files.conf", user +
                                              "SystemGroup root\n"
                                              "ServerRoot " +
                                              folder_ +
                                              "\n"
                                              "ServerBin " +
                                              folder_ +
                                              "/bin\n"
                                              "DataDir /usr/share/cups\n"
                                              "CacheDir " +
                                              folder_ +
                                              "/cache\n"
                                              "StateDir " +
                                              folder_ +
                                              "/state\n"
                                              "RequestRoot " +
                                              folder_ +
                                              "/spool\n"
                                              "TempDir " +
                                              folder_ +
                                              "/spool/tmp\n"
                                              "ErrorLog " +
                                              folder_ +
                                              "/log/error_log\n"
                                              "AccessLog " +
                                              folder_ +
                                              "/log/access_log\n"
                                              "PageLog " +
                                              folder_ + "/log/page_log\n");
  // Listens on its socket only (and the port asked for); the policy
  // "refuse" refuses every job.
  const std::string tcp =
      port != 0 ? "Listen 127.0.0.1:" + std::to_string(port) + "\n" : "";
  // A queue comes under "refuse" by a line such as "OpPolicy refuse" in its settings. Only the
  // operations that bring in a job are barred there, so its state can still be asked.
  writeFile(folder_ + "/cupsd.conf",
            "LogLevel info\n"
            "Listen " +
                socket() + "\n" + tcp +
                "Browsing No\n"
                "WebInterface No\n"
                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                "  </Limit>\n</Policy>\n"
                "<Policy refuse>\n"
                "  <Limit Create-Job Print-Job Send-Document>\n"
                "    AuthType Default\n    Require user nobody-prints-here\n"
                "    Order deny,allow\n  </Limit>\n"
                "  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                "</Policy>\n");
  std::string printers;
  // The queue's own settings follow "State Idle" and "Accepting Yes", so that a "State Stopped"
  // among them has the last word. With the reason media-empty-error the device becomes
  // "vtest:FOLDER/jobs?media-empty-error", which the backend splits at the question mark. An empty
  // default name matches no named queue, leaving each a plain Printer.
  for (const TestQueue& queue : queues) {
    const std::string tag =
        queue.name == defaultQueue ? "DefaultPrinter" : "Printer";
    std::string device = "vtest:" + folder_ + "/jobs";
    if (!queue.reasonAfterJob.empty()) device += "?" + queue.reasonAfterJob;
    printers += "<" + tag + " " + queue.name +
                ">\nState Idle\nAccepting Yes\n" + queue.settings +
                "\nDeviceURI " + device + "\n</" + tag + ">\n";
  }
  writeFile(folder_ + "/printers.conf", printers);
}

bool PrivateCupsd::launch() {
  pid_ = fork();
  if (pid_ == 0) {
    const int log = open((folder_ + "/log/cupsd").c_str(),
                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(log, 1);
    dup2(log, 2);
    const int none = open("/dev/null", O_RDONLY);
    dup2(none, 0);
    const std::string home = "HOME=" + folder_ + "/home";
    // Nothing else is passed on: on a restart this process already carries the CUPS_ variables
    // meant for clients.
    char* const env[] = {
        const_cast<char*>("PATH=/usr/sbin:/usr/bin:/sbin:/bin"),
        const_cast<char*>(home.c_str()), nullptr};
    const std::string conf = folder_ + "/cupsd.conf";
    const std::string files = folder_ + "/cups-files.conf";
    // With -f cupsd does not fork itself away, so pid_ remains the daemon's own id, fit for
    // signals and waitpid.
    execle(kCupsd, kCupsd, "-f", "-c", conf.c_str(), "-s", files.c_str(),
           static_cast<char*>(nullptr), env);
    // Unlike exit, this neither runs the test program's exit handlers nor flushes its copied
    // buffers a second time.
    _exit(127);
  }
  // After a timeout the child may still be running; pid_ then keeps its id, so that stop() can end
  // it.
  if (!waitUntilListening(20)) {
    failure_ = "cupsd did not start:\n" + fileContents(folder_ + "/log/cupsd") +
               fileContents(folder_ + "/log/error_log");
    return false;
  }
  return true;
}

// The folder stays, and with it the configuration, the spool and the socket's path, but pid()
// gives a new value afterwards.
bool PrivateCupsd::restart() {
  stop();
  return launch();
}

void PrivateCupsd::stop() {
  // With -1, kill would signal every process this user may reach.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  kill(pid_, SIGCONT);  // also when it was stopped
  int status = 0;
  if (!waitUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, 10,
                 std::chrono::milliseconds(5))) {
    // SIGKILL cannot be caught or held off, so the wait without a limit does end.
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
  }
  pid_ = -1;
}

// The wait ends early when the child dies: if exec fails, the child exits with 127 and the next
// polls notice it, well before the 20 seconds are up.
bool PrivateCupsd::waitUntilListening(double seconds) {
  bool ended = false;
  const bool listening = waitUntil(
      [&] {
        if (canConnect(socket())) return true;
        int status = 0;
        ended = waitpid(pid_, &status, WNOHANG) == pid_;
        return ended;
      },
      seconds, std::chrono::milliseconds(10));
  // waitpid has reaped the child, so its id may be given to another process and must not be
  // signalled by stop().
  if (ended) pid_ = -1;
  return listening && !ended;
}

// The body runs before the members are destroyed, so cupsd is gone by the time scratch_ goes.
PrivateCupsd::~PrivateCupsd() { stop(); }

std::vector<TestJob> PrivateCupsd::jobs(const std::string& queue) const {
  std::vector<TestJob> found;
  const Http http = connectTo(socket());
  if (!http) return found;
  cups_job_t* list = nullptr;
  // The 0 asks for the jobs of all users. An error gives a count of -1, which skips the loop, so
  // the result is empty as for a queue without jobs.
  const int count =
      cupsGetJobs2(http.get(), &list, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
  for (int i = 0; i < count; ++i) {
    found.push_back({list[i].id, list[i].title ? list[i].title : "",
                     static_cast<int>(list[i].state)});
  }
  cupsFreeJobs(count, list);
  return found;
}

std::optional<std::string> PrivateCupsd::printed(int id, double seconds) const {
  const std::string file = folder_ + "/jobs/job-" + std::to_string(id);
  // The backend's rename within one folder is atomic, so a file of this name is complete. A job
  // without bytes gives an empty string, not nullopt.
  if (!waitUntil([&] { return fs::exists(file); }, seconds,
                 std::chrono::milliseconds(10))) {
    return std::nullopt;
  }
  return fileContents(file);
}

// The backend writes this file before it renames the job's own, so it is there once printed() has
// returned bytes.
std::string PrivateCupsd::options(int id) const {
  return fileContents(folder_ + "/jobs/job-" + std::to_string(id) + ".options");
}

bool PrivateCupsd::waitForReason(const std::string& queue,
                                 const std::string& reason,
                                 double seconds) const {
  // Each try connects and asks anew, and a failed connection or an unknown queue counts as "not
  // yet". The reason is matched as a substring: "media-empty" is also found in
  // "media-empty-error".
  return waitUntil(
      [&] {
        const Http http = connectTo(socket());
        cups_dest_t* dest =
            http ? cupsGetNamedDest(http.get(), queue.c_str(), nullptr)
                 : nullptr;
        if (dest == nullptr) return false;
        const char* reasons = cupsGetOption("printer-state-reasons",
                                            dest->num_options, dest->options);
        const bool found =
            reasons != nullptr && std::strstr(reasons, reason.c_str());
        // The reasons string belongs to dest, so the search has to be done before this.
        cupsFreeDests(1, dest);
        return found;
      },
      seconds, std::chrono::milliseconds(20));
}

}  // namespace vornek::testing
