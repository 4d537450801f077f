#ifndef VORNEK_TEXT_ANSWER_PARSER_H_
#define VORNEK_TEXT_ANSWER_PARSER_H_

#include <string>
#include <string_view>

namespace vornek {

/// How a typed answer was taken.
enum class AnswerVerdict {
  kAccepted,  ///< the answer holds a value
  kRefused,   ///< not a value, or a comma follows it: "Redo from start"
  kOverflow,  ///< a number beyond the single-precision range
};

/// A number answer: the verdict and, when accepted, the value.
struct NumberAnswer {
  AnswerVerdict verdict = AnswerVerdict::kRefused;  ///< how it was taken
  float value = 0.0f;  ///< the nearest float; 0 unless accepted
};

/// A text answer: the verdict and, when accepted, the text.
struct TextAnswer {
  AnswerVerdict verdict = AnswerVerdict::kRefused;  ///< how it was taken
  std::string text;  ///< the text; empty unless accepted
};

/// Reads a number answer: blanks ignored anywhere, empty gives 0, a decimal
/// number with sign, point and E or D exponent, or &H hex and &O octal.
[[nodiscard]] NumberAnswer parseNumberAnswer(std::string_view line);

/// Reads a text answer: trimmed, ending at a comma, or taken between double
/// quotes; anything after the value other than blanks refuses it.
[[nodiscard]] TextAnswer parseTextAnswer(std::string_view line);

}  // namespace vornek

#endif  // VORNEK_TEXT_ANSWER_PARSER_H_
