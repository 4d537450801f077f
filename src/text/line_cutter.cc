/*
 * Gathers one line from successive buffers. A flag kept between calls lets a CR LF split over two
 * reads count as one end.
 */
#include "text/line_cutter.h"

#include <algorithm>

namespace vornek {

bool LineCutter::take(const std::string& buffer, std::size_t& start) {
  if (afterCarriageReturn_ && start < buffer.size()) {
    if (buffer[start] == '\n') ++start;
    afterCarriageReturn_ = false;
  }
  const std::size_t newline = buffer.find_first_of("\r\n", start);
  const std::size_t end =
      newline == std::string::npos ? buffer.size() : newline;
  // Bytes past the limit are dropped but still consumed, so the excess does not become another
  // line.
  if (line_.size() < kLongestLineKept) {
    line_.append(buffer, start,
                 std::min(end - start, kLongestLineKept - line_.size()));
  }
  if (newline == std::string::npos) {
    start = buffer.size();
    return false;
  }
  afterCarriageReturn_ = buffer[newline] == '\r';
  start = newline + 1;
  return true;
}

}  // namespace vornek
