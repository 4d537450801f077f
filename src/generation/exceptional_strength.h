#ifndef VORNEK_GENERATION_EXCEPTIONAL_STRENGTH_H_
#define VORNEK_GENERATION_EXCEPTIONAL_STRENGTH_H_

#include "console/console.h"
#include "dialogue/character.h"

namespace vornek {

/// True for the classes that can have exceptional strength: 1, 2 and 3, and
/// every class value strictly between 16 and 26.
bool isExceptionalStrengthClass(float characterClass);

/// Draws the percentile (2 to 100) for a strength of 18 in such a class;
/// takes no draw otherwise.
void rollExceptionalStrength(Console& console, Character& character);

/// The hit points added per hit die for a constitution score.
float constitutionHitPointAdjustment(float constitution, float characterClass);

}  // namespace vornek

#endif  // VORNEK_GENERATION_EXCEPTIONAL_STRENGTH_H_
