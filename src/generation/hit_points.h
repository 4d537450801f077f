#ifndef VORNEK_GENERATION_HIT_POINTS_H_
#define VORNEK_GENERATION_HIT_POINTS_H_

#include <cstdint>
#include <optional>

#include "console/console.h"
#include "dialogue/character.h"
#include "generation/class_match.h"

namespace vornek {

/// The hit dice of a group of classes.
struct HitPointGroup {
  ClassMatch classes;       ///< the class codes of the group
  float dieScale = 0.0f;    ///< s: the die is floor(r * s) + 2
  float diceCap = 0.0f;     ///< N: the highest level that gets a hit die
  float levelBonus = 0.0f;  ///< k: hit points for each level above N
};

/// The group of a class value, tested in table order; none for a class in
/// no group.
const HitPointGroup* hitPointGroup(float characterClass);

/// Draws the hit die (one draw, only when a group matches) and sets
/// `hitPoints`; a value beyond the float range ends the run with "Overflow".
void rollHitPoints(Console& console, Character& character);

/// The whole number shown for `hitPoints`, halves to even; none when it
/// leaves the signed 32-bit range.
std::optional<std::int32_t> shownHitPoints(float hitPoints);

/// The shown hit points, ending the run with "Overflow" when out of range.
std::int32_t shownHitPointsOrAbort(Console& console, float hitPoints);

}  // namespace vornek

#endif  // VORNEK_GENERATION_HIT_POINTS_H_
