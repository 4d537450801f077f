#include "generation/exceptional_strength.h"

#include "generation/abilities.h"
#include "generation/class_match.h"

namespace vornek {

namespace {

constexpr ClassMatch kExceptionalStrengthClasses =
    orBetween(classes({1, 2, 3}), 16, 26);

constexpr float kPercentileScale = 99.0f;

// The constitution adjustment, step by step: a later step that applies
// replaces the value of an earlier one.
struct AdjustmentStep {
  enum class Test { kEquals, kGreaterThan } test;
  float constitution;
  bool exceptionalStrengthOnly;
  float adjustment;
};

constexpr AdjustmentStep kAdjustmentSteps[] = {
    {AdjustmentStep::Test::kEquals, 15, false, 1},
    {AdjustmentStep::Test::kGreaterThan, 15, false, 2},
    {AdjustmentStep::Test::kEquals, 17, true, 3},
    {AdjustmentStep::Test::kEquals, 18, true, 4},
};

}  // namespace

bool isExceptionalStrengthClass(float characterClass) {
  return kExceptionalStrengthClasses.matches(characterClass);
}

void rollExceptionalStrength(Console& console, Character& character) {
  if (character.strength == 18.0f &&
      isExceptionalStrengthClass(character.characterClass)) {
    character.strengthPercentile = rollDie(console, kPercentileScale);
  }
}

float constitutionHitPointAdjustment(float constitution, float characterClass) {
  const bool exceptional = isExceptionalStrengthClass(characterClass);
  float adjustment = 0.0f;
  for (const AdjustmentStep& step : kAdjustmentSteps) {
    const bool scoreMatches = step.test == AdjustmentStep::Test::kEquals
                                  ? constitution == step.constitution
                                  : constitution > step.constitution;
    if (scoreMatches && (exceptional || !step.exceptionalStrengthOnly)) {
      adjustment = step.adjustment;
    }
  }
  return adjustment;
}

}  // namespace vornek
