#ifndef VORNEK_GENERATION_EXCEPTIONAL_STRENGTH_H_
#define VORNEK_GENERATION_EXCEPTIONAL_STRENGTH_H_

#include "character/character.h"
#include "console/random_source.h"

namespace vornek {

/// True for the classes that can have exceptional strength: 1, 2 and 3, and
/// every class value strictly between 16 and 26.
bool isExceptionalStrengthClass(ClassId characterClass);

/// True when the character's strength carries a percentile: a strength of
/// exactly 18 in an exceptional-strength class.
bool hasExceptionalStrength(const Character& character);

/// Draws the percentile (2 to 100) when the character has exceptional
/// strength; takes no draw otherwise.
void rollExceptionalStrength(RandomSource& random, Character& character);

/// The hit points added per hit die for a constitution score.
float constitutionHitPointAdjustment(float constitution,
                                     ClassId characterClass);

}  // namespace vornek

#endif  // VORNEK_GENERATION_EXCEPTIONAL_STRENGTH_H_
