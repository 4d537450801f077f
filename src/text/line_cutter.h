#ifndef VORNEK_TEXT_LINE_CUTTER_H_
#define VORNEK_TEXT_LINE_CUTTER_H_

#include <cstddef>
#include <string>

namespace vornek {

/// Cuts the bytes read from a pipe or a file into lines: LF, CR LF and a
/// lone CR each end a line; the LF of a CR LF may come only with the next
/// read. A line longer than a megabyte is cut there; only 255 characters
/// of it count anyway.
class LineCutter {
 public:
  /// Starts the next line: the one taken so far is forgotten.
  void startLine() { line_.clear(); }
  /// Takes what `buffer` holds from `start` on into the line, up to and
  /// with its end, and moves `start` past what it took. True when the line
  /// is complete.
  bool take(const std::string& buffer, std::size_t& start);
  /// The line taken so far, without its end.
  const std::string& line() const { return line_; }

 private:
  static constexpr std::size_t kLongestLineKept = std::size_t{1} << 20;
  std::string line_;
  bool afterCarriageReturn_ = false;  ///< the last line ended with a CR
};

}  // namespace vornek

#endif  // VORNEK_TEXT_LINE_CUTTER_H_
