#ifndef VORNEK_GENERATION_HIT_POINTS_H_
#define VORNEK_GENERATION_HIT_POINTS_H_

#include <cstdint>
#include <optional>

#include "character/character.h"
#include "console/random_source.h"
#include "generation/class_match.h"

namespace vornek {

/// The hit dice of a group of classes.
struct HitPointGroup {
  ClassMatch classes;
  float dieScale = 0.0f;    ///< s: the die is floor(r * s) + 2
  float diceCap = 0.0f;     ///< N: the highest level that gets a hit die
  float levelBonus = 0.0f;  ///< k: hit points for each level above N
};

/// The group of a class value, tested in table order; none for a class in
/// no group.
const HitPointGroup* hitPointGroup(ClassId characterClass);

/// Draws the hit die (one draw, only when a group matches) and sets
/// `hitPoints`. Gives the hit points set, or none when they leave the float
/// range: a numeric overflow that ends the run.
[[nodiscard]] std::optional<float> rollHitPoints(RandomSource& random,
                                                 Character& character);

/// The whole number shown for `hitPoints`, halves to even; none when it
/// leaves the signed 32-bit range.
[[nodiscard]] std::optional<std::int32_t> shownHitPoints(float hitPoints);

}  // namespace vornek

#endif  // VORNEK_GENERATION_HIT_POINTS_H_
