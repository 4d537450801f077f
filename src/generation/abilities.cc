#include "generation/abilities.h"

#include <cmath>

namespace vornek {

namespace {

bool meetsMinimums(const AbilityRule& rule, float score,
                   ClassId characterClass) {
  for (const ClassMinimum& row : rule.classMinimums) {
    if (row.classes.matches(characterClass) && score < row.minimum) {
      return false;
    }
  }
  return true;
}

}  // namespace

float rollDie(RandomSource& random, float scale) {
  const float r = random.nextRandom();
  return std::floor(r * scale) + 2.0f;
}

AbilityRoll rollAbility(RandomSource& random) {
  AbilityRoll roll;
  for (float& value : roll.values) value = rollDie(random, 5.0f);
  roll.sum = roll.values[0] + roll.values[1] + roll.values[2];
  return roll;
}

bool isAcceptable(const AbilityRule& rule, float score, RaceId race,
                  ClassId characterClass) {
  // The rules give their tests in an order (dexterity tests its limit
  // first), but every test only reads the score and any failure means the
  // same fresh roll, so the order cannot change the outcome.
  return meetsMinimums(rule, score, characterClass) &&
         score <= rule.upperLimit(race);
}

float generateAbility(RandomSource& random, const AbilityRule& rule,
                      RaceId race, ClassId characterClass) {
  const float bonus = rule.classBonus(characterClass);
  const float adjustment = rule.racialAdjustment(race);
  for (;;) {
    const float score = rollAbility(random).sum + bonus + adjustment;
    if (isAcceptable(rule, score, race, characterClass)) return score;
  }
}

void generateAbilities(RandomSource& random, Character& character) {
  float* const fields[] = {
      &character.strength,     &character.dexterity, &character.constitution,
      &character.intelligence, &character.wisdom,    &character.charisma,
  };
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    *fields[i] = generateAbility(random, abilityRule(static_cast<Ability>(i)),
                                 character.race, character.characterClass);
  }
}

}  // namespace vornek
