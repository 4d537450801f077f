/*
 * Decides from class and strength whether a percentile is drawn, and turns a constitution score
 * into hit points per die, both by one shared class set.
 */
#include "generation/exceptional_strength.h"

#include "generation/abilities.h"
#include "generation/class_match.h"

namespace vornek {

namespace {

// Codes 1 to 3 match exactly, so 2.5 is outside, while 16.5 lies in the open range.
constexpr ClassMatch kExceptionalStrengthClasses =
    orBetween(classes({1, 2, 3}), 16, 26);

constexpr float kPercentileScale = 99.0f;

}  // namespace

bool isExceptionalStrengthClass(ClassId characterClass) {
  return kExceptionalStrengthClasses.matches(characterClass);
}

bool hasExceptionalStrength(const Character& character) {
  return character.strength == 18.0f &&
         isExceptionalStrengthClass(character.characterClass);
}

void rollExceptionalStrength(RandomSource& random, Character& character) {
  if (hasExceptionalStrength(character)) {
    character.strengthPercentile = rollDie(random, kPercentileScale);
  }
}

float constitutionHitPointAdjustment(float constitution,
                                     ClassId characterClass) {
  // A later test that applies replaces the value of an earlier one.
  const bool exceptional = isExceptionalStrengthClass(characterClass);
  float adjustment = 0.0f;
  if (constitution == 15.0f) adjustment = 1.0f;
  if (constitution > 15.0f) adjustment = 2.0f;
  // A 17 has already got 2 above and is raised to 3 here; a dwarf's 19 meets neither equality and
  // stays at 2.
  if (exceptional && constitution == 17.0f) adjustment = 3.0f;
  if (exceptional && constitution == 18.0f) adjustment = 4.0f;
  return adjustment;
}

}  // namespace vornek
