/*
 * Gives tests throwaway folders, whole-file reads and runnable shell scripts.
 */
#include "support/files.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "scratch_root.h"

namespace vornek::testing {

ScratchDirectory::ScratchDirectory() : ScratchDirectory(kScratchRoot, "run-") {}

ScratchDirectory::ScratchDirectory(const std::string& parent,
                                   const std::string& prefix) {
  std::filesystem::create_directories(parent);
  std::string pattern = parent + "/" + prefix + "XXXXXX";
  // `mkdtemp` replaces the six X's in place, so `pattern` holds the real name only after this
  // call.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp in " + parent);
  }
  path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  // With an error code `remove_all` reports failure without throwing, which a destructor must not
  // do.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string fileContents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool writeScript(const std::string& path, const std::string& body) {
  {
    // The block closes the file before the script can be run; Linux refuses to execute a file
    // still open for writing.
    std::ofstream out(path);
    out << "#!/bin/sh\n" << body << "\n";
    if (!out.flush()) return false;
  }
  std::error_code failed;
  std::filesystem::permissions(path, std::filesystem::perms::owner_all, failed);
  return !failed;
}

}  // namespace vornek::testing
