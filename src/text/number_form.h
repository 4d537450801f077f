#ifndef VORNEK_TEXT_NUMBER_FORM_H_
#define VORNEK_TEXT_NUMBER_FORM_H_

#include <cstdint>
#include <string>

namespace vornek {

/// Writes a value the way the program prints every number: a blank or a
/// minus sign, at most 7 significant digits (a half in the eighth digit
/// rounds up), plain or E notation, and one trailing blank.
std::string formatNumber(float value);

/// Writes a whole number with all its digits, with the same blank or minus
/// sign before it and blank after it; below ten million it reads exactly as
/// formatNumber does.
std::string formatWholeNumber(std::int32_t value);

}  // namespace vornek

#endif  // VORNEK_TEXT_NUMBER_FORM_H_
