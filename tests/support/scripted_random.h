#ifndef VORNEK_TESTS_SUPPORT_SCRIPTED_RANDOM_H_
#define VORNEK_TESTS_SUPPORT_SCRIPTED_RANDOM_H_

#include <deque>
#include <limits>

#include "console/random_source.h"

namespace vornek::testing {

/// The largest float below 1: the highest fraction a random source gives.
inline constexpr float kLargestBelowOne =
    1.0f - std::numeric_limits<float>::epsilon() / 2;

/// Random fractions from a list; 0 once the list is used up.
struct ScriptedRandom : RandomSource {
  void seed(TimeOfDay) override { ++seeds; }
  float nextRandom() override {
    ++draws;
    if (fractions.empty()) return 0.0f;
    const float r = fractions.front();
    fractions.pop_front();
    return r;
  }
  /// The fraction that gives a die value from 2 to 6.
  static float face(int value) {
    return (static_cast<float>(value - 2) + 0.5f) / 5.0f;
  }
  /// Queues one ability roll of three die values.
  void roll(int a, int b, int c) {
    for (int v : {a, b, c}) fractions.push_back(face(v));
  }

  std::deque<float> fractions;
  int draws = 0;
  int seeds = 0;
};

}  // namespace vornek::testing

#endif  // VORNEK_TESTS_SUPPORT_SCRIPTED_RANDOM_H_
