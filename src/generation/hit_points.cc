#include "generation/hit_points.h"

#include <cmath>

#include "generation/abilities.h"

namespace vornek {

namespace {

constexpr std::string_view kOverflow = "Overflow";

//                                                           s     N   k
constexpr HitPointGroup kHitPointGroups[] = {
    // Warrior classes
    {classes({1, 2, 3}), 9, 9, 3},
    // Wizard classes
    {orBetween(orBetween(classes({4}), 8, 17), 31, 37), 3, 10, 1},
    // Priest classes
    {classes({5, 6}), 5, 9, 2},
    // Rogue classes
    {classes({7, 8}), 5, 10, 2},
    // Wizard and rogue
    {classes({27, 31}), 4, 10, 1.5f},
    // Wizard and priest
    {classes({26, 28, 30}), 5, 9, 1.5f},
    // Fighter, wizard and rogue
    {classes({23}), 5.6f, 10, 2},
    // Fighter and wizard, or priest and rogue
    {classes({17, 21, 29}), 6, 9, 2},
    // Fighter, wizard and priest
    {classes({22, 24}), 6.3f, 9, 2},
    // Fighter and rogue
    {classes({20}), 7, 9, 2.5f},
    // Fighter and priest
    {classes({18, 19, 25}), 8, 9, 2.5f},
};

// One step of the hit-point arithmetic, which must stay in the float range.
float inRange(Console& console, float value) {
  if (std::isinf(value)) console.abortRun(kOverflow);
  return value;
}

}  // namespace

const HitPointGroup* hitPointGroup(float characterClass) {
  for (const HitPointGroup& group : kHitPointGroups) {
    if (group.classes.matches(characterClass)) return &group;
  }
  return nullptr;
}

void rollHitPoints(Console& console, Character& character) {
  const HitPointGroup* group = hitPointGroup(character.characterClass);
  if (group == nullptr) return;
  const float die = rollDie(console, group->dieScale);
  const float level = character.level;
  const float a = character.hitPointAdjustment;
  const float n = group->diceCap;
  const float k = group->levelBonus;
  auto step = [&console](float value) { return inRange(console, value); };
  if (level > n) {
    // N x die + N x a + k x L - k x N
    character.hitPoints =
        step(step(step(step(n * die) + step(n * a)) + step(k * level)) -
             step(k * n));
  } else {
    // L x die + L x a
    character.hitPoints = step(step(level * die) + step(level * a));
  }
}

std::optional<std::int32_t> shownHitPoints(float hitPoints) {
  const float rounded = std::nearbyint(hitPoints);
  if (!(rounded >= -2147483648.0f && rounded < 2147483648.0f)) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(rounded);
}

std::int32_t shownHitPointsOrAbort(Console& console, float hitPoints) {
  const std::optional<std::int32_t> shown = shownHitPoints(hitPoints);
  if (!shown) console.abortRun(kOverflow);
  return *shown;
}

}  // namespace vornek
