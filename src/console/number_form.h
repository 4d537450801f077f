#ifndef VORNEK_CONSOLE_NUMBER_FORM_H_
#define VORNEK_CONSOLE_NUMBER_FORM_H_

#include <string>

namespace vornek {

/// Writes a value the way the program prints every number: a blank or a
/// minus sign, at most 7 significant digits (a half in the eighth digit
/// rounds up), plain or E notation, and one trailing blank.
std::string formatNumber(float value);

}  // namespace vornek

#endif  // VORNEK_CONSOLE_NUMBER_FORM_H_
