#ifndef VORNEK_GENERATION_ABILITY_RULES_H_
#define VORNEK_GENERATION_ABILITY_RULES_H_

#include <cstddef>
#include <span>

#include "character/character.h"
#include "generation/class_match.h"

namespace vornek {

/// The six abilities in the order they are generated.
enum class Ability {
  kStrength,
  kDexterity,
  kConstitution,
  kIntelligence,
  kWisdom,
  kCharisma,
};
inline constexpr std::size_t kAbilityCount =
    static_cast<std::size_t>(Ability::kCharisma) + 1;

/// A bonus added to the roll for the classes of a set.
struct ClassBonus {
  ClassMatch classes;
  float bonus = 0.0f;
};

/// The lowest score accepted for the classes of a set.
struct ClassMinimum {
  ClassMatch classes;
  float minimum = 0.0f;
};

/// The constant rule of one ability.
struct AbilityRule {
  Ability ability = Ability::kStrength;
  std::span<const ClassBonus> classBonuses;     ///< 0 for classes not listed
  std::span<const ClassMinimum> classMinimums;  ///< every one that applies

  /// The class bonus for a class value.
  float classBonus(ClassId characterClass) const;
  /// The racial adjustment for a race value (0 for a fraction).
  float racialAdjustment(RaceId race) const;
  /// The highest score accepted: 18 plus the racial adjustment.
  float upperLimit(RaceId race) const;
};

const AbilityRule& abilityRule(Ability ability);

}  // namespace vornek

#endif  // VORNEK_GENERATION_ABILITY_RULES_H_
