#include "generation/abilities.h"

#include <cmath>

namespace vornek {

namespace {

bool meetsMinimums(const AbilityRule& rule, float score, float characterClass) {
  for (const ClassMinimum& row : rule.classMinimums) {
    if (row.classes.matches(characterClass) && score < row.minimum) {
      return false;
    }
  }
  return true;
}

}  // namespace

float rollDie(Console& console, float scale) {
  const float r = console.nextRandom();
  return std::floor(r * scale) + 2.0f;
}

AbilityRoll rollAbility(Console& console) {
  AbilityRoll roll;
  for (float& value : roll.values) value = rollDie(console, 5.0f);
  roll.sum = roll.values[0] + roll.values[1] + roll.values[2];
  return roll;
}

bool isAcceptable(const AbilityRule& rule, float score, float race,
                  float characterClass) {
  const bool withinLimit = score <= rule.upperLimit(race);
  if (rule.order == TestOrder::kLimitFirst) {
    return withinLimit && meetsMinimums(rule, score, characterClass);
  }
  return meetsMinimums(rule, score, characterClass) && withinLimit;
}

float generateAbility(Console& console, const AbilityRule& rule, float race,
                      float characterClass) {
  const float bonus = rule.classBonus(characterClass);
  const float adjustment = rule.racialAdjustment(race);
  for (;;) {
    const float score = rollAbility(console).sum + bonus + adjustment;
    if (isAcceptable(rule, score, race, characterClass)) return score;
  }
}

void generateAbilities(Console& console, Character& character) {
  float* const fields[] = {
      &character.strength,     &character.dexterity, &character.constitution,
      &character.intelligence, &character.wisdom,    &character.charisma,
  };
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    *fields[i] = generateAbility(console, abilityRule(static_cast<Ability>(i)),
                                 character.race, character.characterClass);
  }
}

}  // namespace vornek
