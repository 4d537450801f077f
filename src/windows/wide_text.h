#ifndef VORNEK_WINDOWS_WIDE_TEXT_H_
#define VORNEK_WINDOWS_WIDE_TEXT_H_

#include <string>
#include <string_view>

namespace vornek {

/// UTF-16, as Windows takes text, from UTF-8; bytes that form no character
/// become U+FFFD.
std::wstring wideFromUtf8(std::string_view text);

}  // namespace vornek

#endif  // VORNEK_WINDOWS_WIDE_TEXT_H_
