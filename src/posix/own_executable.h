#ifndef VORNEK_POSIX_OWN_EXECUTABLE_H_
#define VORNEK_POSIX_OWN_EXECUTABLE_H_

#include <optional>
#include <string>

namespace vornek {

/// The full path of the program's own executable file, symbolic links
/// resolved, as the system tells it; nothing where it cannot tell.
std::optional<std::string> ownExecutable();

}  // namespace vornek

#endif  // VORNEK_POSIX_OWN_EXECUTABLE_H_
