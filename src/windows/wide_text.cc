/*
 * Converts in two passes: the first call measures, the second fills a string of that size.
 */
#include "windows/wide_text.h"

#include <windows.h>

#include <climits>

namespace vornek {

std::wstring wideFromUtf8(std::string_view text) {
  // The API counts in int and fails on length 0.
  if (text.empty() || text.size() > INT_MAX) return {};
  const int size = static_cast<int>(text.size());
  const int wide =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  if (wide <= 0) return {};
  std::wstring result(static_cast<std::size_t>(wide), L'\0');
  if (MultiByteToWideChar(CP_UTF8, 0, text.data(), size, result.data(), wide) !=
      wide) {
    return {};
  }
  return result;
}

}  // namespace vornek
