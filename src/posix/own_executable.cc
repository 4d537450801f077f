#include "posix/own_executable.h"

#include <stdlib.h>
#include <unistd.h>

// POSIX has no call for a program's own file: each system tells it its own
// way, and a system not named here cannot.
#if defined(__APPLE__)
#include <mach-o/dyld.h>
#elif defined(__FreeBSD__) || defined(__DragonFly__)
#include <sys/sysctl.h>
#include <sys/types.h>
#elif defined(__linux__)
#include <sys/auxv.h>
#endif

#include <array>
#include <cstdint>
#include <memory>

namespace vornek {

namespace {

[[maybe_unused]] std::optional<std::string> resolved(const char* path) {
  const std::unique_ptr<char, decltype(&free)> full(realpath(path, nullptr),
                                                    &free);
  if (!full) return std::nullopt;
  return std::string(full.get());
}

}  // namespace

#if defined(__APPLE__)
// The path the program was started by, which may hold a link or "./".
std::optional<std::string> ownExecutable() {
  std::uint32_t size = 0;
  (void)_NSGetExecutablePath(nullptr, &size);  // only tells the size
  std::string path(size, '\0');
  if (size == 0 || _NSGetExecutablePath(path.data(), &size) != 0) {
    return std::nullopt;
  }
  return resolved(path.c_str());
}
#elif defined(__FreeBSD__) || defined(__DragonFly__)
std::optional<std::string> ownExecutable() {
  const std::array<int, 4> query = {CTL_KERN, KERN_PROC, KERN_PROC_PATHNAME,
                                    -1};
  std::array<char, 4096> path{};
  std::size_t size = path.size();
  if (sysctl(query.data(), static_cast<unsigned>(query.size()), path.data(),
             &size, nullptr, 0) != 0 ||
      size == 0 || path[size - 1] != '\0') {
    return std::nullopt;
  }
  return std::string(path.data());
}
#elif defined(__linux__)
// /proc tells the file itself. Without /proc (not mounted, or hidden) the
// name the program was started by, which the kernel keeps beside its
// environment: the program never changes its working folder, so even a
// relative name still names the file.
std::optional<std::string> ownExecutable() {
  std::array<char, 4096> self{};
  const ssize_t n = readlink("/proc/self/exe", self.data(), self.size());
  if (n > 0 && static_cast<std::size_t>(n) < self.size()) {
    return std::string(self.data(), static_cast<std::size_t>(n));
  }
  // The kernel gives the name's address as a number.
  const auto* started = reinterpret_cast<const char*>(  // NOLINT
      getauxval(AT_EXECFN));
  if (started == nullptr) return std::nullopt;
  return resolved(started);
}
#else
std::optional<std::string> ownExecutable() { return std::nullopt; }
#endif

}  // namespace vornek
