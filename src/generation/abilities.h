#ifndef VORNEK_GENERATION_ABILITIES_H_
#define VORNEK_GENERATION_ABILITIES_H_

#include <array>

#include "character/character.h"
#include "console/random_source.h"
#include "generation/ability_rules.h"

namespace vornek {

/// One roll: three values from 2 to 6 in the order drawn, and their sum.
struct AbilityRoll {
  std::array<float, 3> values{};
  float sum = 0.0f;  ///< 6 to 18
};

/// A die from one random fraction: the largest whole number not above
/// r times `scale`, plus 2.
float rollDie(RandomSource& random, float scale);

/// Rolls three values (three draws) and their sum.
AbilityRoll rollAbility(RandomSource& random);

/// True when `score` meets every class minimum of `rule` for the class and
/// does not exceed the rule's upper limit for the race.
bool isAcceptable(const AbilityRule& rule, float score, RaceId race,
                  ClassId characterClass);

/// Rolls one ability until its score is acceptable and returns the score.
float generateAbility(RandomSource& random, const AbilityRule& rule,
                      RaceId race, ClassId characterClass);

/// Generates the six abilities in order into `character`.
void generateAbilities(RandomSource& random, Character& character);

}  // namespace vornek

#endif  // VORNEK_GENERATION_ABILITIES_H_
