#ifndef VORNEK_GENERATION_CLASS_MATCH_H_
#define VORNEK_GENERATION_CLASS_MATCH_H_

#include <array>
#include <cmath>
#include <initializer_list>

namespace vornek {

/// How a rule compares a class value with its codes.
enum class CodeMatching {
  kExact,    ///< the value must equal a code
  kRounded,  ///< the value rounded, halves to even, must equal a code
};

/// An open interval of class values, both bounds excluded.
struct ClassRange {
  float above = 0.0f;  ///< values must be greater than this
  float below = 0.0f;  ///< and less than this; an empty range when equal
};

/// A set of class codes as a rule names them: listed codes, and up to two
/// open ranges that also take fractional values.
struct ClassMatch {
  std::array<int, 16> codes{};         ///< the listed codes, ended by 0
  std::array<ClassRange, 2> ranges{};  ///< unused ones are empty
  CodeMatching matching = CodeMatching::kExact;  ///< how `codes` compare

  /// True when `characterClass` belongs to the set.
  bool matches(float characterClass) const {
    const float value = matching == CodeMatching::kRounded
                            ? std::nearbyint(characterClass)
                            : characterClass;
    for (int code : codes) {
      if (code == 0) break;
      if (value == static_cast<float>(code)) return true;
    }
    for (const ClassRange& range : ranges) {
      if (characterClass > range.above && characterClass < range.below) {
        return true;
      }
    }
    return false;
  }
};

/// The set of the listed codes, matched exactly.
constexpr ClassMatch classes(std::initializer_list<int> codes) {
  ClassMatch match;
  std::size_t i = 0;
  for (int code : codes) match.codes[i++] = code;
  return match;
}

/// The set of the listed codes, matched by the class rounded.
constexpr ClassMatch roundedClasses(std::initializer_list<int> codes) {
  ClassMatch match = classes(codes);
  match.matching = CodeMatching::kRounded;
  return match;
}

/// `match` together with every class value strictly between the bounds.
constexpr ClassMatch orBetween(ClassMatch match, float above, float below) {
  for (ClassRange& range : match.ranges) {
    if (range.above == range.below) {
      range = {above, below};
      break;
    }
  }
  return match;
}

}  // namespace vornek

#endif  // VORNEK_GENERATION_CLASS_MATCH_H_
