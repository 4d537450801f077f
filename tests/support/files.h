#ifndef VORNEK_TESTS_SUPPORT_FILES_H_
#define VORNEK_TESTS_SUPPORT_FILES_H_

#include <string>

namespace vornek::testing {

/// A folder of its own for one test, removed with everything in it.
class ScratchDirectory {
 public:
  /// Makes it in the tests' scratch folder of the build tree.
  ScratchDirectory();
  /// Makes it in `parent`, named `prefix` and a few random letters.
  ScratchDirectory(const std::string& parent, const std::string& prefix);
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }
  /// A file in it.
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

/// The whole contents of a file ("" when there is none).
std::string fileContents(const std::string& path);

/// Writes a shell script of `body` at `path`, for its owner to run; false
/// when it could not.
bool writeScript(const std::string& path, const std::string& body);

}  // namespace vornek::testing

#endif  // VORNEK_TESTS_SUPPORT_FILES_H_
