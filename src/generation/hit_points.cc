#include "generation/hit_points.h"

#include <cmath>

#include "generation/abilities.h"

namespace vornek {

namespace {

// clang-format off
constexpr HitPointGroup kHitPointGroups[] = {
    // Class codes                                          s     N    k
    {classes({1, 2, 3}),                                    9,    9,   3},     // Warrior classes
    {orBetween(orBetween(classes({4}), 8, 17), 31, 37),     3,    10,  1},     // Wizard classes
    {classes({5, 6}),                                       5,    9,   2},     // Priest classes
    {classes({7, 8}),                                       5,    10,  2},     // Rogue classes
    {classes({27, 31}),                                     4,    10,  1.5f},  // Wizard and rogue
    {classes({26, 28, 30}),                                 5,    9,   1.5f},  // Wizard and priest
    {classes({23}),                                         5.6f, 10,  2},     // Fighter, wizard and rogue
    {classes({17, 21, 29}),                                 6,    9,   2},     // Fighter and wizard, or priest and rogue
    {classes({22, 24}),                                     6.3f, 9,   2},     // Fighter, wizard and priest
    {classes({20}),                                         7,    9,   2.5f},  // Fighter and rogue
    {classes({18, 19, 25}),                                 8,    9,   2.5f},  // Fighter and priest
};
// clang-format on

}  // namespace

const HitPointGroup* hitPointGroup(ClassId characterClass) {
  for (const HitPointGroup& group : kHitPointGroups) {
    if (group.classes.matches(characterClass)) return &group;
  }
  return nullptr;
}

std::optional<float> rollHitPoints(RandomSource& random, Character& character) {
  const HitPointGroup* group = hitPointGroup(character.characterClass);
  if (group == nullptr) return character.hitPoints;
  const float die = rollDie(random, group->dieScale);
  const float level = character.level;
  const float a = character.hitPointAdjustment;
  const float n = group->diceCap;
  const float k = group->levelBonus;
  // One check at the end is enough: the level is finite, die, a, N and k are
  // small and not negative, so every product has the sign of its level
  // factor or is small. An infinity can thus only arise with the sign of the
  // level, is never met by one of the other sign (which would give NaN), and
  // stays infinite through the remaining additions and subtractions.
  const float hitPoints =
      level > n ? n * die + n * a + k * level - k * n : level * die + level * a;
  if (!std::isfinite(hitPoints)) return std::nullopt;
  character.hitPoints = hitPoints;
  return hitPoints;
}

std::optional<std::int32_t> shownHitPoints(float hitPoints) {
  const float rounded = std::nearbyint(hitPoints);
  if (!(rounded >= -2147483648.0f && rounded < 2147483648.0f)) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(rounded);
}

}  // namespace vornek
