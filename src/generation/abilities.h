#ifndef VORNEK_GENERATION_ABILITIES_H_
#define VORNEK_GENERATION_ABILITIES_H_

#include <array>

#include "console/console.h"
#include "dialogue/character.h"
#include "generation/ability_rules.h"

namespace vornek {

/// One roll: three values from 2 to 6 in the order drawn, and their sum.
struct AbilityRoll {
  std::array<float, 3> values{};  ///< each 2 to 6, in the order drawn
  float sum = 0.0f;               ///< 6 to 18
};

/// A die from one random fraction: the largest whole number not above
/// r times `scale`, plus 2.
float rollDie(Console& console, float scale);

/// Rolls three values (three draws) and their sum.
AbilityRoll rollAbility(Console& console);

/// True when `score` meets every class minimum of `rule` for the class and
/// does not exceed the rule's upper limit for the race.
bool isAcceptable(const AbilityRule& rule, float score, float race,
                  float characterClass);

/// Rolls one ability until its score is acceptable and returns the score.
float generateAbility(Console& console, const AbilityRule& rule, float race,
                      float characterClass);

/// Generates the six abilities in order into `character`.
void generateAbilities(Console& console, Character& character);

}  // namespace vornek

#endif  // VORNEK_GENERATION_ABILITIES_H_
